/*
 * Drives the family search, the family display and the marriage list through typed keys, then
 * checks the screen rows and the buffers left behind. A test stores persons and families, queues
 * keys and runs an operation. Keys that stop at a question let the screen be examined while the
 * operation still waits; keys that go to the end let the result, current_mrin and the marriage
 * buffer be checked. The globals current_mrin, start_mrin and the work buffers are set or cleared
 * by hand where a test depends on them.
 */
#include "maintain/identify_family.h"

#include <gtest/gtest.h>

#include "testing/maintain_test_fixture.h"

namespace {

using maintain_test::at;
using maintain_test::MaintainTest;
using maintain_test::Person;

namespace ml = marr_layout;

// `text` padded with blanks to `width` columns.
std::string padded(std::string text, std::size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// Gives the tests one small family and two ways to run an operation: `found` for one that must run
// to its end, `waits` for one that must still be asking for a key when the typed ones are used up.
class IdentifyFamilyTest : public MaintainTest {
 protected:
  // John Smith (1, born 1820), Mary Jones (2, christened 1825, no birth date), their son Peter
  // (3, born 1850): family 1.
  void smith_family() {
    // Record numbers come from the order of these calls, so John must be added first and Peter
    // last for add_family(1, 2, {3}) to join the right people.
    add_person({.surname = "Smith", .given = "John", .sex = 'M', .birth = "1820"});
    add_person({.surname = "Jones", .given = "Mary", .sex = 'F', .christening = "ABT 1825"});
    add_person({.surname = "Smith", .given = "Peter", .sex = 'M', .birth = "12 MAR 1850"});
    add_family(1, 2, {3}, "1848");
  }
  template <typename F>
  bool found(F way) {
    bool result = false;
    EXPECT_TRUE(runs([&] { result = way(); }));
    return result;
  }
  template <typename F>
  void waits(F way) {
    EXPECT_FALSE(runs([&] { (void)way(); }));
    data_close_all();
  }
};

TEST_F(IdentifyFamilyTest, ByMrinRefusesAnEmptyFileAndNumbersOutOfRange) {
  waits(family_by_mrin);
  EXPECT_EQ(row(22), "Marriage file is empty. Press <Return>");
  smith_family();
  // With numbering from 500 the one marriage, record 1, is known to the user as 500, so both
  // limits in the message are 500. The typed values lie just outside it on each side, and Return
  // alone is refused in the same way.
  start_mrin = 500;
  for (const char* typed : {"ENTER", "\"499\" ENTER", "\"501\" ENTER"}) {
    SCOPED_TRACE(typed);
    con_.keys(typed);
    waits(family_by_mrin);
    EXPECT_EQ(row(20), "MRIN's must be between 500 and 500.");
    EXPECT_EQ(row(22), " Press <Return>");
  }
}

TEST_F(IdentifyFamilyTest, FamilyDisplayAndConfirmation) {
  smith_family();
  con_.keys("\"1\" ENTER");
  waits(family_by_mrin);
  const std::string line(80, '-');
  EXPECT_EQ(row(0), at(26, "FAMILY NUMBER:1"));
  EXPECT_EQ(row(1), line);
  // The label and name fill 58 columns and "Br/Ch:" six more, so the date begins at column 64. A
  // date is 11 columns wide with a missing day and month left blank: 1820 has seven blanks before
  // it, and the child's date further down starts at column 64 too.
  EXPECT_EQ(row(2), padded("Husband:John Smith", 58) + "Br/Ch:       1820");
  // No birth date: the christening date stands in.
  EXPECT_EQ(row(3), padded("   Wife:Mary Jones", 58) + "Br/Ch:ABT    1825");
  EXPECT_EQ(row(4), line);
  EXPECT_EQ(row(5), at(30, "CHILD") + at(34, "BR/CH"));
  EXPECT_EQ(row(6), at(30, "-----") + at(34, "-----"));
  EXPECT_EQ(row(7), padded("     1. Peter Smith", 64) + "12 MAR 1850");
  EXPECT_EQ(row(8), "");
  EXPECT_EQ(row(17), line);
  EXPECT_EQ(row(22), "Is this the family you want? (Y/N)");

  con_.keys("\"1\" ENTER \"Y\"");
  EXPECT_TRUE(found(family_by_mrin));
  EXPECT_EQ(current_mrin, 1);
  EXPECT_EQ(marriage_work.record, read_marriage(1).record);
  const GatheredFamily& f = gathered_family();
  EXPECT_EQ(f.mrin, 1);
  EXPECT_EQ(f.child_count, 1);
  EXPECT_EQ(f.husband.head, name_head_of(read_person(1)));
  EXPECT_EQ(f.children[0].head, name_head_of(read_person(3)));
  EXPECT_EQ(f.children[1].head, NameHead{});

  con_.keys("\"1\" ENTER \"N\"");
  EXPECT_FALSE(found(family_by_mrin));

  // The gathering reads into buffers of its own.
  marriage_work = {};
  // Both work buffers are blank before the display, so a read into either of them would show in
  // the comparisons below.
  individual_work = {};
  current_mrin = 1;
  EXPECT_TRUE(runs([] { (void)show_family(); }));
  EXPECT_EQ(marriage_work.number, kNoRecord);
  EXPECT_EQ(marriage_work.record, MarriageRecord{});
  EXPECT_EQ(individual_work.record, IndividualRecord{});
}

TEST_F(IdentifyFamilyTest, ChildrenArePagedTenAtATime) {
  add_person({.surname = "Smith", .given = "John", .sex = 'M'});
  std::vector<RecordNumber> kids;
  for (int i = 1; i <= 15; ++i) {
    kids.push_back(add_person({.surname = "Smith", .given = "Kid" + std::to_string(i)}));
  }
  RecordNumber m = add_family(1, kNoRecord, {});
  // Links the children by hand in order of age. Each one first takes the marriage's present
  // youngest child as its older sibling and then becomes the youngest itself; storing the new
  // youngest first would lose the link. Kid1 gets no older sibling, Kid2 gets Kid1, and at the end
  // the marriage points to Kid15.
  for (RecordNumber k : kids) {
    MarriageBuffer mb = read_marriage(m);
    IndividualBuffer kb = read_person(k);
    kb.record.set_older_sibling(mb.record.youngest_child());
    kb.record.set_parents_marriage(m);
    write_person(kb);
    mb.record.set_youngest_child(k);
    write_marriage(mb);
  }
  expect_sound();
  con_.keys("\"1\" ENTER");
  waits(family_by_mrin);
  EXPECT_EQ(row(7), "     1. Kid1 Smith");
  EXPECT_EQ(row(16), "    10. Kid10 Smith");
  EXPECT_EQ(row(22), "Would you like to see other children? (Y/N)");
  con_.keys("\"1\" ENTER \"Y\"");
  waits(family_by_mrin);
  EXPECT_EQ(row(7), "    11. Kid11 Smith");
  EXPECT_EQ(row(11), "    15. Kid15 Smith");
  // The second page uses five of the ten rows; the other five, which held Kid6 to Kid10 on the
  // first page, have to be blank.
  EXPECT_EQ(row(12), "");
  EXPECT_EQ(row(16), "");
  EXPECT_EQ(row(22), "Would you like to see other children? (Y/N)");
  // After the last page the first comes again.
  con_.keys("\"1\" ENTER \"Y\" \"Y\"");
  waits(family_by_mrin);
  EXPECT_EQ(row(7), "     1. Kid1 Smith");
  // Two yes answers go to page two and back to page one, no ends the paging, and the last yes
  // confirms the family.
  con_.keys("\"1\" ENTER \"Y\" \"Y\" \"N\" \"Y\"");
  EXPECT_TRUE(found(family_by_mrin));
  EXPECT_EQ(gathered_family().child_count, 15);
  EXPECT_EQ(gathered_family().children[14].head.number, kids.back());
}

TEST_F(IdentifyFamilyTest, ParentWithOneMarriageGoesStraightToTheFamily) {
  smith_family();
  con_.keys("\"1\" ENTER \"Y\"");
  waits([] { return family_of_parent(&identify_by_rin); });
  EXPECT_EQ(row(0), at(26, "FAMILY NUMBER:1"));
  EXPECT_EQ(row(22), "Is this the family you want? (Y/N)");

  // Peter is not married; his parents are found through him as a child.
  con_.keys("\"3\" ENTER \"Y\"");
  waits([] { return family_of_parent(&identify_by_rin); });
  EXPECT_EQ(row(22), "Individual is not married. Press <Return>");
  con_.keys("\"3\" ENTER \"Y\" \"Y\"");
  EXPECT_TRUE(found([] { return family_of_child(&identify_by_rin); }));
  EXPECT_EQ(current_mrin, 1);
  con_.keys("\"1\" ENTER \"Y\"");
  waits([] { return family_of_child(&identify_by_rin); });
  EXPECT_EQ(row(22), "This individual is not a child in a family. Press <Return>");
}

TEST_F(IdentifyFamilyTest, ParentWithSeveralMarriagesChoosesFromTheList) {
  // The husband's sex byte is blank: his side of each marriage is found by record number.
  RecordNumber h = add_person({.surname = "Smith", .given = "John", .sex = ' '});
  RecordNumber w1 = add_person({.surname = "Jones", .given = "Mary", .sex = 'F'});
  RecordNumber w2 = add_person({.surname = "Brown", .given = "Ann", .sex = 'F'});
  RecordNumber m1 = add_family(h, w1, {}, "1840");
  RecordNumber m2 = add_family(h, w2, {}, "12 JUN 1850");
  RecordNumber m3 = add_family(h, kNoRecord);
  expect_sound();
  con_.keys("\"1\" ENTER \"Y\"");
  waits([] { return family_of_parent(&identify_by_rin); });
  EXPECT_EQ(row(0), at(30, std::string(20, '-')));
  EXPECT_EQ(row(1), at(30, "INDIVIDUAL MARRIAGES"));
  EXPECT_EQ(row(4), "John Smith");
  EXPECT_EQ(row(5), at(5, "has these marriages:"));
  EXPECT_EQ(row(7), std::string(79, '-'));
  EXPECT_EQ(row(8), at(4, "MRIN  Name") + at(33, "Marriage Date") + at(4, "Sealing Date"));
  EXPECT_EQ(row(10), padded(" 1  1     Mary Jones", 47) + "       1840");
  EXPECT_EQ(row(11), padded(" 2  2     Ann Brown", 47) + "12 JUN 1850");
  EXPECT_EQ(row(12), " 3  3");
  EXPECT_EQ(row(13), "");
  EXPECT_EQ(row(20), std::string(79, '-'));
  EXPECT_EQ(row(21), "Please choose marriage 1-3 or press <Return>:");
  EXPECT_EQ(marriage_list_count(), 3);
  EXPECT_EQ(marriage_list_entry(1).mrin, m2);
  EXPECT_EQ(marriage_list_entry(2).spouse, NameHead{});

  con_.keys("\"1\" ENTER \"Y\" \"4\" ENTER");
  waits([] { return family_of_parent(&identify_by_rin); });
  EXPECT_EQ(row(22), "No such marriage. Press <Return>");
  // Return alone chooses nothing.
  con_.keys("\"1\" ENTER \"Y\" \"4\" ENTER ENTER ENTER");
  // The Return after the 4 enters it, the next dismisses the message, and the last answers the
  // repeated question with nothing, which ends the search without a family.
  EXPECT_FALSE(found([] { return family_of_parent(&identify_by_rin); }));
  con_.keys("\"1\" ENTER \"Y\" \"2\" ENTER \"Y\"");
  EXPECT_TRUE(found([] { return family_of_parent(&identify_by_rin); }));
  EXPECT_EQ(current_mrin, m2);
  EXPECT_EQ(marriage_work.record, read_marriage(m2).record);
  // The wife of the first marriage has one: no list.
  con_.keys("\"2\" ENTER \"Y\" \"Y\"");
  EXPECT_TRUE(found([] { return family_of_parent(&identify_by_rin); }));
  EXPECT_EQ(current_mrin, m1);
  (void)m3;
}

TEST_F(IdentifyFamilyTest, SixtyMarriagesReachTheLimit) {
  RecordNumber h = add_person({.surname = "Smith", .sex = 'M'});
  // Exactly 60 marriages are enough to bring the limit message; it does not take a sixty-first.
  for (int i = 0; i < kMaxMarriages; ++i) add_family(h, kNoRecord);
  con_.keys("\"1\" ENTER \"Y\"");
  waits([] { return family_of_parent(&identify_by_rin); });
  EXPECT_EQ(row(22), "An individual may have 60 marriages. Press <Return>");
  con_.keys("\"1\" ENTER \"Y\" ENTER");
  EXPECT_FALSE(found([] { return family_of_parent(&identify_by_rin); }));
}

TEST_F(IdentifyFamilyTest, ALoopInTheChildrenEndsTheGathering) {
  smith_family();
  // Paul becomes record 4. The links below make the marriage point to Paul, Paul to Peter and
  // Peter back to Paul, a ring with no oldest child.
  RecordNumber second = add_person({.surname = "Smith", .given = "Paul"});
  MarriageBuffer m = read_marriage(1);
  IndividualBuffer paul = read_person(second);
  paul.record.set_older_sibling(3);
  paul.record.set_parents_marriage(1);
  write_person(paul);
  m.record.set_youngest_child(second);
  write_marriage(m);
  IndividualBuffer peter = read_person(3);
  peter.record.set_older_sibling(second);  // back to the youngest
  write_person(peter);
  data_close_all();
  current_mrin = 1;
  EXPECT_FALSE(runs([] { (void)show_family(); }));
  EXPECT_EQ(row(22), "Error on pointers for children. Press <Return>");
  con_.keys("ENTER");
  EXPECT_TRUE(runs([] { (void)show_family(); }));
  // Each child of the ring is kept once. The links lead from the youngest back, Paul and then
  // Peter, while the display has the oldest first, so Peter is number 1.
  EXPECT_EQ(gathered_family().child_count, 2);
  EXPECT_EQ(row(7), padded("     1. Peter Smith", 64) + "12 MAR 1850");
  EXPECT_EQ(row(8), "     2. Paul Smith");
}

TEST_F(IdentifyFamilyTest, SearchForFamilyMenu) {
  smith_family();
  identify_family_set_texts("ADD CHILD TO FAMILY", "Return to Modify Family Structure Menu");
  con_.keys("\"0\"");
  bool chosen = true;
  EXPECT_TRUE(runs([&] { chosen = identify_family(); }));
  EXPECT_FALSE(chosen);
  EXPECT_EQ(current_mrin, kNoRecord);
  const std::string screen = con_.screen();
  for (const char* text :
       {"ADD CHILD TO FAMILY", "SEARCH FOR FAMILY", "1. Know MRIN", "2. Find Parent--Know RIN",
        "3. Find Parent--Do not know RIN", "4. Find Child--Know RIN",
        "5. Find Child--Do not know RIN", "0. Return to Modify Family Structure Menu"}) {
    EXPECT_NE(screen.find(text), std::string::npos) << text;
  }
  // A way that ends without a family shows the menu again; then a child's search.
  con_.keys("\"1\" \"9\" ENTER ENTER \"5\" ENTER ENTER \"Peter\" F1 \"Y\" \"Y\"");
  // Way 1 gets 9, outside the range of 1 to 1, and a Return clears the message. The menu is back,
  // since the 5 is taken as a choice; two Returns pass the first fields of the form, and the two
  // yes answers accept Peter and then the family.
  EXPECT_TRUE(runs([&] { chosen = identify_family(); }));
  EXPECT_TRUE(chosen);
  EXPECT_EQ(current_mrin, 1);
}

TEST_F(IdentifyFamilyTest, ModifyMarriageInformation) {
  smith_family();
  // Know MRIN, 1, yes; on the marriage screen the divorce flag (after the marriage date, its
  // four levels, the sealing date and temple), then save.
  con_.keys("\"1\" \"1\" ENTER \"Y\" ENTER ENTER ENTER ENTER ENTER ENTER ENTER \"Y\" F1");
  EXPECT_TRUE(runs(modify_marriage_menu));
  EXPECT_EQ(row(0), "");
  EXPECT_EQ(row(8), at(14, "Husband Name:John Smith"));
  EXPECT_EQ(row(9), at(17, "Wife Name:Mary Jones"));
  // Copied before the marriage is read back, so the comparison is between what the screen left in
  // memory and what reached the file.
  MarriageRecord want = marriage_work.record;
  MarriageRecord stored = read_marriage(1).record;
  EXPECT_EQ(stored.divorced(), 'Y');
  EXPECT_EQ(stored, want);
  EXPECT_EQ(stored.husband(), 1);
  EXPECT_EQ(stored.youngest_child(), 3);
  expect_sound();
}

}  // namespace
