/*
 * Tests the user-defined report in two stages. The first tests work on a ReportDefinition alone:
 * they change its lines and compare the page width, the block layout and the message of
 * report_check() with figures worked out by hand. The later ones use a fixture that stores people
 * and families, prints the report to a disk file and reads the rows back; block_rows() then cuts
 * away heading and closing lines so that only the people's rows are compared.
 */
#include "focus/user_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "console/field_format.h"
#include "store/name_dictionary_screen.h"
#include "testing/list_test_fixture.h"

namespace {

constexpr const char* kProduct =
    "\a'Page width' multiplied by 'page length' must be between 1 and 8712.";
constexpr const char* kTooShort = "\a'Page length' is too small for the heading and one block.";

// The columns follow from widths and leading spaces: 5 wide, 2 spaces, 29 wide from column 7, 4
// wide from 36, 2 spaces, 4 wide from 42, 2 spaces, 1 wide from 48, and 30 wide from 49, which
// ends at 79.
TEST(UserReportTest, StartDefinitionIsOneLineOf79Columns) {
  ReportDefinition d = report_definition_default();
  EXPECT_EQ(page_width_of(d), 79);
  EXPECT_EQ(d.page_width, 79);
  EXPECT_EQ(report_block_rows(d), 1);
  // Blank line, title, "FOCUS LIST", blank line, date line, double rule, two headings, rule.
  EXPECT_EQ(report_heading_rows(d), 10);
  EXPECT_EQ(report_check(d), "");
  ReportBlock block;
  const std::vector<FormField> layout = report_layout(d, block, false);
  ASSERT_EQ(layout.size(), 6u);
  const int cols[] = {0, 7, 36, 42, 48, 49};
  const int widths[] = {5, 29, 4, 4, 1, 30};
  for (std::size_t i = 0; i < layout.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layout[i].row, 0);
    EXPECT_EQ(layout[i].col, cols[i]);
    EXPECT_EQ(layout[i].width, widths[i]);
  }
}

TEST(UserReportTest, LeadingReturnsStartNewRows) {
  ReportDefinition d = report_definition_default();
  // The spouse flag and name on a second row of their own, after 3 spaces: the first row is
  // now the longer, 46 wide.
  d.lines[4].returns = 1;
  d.lines[4].spaces = 3;
  // The first row ends after the field at column 42 that is 4 wide, so 46; the second is only 3 +
  // 1 + 30 = 34.
  EXPECT_EQ(page_width_of(d), 46);
  d.lines[5].width = 60;
  // Now the second row is the longer: 3 + 1 + 60 = 64.
  EXPECT_EQ(page_width_of(d), 64);
  EXPECT_EQ(report_block_rows(d), 2);
  ReportBlock block;
  std::vector<FormField> layout = report_layout(d, block, false);
  ASSERT_EQ(layout.size(), 6u);
  EXPECT_EQ(layout[4].row, 1);
  EXPECT_EQ(layout[4].col, 3);
  EXPECT_EQ(layout[5].row, 1);
  EXPECT_EQ(layout[5].col, 4);
  // The one-row blocks of further spouses keep the first row only.
  EXPECT_EQ(report_layout(d, block, true).size(), 4u);
  // A line without a content code takes no field and no row, but its width counts.
  d.lines[6] = {.content = 0, .width = 90, .returns = 2, .spaces = 0};
  EXPECT_EQ(report_block_rows(d), 2);
  EXPECT_EQ(report_layout(d, block, false).size(), 6u);
  // The 2 returns start a new row for the width count too, so the result is 90 and not 64 + 90 =
  // 154.
  EXPECT_EQ(page_width_of(d), 90);
}

TEST(UserReportTest, DefinitionsThatCannotBePrintedSayWhy) {
  struct Case {
    const char* what;
    void (*change)(ReportDefinition&);
    std::string message;
  };
  // The sixth line starts at column 49, so a width of 83 gives 132 columns and 84 gives 133. With
  // the default page length of 66 the first is exactly 132 * 66 = 8712 and passes, while 133 * 66
  // = 8778 does not. Clearing all lines makes the width, and with it the product, 0.
  const Case cases[] = {
      {"132 columns", [](ReportDefinition& d) { d.lines[5].width = 83; }, ""},
      {"133 columns", [](ReportDefinition& d) { d.lines[5].width = 84; }, kProduct},
      {"page length 0", [](ReportDefinition& d) { d.page_length = 0; }, kProduct},
      {"no fields", [](ReportDefinition& d) { d.lines = {}; }, kProduct},
      {"font E", [](ReportDefinition& d) { d.font[0] = 'E'; }, ""},
      {"font C", [](ReportDefinition& d) { d.font[0] = 'C'; }, ""},
      {"font X", [](ReportDefinition& d) { d.font[0] = 'X'; }, "\aFont must be E, C, or blank."},
      {"256 columns",
       [](ReportDefinition& d) {
         // The short page keeps the product at 256 * 30 = 7680, below 8712, so that only the limit
         // of 255 columns can refuse it. The width is 49 + 99 + 78 + 30 = 256.
         d.page_length = 30;
         d.lines[5].width = 99;
         d.lines[6] = {.content = 5, .width = 78, .returns = 0, .spaces = 0};
         d.lines[7] = {.content = 5, .width = 30, .returns = 0, .spaces = 0};
       },
       "\a'Page width' must not be more than 255."},
      {"heading and block fill the page",
       [](ReportDefinition& d) {
         d.page_length = 20;
         d.lines[5].returns = 6;  // 7 rows + 10 heading rows + 4 reserve = 21
       },
       kTooShort},
      {"one row less fits",
       [](ReportDefinition& d) {
         d.page_length = 20;
         // 6 rows + 10 heading rows + 4 reserve = 20, exactly the page length.
         d.lines[5].returns = 5;
       },
       ""},
      // Returns adding up to 100 and more: the row sum would end a sentinel-ended table, or
      // wrap above 255; such a block never fits a page.
      {"returns summing to 100",
       [](ReportDefinition& d) {
         // Even the longest page used here is too short: 100 returns make a block of 101 rows.
         d.page_length = 99;
         for (int i = 0; i < 6; ++i) d.lines[static_cast<std::size_t>(i)].returns = i < 4 ? 25 : 0;
       },
       kTooShort},
      {"returns summing to 594",
       [](ReportDefinition& d) {
         for (auto& line : d.lines) {
           line.content = 5;
           line.width = 1;
           line.returns = 99;
         }
       },
       kTooShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReportDefinition d = report_definition_default();
    // The change goes straight into the lines, so the page width is worked out again before the
    // check, as the screen does.
    c.change(d);
    (void)page_width_of(d);
    EXPECT_EQ(report_check(d), c.message);
  }
}

TEST(UserReportTest, LayoutHasOneFieldPerUsedLineWhateverTheRows) {
  ReportDefinition d = report_definition_default();
  // Ten lines of 11 returns each put the last field on row 110. Row 0 stays empty but still
  // counts, which makes 111 rows.
  for (auto& line : d.lines) line = {.content = 5, .width = 2, .returns = 11, .spaces = 1};
  ReportBlock block;
  const std::vector<FormField> layout = report_layout(d, block, false);
  ASSERT_EQ(layout.size(), 10u);
  EXPECT_EQ(layout.back().row, 110);
  EXPECT_EQ(report_block_rows(d), 111);
  EXPECT_NE(report_check(d), "");
}

}  // namespace

namespace {

class UserReportPrintTest : public ListTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first; the field types are registered on top of it, before any
    // report is printed.
    ListTest::SetUp();
    name_register_field_types();
    field_format_register_types();
  }
  // Prints the report of every person to a fresh disk file; its rows without the margin.
  std::vector<std::string> report(const ReportDefinition& d) {
    data_close_all();
    FocusTable table;
    // EXPECT is used in this helper because a fatal ASSERT needs a function that returns void.
    EXPECT_TRUE(focus_restore(table));
    data_close_all();
    // An earlier report in the same directory must not supply rows to this one.
    std::filesystem::remove(dir_ + "report.prn");
    print_to_disk("report.prn");
    EXPECT_TRUE(user_report_print(table, d));
    // The file is closed before it is read, so that rows still held in a buffer are not missed.
    pr_close_file();
    std::vector<std::string> rows;
    std::istringstream in(read_file(dir_ + "report.prn"));
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      rows.push_back(line);
    }
    return rows;
  }
};

// Rows printed after the column heading's rule and before the closing rule.
std::vector<std::string> block_rows(const std::vector<std::string>& rows) {
  // Counts rules to find its place: the double rule under the date line is the first, the one
  // under the column headings the second, and the closing rule the third. Rows are kept only while
  // the count is 2, so a second page would add nothing. Blank rows between blocks stay; those at
  // the end go.
  std::vector<std::string> out;
  int rules = 0;
  for (const std::string& r : rows) {
    // The length is tested first, so r[0] is not read from an empty row. It also keeps a short run
    // such as the "-----" of a dashes field from counting as a rule.
    const bool rule = r.size() > 20 && r.find_first_not_of(r[0]) == std::string::npos;
    if (rule) {
      ++rules;
      continue;
    }
    if (rules == 2) out.push_back(r);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

TEST_F(UserReportPrintTest, EveryKindOfContentPrintsItsField) {
  const RecordNumber father = person("Quill", "Adam", 'M', 1820);
  const RecordNumber child = person("Quill", "Ruth", 'F', 1850);
  IndividualBuffer ruth = read(child);
  ruth.record.set_id_number("ID-7");
  ruth.record.set_birth(event(1850, {"Boston", "", "Massachusetts"}));
  OrdinanceData baptism;
  ASSERT_EQ(date_parse("3 MAR 1900", baptism.date, kDateKindBaptism), "");
  baptism.temple = name_add("LOGAN");
  ruth.record.set_baptism(baptism);
  // The buffer was read before the family exists, so it is written back first; written later, it
  // would restore the record as it was before family() ran.
  write(ruth);
  const RecordNumber parents = family(father, kNoRecord, {child});
  // The MRIN is pinned because the expected third row ends in 1.
  ASSERT_EQ(parents, 1);
  ReportDefinition d = report_definition_default();
  // Drops the default lines first; members not named below are then 0, so a line without .returns
  // stays on the row before it.
  d.lines = {};
  d.lines[0] = {.content = kContentIdNumber, .width = 10};
  d.lines[1] = {.content = kContentSex, .width = 1, .spaces = 1};
  d.lines[2] = {.content = kContentBirthDate, .width = 11, .spaces = 1};
  d.lines[3] = {.content = 8, .width = 30, .spaces = 1};
  d.lines[4] = {.content = kContentParentsMrin, .width = 5, .spaces = 1};
  d.lines[5] = {.content = kContentListName, .width = 20, .returns = 1};
  d.lines[6] = {.content = kContentBaptismDate, .width = 11, .spaces = 1};
  d.lines[7] = {.content = 16, .width = 6, .spaces = 1};
  d.lines[8] = {.content = kContentDashes, .width = 5, .spaces = 1};
  d.lines[9] = {.content = kContentSpouseFlag, .width = 1, .spaces = 1};
  (void)page_width_of(d);
  ASSERT_EQ(report_check(d), "");
  const std::vector<std::string> rows = block_rows(report(d));
  // Two people of two rows each. The test must stop here on another count, as the lines below
  // index the rows.
  ASSERT_EQ(rows.size(), 4u) << ::testing::PrintToString(rows);
  // The father: no ID, sex M, born 1820, no parents; his list name; no spouse and no father.
  EXPECT_EQ(rows[0], "           M        1820");
  EXPECT_EQ(rows[1], "Quill,Adam                              -----");
  // The columns start at 0, 11, 13, 25 and 56. The birth date is set to the right of its 11
  // columns, so a bare year ends at column 23.
  EXPECT_EQ(rows[2], "ID-7       F        1850 Boston,,Massachusetts          1");
  // Ruth has a father but no spouse, and the flag prints as '*'; Adam has neither, and his row
  // ends at the dashes.
  EXPECT_EQ(rows[3], "Quill,Ruth            3 MAR 1900 LOGAN  ----- *");
}

// The first wife shares the man's own row and each further wife gets a row with nothing left of
// column 49. The next person, number 2, follows at once without a blank row.
TEST_F(UserReportPrintTest, FurtherSpousesPrintOneRowEach) {
  const RecordNumber man = person("Quill", "Adam", 'M', 1820);
  const RecordNumber wives[] = {person("Ash", "Ann", 'F'), person("Birch", "Bea", 'F'),
                                person("Cole", "Cora", 'F')};
  for (RecordNumber w : wives) (void)family(man, w);
  ReportDefinition d = report_definition_default();
  const std::vector<std::string> rows = block_rows(report(d));
  ASSERT_GE(rows.size(), 4u) << ::testing::PrintToString(rows);
  EXPECT_EQ(column(rows[0], 0, 36), "1      Adam Quill");
  EXPECT_EQ(column(rows[0], 49, 30), "Ann Ash");
  EXPECT_EQ(column(rows[1], 0, 49), "");
  EXPECT_EQ(column(rows[1], 49, 30), "Bea Birch");
  EXPECT_EQ(column(rows[2], 49, 30), "Cora Cole");
  EXPECT_EQ(column(rows[3], 0, 5), "2");
}

}  // namespace
