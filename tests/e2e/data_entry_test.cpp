// Data entry, family structure changes and deletions as a person uses them: families typed in
// with new and known people, children put in and taken out, parents added and removed, people
// and families deleted, and write failures in the middle of it all. After every step the files
// are read straight from their bytes and the data-set checker must find them sound.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "maintain/family_links.h"
#include "platform/file.h"
#include "store/data_check.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/expect_sound.h"
#include "testing/family_builder.h"
#include "testing/program_session.h"
#include "testing/test_support.h"
#include "values/date.h"

namespace {

namespace il = indiv_layout;
namespace ml = marr_layout;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }
std::string quoted(int n) { return quoted(std::to_string(n)); }

bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

class DataEntrySession : public ::testing::Test {
 protected:
  RecordNumber person(char sex) { return build_person(sex); }
  RecordNumber family(RecordNumber husband, RecordNumber wife,
                      std::initializer_list<RecordNumber> children = {}) {
    return build_family(husband, wife, children);
  }
  void SetUp() override {
    dir_ = test_make_temp_dir();
    uinit(kRecordSlots);
    usetdir(dir_ + "/");
    start_rin = 1;
    start_mrin = 1;
    ASSERT_TRUE(data_files_create());
  }

  // Ends the work on the files before a session starts on them.
  void close_files() {
    data_close_all();
    ucloseall();
  }

  void expect_sound() const { ::expect_sound(dir_); }

  std::string dir_;
};

// The keys of a new person on the individual screen: the sex when it can be typed, the surname
// and the first given name, each new name typed a second time to verify its spelling.
std::string person_keys(char sex, const std::string& surname, bool new_surname,
                        const std::string& given, bool new_given) {
  std::string keys;
  if (sex != 0) keys += quoted(std::string(1, sex)) + " ENTER ";
  keys += quoted(surname) + " ENTER ";
  if (new_surname) keys += quoted(surname) + " ENTER ";
  keys += quoted(given) + " ENTER ";
  if (new_given) keys += quoted(given) + " ENTER ";
  // "Would you like to create notes?" after the save: no.
  return keys + "F1 \"N\"";
}

}  // namespace

TEST_F(DataEntrySession, AddFamilyWithNewAndKnownPeopleAndASecondMarriage) {
  close_files();
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"1\"");
  ASSERT_TRUE(has(s.screen(), "DATA ENTRY MENU"));

  // The wife-to-be first, on her own.
  s.keys("\"1\"");
  EXPECT_EQ(s.row(0).substr(28), "INDIVIDUAL DATA");
  s.keys(person_keys('F', "Penn", true, "Mary", true));
  ASSERT_TRUE(has(s.screen(), "DATA ENTRY MENU"));
  DataSetFiles d(dir_);
  EXPECT_EQ(d.people(), 1);
  EXPECT_EQ(d.person(1).sex(), 'F');
  expect_sound();

  // A new husband.
  s.keys("\"2\"");
  EXPECT_TRUE(has(s.screen(), "ADD FAMILY"));
  EXPECT_TRUE(has(s.screen(), "IDENTIFY HUSBAND"));
  EXPECT_TRUE(has(s.screen(), "1. Husband not yet in file, add him"));
  EXPECT_TRUE(has(s.screen(), "2. Husband in file--Know RIN"));
  EXPECT_TRUE(has(s.screen(), "3. Husband in file--Do not Know RIN"));
  EXPECT_TRUE(has(s.screen(), "4. Husband not known"));
  EXPECT_TRUE(has(s.screen(), "0. Return to Data Entry Menu--DO NOT STORE FAMILY"));
  s.keys("\"1\"");
  EXPECT_EQ(s.row(0).substr(65, 9), "(Husband)");
  EXPECT_EQ(s.row(2).substr(0, 5), "Sex:M");
  s.keys(person_keys(0, "Quill", true, "Adam", true));

  // The wife, found by a search on her surname.
  EXPECT_TRUE(has(s.screen(), "IDENTIFY WIFE"));
  EXPECT_TRUE(has(s.screen(), "1. Wife not yet in file, add her"));
  EXPECT_TRUE(has(s.screen(), "4. Wife not known"));
  s.keys("\"3\"");
  EXPECT_EQ(s.row(2).substr(0, 5), "Sex:F");
  s.keys("\"Penn\" F1");
  EXPECT_EQ(s.row(22), "Is this the individual you want? (Y/N)");
  EXPECT_EQ(s.row(0).substr(65, 6), "(Wife)");
  s.keys("\"Y\"");

  // The marriage screen shows the couple.
  EXPECT_TRUE(has(s.screen(), "MARRIAGE DATA"));
  EXPECT_TRUE(has(s.row(8), "QUILL"));
  EXPECT_TRUE(has(s.row(9), "PENN"));
  s.keys("\"12 may 1850\" ENTER F1");

  // Three children, in birth order; the third has a name known already.
  EXPECT_TRUE(has(s.screen(), "IDENTIFY CHILD #1 "));
  EXPECT_TRUE(has(s.screen(), "1. Child not yet in file, add child"));
  EXPECT_TRUE(has(s.screen(), "3. Child in file--Do not Know RIN"));
  EXPECT_TRUE(has(s.screen(), "4. No more children--STORE RECORD"));
  s.keys("\"1\"");
  EXPECT_EQ(s.row(0).substr(65, 10), "(Child #1)");
  s.keys(person_keys('M', "Quill", false, "John", true));
  EXPECT_TRUE(has(s.screen(), "IDENTIFY CHILD #2 "));
  s.keys("\"1\" " + person_keys('F', "Quill", false, "Ruth", true));
  s.keys("\"1\" " + person_keys('M', "Quill", false, "Adam", false));
  EXPECT_TRUE(has(s.screen(), "IDENTIFY CHILD #4 "));
  s.keys("\"4\"");
  EXPECT_EQ(s.row(0).substr(26), "FAMILY NUMBER:1");
  EXPECT_TRUE(has(s.row(7), "1. John QUILL"));
  EXPECT_TRUE(has(s.row(8), "2. Ruth QUILL"));
  EXPECT_TRUE(has(s.row(9), "3. Adam QUILL"));
  EXPECT_EQ(s.row(22), " Press <Return>");
  s.keys("ENTER");
  ASSERT_TRUE(has(s.screen(), "DATA ENTRY MENU"));

  d.reload();
  const MarriageRecord m = d.marriage(1);
  EXPECT_EQ(m.husband(), 2);
  EXPECT_EQ(m.wife(), 1);
  EXPECT_EQ(m.youngest_child(), 5);
  std::array<std::uint8_t, 4> date{};
  ASSERT_EQ(date_parse("12 MAY 1850", date, kDateKindEvent), "");
  EXPECT_EQ(m.marriage().date, (PackedDateBytes{date[0], date[1], date[2]}));
  EXPECT_EQ(d.children(1), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(d.person(3).older_sibling(), 0);
  for (int c : {3, 4, 5}) EXPECT_EQ(d.person(c).parents_marriage(), 1);
  EXPECT_EQ(d.person(2).own_marriage(), 1);
  EXPECT_EQ(d.person(1).own_marriage(), 1);
  expect_sound();

  // A second marriage of the husband, known by RIN: his marriages are listed first.
  s.keys("\"2\" \"2\"");
  EXPECT_EQ(s.row(22), "Which RIN?");
  s.keys("\"2\" ENTER \"Y\"");
  EXPECT_TRUE(has(s.screen(), "INDIVIDUAL MARRIAGES"));
  EXPECT_TRUE(has(s.screen(), "already has these marriages:"));
  EXPECT_TRUE(has(s.row(10), "PENN"));
  EXPECT_EQ(s.row(22), "Would you still like to add this person to the family? (Y/N)");
  s.keys("\"Y\"");
  EXPECT_TRUE(has(s.screen(), "IDENTIFY WIFE"));
  s.keys("\"4\" F1 \"4\" ENTER");
  ASSERT_TRUE(has(s.screen(), "DATA ENTRY MENU"));
  d.reload();
  EXPECT_EQ(d.marriage(2).husband(), 2);
  EXPECT_EQ(d.marriage(2).wife(), 0);
  EXPECT_EQ(d.marriage(1).husband_next_marriage(), 2);
  EXPECT_EQ(d.person(2).own_marriage(), 1);
  expect_sound();
  s.end_input();
  expect_sound();
}

TEST_F(DataEntrySession, NobodyInTheFamilyGivesTheRecordBack) {
  close_files();
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"1\" \"2\" \"4\" \"4\" F1 \"4\"");
  EXPECT_EQ(s.row(22), "Cannot write family without individuals. Press <Return>");
  s.keys("ENTER");
  // The MRIN is free again: the next family gets it. Leaving at the husband, and quitting the
  // marriage screen, give it back too.
  for (const char* leave : {"\"0\"", "\"4\" \"4\" F2 \"Y\""}) {
    SCOPED_TRACE(leave);
    s.keys("\"2\" \"4\" \"4\"");
    EXPECT_EQ(s.row(7), "MRIN:1");
    s.keys("F2 \"Y\" \"2\" " + std::string(leave));
    ASSERT_TRUE(has(s.screen(), "DATA ENTRY MENU"));
    DataSetFiles d(dir_);
    EXPECT_TRUE(d.marriage(1).deleted());
    expect_sound();
  }
  s.end_input();
  expect_sound();
}

TEST_F(DataEntrySession, AbandonedFamilyIsTakenApart) {
  const RecordNumber h = person('M');
  const RecordNumber earlier = family(h, person('F'));
  const RecordNumber kid = person('F');
  close_files();
  DataSetFiles before(dir_);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"1\" \"2\" \"2\" " + quoted(h) + " ENTER \"Y\" \"Y\" \"4\" F1");
  s.keys("\"2\" " + quoted(kid) + " ENTER \"Y\"");
  s.keys("\"1\" " + person_keys('F', "Lark", true, "Jo", true));
  s.keys("\"0\"");
  EXPECT_EQ(s.row(22), "Family will not be added.  Do you still want to return? (Y/N)");
  s.keys("\"N\"");
  EXPECT_TRUE(has(s.screen(), "IDENTIFY CHILD #3 "));
  s.keys("\"0\" \"Y\"");
  ASSERT_TRUE(has(s.screen(), "DATA ENTRY MENU"));
  DataSetFiles d(dir_);
  EXPECT_TRUE(d.marriage(2).deleted());
  EXPECT_EQ(d.marriage(earlier).husband_next_marriage(), 0);
  EXPECT_EQ(d.person(kid).parents_marriage(), 0);
  // The person entered on the way stays, unlinked.
  EXPECT_EQ(d.people(), 4);
  EXPECT_EQ(d.person(4).parents_marriage(), 0);
  EXPECT_EQ(d.person(4).older_sibling(), 0);
  expect_sound();
  s.end_input();
}

TEST_F(DataEntrySession, ThirtyChildrenAreTheMost) {
  const RecordNumber h = person('M');
  std::vector<RecordNumber> kids;
  for (int i = 0; i < 31; ++i) kids.push_back(person(i % 2 ? 'F' : 'M'));
  close_files();
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"1\" \"2\" \"2\" " + quoted(h) + " ENTER \"Y\" \"4\" F1");
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(has(s.screen(), "IDENTIFY CHILD #" + std::to_string(i + 1) + " "));
    s.keys("\"2\" " + quoted(kids[static_cast<std::size_t>(i)]) + " ENTER \"Y\"");
  }
  // The family has three pages of children.
  EXPECT_EQ(s.row(22), "Would you like to see other children? (Y/N)");
  s.keys("\"N\"");
  EXPECT_EQ(s.row(22), "The maximum number of children has been reached. Press <Return>");
  s.keys("ENTER");
  ASSERT_TRUE(has(s.screen(), "DATA ENTRY MENU"));
  DataSetFiles d(dir_);
  std::vector<int> want(kids.begin(), kids.begin() + 30);
  EXPECT_EQ(d.children(1), want);
  expect_sound();

  // A 31st through Add Child to Family.
  s.keys("\"0\" \"2\" \"3\" \"1\"");
  EXPECT_TRUE(has(s.screen(), "ADD CHILD TO FAMILY"));
  EXPECT_TRUE(has(s.screen(), "SEARCH FOR FAMILY"));
  s.keys("\"1\" \"1\" ENTER \"N\" \"Y\"");
  EXPECT_EQ(s.row(22), "Only 30 children can be entered in a family. Press <Return>");
  s.keys("ENTER");
  EXPECT_TRUE(has(s.screen(), "MODIFY FAMILY STRUCTURE MENU"));
  d.reload();
  EXPECT_EQ(d.person(kids[30]).parents_marriage(), 0);
  expect_sound();
  s.end_input();
}

// The family structure menu and the deletions on one small data set, the checker run after
// each change.
//
//   family 1: husband 1, wife 2, children 3 (oldest), 4, 5
//   6: nobody's relative
//   family 2: husband 7, wife 8; family 3: husband 7 (his second marriage), child 9
//   10: a woman on her own
TEST_F(DataEntrySession, StructureChangesAndDeletionsKeepTheDataSound) {
  const RecordNumber h = person('M'), w = person('F');
  const RecordNumber a = person('F'), b = person('M'), c = person('F');
  const RecordNumber loner = person('M');
  const RecordNumber p = person('M'), q = person('F'), k = person('F'), w2 = person('F');
  const RecordNumber f1 = family(h, w, {a, b, c});
  const RecordNumber f2 = family(p, q);
  const RecordNumber f3 = family(p, kNoRecord, {k});
  close_files();
  ProgramSession s({"qln"}, dir_);
  DataSetFiles d(dir_);
  s.keys("ENTER \"2\" \"3\"");
  ASSERT_TRUE(has(s.screen(), "MODIFY FAMILY STRUCTURE MENU"));

  // Add Child: family 3 refuses its own husband (his first marriage is another one), then
  // family 1 takes the loner at position 2 after a position that is too large.
  s.keys("\"1\" \"1\" " + quoted(f3) + " ENTER \"Y\"");
  EXPECT_TRUE(has(s.screen(), "IDENTIFY CHILD"));
  s.keys("\"2\" " + quoted(p) + " ENTER \"Y\"");
  EXPECT_EQ(s.row(22), "This individual is already a parent in this family. Press <Return>");
  s.keys("ENTER \"0\"");
  ASSERT_TRUE(has(s.screen(), "MODIFY FAMILY STRUCTURE MENU"));
  s.keys("\"1\" \"1\" " + quoted(f1) + " ENTER \"Y\" \"2\" " + quoted(loner) + " ENTER \"Y\"");
  EXPECT_EQ(s.row(21).substr(0, 72),
            "Enter new child's position in the family or press <Return> for no child:");
  s.keys("\"5\" ENTER");
  EXPECT_EQ(s.row(22), "Child position number too large.");
  s.keys("\"2\" ENTER");
  EXPECT_EQ(s.row(22), "Would you like to add another child to this family? (Y/N)");
  s.keys("\"N\"");
  d.reload();
  EXPECT_EQ(d.children(f1), (std::vector<int>{a, loner, b, c}));
  expect_sound();

  // Delete Child: position 2 again.
  s.keys("\"3\" \"1\" " + quoted(f1) + " ENTER \"Y\"");
  EXPECT_EQ(s.row(21).substr(0, 61),
            "Enter the child to be deleted or press <Return> for no child:");
  s.keys("\"2\" ENTER");
  EXPECT_EQ(s.row(22), "Would you like to delete another child? (Y/N)");
  s.keys("\"N\" \"0\"");
  ASSERT_TRUE(has(s.screen(), "MODIFY FAMILY STRUCTURE MENU"));
  d.reload();
  EXPECT_EQ(d.children(f1), (std::vector<int>{a, b, c}));
  EXPECT_EQ(d.person(loner).parents_marriage(), 0);
  expect_sound();

  // Add Parent: family 1 has both; family 3 gets a wife after its own child is refused.
  s.keys("\"2\" \"1\" " + quoted(f1) + " ENTER \"Y\"");
  EXPECT_EQ(s.row(22), "This family already has both parents. Press <Return>");
  s.keys("ENTER \"1\" " + quoted(f3) + " ENTER \"Y\"");
  EXPECT_TRUE(has(s.screen(), "1. Add Husband to Family"));
  s.keys("\"2\"");
  EXPECT_TRUE(has(s.screen(), "IDENTIFY WIFE"));
  EXPECT_TRUE(has(s.screen(), "3. Wife in file--Do not Know RIN")) << s.screen();
  s.keys("\"2\" " + quoted(k) + " ENTER \"Y\"");
  EXPECT_EQ(s.row(22), "This individual is already a child in this family. Press <Return>");
  s.keys("ENTER");
  d.reload();
  EXPECT_EQ(d.marriage(f3).wife(), 0);
  EXPECT_TRUE(has(s.screen(), "IDENTIFY WIFE"));
  s.keys("\"2\" " + quoted(w2) + " ENTER \"Y\"");
  EXPECT_EQ(s.row(22), " Press <Return>");
  s.keys("ENTER \"0\"");
  d.reload();
  EXPECT_EQ(d.marriage(f3).wife(), w2);
  EXPECT_EQ(d.person(w2).own_marriage(), f3);
  expect_sound();

  // Delete Parent: the husband of family 3, his second marriage.
  s.keys("\"4\" \"1\" " + quoted(f3) + " ENTER \"Y\" \"1\"");
  EXPECT_EQ(s.row(22), "Would you like to delete another parent? (Y/N)");
  s.keys("\"N\" \"0\" \"0\" \"0\"");
  d.reload();
  EXPECT_EQ(d.marriage(f3).husband(), 0);
  EXPECT_EQ(d.marriage(f2).husband_next_marriage(), 0);
  EXPECT_EQ(d.person(p).own_marriage(), f2);
  expect_sound();

  // Delete Individual: the middle child; its record goes to the next new individual.
  ASSERT_TRUE(has(s.screen(), "MAIN MENU"));
  s.keys("\"3\" \"1\"");
  EXPECT_TRUE(has(s.screen(), "DELETE INDIVIDUAL"));
  s.keys("\"1\" " + quoted(b) + " ENTER");
  EXPECT_EQ(s.row(0).substr(65, 8), "(Delete)");
  s.keys("\"Y\" \"0\"");
  d.reload();
  EXPECT_TRUE(d.person(b).deleted());
  EXPECT_EQ(d.children(f1), (std::vector<int>{a, c}));
  expect_sound();
  s.keys("\"0\" \"1\" \"1\"");
  EXPECT_EQ(s.row(2).substr(71), "RIN:" + std::to_string(b));
  s.keys(person_keys('M', "Wren", true, "Tom", true));
  d.reload();
  EXPECT_EQ(d.person(b).sex(), 'M');
  EXPECT_EQ(d.person(b).parents_marriage(), 0);
  expect_sound();

  // Delete Family: family 1.
  s.keys("\"0\" \"3\" \"2\" \"1\" " + quoted(f1) + " ENTER \"Y\"");
  EXPECT_EQ(s.row(22), "All references to this family will be deleted.  Continue? (Y/N)");
  s.keys("\"Y\"");
  ASSERT_TRUE(has(s.screen(), "DELETE DATA MENU"));
  d.reload();
  EXPECT_TRUE(d.marriage(f1).deleted());
  EXPECT_EQ(d.person(h).own_marriage(), 0);
  EXPECT_EQ(d.person(w).own_marriage(), 0);
  for (int child : {a, c}) {
    EXPECT_EQ(d.person(child).parents_marriage(), 0);
    EXPECT_EQ(d.person(child).older_sibling(), 0);
  }
  expect_sound();
  s.end_input();
  expect_sound();
}

// A write that fails while a family is linked leaves nothing half-linked: the records of the
// step are as they were, the reserved marriage is free again.
TEST_F(DataEntrySession, WriteFailureDuringAddFamily) {
  close_files();
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"1\" \"2\" \"1\" " + person_keys(0, "Quill", true, "Adam", true) + " \"4\"");
  ASSERT_TRUE(has(s.screen(), "MARRIAGE DATA"));
  // The marriage is written first, then the husband's own_marriage: that write fails.
  file_fault_inject("indiv2.dat", FileOp::kWrite, 1, ENOSPC);
  s.keys("F1");
  EXPECT_TRUE(has(s.row(22), "Error: Disk may be full, file: "));
  s.keys("ENTER");
  ASSERT_TRUE(has(s.screen(), "DATA ENTRY MENU"));
  DataSetFiles d(dir_);
  EXPECT_TRUE(d.marriage(1).deleted());
  EXPECT_EQ(d.person(1).own_marriage(), 0);
  expect_sound();

  // The device-error prompt, answered with Abort: the program ends, the family undone.
  s.keys("\"2\" \"2\" \"1\" ENTER \"Y\" \"4\"");
  ASSERT_TRUE(has(s.screen(), "MARRIAGE DATA"));
  file_fault_inject("indiv2.dat", FileOp::kWrite, 1, EIO);
  s.keys("F1");
  EXPECT_TRUE(has(s.row(22), "Write fault while writing on drive "));
  s.keys("\"a\"");
  EXPECT_TRUE(has(s.screen(), "BACKUP REMINDER!"));
  s.keys("ENTER");
  EXPECT_TRUE(s.ended());
  d.reload();
  EXPECT_TRUE(d.marriage(1).deleted());
  EXPECT_EQ(d.person(1).own_marriage(), 0);
  expect_sound();
}

TEST_F(DataEntrySession, WriteFailureDuringDeleteFamily) {
  const RecordNumber w = person('F');
  (void)family(person('M'), w);
  const RecordNumber f = family(person('M'), w, {person('F'), person('M')});
  close_files();
  ProgramSession s({"qln"}, dir_);
  DataSetFiles before(dir_);
  // The wife's first marriage, then the husband, then the children are written: the second
  // write of indiv2.dat (the first child) fails.
  s.keys("ENTER \"3\" \"2\" \"1\" " + quoted(f) + " ENTER \"Y\"");
  file_fault_inject("indiv2.dat", FileOp::kWrite, 2, ENOSPC);
  s.keys("\"Y\"");
  EXPECT_TRUE(has(s.row(22), "Error: Disk may be full, file: "));
  s.keys("ENTER");
  ASSERT_TRUE(has(s.screen(), "DELETE DATA MENU"));
  DataSetFiles d(dir_);
  EXPECT_EQ(d.files(), before.files());
  expect_sound();

  // Retry at the device-error prompt: the deletion goes through.
  s.keys("\"2\" \"1\" " + quoted(f) + " ENTER \"Y\"");
  file_fault_inject("marr2.dat", FileOp::kWrite, 1, EIO);
  s.keys("\"Y\"");
  EXPECT_TRUE(has(s.row(22), "Write fault while writing on drive "));
  s.keys("\"r\"");
  ASSERT_TRUE(has(s.screen(), "DELETE DATA MENU"));
  d.reload();
  EXPECT_TRUE(d.marriage(f).deleted());
  expect_sound();
  s.end_input();
}

TEST_F(DataEntrySession, FamilyWithABlankSexParentIsNotDeleted) {
  const RecordNumber h = person(' ');
  const RecordNumber f = family(h, person('F'), {person('M')});
  close_files();
  ProgramSession s({"qln"}, dir_);
  DataSetFiles before(dir_);
  s.keys("ENTER \"3\" \"2\" \"1\" " + quoted(f) + " ENTER \"Y\" \"Y\"");
  EXPECT_EQ(s.row(22),
            "The sex field for a parent is blank--family cannot be deleted. Press <Return>");
  s.keys("ENTER");
  ASSERT_TRUE(has(s.screen(), "DELETE DATA MENU"));
  // Delete Parent From Family refuses him in the same words.
  s.keys("\"0\" \"2\" \"3\" \"4\" \"1\" " + quoted(f) + " ENTER \"Y\" \"1\"");
  EXPECT_EQ(s.row(22),
            "The sex field for a parent is blank--family cannot be deleted. Press <Return>");
  s.keys("ENTER");
  ASSERT_TRUE(has(s.screen(), "MODIFY FAMILY STRUCTURE MENU"));
  DataSetFiles d(dir_);
  EXPECT_EQ(d.files(), before.files());
  expect_sound();
  s.end_input();
}

// The refusals of the family structure menu, each from that menu on one data set, which none of
// them changes:
//
//   family 1: husband 1, wife 2, children 3 and 4
//   family 2: husband 5 and his child 6, no wife; family 3: wife 7 and her child 8, no husband
//   family 4: husband 9, wife 10, no children; 11: nobody's relative
TEST_F(DataEntrySession, FamilyStructureRefusals) {
  const RecordNumber h = person('M'), w = person('F'), a = person('F'), b = person('M');
  const RecordNumber lone_father = person('M'), his_child = person('F');
  const RecordNumber lone_mother = person('F'), her_child = person('M');
  const RecordNumber h4 = person('M'), w4 = person('F'), loner = person('M');
  const RecordNumber full = family(h, w, {a, b});
  const RecordNumber no_wife = family(lone_father, kNoRecord, {his_child});
  const RecordNumber no_husband = family(kNoRecord, lone_mother, {her_child});
  const RecordNumber childless = family(h4, w4);
  close_files();
  const std::string before =
      test_file_bytes(dir_ + "/indiv2.dat") + test_file_bytes(dir_ + "/marr2.dat");
  auto family_keys = [](RecordNumber f) { return "\"1\" " + quoted(f) + " ENTER \"Y\" "; };
  struct Case {
    const char* what;
    std::string keys;  // from the MODIFY FAMILY STRUCTURE MENU
    const char* message;
    const char* back;  // the keys after Return that lead back to the menu
  };
  const Case cases[] = {
      {"Add Parent: the husband a family has", "\"2\" " + family_keys(no_wife) + "\"1\"",
       "Family record already has a husband. Press <Return>", ""},
      {"Add Parent: the wife a family has", "\"2\" " + family_keys(no_husband) + "\"2\"",
       "Family record already has a wife. Press <Return>", ""},
      {"Delete Parent: a husband the family lacks", "\"4\" " + family_keys(no_husband) + "\"1\"",
       "This family has no husband. Press <Return>", ""},
      {"Delete Parent: a wife the family lacks", "\"4\" " + family_keys(no_wife) + "\"2\"",
       "This family has no wife. Press <Return>", ""},
      {"Delete Child: a family without children", "\"3\" " + family_keys(childless),
       "There are no children in this family. Press <Return>", "\"0\""},
      {"Add Child: no position given",
       "\"1\" " + family_keys(full) + "\"2\" " + quoted(loner) + " ENTER \"Y\" ENTER",
       "No child added to the family. Press <Return>", ""},
  };
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"2\" \"3\"");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(has(s.screen(), "MODIFY FAMILY STRUCTURE MENU"));
    s.keys(c.keys);
    EXPECT_EQ(s.row(22), c.message);
    s.keys(std::string("ENTER ") + c.back);
    EXPECT_EQ(test_file_bytes(dir_ + "/indiv2.dat") + test_file_bytes(dir_ + "/marr2.dat"), before);
  }
  ASSERT_TRUE(has(s.screen(), "MODIFY FAMILY STRUCTURE MENU"));
  s.end_input();
  expect_sound();
}

// Add Family takes no child who already has parents, nor one of the family's own spouses, nor
// the same child twice: each is refused on the child's identification and another asked for.
TEST_F(DataEntrySession, AddFamilyRefusesAChildWithParentsOrAlreadyEntered) {
  const RecordNumber h = person('M'), w = person('F'), a = person('F');
  const RecordNumber father = person('M'), child = person('M');
  (void)family(h, w, {a});
  close_files();
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"1\" \"2\" \"2\" " + quoted(father) + " ENTER \"Y\" \"4\" F1");
  ASSERT_TRUE(has(s.screen(), "IDENTIFY CHILD #1 "));
  struct Case {
    const char* what;
    RecordNumber child;
    const char* message;
    const char* next;  // the menu that follows
  };
  const Case cases[] = {
      {"a child of another family", a, "Individual already has parents. Press <Return>",
       "IDENTIFY CHILD #1 "},
      {"the family's husband", father,
       "Individual has already been entered in this family. Press <Return>", "IDENTIFY CHILD #1 "},
      {"a first child", child, nullptr, "IDENTIFY CHILD #2 "},
      {"the same child again", child, "Individual already has parents. Press <Return>",
       "IDENTIFY CHILD #2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.keys("\"2\" " + quoted(c.child) + " ENTER \"Y\"");
    if (c.message != nullptr) {
      EXPECT_EQ(s.row(22), c.message);
      s.keys("ENTER");
    }
    EXPECT_TRUE(has(s.screen(), c.next)) << s.screen();
  }
  s.keys("\"4\" ENTER");
  DataSetFiles d(dir_);
  EXPECT_EQ(d.marriage(2).husband(), father);
  EXPECT_EQ(d.children(2), (std::vector<int>{child}));
  EXPECT_EQ(d.children(1), (std::vector<int>{a}));
  EXPECT_EQ(d.person(a).parents_marriage(), 1);
  s.end_input();
  expect_sound();
}

// The thirtieth child put in through Add Child to Family ends the operation: the family is
// shown and nothing more is asked.
TEST_F(DataEntrySession, AddChildStopsAtTheThirtiethChild) {
  const RecordNumber h = person('M');
  std::vector<RecordNumber> kids;
  for (int i = 0; i < 30; ++i) kids.push_back(person(i % 2 ? 'F' : 'M'));
  const RecordNumber f = build_family(h, kNoRecord, {});
  for (int i = 0; i < 29; ++i) {
    LinkChanges changes;
    ASSERT_EQ(child_link_at(changes, f, kids[static_cast<std::size_t>(i)], i + 1),
              LinkResult::kDone);
    ASSERT_TRUE(changes.commit());
  }
  close_files();
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"2\" \"3\" \"1\" \"1\" " + quoted(f) + " ENTER \"N\" \"Y\" \"2\" " +
         quoted(kids[29]) + " ENTER \"Y\"");
  s.keys("\"N\" \"30\" ENTER \"N\"");
  EXPECT_EQ(s.row(22), " Press <Return>");
  s.keys("ENTER");
  EXPECT_TRUE(has(s.screen(), "MODIFY FAMILY STRUCTURE MENU"));
  DataSetFiles d(dir_);
  EXPECT_EQ(d.children(f), std::vector<int>(kids.begin(), kids.end()));
  s.end_input();
  expect_sound();
}
