/*
 * Checks how one person is picked: by typed record number, by a search with criteria, and through
 * the matching and scanning that can also be called directly. Tests store persons in a known
 * order, queue keys, run the operation and then compare the returned record number, the screen and
 * the globals current_rin and individual_work. Where the keys run out at a question, the run comes
 * back as unfinished and the screen at that moment is checked. The last test leaves the screen
 * aside and compares search_next with a plain loop over the records.
 */
#include "maintain/identify.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/file.h"
#include "store/journal.h"
#include "testing/maintain_test_fixture.h"

namespace {

using maintain_test::at;
using maintain_test::MaintainTest;
using maintain_test::Person;

namespace il = indiv_layout;

class IdentifyTest : public MaintainTest {
 protected:
  // The starting value 99 is no answer the tests expect, so a call that never returned cannot pass
  // for kNoRecord; EXPECT_TRUE also demands that the keys were enough to finish.
  RecordNumber by_rin(char sex = 0, std::string_view corner = "(Modify)") {
    RecordNumber n = 99;
    EXPECT_TRUE(runs([&] { n = identify_by_rin(sex, corner); }));
    return n;
  }
  RecordNumber search(char sex = 0) {
    RecordNumber n = 99;
    EXPECT_TRUE(runs([&] { n = search_individual(sex, "(Modify)"); }));
    return n;
  }
  // A family: John Smith (1), Mary Jones (2), their son Peter Smith (3).
  void smith_family() {
    add_person({.surname = "Smith", .given = "John", .sex = 'M', .birth = "1820"});
    add_person({.surname = "Jones", .given = "Mary", .sex = 'F', .birth = "1825"});
    add_person({.surname = "Smith", .given = "Peter", .sex = 'M', .birth = "1850"});
    add_family(1, 2, {3});
  }
  static std::string dashes(std::size_t n) { return std::string(n, '-'); }
};

TEST_F(IdentifyTest, ByRinRefusesAnEmptyFileAndNumbersOutOfRange) {
  EXPECT_FALSE(runs([] { (void)identify_by_rin(0, ""); }));
  EXPECT_EQ(row(22), "Individual file is empty. Press <Return>");

  smith_family();
  struct Case {
    std::string typed;
    // Goes to start_rin, the number the first record is known by: with three persons and a start
    // of 1000 the last is 1000 + 3 - 1 = 1002.
    std::uint32_t start;
    std::string message;
  };
  const Case cases[] = {
      {"ENTER", 1, "RIN's must be between 1 and 3."},
      {"\"0\" ENTER", 1, "RIN's must be between 1 and 3."},
      {"\"4\" ENTER", 1, "RIN's must be between 1 and 3."},
      {"\"999\" ENTER", 1000, "RIN's must be between 1000 and 1002."},
      {"\"1003\" ENTER", 1000, "RIN's must be between 1000 and 1002."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    start_rin = c.start;
    con_.keys(c.typed);
    EXPECT_FALSE(runs([] { (void)identify_by_rin(0, ""); }));
    EXPECT_EQ(row(20), c.message);
    EXPECT_EQ(row(22), " Press <Return>");
    data_close_all();
    con_.keys(c.typed + " ENTER");
    EXPECT_EQ(by_rin(), kNoRecord);
    data_close_all();
  }
}

TEST_F(IdentifyTest, ByRinShowsTheCandidateWithSpouseOrFather) {
  smith_family();
  // Record 1 now has the RIN 100, so typing 102 asks for record 102 - 100 + 1 = 3. The screen
  // shows the RIN while the function returns the record number.
  start_rin = 100;
  con_.keys("\"100\" ENTER");
  EXPECT_FALSE(runs([] { (void)identify_by_rin(0, "(Modify)"); }));
  EXPECT_EQ(row(0), at(28, "INDIVIDUAL DATA") + at(22, "(Modify)"));
  EXPECT_EQ(row(2),
            "Sex:M    SURNAME:Smith           Given1:John                           RIN:100");
  // John is married, so a spouse is named here, while unmarried Peter gets his father further
  // down. The label and name take 22 columns and 58 dashes complete the 80.
  EXPECT_EQ(row(21), "Spouse name:Mary Jones" + dashes(58));
  EXPECT_EQ(row(22), "Is this the individual you want? (Y/N)");
  data_close_all();

  con_.keys("\"102\" ENTER \"Y\"");
  EXPECT_EQ(by_rin(), 3);
  EXPECT_EQ(row(21), "Father name:John Smith" + dashes(58));
  EXPECT_EQ(current_rin, 3);
  EXPECT_EQ(individual_work.number, 3);
  EXPECT_EQ(individual_work.record, read_person(3).record);
  data_close_all();

  // A candidate turned down leaves the work buffer as it was.
  con_.keys("\"101\" ENTER \"N\"");
  // Peter, accepted a moment ago, is still in the work buffer, but current_rin is cleared: the two
  // need not name the same person after a refusal.
  EXPECT_EQ(by_rin(), kNoRecord);
  EXPECT_EQ(current_rin, kNoRecord);
  EXPECT_EQ(individual_work.number, 3);
  EXPECT_EQ(individual_work.record, read_person(3).record);
}

TEST_F(IdentifyTest, ByRinRefusesTheWrongSexAndDeletedRecords) {
  smith_family();
  con_.keys("\"2\" ENTER");
  EXPECT_FALSE(runs([] { (void)identify_by_rin('M', "(Husband)"); }));
  EXPECT_EQ(row(22), "Individual has incorrect sex for adding to the family. Press <Return>");
  EXPECT_EQ(current_rin, kNoRecord);
  data_close_all();

  RecordNumber gone = add_person({.surname = "Gone"});
  ASSERT_TRUE(indiv_delete(gone));
  data_close_all();
  con_.keys("\"4\" ENTER");
  EXPECT_FALSE(runs([] { (void)identify_by_rin(0, ""); }));
  EXPECT_EQ(row(22), "Individual record 4 has been deleted. Press <Return>");
}

TEST_F(IdentifyTest, SpouseIsFoundByRecordNumberAlongThePersonsOwnChain) {
  // A husband with a blank sex byte; a wife whose first marriage has no husband.
  RecordNumber h = add_person({.surname = "Smith", .given = "John", .sex = ' '});
  RecordNumber w = add_person({.surname = "Jones", .given = "Mary", .sex = 'F'});
  add_family(h, w);
  RecordNumber widow = add_person({.surname = "Brown", .given = "Ann", .sex = 'F'});
  RecordNumber later = add_person({.surname = "Green", .given = "Tom", .sex = 'M'});
  // Ann's marriage without a husband is stored first, so her spouse turns up on her second
  // marriage and the lookup has to go on past the empty one.
  add_family(kNoRecord, widow);
  add_family(later, widow);
  expect_sound();
  struct Case {
    RecordNumber person;
    RecordNumber relative;
  };
  for (Case c : {Case{h, w}, Case{w, h}, Case{widow, later}}) {
    SCOPED_TRACE(c.person);
    NameHead head;
    // Set to the opposite of the expected label, here and in the last case, so that the value
    // checked must have been written by the call.
    RelativeLabel label = RelativeLabel::kFather;
    EXPECT_TRUE(find_spouse_or_father(read_person(c.person), &head, &label));
    EXPECT_EQ(label, RelativeLabel::kSpouse);
    EXPECT_EQ(head, name_head_of(read_person(c.relative)));
  }
  // Nobody: neither married nor a child.
  RecordNumber alone = add_person({.surname = "Alone"});
  NameHead head;
  RelativeLabel label = RelativeLabel::kSpouse;
  EXPECT_FALSE(find_spouse_or_father(read_person(alone), &head, &label));
  EXPECT_EQ(head, NameHead{});
  EXPECT_EQ(label, RelativeLabel::kFather);
}

TEST_F(IdentifyTest, MatchIndividualCriteria) {
  std::uint16_t smith = name("Smith"), john = name("John"), boston = name("Boston");
  std::uint16_t temple = name("SLAKE");
  data_close_all();
  auto person = [](auto fill) {
    IndividualRecord r;
    fill(r);
    return r;
  };
  // Writes the parsed date straight into the record's bytes: four for an event, whose date has a
  // second-year byte, and three for any other kind. An empty string from date_parse means the text
  // was accepted.
  auto date = [](IndividualRecord& r, std::size_t offset, std::string_view text, int kind) {
    EXPECT_EQ(date_parse(text, r.bytes().subspan(offset, kind == kDateKindEvent ? 4 : 3), kind),
              "");
  };
  auto born = [&](std::string_view text) {
    return person([&](IndividualRecord& r) { date(r, il::kBirth, text, kDateKindEvent); });
  };
  struct Case {
    const char* what;
    IndividualRecord record;
    IndividualRecord criteria;
    bool exact;
    bool match;
  };
  const IndividualRecord john_smith = person([&](IndividualRecord& r) {
    r.set_surname(smith);
    r.set_given1(john);
    r.set_sex('M');
    r.set_birth({.date = {}, .place = {0, boston, 0, 0}});
    r.set_baptism({.date = {}, .temple = temple});
    r.set_id_number("AB12");
  });
  const IndividualRecord none;
  // For years, ABT takes in a span around the year: ABT 1850 accepts 1846 and 1854 but not 1844.
  // BEF and AFT leave out the named year itself, and a bare 1850 accepts a full date within that
  // year. Padding blanks in an ID number are ignored, but its case and extra characters count.
  const Case cases[] = {
      {"no criteria", john_smith, none, true, true},
      {"surname", john_smith, person([&](auto& r) { r.set_surname(smith); }), true, true},
      {"given name as surname, exact", john_smith, person([&](auto& r) { r.set_given1(smith); }),
       true, false},
      {"given name as surname, not exact", john_smith,
       person([&](auto& r) { r.set_given1(smith); }), false, true},
      {"sex", john_smith, person([](auto& r) { r.set_sex('F'); }), true, false},
      {"blank sex", john_smith, person([](auto& r) { r.set_sex(' '); }), true, true},
      {"place level by position", john_smith, person([&](auto& r) {
         // Boston is recorded at the second place level and asked for at the first; exact matching
         // compares level with level, so this fails.
         r.set_birth({.date = {}, .place = {boston, 0, 0, 0}});
       }),
       true, false},
      {"place level anywhere", john_smith, person([&](auto& r) {
         r.set_birth({.date = {}, .place = {boston, 0, 0, 0}});
       }),
       false, true},
      {"temple", john_smith, person([&](auto& r) { r.set_baptism({.temple = boston}); }), true,
       false},
      {"ID number", john_smith, person([](auto& r) { r.set_id_number("AB12"); }), true, true},
      {"ID number, other case", john_smith, person([](auto& r) { r.set_id_number("ab12"); }), true,
       false},
      {"ID number padded with blanks", john_smith,
       person([](auto& r) { r.set_id_number("AB12      "); }), true, true},
      {"ID number all blanks", john_smith, person([](auto& r) { r.set_id_number("          "); }),
       true, true},
      {"ID number longer", john_smith, person([](auto& r) { r.set_id_number("AB123"); }), true,
       false},
      {"ABT 1850 and 1846", born("1846"), born("ABT 1850"), true, true},
      {"ABT 1850 and 1854", born("1854"), born("ABT 1850"), true, true},
      {"ABT 1850 and 1844", born("1844"), born("ABT 1850"), true, false},
      {"BEF 1850 and 1849", born("1849"), born("BEF 1850"), true, true},
      {"BEF 1850 and 1850", born("1850"), born("BEF 1850"), true, false},
      {"AFT 1850 and 1851", born("1851"), born("AFT 1850"), true, true},
      {"AFT 1850 and 1850", born("1850"), born("AFT 1850"), true, false},
      {"no stored date", none, born("1850"), true, false},
      {"a year and a day in it", born("12 MAR 1850"), born("1850"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config().set_flag(cfg::kExactNameMatch, c.exact);
    EXPECT_EQ(match_individual(c.record, c.criteria), c.match);
  }
}

TEST_F(IdentifyTest, SearchWithoutCriteriaShowsEveryLivePersonInOrder) {
  add_person({.surname = "Smith"});
  RecordNumber gone = add_person({.surname = "Gone"});
  add_person({.surname = "Brown"});
  ASSERT_TRUE(indiv_delete(gone));
  data_close_all();
  // Refuse the first, take the second: record 3, as record 2 is deleted.
  con_.keys("F1 \"N\" \"Y\" \"Y\"");
  // F1 starts with an empty form. No refuses record 1, yes goes on searching, and the next yes
  // takes the person offered then.
  EXPECT_EQ(search(), 3);
  EXPECT_EQ(current_rin, 3);
  EXPECT_EQ(individual_work.record, read_person(3).record);
  data_close_all();

  // Refusing everybody ends with the message.
  con_.keys("F1 \"N\" \"Y\" \"N\" \"Y\"");
  EXPECT_FALSE(runs([] { (void)search_individual(0, ""); }));
  EXPECT_EQ(row(22), "No match found. Press <Return>");
  data_close_all();
  con_.keys("F1 \"N\" \"Y\" \"N\" \"Y\" ENTER");
  EXPECT_EQ(search(), kNoRecord);
  EXPECT_EQ(current_rin, kNoRecord);
  data_close_all();

  // "Continue searching?" answered no returns at once.
  con_.keys("F1 \"N\" \"N\"");
  // Stopping by choice differs from running out of people: no message is shown.
  EXPECT_EQ(search(), kNoRecord);
  EXPECT_EQ(row(22), "");

  // Quitting the criteria form returns without a question.
  con_.keys("F2");
  EXPECT_EQ(search(), kNoRecord);
}

TEST_F(IdentifyTest, SearchFormTakesOnlyNamesInTheDictionary) {
  smith_family();
  con_.keys("ENTER \"Zed\" ENTER");
  EXPECT_FALSE(runs([] { (void)search_individual(0, ""); }));
  EXPECT_EQ(row(0), at(28, "INDIVIDUAL DATA") + at(22, "(Search)"));
  EXPECT_EQ(row(22), "Could not find the name: Zed Press <Return>");
  EXPECT_EQ(row(23), "F1 BEGIN SEARCH     F2 QUIT WITHOUT SEARCHING");
  // A name that was refused must not have been added to the dictionary by the attempt.
  EXPECT_EQ(name_find("Zed"), kNoRecord);
  data_close_all();

  // A given name and a birth date: Peter, born about 1850.
  config().set_flag(cfg::kExactNameMatch, false);
  con_.keys("ENTER ENTER \"Peter\" ENTER ENTER ENTER ENTER \"ABT 1852\" F1 \"Y\"");
  // Peter's 1850 is two years from the 1852 asked for, within the span of ABT.
  EXPECT_EQ(search(), 3);
}

TEST_F(IdentifyTest, SearchWithAPresetSexPassesOverTheOthers) {
  smith_family();
  // The sex field is shown only: the first field is the surname.
  con_.keys("\"Smith\" F1 \"N\" \"Y\"");
  EXPECT_FALSE(runs([] { (void)search_individual('F', "(Wife)"); }));
  EXPECT_EQ(row(22), "No match found. Press <Return>");
  data_close_all();
  con_.keys("F1 \"Y\"");
  // With an empty form John, record 1, is passed over and Mary is the first one offered.
  EXPECT_EQ(search('F'), 2);
  EXPECT_EQ(row(0), at(28, "INDIVIDUAL DATA") + at(22, "(Modify)"));
}

TEST_F(IdentifyTest, BreakKeyEndsTheScan) {
  std::uint16_t smith = name("Smith");
  IndividualBuffer b;
  for (RecordNumber n = 1; n <= 300; ++n) {
    // The one match lies at record 300, beyond the poll at 256, so reaching it shows that the scan
    // was not ended there.
    b.record.set_surname(n == 300 ? smith : name("Jones"));
    b.number = n;
    write_person(b);
  }
  data_close_all();
  // Ctrl-C is read at the 256th record, before the only Smith is reached.
  con_.keys("ENTER \"Smith\" F1 ^C ENTER");
  EXPECT_EQ(search(), kNoRecord);
  EXPECT_EQ(con_.keys_left(), 0u);
  data_close_all();
  // Without it the scan goes on to the Smith. (Keys typed ahead of a scan are read by its
  // polling, so the answer to the question cannot be typed ahead here.)
  con_.keys("ENTER \"Smith\" F1");
  EXPECT_FALSE(runs([] { (void)search_individual(0, ""); }));
  EXPECT_EQ(row(2).substr(71), "RIN:300");
  EXPECT_EQ(row(22), "Is this the individual you want? (Y/N)");
}

// The scan reads the file in runs of records: the matches are those of a record-by-record test,
// from any starting record, across the runs' ends and with deleted records among them, and a run
// that cannot be read at once is read record by record.
TEST_F(IdentifyTest, SearchScanFindsWhatTheFieldTestFinds) {
  journal_set_durable(false);  // 700 records written: no syncs needed
  const std::uint16_t smith = name("Smith");
  const std::uint16_t jones = name("Jones");
  IndividualBuffer b;
  for (RecordNumber n = 1; n <= 700; ++n) {
    b.record = IndividualRecord{};
    // 320 is no multiple of 7, so it adds a Smith outside the regular spacing. With men at the
    // even numbers, the wanted records are the multiples of 14 and 320.
    b.record.set_surname(n % 7 == 0 || n == 161 || n == 320 ? smith : jones);
    b.record.set_sex(n % 2 == 0 ? 'M' : 'F');
    b.number = n;
    write_person(b);
  }
  // Record 14 would match on name and sex; being deleted, it has to be missing from the result.
  ASSERT_TRUE(indiv_delete(14));
  ASSERT_TRUE(indiv_delete(161));
  IndividualRecord criteria;
  criteria.set_surname(smith);
  std::vector<RecordNumber> expected;
  for (RecordNumber n = 1; n <= 700; ++n) {
    IndividualBuffer p;
    ScopedDeletedCheckOff quiet;
    if (indiv_read(p, n) && !p.record.deleted() && match_individual(p.record, criteria) &&
        p.record.sex() == 'M') {
      expected.push_back(n);
    }
  }
  // The multiples of 14 up to 700 number 50; without 14 and with 320 that is still 50. The check
  // keeps a comparison of two nearly empty lists from passing.
  ASSERT_GT(expected.size(), 40u);
  for (bool fault : {false, true}) {
    SCOPED_TRACE(fault ? "with a failed read" : "");
    data_close_all();
    ASSERT_TRUE(indiv_open(false));
    // Set once the file is open, so that it strikes a read of the scan; the result must be the
    // same list and `broken` must stay false.
    if (fault) file_fault_inject("indiv2.dat", FileOp::kRead, 3, EIO);
    std::vector<RecordNumber> found;
    bool broken = false;
    // search_next looks at its starting record too, so the next call begins one past the last
    // match; starting at n again would return the same one for ever.
    for (RecordNumber n = search_next(criteria, 'M', 1, &broken); n != kNoRecord;
         n = search_next(criteria, 'M', static_cast<RecordNumber>(n + 1), &broken)) {
      found.push_back(n);
    }
    file_faults_clear();
    EXPECT_FALSE(broken);
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
