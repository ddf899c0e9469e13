/*
 * Runs the print functions into a disk file, cuts the bytes into rows and checks cells by row and
 * column. Two tests compare with golden files and then work out the expected cells from the data
 * files, which ties the print to the stored records; the others check single cases such as notes
 * without marriages, deleted records and a second column of children. Rows count from 0, as in the
 * composing code. A family print begins with three empty rows, so row r of its form is found at 3
 * + r.
 */
#include "lists/summaries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/config_block.h"
#include "console/field_format.h"
#include "notes/note_store.h"
#include "print/page_control.h"
#include "store/name_dictionary.h"
#include "store/name_dictionary_screen.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/family_fixture.h"
#include "testing/golden.h"
#include "testing/print_test_fixture.h"

namespace {

class SummariesTest : public FamilyPrintTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, so the values set below are in force when a test prints. They
    // differ from the plain ones, so a summary that did not switch would fail.
    FamilyPrintTest::SetUp();
    // The delivered line characters, which summaries must not use.
    line_chars = {.double_line = 0xFC, .single_line = 0xF6, .vertical = '|'};
    print_mask = 255;
  }

  // Runs `print` into a fresh disk file and gives the file's bytes.
  template <typename Print>
  std::string print(Print print) {
    // Removes what an earlier call in the same test left, so the bytes read belong to this run. A
    // file that does not exist is no error here.
    std::filesystem::remove(dir_ + "sum.prn");
    print_to_disk("sum.prn");
    // EXPECT rather than ASSERT, which needs a function returning void. The file is closed before
    // it is read, so that the output is complete.
    EXPECT_TRUE(print());
    pr_close_file();
    return read_file(dir_ + "sum.prn");
  }
};

// Person 3 has two marriages as husband. Person 6 has none and is given notes in one test and
// deleted in another.
constexpr RecordNumber kThomas = 3;
constexpr RecordNumber kHenry = 6;

TEST_F(SummariesTest, IndividualSummaryWithMarriagesMatchesGoldenAndDataFiles) {
  const std::string printed = print([] { return print_individual_summary(kThomas); });
  test_expect_golden(printed, "src/lists/testdata/summary_individual.prn");

  // Against the data files: the RIN, name and parents, then one line per marriage of the chain
  // (own marriage, then each husband's next marriage) with the wife's name, under the heading
  // block that starts at line 17.
  const DataSetFiles files(dir_);
  const std::vector<std::string> rows = test_printed_rows(printed, 0);
  // Fatal on a wrong count, because the rows are indexed from here on.
  ASSERT_EQ(rows.size(), 66u);
  // Builds the expected name from the data files: given name, surname and, with rin set, a hyphen
  // and the number.
  const auto name = [&](int n, bool rin) {
    const IndividualRecord r = files.person(n);
    return files.name(r.given1()) + " " + files.name(r.surname()) +
           (rin ? "-" + std::to_string(n) : "");
  };
  const IndividualRecord thomas = files.person(kThomas);
  EXPECT_EQ(test_cells(rows, 3, 75, 5), std::to_string(kThomas));
  EXPECT_EQ(test_cells(rows, 5, 7, 48), name(kThomas, false));
  const MarriageRecord parents = files.marriage(thomas.parents_marriage());
  EXPECT_EQ(test_cells(rows, 13, 7, 32), name(parents.husband(), true));
  EXPECT_EQ(test_cells(rows, 13, 47, 32), name(parents.wife(), true));
  // Hyphens, although SetUp put 0xF6 in single_line: the plain characters were used.
  EXPECT_EQ(rows[4], std::string(80, '-'));
  EXPECT_EQ(test_cells(rows, 17, 0, 80), std::string(34, ' ') + "MARRIAGE(S)");
  EXPECT_EQ(test_cells(rows, 19, 72, 8), "Page 1");
  EXPECT_EQ(rows[20], std::string(80, '='));
  // Marriage lines begin on row 23. Two of them fill 23 and 24, which puts the rule on 25 and the
  // closing rule on 26.
  std::size_t row = 23;
  int marriages = 0;
  for (int m = thomas.own_marriage(); m != 0; m = files.marriage(m).husband_next_marriage()) {
    SCOPED_TRACE(m);
    EXPECT_EQ(test_cells(rows, row, 0, 5), std::to_string(m));
    EXPECT_EQ(test_cells(rows, row, 8, 41), name(files.marriage(m).wife(), true));
    ++row;
    ++marriages;
  }
  // A chain that ended early would pass the loop unnoticed, so the number of marriages is checked
  // too.
  EXPECT_EQ(marriages, 2);
  EXPECT_EQ(rows[row], std::string(80, '-'));
  EXPECT_EQ(rows[row + 1], std::string(80, '='));  // the closing rule of the last page
}

TEST_F(SummariesTest, IndividualSummaryPageShapes) {
  // Without marriages and notes: one page, no heading, no closing rule.
  constexpr RecordNumber kInfant = 7;
  std::vector<std::string> rows =
      test_printed_rows(print([] { return print_individual_summary(kInfant); }), 0);
  ASSERT_EQ(rows.size(), 66u);
  // Row 14 is the last of the composed block; the loop then demands that rows 15 to 65 are empty.
  EXPECT_EQ(rows[14], std::string(80, '-'));
  for (std::size_t r = 15; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r;

  // With notes but no marriages: the notes heading block from line 17.
  IndividualBuffer henry;
  ASSERT_TRUE(indiv_read(henry, kHenry));
  // Two paragraphs in three lines. They print as four, rows 21 to 24, because the second paragraph
  // gets a blank line before it.
  const std::vector<NoteLine> lines = {{.paragraph = true, .text = "Died young."},
                                       {.paragraph = true, .text = "Buried with his"},
                                       {.paragraph = false, .text = "grandfather."}};
  ASSERT_TRUE(notes_save(&henry, lines, true));
  data_close_all();
  rows = test_printed_rows(print([] { return print_individual_summary(kHenry); }), 0);
  ASSERT_EQ(rows.size(), 66u);
  // The title has 21 characters and is centred: (80 - 21) / 2 rounds down to 29.
  EXPECT_EQ(test_cells(rows, 17, 0, 80).find("NOTES FOR HENRY ASHBY"), 29u);
  EXPECT_EQ(rows[19].substr(0, 10), "2 JAN 2026");
  // Notes pass no column heading, so their text starts on row 21, two rows sooner than the
  // marriage lines.
  EXPECT_EQ(rows[20], std::string(80, '-'));
  EXPECT_EQ(rows[21], "Died young.");
  EXPECT_EQ(rows[22], "");
  EXPECT_EQ(rows[23], "Buried with his");
  EXPECT_EQ(rows[24], "grandfather.");
  EXPECT_EQ(rows[25], std::string(80, '='));

  // The configured line characters are back afterwards.
  EXPECT_EQ(line_chars.single_line, 0xF6);
  EXPECT_EQ(print_mask, 255);
}

TEST_F(SummariesTest, DeletedRecordsPrintNothingMore) {
  ASSERT_TRUE(indiv_delete(kHenry));
  ASSERT_TRUE(marr_delete(families_.brook));
  data_close_all();
  EXPECT_EQ(print([] { return print_individual_summary(kHenry); }), "");
  // A family summary starts with its page of three empty lines; a deleted family ends there.
  const RecordNumber brook = families_.brook;
  EXPECT_EQ(test_printed_rows(print([&] { return print_family_summary(brook); }), 0).size(), 3u);
  // Meeting a deleted record must not raise a message; the print functions turn the deleted check
  // off for that read.
  EXPECT_TRUE(store_messages().empty());
}

TEST_F(SummariesTest, FamilySummaryMatchesGoldenAndDataFiles) {
  const RecordNumber brook = families_.brook;
  const std::string printed = print([&] { return print_family_summary(brook); });
  test_expect_golden(printed, "src/lists/testdata/summary_family.prn");

  const DataSetFiles files(dir_);
  const std::vector<std::string> rows = test_printed_rows(printed, 0);
  ASSERT_EQ(rows.size(), 3u + 63u);
  const MarriageRecord m = files.marriage(brook);
  EXPECT_EQ(test_cells(rows, 3, 75, 5), std::to_string(brook));
  EXPECT_EQ(test_cells(rows, 5, 9, 58), files.name(files.person(m.husband()).given1()) + " " +
                                            files.name(files.person(m.husband()).surname()) + "-" +
                                            std::to_string(m.husband()));
  const std::vector<int> kids = files.children(brook);
  // Fourteen children stay within the 15 rows of the first column, so one loop over k reaches them
  // all.
  ASSERT_EQ(kids.size(), 14u);
  for (std::size_t k = 0; k < kids.size(); ++k) {
    const IndividualRecord c = files.person(kids[k]);
    // Numbers line up in two places: the first nine get a leading space, as in " 1-", and the
    // tenth begins "10-".
    EXPECT_EQ(test_cells(rows, 3 + 7 + k, 0, 40),
              (k < 9 ? " " : "") + std::to_string(k + 1) + "-" + files.name(c.given1()) + " " +
                  files.name(c.surname()) + "-" + std::to_string(kids[k]));
  }
}

TEST_F(SummariesTest, ChildrenPastFifteenGoToTheSecondColumn) {
  const RecordNumber father = fixture_person("Adam", "Kerr", 'M', "1700", {});
  std::vector<RecordNumber> kids;
  for (int i = 0; i < 17; ++i) kids.push_back(fixture_person("Kid", "Kerr", 'M', "1720", {}));
  const RecordNumber m = fixture_family(father, kNoRecord, {});
  ASSERT_NE(m, kNoRecord);
  // Chained oldest first, the youngest last.
  MarriageBuffer b;
  ASSERT_TRUE(marr_read(b, m));
  RecordNumber older = kNoRecord;
  // Each child points back to the one made before it, the first to kNoRecord. After the loop older
  // holds the youngest, where the marriage's chain has to start.
  for (RecordNumber c : kids) {
    fixture_change(c, [&](IndividualRecord& r) {
      r.set_parents_marriage(m);
      r.set_older_sibling(older);
    });
    older = c;
  }
  b.record.set_youngest_child(older);
  ASSERT_TRUE(marr_write(b, m));
  data_close_all();
  const std::vector<std::string> rows =
      test_printed_rows(print([&] { return print_family_summary(m); }), 0);
  // Child 15 is on the last row of the first column, form row 7 + 14 = 21. Child 16 goes back to
  // form row 7, at column 40.
  EXPECT_EQ(test_cells(rows, 3 + 21, 0, 40), "15-Kid Kerr-" + std::to_string(kids[14]));
  EXPECT_EQ(test_cells(rows, 3 + 7, 40, 40), "16-Kid Kerr-" + std::to_string(kids[15]));
  EXPECT_EQ(test_cells(rows, 3 + 8, 40, 40), "17-Kid Kerr-" + std::to_string(kids[16]));
  EXPECT_EQ(test_cells(rows, 3 + 9, 40, 40), "");
}

}  // namespace
