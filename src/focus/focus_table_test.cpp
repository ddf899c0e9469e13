/*
 * Tests the focus table at three depths: the bit positions on a table filled by hand, the match
 * tests on records built in memory, and the filters on real data files in a test directory. The
 * helpers build packed events and ordinances and list a table's members for comparison.
 * FocusFilterTest writes the same five records before each of its tests, so the expected record
 * numbers can be written out as constants.
 */
#include "focus/focus_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "notes/note_store.h"
#include "testing/store_dir.h"
#include "values/date.h"

namespace {

// The parser fills four bytes: three of packed date, then the offset of a double-dated year, which
// the event keeps in a field of its own. Places are given from the first level on, and those left
// out keep their default.
EventData event(const char* date, std::initializer_list<std::uint16_t> places = {}) {
  std::array<std::uint8_t, 4> packed{};
  EXPECT_EQ(date_parse(date, packed, kDateKindEvent), "") << date;
  EventData e;
  std::copy_n(packed.begin(), 3, e.date.begin());
  e.alt_year_offset = packed[3];
  std::size_t i = 0;
  for (std::uint16_t p : places) e.place[i++] = p;
  return e;
}

OrdinanceData ordinance(const char* date, std::uint16_t temple = 0) {
  OrdinanceData o;
  EXPECT_EQ(date_parse(date, o.date, kDateKindBaptism), "") << date;
  o.temple = temple;
  return o;
}

std::vector<NoteLine> note(std::initializer_list<NoteLine> lines) { return lines; }

// Lists the set bits up to the bound in ascending order, so a result can be compared with a plain
// list.
std::vector<RecordNumber> members(const FocusTable& t) {
  std::vector<RecordNumber> out;
  for (std::uint32_t n = 1; n <= t.last_record(); ++n) {
    if (t.test(static_cast<RecordNumber>(n))) out.push_back(static_cast<RecordNumber>(n));
  }
  return out;
}

TEST(FocusTableTest, PositionsStayWithinTheSetAndTheBound) {
  FocusTable t;
  t.reset(20);
  EXPECT_EQ(t.first(), kNoRecord);
  EXPECT_EQ(t.last(), kNoRecord);
  EXPECT_EQ(t.count(), 0u);
  for (RecordNumber n : {3, 9, 16, 20}) t.set(n);
  t.set(0);  // never set
  EXPECT_FALSE(t.test(0));
  EXPECT_EQ(t.count(), 4u);
  EXPECT_EQ(t.first(), 3);
  EXPECT_EQ(t.last(), 20);
  struct Case {
    // A start need not be in the set: 10 is not, yet it finds 16 above and 9 below. Where nothing
    // lies in that direction the start itself comes back, as for 1 downwards and 20 upwards.
    RecordNumber from, next, prev;
  } cases[] = {{1, 3, 1}, {3, 9, 3}, {9, 16, 3}, {10, 16, 9}, {16, 20, 9}, {20, 20, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(t.next(c.from), c.next);
    EXPECT_EQ(t.prev(c.from), c.prev);
  }
  // A bit beyond the bound is never reached; bit 1 is the first position when set.
  t.set(21);
  EXPECT_EQ(t.next(20), 20);
  EXPECT_EQ(t.last(), 20);
  t.set(1);
  EXPECT_EQ(t.first(), 1);
  // The whole range: 65535 records.
  t.reset(65535);
  // The largest record number checks that the scans end without wrapping, and the gap from 8 to
  // 65535 that next() crosses the empty bytes between them.
  t.set(65535);
  t.set(8);
  EXPECT_EQ(t.next(8), 65535);
  EXPECT_EQ(t.prev(65535), 8);
  EXPECT_EQ(t.last(), 65535);
  EXPECT_EQ(t.count(), 2u);
}

TEST(FocusTableTest, MatchAnyHoldsOnOneNonEmptyCriterion) {
  IndividualRecord r;
  r.set_surname(10);
  r.set_given1(11);
  r.set_sex('F');
  r.set_birth(event("12 MAR 1850", {20, 21, 22, 23}));
  r.set_death(event("1751"));
  r.set_baptism(ordinance("1900", 30));
  r.set_id_number("AB12");
  struct Case {
    // The last two fields are the expected results with exact name matching on and off; they
    // differ where a number sits at another position than the criterion's.
    const char* what;
    IndividualRecord criteria;
    bool exact, any;
  };
  std::vector<Case> cases;
  const auto add = [&](const char* what, auto change, bool exact, bool any) {
    IndividualRecord c;
    change(c);
    cases.push_back({what, c, exact, any});
  };
  add(
      "empty", [](IndividualRecord&) {}, false, false);
  add(
      "surname", [](IndividualRecord& c) { c.set_surname(10); }, true, true);
  // Number 11 is the record's first given name, so it meets a surname criterion just when
  // positions are ignored.
  add(
      "given as surname", [](IndividualRecord& c) { c.set_surname(11); }, false, true);
  add(
      "other name", [](IndividualRecord& c) { c.set_given2(12); }, false, false);
  add(
      "sex", [](IndividualRecord& c) { c.set_sex('F'); }, true, true);
  add(
      "blank sex", [](IndividualRecord& c) { c.set_sex(' '); }, false, false);
  add(
      "other sex", [](IndividualRecord& c) { c.set_sex('M'); }, false, false);
  // Only the year of an event counts, so neither the day and month nor the ABT stands in the way.
  add(
      "birth year, other day", [](IndividualRecord& c) { c.set_birth(event("ABT 1850")); }, true,
      true);
  add(
      "birth year off", [](IndividualRecord& c) { c.set_birth(event("1849")); }, false, false);
  // The record died in 1751, which lies inside the span 1750 to 1751.
  add(
      "double-dated span", [](IndividualRecord& c) { c.set_death(event("1750/51")); }, true, true);
  // The 0 at the first level is an empty criterion; 21 then meets the record's second level, so
  // this holds in both modes.
  add(
      "place level 2",
      [](IndividualRecord& c) {
        c.set_birth(event("", {0, 21}));
      },
      true, true);
  add(
      "place at another level", [](IndividualRecord& c) { c.set_birth(event("", {21})); }, false,
      true);
  add(
      "ordinance year", [](IndividualRecord& c) { c.set_baptism(ordinance("3 JAN 1900")); }, true,
      true);
  add(
      "temple", [](IndividualRecord& c) { c.set_baptism(ordinance("", 30)); }, true, true);
  // Temple 30 belongs to the record's baptism, and ordinances are not searched across each other,
  // whatever the setting.
  add(
      "temple elsewhere", [](IndividualRecord& c) { c.set_endowment(ordinance("", 30)); }, false,
      false);
  add(
      "id", [](IndividualRecord& c) { c.set_id_number("AB12"); }, true, true);
  add(
      "id prefix", [](IndividualRecord& c) { c.set_id_number("AB1"); }, false, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The setting is written before each call, so no result depends on what an earlier case or
    // test left.
    config().set_flag(cfg::kExactNameMatch, true);
    EXPECT_EQ(match_any(r, c.criteria), c.exact);
    config().set_flag(cfg::kExactNameMatch, false);
    EXPECT_EQ(match_any(r, c.criteria), c.any);
  }
}

TEST(FocusTableTest, NoteTextIsFoundInAnyCaseWithinOneLine) {
  const std::string text = focus_upper("census");
  EXPECT_EQ(text, "CENSUS");
  EXPECT_TRUE(note_line_contains("In the Census of 1850", text));
  EXPECT_TRUE(note_line_contains("the 1850 cEnSuSes", text));
  EXPECT_FALSE(note_line_contains("cen sus", text));
  EXPECT_FALSE(note_line_contains("cens", text));
  // Only a-z fold: an accented letter stays itself.
  const std::string accented =
      "\x81"
      "ber";
  // The literals are split because \x takes in all hex digits that follow, and b and e are hex
  // digits.
  EXPECT_FALSE(note_line_contains(accented, focus_upper("\x9a"
                                                        "BER")));
}

// Provides a data directory with records 1 to 5, of which 3 is deleted. Each ID number is P and
// the record number, which the test of separate note files relies on for its file names.
class FocusFilterTest : public StoreDirTest {
 protected:
  void SetUp() override {
    StoreDirTest::SetUp();
    ASSERT_TRUE(data_files_create());
    // 1 F surname 5 born 1850; 2 M surname 6 born 1851; 3 deleted; 4 F surname 6 born 1750/51;
    // 5 M surname 5, given 6.
    add('F', 5, 0, "1850");
    add('M', 6, 0, "1851");
    const RecordNumber gone = indiv_alloc();
    ASSERT_NE(gone, kNoRecord);
    add('F', 6, 0, "1750/51");
    add('M', 5, 6, "");
    // Deleted only after 4 and 5 have their numbers, so that the freed number cannot be given to
    // one of them.
    ASSERT_TRUE(indiv_delete(gone));
    // Leaves the files closed, so each filter has to open them itself.
    data_close_all();
  }
  void add(char sex, std::uint16_t surname, std::uint16_t given, const char* birth) {
    IndividualBuffer p;
    p.number = indiv_alloc();
    ASSERT_NE(p.number, kNoRecord);
    p.record.set_sex(sex);
    p.record.set_surname(surname);
    p.record.set_given1(given);
    p.record.set_birth(event(birth));
    p.record.set_id_number("P" + std::to_string(p.number));
    ASSERT_TRUE(indiv_write(p, p.number));
  }
  // Returns a value, so it has to use EXPECT: the ASSERT macros return from the function without
  // one.
  IndividualBuffer person(RecordNumber n) {
    IndividualBuffer p;
    EXPECT_TRUE(indiv_read(p, n));
    return p;
  }
};

TEST_F(FocusFilterTest, FiltersOnlyNarrowAndDropDeletedRecords) {
  config().set_flag(cfg::kExactNameMatch, false);
  FocusTable t;
  ASSERT_TRUE(focus_restore(t));
  EXPECT_EQ(t.count(), 5u);  // the deleted record too
  IndividualRecord empty;
  // Each filter below runs on its own copy, so t keeps all five and the cases do not affect each
  // other.
  FocusTable all = t;
  ASSERT_TRUE(focus_and(all, empty));
  EXPECT_EQ(members(all), (std::vector<RecordNumber>{1, 2, 4, 5}));
  FocusTable none = t;
  ASSERT_TRUE(focus_or(none, empty));
  EXPECT_EQ(none.count(), 0u);

  // AND twice is the intersection; OR then tests only those left.
  IndividualRecord women;
  women.set_sex('F');
  IndividualRecord sixes;
  sixes.set_surname(6);
  FocusTable both = t;
  ASSERT_TRUE(focus_and(both, women));
  ASSERT_TRUE(focus_and(both, sixes));
  EXPECT_EQ(members(both), (std::vector<RecordNumber>{4}));
  IndividualRecord six_or_1851;
  six_or_1851.set_surname(6);
  six_or_1851.set_birth(event("1851"));
  FocusTable either = t;
  ASSERT_TRUE(focus_or(either, six_or_1851));
  // 2 (surname 6, born 1851), 4 (surname 6), 5 (given name 6 with inexact matching).
  EXPECT_EQ(members(either), (std::vector<RecordNumber>{2, 4, 5}));
  // Persons 2 and 5 meet this criterion too, but they are no longer in focus and a filter does not
  // bring them back.
  ASSERT_TRUE(focus_or(both, six_or_1851));
  EXPECT_EQ(members(both), (std::vector<RecordNumber>{4}));
  EXPECT_TRUE(store_test_messages().empty());
}

// Person 1 matches in another case and person 4 on the second line. Person 2 has the word broken
// over two lines and person 5 has no notes, so both drop out.
TEST_F(FocusFilterTest, NoteFocusReadsEachNoteLineByLine) {
  IndividualBuffer p1 = person(1);
  ASSERT_TRUE(
      notes_save(&p1, note({{.paragraph = true, .text = "Found in the 1850 CENSUS."}}), true));
  IndividualBuffer p2 = person(2);
  ASSERT_TRUE(notes_save(
      &p2, note({{.paragraph = true, .text = "In the cen"}, {.paragraph = false, .text = "sus"}}),
      true));
  IndividualBuffer p4 = person(4);
  ASSERT_TRUE(notes_save(
      &p4, note({{.paragraph = true, .text = "Nothing"}, {.paragraph = true, .text = "censuses"}}),
      true));
  data_close_all();
  FocusTable t;
  ASSERT_TRUE(focus_restore(t));
  ASSERT_TRUE(focus_notes(t, "census"));
  EXPECT_EQ(members(t), (std::vector<RecordNumber>{1, 4}));
  EXPECT_TRUE(store_test_messages().empty());
}

TEST_F(FocusFilterTest, SeparateNoteFilesAreFoundByUsableIdNumbersOnly) {
  config().set_flag(cfg::kSeparateNoteFiles, true);
  // Person 2's file is readable but lacks the word, and person 5 has no file at all; both are
  // taken out without a message.
  std::ofstream(dir_ + "P1") << "a census entry\r\n";
  std::ofstream(dir_ + "P2") << "nothing here\r\n";
  // Person 4's ID would name a file outside the data directory: its notes are never read.
  IndividualBuffer p4 = person(4);
  p4.record.set_id_number("../P4");
  ASSERT_TRUE(indiv_write(p4, 4));
  data_close_all();
  std::ofstream(dir_ + "../P4") << "census\r\n";
  FocusTable t;
  ASSERT_TRUE(focus_restore(t));
  ASSERT_TRUE(focus_notes(t, "CENSUS"));
  EXPECT_EQ(members(t), (std::vector<RecordNumber>{1}));
  // This file lies outside the test's own directory, so the test removes it itself.
  std::filesystem::remove(dir_ + "../P4");
  config().set_flag(cfg::kSeparateNoteFiles, false);
  EXPECT_TRUE(store_test_messages().empty());
}

TEST_F(FocusFilterTest, MissingIndividualFileLeavesTheTableAsItWas) {
  std::filesystem::remove(dir_ + "indiv2.dat");
  FocusTable t;
  // A bound of 3 with only bit 2 set tells the outcomes apart: a restore that went through would
  // give other members, and a filter that cleared unread records would leave none.
  t.reset(3);
  t.set(2);
  IndividualRecord women;
  women.set_sex('F');
  EXPECT_FALSE(focus_restore(t));
  EXPECT_FALSE(focus_and(t, women));
  EXPECT_FALSE(focus_notes(t, "x"));
  EXPECT_EQ(members(t), (std::vector<RecordNumber>{2}));
}

}  // namespace
