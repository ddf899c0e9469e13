/*
 * Drives the individual and marriage screens with scripted keystrokes and compares the resulting
 * screen rows, stored records and shared record numbers. Most tests add people or a family through
 * the fixture, queue the keys, run a screen and read the record back. Where a key script ends with
 * the form still up, the test expects runs to be false, inspects the screen as it stands and
 * closes the data files before going on. Other tests call the year checks directly on the work
 * buffers.
 */
#include "maintain/record_screens.h"

#include <gtest/gtest.h>

#include "console/form.h"
#include "console/form_hooks.h"
#include "maintain/identify_family.h"
#include "platform/file.h"
#include "testing/maintain_test_fixture.h"

namespace {

using maintain_test::at;
using maintain_test::MaintainTest;
using maintain_test::Person;

namespace il = indiv_layout;
namespace ml = marr_layout;

// A new name typed into a field, Return, and the same again to confirm its spelling.
std::string new_name(const std::string& text) {
  // For "Smith" this gives "Smith" ENTER "Smith" ENTER. It suits a name the dictionary lacks; one
  // already known is typed once.
  return "\"" + text + "\" ENTER \"" + text + "\" ENTER";
}

// Adds to the common fixture the helpers that pack dates, place raw bytes in a record and run the
// individual screen in either mode.
class RecordScreensTest : public MaintainTest {
 protected:
  // The packed bytes of a typed date: 4 for an event (with the second-year byte), else 3.
  static std::vector<std::uint8_t> packed(std::string_view text, int kind = kDateKindEvent) {
    std::vector<std::uint8_t> out(kind == kDateKindEvent ? 4 : 3, 0);
    // date_parse returns an empty text on success, so a mistyped date in a test shows up here
    // along with the text that caused it.
    EXPECT_EQ(date_parse(text, out, kind), "") << text;
    return out;
  }
  // Writes at a raw offset, so a test can set any event or ordinance date with one helper. The
  // bytes must fit within the record from that offset.
  static void put(IndividualRecord& r, std::size_t offset, const std::vector<std::uint8_t>& b) {
    std::copy(b.begin(), b.end(), r.bytes().begin() + static_cast<std::ptrdiff_t>(offset));
  }
  RecordNumber edit_new(char sex = 0, std::string_view corner = "") {
    RecordNumber saved = kNoRecord;
    // True from runs means the screen returned by itself, so a script that is too short fails here
    // and not in a later comparison.
    EXPECT_TRUE(runs([&] { saved = edit_individual_screen(kScreenNew, sex, corner); }));
    return saved;
  }
  RecordNumber edit_existing(RecordNumber n, char sex = 0, std::string_view corner = "") {
    // Existing mode takes the record to edit from current_rin, so it has to be set before the
    // call.
    current_rin = n;
    RecordNumber saved = kNoRecord;
    EXPECT_TRUE(runs([&] { saved = edit_individual_screen(kScreenExisting, sex, corner); }));
    return saved;
  }
};

TEST_F(RecordScreensTest, IndividualScreenLayout) {
  RecordNumber n = add_person({.surname = "Smith", .given = "John", .sex = 'M', .birth = "1850"});
  // Quits at once: the form stays on the screen after the return, and its rows can be compared.
  con_.keys("F2 \"Y\"");
  EXPECT_EQ(edit_existing(n, 0, "(Modify)"), kNoRecord);
  const std::string line(80, '-');
  // The number given to at() counts blanks after the text before it. The heading takes columns 28
  // to 42, and 22 blanks more lead to column 65, where the corner title begins.
  EXPECT_EQ(row(0), at(28, "INDIVIDUAL DATA") + at(22, "(Modify)"));
  EXPECT_EQ(row(1), line);
  EXPECT_EQ(row(2), "Sex:M    SURNAME:Smith           Given1:John                           RIN:1");
  EXPECT_EQ(row(3), at(10, "Given2:") + at(16, "Given3:") + at(16, "Title:"));
  // A date with a year alone leaves the seven columns of day and month blank, so 1850 lines up
  // with the year of a full date.
  EXPECT_EQ(row(5), "BIRTH       Date:       1850");
  EXPECT_EQ(row(6), "  PLACE  Level 1:                      Level 2:");
  EXPECT_EQ(row(7), "         Level 3:                      Level 4:");
  EXPECT_EQ(row(8), "CHRISTENING Date:");
  EXPECT_EQ(row(9), "  PLACE      L 1:                          L 2:");
  EXPECT_EQ(row(10), "             L 3:                          L 4:");
  EXPECT_EQ(row(11), "DEATH       Date:");
  EXPECT_EQ(row(14), "BURIAL      Date:");
  EXPECT_EQ(row(17), line);
  EXPECT_EQ(row(18), "BAPTISM     Date:                      Temple Code:");
  EXPECT_EQ(row(19), "ENDOWMENT   Date:                      Temple Code:");
  EXPECT_EQ(row(20), "SEAL to PAR Date:                      Temple Code:       ID NO.:");
  EXPECT_EQ(row(21), line);
  EXPECT_EQ(row(23), "F1 SAVE CHANGES AND EXIT     F2 QUIT WITHOUT SAVING CHANGES");
}

TEST_F(RecordScreensTest, NewIndividualIsStoredByteForByte) {
  // The three lone Returns pass Given2, Given3 and the title. Boston goes into level 1, two
  // Returns pass levels 2 and 3, and USA goes into level 4. The Return that ends it moves on to
  // the christening date, where F1 saves.
  con_.keys("\"M\" ENTER " + new_name("Smith") + " " + new_name("John") +
            " ENTER ENTER ENTER \"12 jan 1850\" ENTER " + new_name("Boston") + " ENTER ENTER " +
            new_name("USA") + " F1");
  EXPECT_EQ(edit_new(), 1);
  EXPECT_EQ(current_rin, 1);

  // The names were verified into the dictionary in the order typed (record 1 is the root).
  EXPECT_EQ(name_find("Smith"), 2);
  EXPECT_EQ(name_find("John"), 3);
  EXPECT_EQ(name_find("Boston"), 4);
  EXPECT_EQ(name_find("USA"), 5);
  IndividualRecord want;
  want.set_surname(2);
  want.set_given1(3);
  want.set_sex('M');
  put(want, il::kBirth, packed("12 JAN 1850"));
  // The date put in as raw bytes is kept while the place is added: Boston is name 4 at level 1,
  // USA is name 5 at level 4, and the two levels between stay 0.
  want.set_birth({.date = want.birth().date, .place = {4, 0, 0, 5}});
  // The christening date was passed through (F1 was pressed there): an empty date, 00 00 02.
  put(want, il::kChristening, {0, 0, 2, 0});
  // Comparing whole records also proves that no byte outside the typed fields was touched.
  EXPECT_EQ(read_person(1).record, want);
  EXPECT_EQ(last_stored_individual().record, want);
  EXPECT_EQ(last_stored_individual().number, 1);
  expect_sound();
}

TEST_F(RecordScreensTest, YearOrderIsCheckedPairByPairAndOnlyWarns) {
  struct Case {
    std::vector<std::pair<std::size_t, std::string>> dates;
    std::string message;
  };
  // The second case has a birth with no later dates, which must stay silent. The last one has
  // equal years with different qualifiers, and the qualifiers play no part in the comparison.
  const Case cases[] = {
      {{{il::kBirth, "1900"}, {il::kDeath, "1850"}}, "Birth year is later than death year."},
      {{{il::kBirth, "1900"}}, ""},
      {{{il::kDeath, "1850"}, {il::kBurial, "1851"}}, ""},
      // Only the first pair out of order, in the table's order, is shown.
      {{{il::kBirth, "1900"}, {il::kChristening, "1850"}, {il::kDeath, "1850"}},
       "Birth year is later than death year."},
      {{{il::kBirth, "1900"}, {il::kChristening, "1850"}},
       "Birth year is later than christening year."},
      {{{il::kChristening, "1900"}, {il::kBurial, "1890"}},
       "Christening year is later than burial year."},
      {{{il::kDeath, "1900"}, {il::kBurial, "1899"}}, "Death year is later than burial year."},
      {{{il::kBirth, "ABT 1850"}, {il::kDeath, "BEF 1850"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Starts each case from empty dates, so a year from the case before cannot form a pair.
    individual_work = {};
    for (const auto& [offset, text] : c.dates) put(individual_work.record, offset, packed(text));
    // Something must be on the message line beforehand to show that years in order clear it, not
    // merely leave it alone.
    msg_show("old text");
    int beeps = con_.beeps();
    EXPECT_EQ(check_event_years(nullptr), 1);
    EXPECT_EQ(row(22), c.message);
    // The bell has to sound exactly when there is a warning.
    EXPECT_EQ(con_.beeps() > beeps, !c.message.empty());
  }
  // Ordinance dates take their own kinds.
  individual_work = {};
  put(individual_work.record, il::kBaptism, packed("1900", kDateKindBaptism));
  put(individual_work.record, il::kEndowment, packed("1899", kDateKindEndowment));
  EXPECT_EQ(check_event_years(nullptr), 1);
  EXPECT_EQ(row(22), "Baptism year is later than endowment year.");
  // The baptism and endowment pair stands earlier in the table and would otherwise hide the
  // warning expected next.
  individual_work = {};
  put(individual_work.record, il::kBirth, packed("1900"));
  put(individual_work.record, il::kSealedToParents, packed("1890", kDateKindSealParents));
  EXPECT_EQ(check_event_years(nullptr), 1);
  EXPECT_EQ(row(22), "Birth year is later than sealed to parents year.");
  // A status word has no year and never warns.
  put(individual_work.record, il::kSealedToParents, packed("BIC", kDateKindSealParents));
  // Birth 1900 is still in the buffer, so the silence is due to the status word and not to a
  // missing birth year.
  EXPECT_EQ(check_event_years(nullptr), 1);
  EXPECT_EQ(row(22), "");

  marriage_work = {};
  auto marriage = packed("1900");
  // Copied as raw bytes because put() takes an individual record.
  std::copy(marriage.begin(), marriage.end(), marriage_work.record.bytes().begin() + ml::kMarriage);
  auto sealing = packed("1899", kDateKindSealSpouse);
  std::copy(sealing.begin(), sealing.end(), marriage_work.record.bytes().begin() + ml::kSealing);
  EXPECT_EQ(check_marriage_years(nullptr), 1);
  EXPECT_EQ(row(22), "Marriage year is later than wife to husband sealing year.");
}

TEST_F(RecordScreensTest, DeathBeforeBirthWarnsWhenTheGroupIsLeftAndStillSaves) {
  RecordNumber n = add_person({.surname = "Smith", .sex = 'M', .birth = "1900"});
  // From sex: surname, four names, the birth group's five fields, christening's five, then the
  // death date.
  std::string to_death;
  // Counting the sex field as 0, the title is 5, the birth group 6 to 10 and the christening group
  // 11 to 15. The sixteenth Return therefore lands on the death date.
  for (int i = 0; i < 16; ++i) to_death += "ENTER ";
  // The first Return after the year leaves the date and the other four leave the place levels. The
  // last of them leaves the death group, which sets off the year check.
  con_.keys(to_death + "\"1850\" ENTER ENTER ENTER ENTER ENTER");
  EXPECT_FALSE(runs([&] {
    current_rin = n;
    (void)edit_individual_screen(kScreenExisting, 0, "");
  }));
  EXPECT_EQ(row(22), "Birth year is later than death year.");
  EXPECT_EQ(con_.cursor_row(), 14);  // on to the burial date
  // The interrupted screen did not get as far as closing its files.
  data_close_all();

  // F1 is pressed inside the death group, with the years still out of order, and the save must go
  // through.
  con_.keys(to_death + "\"1850\" ENTER F1");
  EXPECT_EQ(edit_existing(n), n);
  EXPECT_EQ(date_unpack(read_person(n).record.bytes().subspan(il::kDeath, 3)).year, 1850);
}

TEST_F(RecordScreensTest, NoNameBlocksLeavingTheNamesAndSaving) {
  // F1 at once; then Return through the five names and on towards the birth date.
  con_.keys("F1 ENTER ENTER ENTER ENTER ENTER ENTER F1");
  EXPECT_FALSE(runs([] { (void)edit_individual_screen(kScreenNew, 0, ""); }));
  EXPECT_EQ(row(22), "At least one name must be entered.");
  // One bell for the first F1, one for the sixth Return, which tries to leave the title, and one
  // for the last F1.
  EXPECT_GE(con_.beeps(), 3);
  // Still in the name group, on the title.
  EXPECT_EQ(con_.cursor_row(), 3);
  EXPECT_EQ(con_.cursor_col(), 62);
  data_close_all();
  // The interrupted run left record 1 allocated. Deleting it lets the next new individual get RIN
  // 1, as the test below expects.
  ASSERT_TRUE(indiv_delete(1));
  data_close_all();

  // A title with no surname or given name is enough to satisfy the name check.
  con_.keys("F1 ENTER ENTER ENTER ENTER ENTER " + new_name("Dr") + " F1");
  EXPECT_EQ(edit_new(), 1);
  EXPECT_EQ(read_person(1).record.title(), name_find("Dr"));
  expect_sound();
}

TEST_F(RecordScreensTest, QuitOfANewIndividualGivesItsRinBack) {
  // Takes RIN 1, so the new individual is given 2 both before and after the quit.
  add_person({.surname = "Smith"});
  con_.keys("\"F\" ENTER " + new_name("Jones") + " F2 \"Y\"");
  EXPECT_EQ(edit_new(), kNoRecord);
  EXPECT_EQ(current_rin, kNoRecord);
  expect_sound();
  // The next new individual gets the same RIN.
  con_.keys("\"F\" ENTER \"Jones\" F1");
  // Jones is typed once this time: the name went into the dictionary during the run that was quit,
  // and quitting does not take it out.
  EXPECT_EQ(edit_new(), 2);
  expect_sound();
}

TEST_F(RecordScreensTest, ANewIndividualThatCannotBeWrittenIsGivenBack) {
  add_person({.surname = "Smith"});
  // Reserving the record when the screen opens takes two writes (record and header); the save
  // is the third.
  file_fault_inject("indiv2.dat", FileOp::kWrite, 3, ENOSPC);
  // The first Return passes the sex field, Smith is already in the dictionary, and the last Return
  // answers the message about the failed write.
  con_.keys("ENTER \"Smith\" F1 ENTER");
  EXPECT_EQ(edit_new(), kNoRecord);
  EXPECT_EQ(con_.keys_left(), 0u);  // the failure was shown and waited for Return
  file_faults_clear();
  EXPECT_EQ(current_rin, kNoRecord);
  expect_sound();
  // Getting 2 again shows that the failed record went back to the file.
  EXPECT_EQ(indiv_alloc(), 2);
}

TEST_F(RecordScreensTest, ModifyIndividualFixesAMarriedPersonsSexByHisSide) {
  // Spouses whose sex bytes are blank: the marriage tells husband from wife.
  RecordNumber h = add_person({.surname = "Smith", .given = "John", .sex = ' '});
  RecordNumber w = add_person({.surname = "Jones", .given = "Mary", .sex = 0});
  // Links the two as husband and wife, the one thing from which their roles can be told here.
  add_family(h, w);
  struct Case {
    RecordNumber person;
    const char* corner;
    char sex;
  };
  for (Case c : {Case{h, "Husband", 'M'}, Case{w, "Wife", 'F'}}) {
    SCOPED_TRACE(c.corner);
    // Know RIN, the RIN, yes; the first field is the surname (the sex is fixed); save.
    con_.keys("\"1\" \"" + std::to_string(c.person) + "\" ENTER \"Y\" F1");
    EXPECT_TRUE(runs(modify_individual_menu));
    // The corner text came from the side in the marriage and was carried through the menu to the
    // screen.
    EXPECT_EQ(row(0), at(28, "INDIVIDUAL DATA") + at(22, c.corner));
    EXPECT_EQ(row(2).substr(0, 5), std::string("Sex:") + c.sex);
    // The preset is written to disk on the save, although nothing was typed into the field.
    EXPECT_EQ(read_person(c.person).record.sex(), c.sex);
  }
  // An unmarried person's sex stays editable and the corner empty.
  RecordNumber single = add_person({.surname = "Brown", .sex = ' '});
  con_.keys("\"1\" \"" + std::to_string(single) + "\" ENTER \"Y\" \"F\" F1");
  // The F in the script goes to the sex field, which comes first when it can be edited.
  EXPECT_TRUE(runs(modify_individual_menu));
  EXPECT_EQ(row(0), at(28, "INDIVIDUAL DATA"));
  EXPECT_EQ(read_person(single).record.sex(), 'F');
  expect_sound();
}

TEST_F(RecordScreensTest, QuitAnsweredNoKeepsTheTypedValues) {
  RecordNumber n = add_person({.surname = "Smith", .sex = 'M'});
  con_.keys("ENTER " + new_name("Jones") + " F2 \"N\"");
  // After the N the form runs again and the script has ended, so the screen does not return.
  EXPECT_FALSE(runs([&] {
    current_rin = n;
    (void)edit_individual_screen(kScreenExisting, 0, "");
  }));
  EXPECT_EQ(row(2).substr(0, 40), "Sex:M    SURNAME:Jones           Given1:");
  // The form starts again at its first field.
  EXPECT_EQ(con_.cursor_row(), 2);
  EXPECT_EQ(con_.cursor_col(), 4);
  data_close_all();
  con_.keys("F2 \"Y\"");
  // The interrupted run had Jones in the work buffer. Opening the record again reads it from the
  // file, and this quit must leave the file alone.
  EXPECT_EQ(edit_existing(n), kNoRecord);
  // Quitting an existing record keeps the number, unlike quitting a new one.
  EXPECT_EQ(current_rin, n);
  EXPECT_EQ(read_person(n).record.surname(), name_find("Smith"));
}

TEST_F(RecordScreensTest, WithoutOrdinanceFieldsTheirRowsStayEmptyAndTheirValuesKept) {
  config().set_flag(cfg::kShowOrdinanceFields, false);
  RecordNumber n = add_person({.surname = "Smith", .sex = 'M'});
  IndividualBuffer b = read_person(n);
  put(b.record, il::kBaptism, packed("SUBMITTED", kDateKindBaptism));
  // The ordinance values are set directly, since this layout offers no fields in which to type
  // them.
  b.record.set_endowment({.date = {0x76, 0xC1, 0x02}, .temple = name("SLAKE")});
  b.record.set_id_number("AB12");
  write_person(b);
  data_close_all();
  con_.keys("\"F\" F1");
  EXPECT_EQ(edit_existing(n), n);
  EXPECT_EQ(row(18), "");
  EXPECT_EQ(row(19), "");
  // The ID number belongs to the plain layout and so remains on row 20 when the sealing fields are
  // gone.
  EXPECT_EQ(row(20), at(58, "ID NO.:AB12"));
  IndividualBuffer after = read_person(n);
  b.record.set_sex('F');
  // The sex is the one difference allowed; the hidden baptism and endowment must come back exactly
  // as written.
  EXPECT_EQ(after.record, b.record);
}

TEST_F(RecordScreensTest, OrdinanceDatesTakeTheStatusWordsOfTheirKind) {
  RecordNumber n = add_person({.surname = "Smith", .sex = 'M'});
  // Up from the sex field wraps to row 20, twice more to the baptism date. BIC is refused in
  // the endowment date (which takes the baptism's kind) and taken by the sealing to parents.
  const std::string to_endowment = "UP UP UP \"STILLBORN\" ENTER ENTER \"BIC\" ENTER";
  // The first Return after STILLBORN leaves the baptism date and the next passes its temple code.
  // BIC then goes into the endowment date, and the error message is left waiting.
  con_.keys(to_endowment);
  EXPECT_FALSE(runs([&] {
    current_rin = n;
    (void)edit_individual_screen(kScreenExisting, 0, "");
  }));
  EXPECT_EQ(row(22), "Invalid date. Press <Return>");
  data_close_all();

  // Return answers the error message and F10 empties the endowment date. Two more Returns pass
  // that date and its temple code, which leads to the sealing date for BIC and then its temple.
  con_.keys(to_endowment + " ENTER F10 ENTER ENTER \"BIC\" ENTER " + new_name("SLAKE") + " F1");
  EXPECT_EQ(edit_existing(n), n);
  IndividualRecord r = read_person(n).record;
  EXPECT_EQ(date_status(r.bytes().subspan(il::kBaptism, 3)), kStatusStillborn);
  // The refused word must leave nothing behind in the record.
  EXPECT_TRUE(date_is_empty(r.bytes().subspan(il::kEndowment, 3)));
  EXPECT_EQ(date_status(r.bytes().subspan(il::kSealedToParents, 3)), kStatusBic);
  EXPECT_EQ(r.sealed_to_parents().temple, name_find("SLAKE"));
  EXPECT_EQ(row(18), "BAPTISM     Date:STILLBORN             Temple Code:");
  EXPECT_EQ(row(20), "SEAL to PAR Date:BIC                   Temple Code:SLAKE  ID NO.:");
}

TEST_F(RecordScreensTest, PresetSexIsStoredAndCannotBeEdited) {
  // The first field is the surname.
  con_.keys(new_name("Smith") + " F1");
  // With the sex preset the script can begin with the surname; an editable sex field would have
  // received those keys instead.
  EXPECT_EQ(edit_new('M', "(Husband)"), 1);
  EXPECT_EQ(read_person(1).record.sex(), 'M');
  EXPECT_EQ(row(0), at(28, "INDIVIDUAL DATA") + at(22, "(Husband)"));
}

TEST_F(RecordScreensTest, DittoCopiesFromTheLastIndividualStored) {
  // Four Returns pass the other given names, the title and Given1 before the birth date is typed.
  con_.keys("\"M\" ENTER " + new_name("Smith") + " ENTER ENTER ENTER ENTER \"ABT 1850\" F1");
  EXPECT_EQ(edit_new(), 1);
  // Surname and birth date by the ditto key (F8, then Ctrl-D).
  con_.keys("\"F\" ENTER F8 ENTER ENTER ENTER ENTER ^D F1");
  EXPECT_EQ(edit_new(), 2);
  IndividualRecord second = read_person(2).record;
  // Both ditto keys must copy stored values, here the name number, without asking for the spelling
  // again.
  EXPECT_EQ(second.surname(), name_find("Smith"));
  // The whole event is compared, so the ABT qualifier has to be copied along with the year.
  EXPECT_EQ(second.birth(), read_person(1).record.birth());
  EXPECT_EQ(second.sex(), 'F');
}

TEST_F(RecordScreensTest, NotesAfterSavingAskedOnlyWithAHook) {
  // Static because the hook is a plain function pointer: the lambda given to it cannot capture a
  // local variable.
  static RecordNumber noted = kNoRecord;
  record_screens_set_notes_hook([](RecordNumber person) { noted = person; });
  con_.keys("ENTER " + new_name("Smith") + " F1 \"Y\"");
  EXPECT_EQ(edit_new(), 1);
  // The hook already gets the number of the new record, although it runs before the record is
  // written.
  EXPECT_EQ(noted, 1);
  // The hook is module state, so it would stay set for later tests if it were not removed.
  record_screens_set_notes_hook(nullptr);
  con_.keys("ENTER \"Smith\" F1");
  EXPECT_EQ(edit_new(), 2);  // no question: nothing left to answer it
}

TEST_F(RecordScreensTest, MarriageScreenWarnsOnTheSealingYearAndSaves) {
  RecordNumber h = add_person({.surname = "Smith", .given = "John", .sex = 'M'});
  RecordNumber w = add_person({.surname = "Jones", .given = "Mary", .sex = 'F'});
  RecordNumber m = add_family(h, w, {}, "1880");
  // The marriage screen loads nothing by itself, so the test does the caller's part: the number,
  // the buffer and both name heads.
  current_mrin = m;
  marriage_work = read_marriage(m);
  husband_head = name_head_of(read_person(h));
  wife_head = name_head_of(read_person(w));
  data_close_all();
  // The marriage date and its four levels, then the sealing date.
  con_.keys("ENTER ENTER ENTER ENTER ENTER \"1870\" ENTER");
  // The script stops after the sealing date, which leaves the warning on the screen to be
  // compared.
  EXPECT_FALSE(runs([] { (void)edit_marriage_screen(kScreenExisting); }));
  const std::string line(80, '-');
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5), at(33, "MARRIAGE DATA"));
  EXPECT_EQ(row(6), line);
  EXPECT_EQ(row(7), "MRIN:1");
  EXPECT_EQ(row(8), at(14, "Husband Name:John Smith"));
  EXPECT_EQ(row(9), at(17, "Wife Name:Mary Jones"));
  EXPECT_EQ(row(10), line);
  // The event group is shifted ten columns, so its date label stands at column 22 instead of 12.
  EXPECT_EQ(row(11), "MARRIAGE              Date:       1880");
  EXPECT_EQ(row(12), "            PLACE  Level 1:                      Level 2:");
  EXPECT_EQ(row(13), "                   Level 3:                      Level 4:");
  EXPECT_EQ(row(14), line);
  EXPECT_EQ(row(15), "SEAL Wife to Husband  Date:       1870                     Temple Code:");
  EXPECT_EQ(row(16), at(55, "Divorced? (Y/N):"));
  EXPECT_EQ(row(17), line);
  EXPECT_EQ(row(22), "Marriage year is later than wife to husband sealing year.");
  data_close_all();

  // The first run left the 1870 sealing in the work buffer. Reading the marriage again makes the
  // second run start from the stored record.
  marriage_work = read_marriage(m);
  data_close_all();
  // After the sealing date, one Return passes the temple code and Y goes into the divorce field.
  // F1 saves in spite of the warning.
  con_.keys("ENTER ENTER ENTER ENTER ENTER \"1870\" ENTER ENTER \"Y\" F1");
  int saved = 0;
  EXPECT_TRUE(runs([&] { saved = edit_marriage_screen(kScreenExisting); }));
  EXPECT_EQ(saved, 1);
  MarriageBuffer after = read_marriage(m);
  EXPECT_EQ(date_unpack(after.record.bytes().subspan(ml::kSealing, 3)).year, 1870);
  EXPECT_EQ(after.record.divorced(), 'Y');
  // The couple has no editable field on this screen, so the save must carry both numbers through
  // unchanged.
  EXPECT_EQ(after.record.husband(), h);
  EXPECT_EQ(after.record.wife(), w);
  EXPECT_EQ(last_stored_marriage().record, after.record);
  expect_sound();
}

TEST_F(RecordScreensTest, QuitOfANewMarriageGivesItsMrinBack) {
  // In new mode the caller allocates the MRIN, so the test has to do so before it opens the
  // screen.
  current_mrin = marr_alloc();
  ASSERT_EQ(current_mrin, 1);
  marriage_work = {};
  husband_head = {};
  wife_head = {};
  con_.keys("\"1900\" F2 \"Y\"");
  // Starts at 1 so that the 0 checked below can come from nothing but the screen.
  int saved = 1;
  EXPECT_TRUE(runs([&] { saved = edit_marriage_screen(kScreenNew); }));
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(current_mrin, kNoRecord);
  expect_sound();
  // The same number is handed out again, which shows that the quit freed it.
  EXPECT_EQ(marr_alloc(), 1);
}

}  // namespace
