// The ancestor charts and the entry forms through the whole program, printed into a disk file:
// the questions each asks, in the order a user meets them, and what reaches print.dat.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "store/records.h"
#include "testing/ancestry_fixture.h"
#include "testing/golden.h"
#include "testing/named_people.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

// Each test starts on a freshly built ancestry, walks the menus in its own session and reads the
// printed pages back only after the program has returned to a menu.
class AncestorChartsSession : public FixtureDataSetTest {
 protected:
  // The base set-up comes first because the records are built in its data set. The last argument
  // of setenv makes the fixed date replace a QLN_TODAY that is already in the environment.
  void SetUp() override {
    FixtureDataSetTest::SetUp();
    ::setenv("QLN_TODAY", "2026-01-02", 1);
    // The predicate accepts every number, so no ancestor is left out, and the pair makes 4 and 6
    // brothers, which gives the charts one couple that is reached by two lines. The files are
    // closed afterwards because each session works on them itself.
    fixture_ = build_ancestry_fixture(4, [](std::uint32_t) { return true; }, {{4, 6}});
    close_files();
  }

  // The 11 columns of margin are taken off, so the rows expected in the tests start with the
  // chart's own first column.
  std::vector<std::string> printed_rows() {
    return test_printed_rows(test_file_bytes(dir_ + "/print.dat"), 11);  // the binding margin
  }

  AncestryFixture fixture_;
};

// Print Forms and Reports, print to disk (the default file), Charts and Forms.
constexpr const char* kToCharts = "ENTER \"6\" \"1\" \"2\" F1 \"2\"";

TEST_F(AncestorChartsSession, AncestryChartAsksGenerationsAndHeadings) {
  ProgramSession s({"qln"}, dir_);
  s.keys(kToCharts);
  s.keys("\"4\"");
  EXPECT_NE(s.screen().find("PRINT ANCESTRY CHART"), std::string::npos) << s.screen();
  // The first key chooses to identify the person by number, the second is that number, and Y
  // confirms the person shown.
  s.keys("\"1\" \"1\" ENTER \"Y\"");
  EXPECT_EQ(s.row(22), "How many generations?");
  // The question is 21 characters long, in columns 0 to 20, so the answer is typed after one
  // blank.
  EXPECT_EQ(s.cursor_col(), 22);
  s.keys("\"3\" ENTER");
  // Searching with rfind from position 0 can match only at the start of the row, so this checks
  // the beginning of the question and leaves open what follows it.
  EXPECT_EQ(s.row(22).rfind("Would you like headings printed on each page?", 0), 0u) << s.row(22);
  s.keys("\"N\"");
  EXPECT_NE(s.screen().find("PRINT ANCESTRY CHART"), std::string::npos) << s.screen();
  s.keys("\"0\"");
  EXPECT_NE(s.screen().find("CHARTS AND FORMS MENU"), std::string::npos) << s.screen();
  const std::vector<std::string> rows = printed_rows();
  // Stops the test before the fixed row numbers below could reach past the end of a short
  // printout.
  ASSERT_GT(rows.size(), 11u);
  EXPECT_EQ(rows[1], std::string(33, ' ') + "ANCESTRY CHART");
  EXPECT_EQ(rows[8], "Henry BAKER-1");
  // Each generation moves a name 8 columns to the right: person 1 starts at column 0, and Ellen,
  // in the third and last generation asked for, starts at column 16.
  EXPECT_EQ(rows[7], "       |       |Ellen FROST-5");
}

TEST_F(AncestorChartsSession, WallChartWithoutAnAnswerPrintsNothing) {
  ProgramSession s({"qln"}, dir_);
  s.keys(kToCharts);
  s.keys("\"5\"");
  EXPECT_NE(s.screen().find("PRINT ANCESTRY WALL CHART"), std::string::npos) << s.screen();
  s.keys("\"1\" \"1\" ENTER \"Y\"");
  EXPECT_EQ(s.row(22), "How many generations?");
  // Return on the empty field gives no number of generations, which leads back to the choice of a
  // person instead of to a chart.
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("PRINT ANCESTRY WALL CHART"), std::string::npos) << s.screen();
  s.keys("\"0\"");
  EXPECT_NE(s.screen().find("CHARTS AND FORMS MENU"), std::string::npos) << s.screen();
  // A missing file and an empty one both count as nothing printed. The existence test comes first,
  // so the file is read only when it is there.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/print.dat") &&
               !test_file_bytes(dir_ + "/print.dat").empty());
}

TEST_F(AncestorChartsSession, AhnentafelChartAsksAgainAbove32) {
  ProgramSession s({"qln"}, dir_);
  s.keys(kToCharts);
  s.keys("\"7\"");
  EXPECT_NE(s.screen().find("PRINT AHNENTAFEL CHART"), std::string::npos) << s.screen();
  s.keys("\"1\" \"1\" ENTER \"Y\"");
  EXPECT_EQ(s.row(22), "How many generations? (Maximum is 32)");
  EXPECT_EQ(s.cursor_col(), 38);
  // 40 is above the maximum, so the same question has to be standing on the row again before 4 is
  // typed; otherwise the 4 would answer something else.
  s.keys("\"40\" ENTER");
  EXPECT_EQ(s.row(22), "How many generations? (Maximum is 32)");
  s.keys("\"4\" ENTER");
  EXPECT_NE(s.screen().find("PRINT AHNENTAFEL CHART"), std::string::npos) << s.screen();
  s.keys("\"0\"");
  const std::vector<std::string> rows = printed_rows();
  ASSERT_GT(rows.size(), 30u);
  EXPECT_EQ(rows[8], "                           1st GENERATION");
  // Brothers 4 and 6: their parents 8 and 9 come again as 12 and 13.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "12        ==8"), rows.end());
}

// Print Forms and Reports, print to disk, ORV Reports.
constexpr const char* kToOrvReports = "ENTER \"6\" \"1\" \"2\" F1 \"9\"";

// The typed lines are asked once; a second copy prints the same page again.
TEST_F(AncestorChartsSession, IndividualEntryFormTypedOnceCopiedTwice) {
  ProgramSession s({"qln"}, dir_);
  s.keys(kToOrvReports);
  s.keys("\"1\"");
  EXPECT_NE(s.screen().find("PRINT INDIVIDUAL ENTRY FORM"), std::string::npos) << s.screen();
  s.keys("\"1\" \"1\" ENTER");
  EXPECT_NE(s.screen().find("(Entry Form)"), std::string::npos) << s.screen();
  s.keys("\"Y\"");
  EXPECT_EQ(s.row(11), std::string(21, ' ') + "Please input these fields for printing");
  EXPECT_EQ(s.row(12), std::string(26, ' ') + "on the Individual Entry Form:");
  s.keys("\"Self\" F1");
  EXPECT_EQ(
      s.row(22).rfind("Would you like to print another copy of this individual entry form?", 0), 0u)
      << s.row(22);
  // Y prints the second copy straight away and N answers the same question after it. If the fields
  // were asked for again, the N would be typed into one of them and the heading below would not
  // appear.
  s.keys("\"Y\"");
  s.keys("\"N\"");
  EXPECT_NE(s.screen().find("PRINT INDIVIDUAL ENTRY FORM"), std::string::npos) << s.screen();
  // QUIT on the typing screen, confirmed: no form.
  s.keys("\"1\" \"1\" ENTER \"Y\" F2");
  EXPECT_EQ(s.row(22).rfind("Are you sure?", 0), 0u) << s.row(22);
  s.keys("\"Y\"");
  EXPECT_NE(s.screen().find("PRINT INDIVIDUAL ENTRY FORM"), std::string::npos) << s.screen();
  s.keys("\"0\"");
  const std::vector<std::string> rows = printed_rows();
  // Two copies of 66 rows each. The count is taken after the abandoned third form, so it also
  // shows that quitting added no page, and it must hold before the two halves are compared.
  ASSERT_EQ(rows.size(), 2u * 66u);
  EXPECT_EQ(rows[40], " YOUR RELATIONSHIP: Self");
  EXPECT_TRUE(std::equal(rows.begin(), rows.begin() + 66, rows.begin() + 66));
}

TEST_F(AncestorChartsSession, MarriageEntryFormOfAFamilyByMrin) {
  ProgramSession s({"qln"}, dir_);
  s.keys(kToOrvReports);
  s.keys("\"2\"");
  EXPECT_NE(s.screen().find("PRINT MARRIAGE ENTRY FORM"), std::string::npos) << s.screen();
  s.keys("\"1\" \"1\" ENTER \"Y\"");
  EXPECT_EQ(s.row(12), std::string(26, ' ') + "on the Marriage Entry Form:") << s.screen();
  // F1 with nothing typed accepts the empty fields, and the form is still printed.
  s.keys("F1");
  EXPECT_EQ(s.row(22).rfind("Would you like to print another copy of this marriage entry form?", 0),
            0u)
      << s.row(22);
  // Unlike the individual form, which returns to its own selection screen, this one ends at the
  // reports menu, so no further key is needed to leave it.
  s.keys("\"N\"");
  EXPECT_NE(s.screen().find("ORV REPORTS MENU"), std::string::npos) << s.screen();
  const std::vector<std::string> rows = printed_rows();
  ASSERT_EQ(rows.size(), 66u);
  EXPECT_EQ(rows[22].substr(0, 13), "MARRIAGE DATA");
}

// Five generations typed become seven (two whole four-generation charts), said on row 23.
TEST_F(AncestorChartsSession, CascadeFillsWholeChartsAndOffersTheIndex) {
  ProgramSession s({"qln"}, dir_);
  s.keys(kToCharts);
  s.keys("\"3\"");
  EXPECT_NE(s.screen().find("Which forms do you want to print?"), std::string::npos) << s.screen();
  s.keys("\"1\"");
  EXPECT_NE(s.screen().find("What type of forms would you like?"), std::string::npos) << s.screen();
  s.keys("\"2\"");
  EXPECT_EQ(s.row(7).substr(10, 31), "Number of generations to print:") << s.screen();
  EXPECT_EQ(s.row(10).substr(10, 22), "Starting chart number:");
  s.keys("\"5\" F1");
  // The last generation of one chart is the first of the next, so two charts in depth hold 4 + 3 =
  // 7 generations. Five already need the second chart, hence the offer to fill it.
  EXPECT_EQ(s.row(23).rfind("7 generations fill the same amount of paper! ", 0), 0u) << s.screen();
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("SELECT INDIVIDUAL"), std::string::npos) << s.screen();
  s.keys("\"1\" \"1\" ENTER \"Y\"");
  EXPECT_EQ(s.row(22).rfind("Would you like to print an index of names on the pedigree?", 0), 0u)
      << s.screen();
  // The index goes into the same print file as the charts, which is why both are looked for in one
  // text below.
  s.keys("\"Y\"");
  EXPECT_NE(s.screen().find("SELECT INDIVIDUAL"), std::string::npos) << s.screen();
  s.keys("\"0\"");
  EXPECT_NE(s.screen().find("CHARTS AND FORMS MENU"), std::string::npos) << s.screen();
  const std::string printed = test_file_bytes(dir_ + "/print.dat");
  EXPECT_NE(printed.find("Chart No. 1"), std::string::npos);
  EXPECT_NE(printed.find("NAME SORTED PEDIGREE CHART INDEX"), std::string::npos);
}

// Range Print > Family Group Records: the typed list, the notes question, the forms type.
TEST_F(AncestorChartsSession, RangePrintOfFamilyGroupRecords) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"2\" F1 \"7\" \"1\"");
  EXPECT_EQ(s.row(2), std::string(22, ' ') + "PRINT LIST OF FAMILY GROUP RECORDS") << s.screen();
  EXPECT_NE(s.screen().find("Enter the list of MRINs"), std::string::npos) << s.screen();
  // The list is typed out of order and with 2 given twice; family 1 must still be printed ahead of
  // family 2.
  s.keys("\"2 1 2\" F1");
  EXPECT_EQ(s.row(22).rfind("Would you like to print notes for family group records?", 0), 0u)
      << s.screen();
  s.keys("\"N\"");
  EXPECT_NE(s.screen().find("What type of forms would you like?"), std::string::npos) << s.screen();
  s.keys("\"4\"");
  EXPECT_NE(s.screen().find("RANGE PRINT"), std::string::npos) << s.screen();
  const std::string printed = test_file_bytes(dir_ + "/print.dat");
  const std::size_t first = printed.find("FAMILY GROUP RECORD-1");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(first, printed.find("FAMILY GROUP RECORD-2"));
}

// ORV Reports > List of Marriage Entry Forms: one page per MRIN typed.
TEST_F(AncestorChartsSession, ListOfMarriageEntryForms) {
  ProgramSession s({"qln"}, dir_);
  s.keys(kToOrvReports);
  s.keys("\"6\"");
  EXPECT_EQ(s.row(2), std::string(23, ' ') + "PRINT LIST OF MARRIAGE ENTRY FORMS") << s.screen();
  s.keys("\"3-1\" F1");
  EXPECT_NE(s.screen().find("ORV REPORTS MENU"), std::string::npos) << s.screen();
  const std::vector<std::string> rows = printed_rows();
  // Two pages come out for "3-1", so it is not taken as the three numbers from 1 to 3.
  ASSERT_EQ(rows.size(), 2u * 66u);
  EXPECT_EQ(rows[22].substr(0, 13), "MARRIAGE DATA");
}

}  // namespace
