// The focus table, the user-defined report and the user-defined forms through the whole program,
// on a generated family tree of 300 people. An AND focus and then an OR focus are typed on the
// criteria form; the people left must be exactly those a filter of this test, written from the
// data files' bytes, keeps. The report of that focus is printed to a disk file and compared with
// its golden file (tests/e2e/testdata/focus_report.prn), whose every row is checked here against
// the same bytes. The example forms of share/ print to golden files too.
//
// QLN_UPDATE_GOLDEN=1 writes the golden files again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "sample/sample_data.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/golden.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

// The year of the packed date at `offset` of a record's bytes: its top 12 bits.
int year_at(const IndividualRecord& r, std::size_t offset) {
  const auto b = r.bytes();
  return (b[offset] << 4) | (b[offset + 1] >> 4);
}

class FocusProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QLN_TODAY", "2026-01-02", 1);
    dir_ = test_make_temp_dir();
    ::setenv("QLN_PRINTER", (dir_ + "/printer.out").c_str(), 1);
    uinit(kRecordSlots);
    usetdir(dir_ + "/");
    SampleSummary summary;
    ASSERT_TRUE(sample_data_generate({.people = 300, .seed = 5}, &summary));
    // Two deleted records at the end: the focus starts with them and the first filter takes
    // them out.
    const RecordNumber first = indiv_alloc();
    const RecordNumber second = indiv_alloc();
    ASSERT_NE(first, kNoRecord);
    ASSERT_NE(second, kNoRecord);
    ASSERT_TRUE(indiv_delete(first));
    ASSERT_TRUE(indiv_delete(second));
    data_close_all();
    ucloseall();
    files_ = std::make_unique<DataSetFiles>(dir_);
  }

  std::string dir_;
  std::unique_ptr<DataSetFiles> files_;
};

TEST_F(FocusProgram, AndThenOrFocusKeepsExactlyThePeopleTheDataGive) {
  const int people = files_->people();
  // The OR criteria: a surname and a birth year that some women have.
  int surname = 0;
  int year = 0;
  for (int n = 1; n <= people && (surname == 0 || year == 0); ++n) {
    const IndividualRecord r = files_->person(n);
    if (r.sex() != 'F') continue;
    if (n > 20 && surname == 0 && r.surname() != 0) surname = r.surname();
    if (n > 60 && year == 0 && year_at(r, indiv_layout::kBirth) != 0) {
      year = year_at(r, indiv_layout::kBirth);
    }
  }
  ASSERT_NE(surname, 0);
  ASSERT_NE(year, 0);
  const bool exact = config().flag(cfg::kExactNameMatch);

  // This test's own filter: live women whose surname (or, without exact matching, any name
  // piece) is that name, or who were born in that year.
  std::vector<int> expected;
  for (int n = 1; n <= people; ++n) {
    const IndividualRecord r = files_->person(n);
    if (r.sex() != 'F') continue;
    const std::uint16_t pieces[] = {r.surname(), r.given1(), r.given2(), r.given3(), r.title()};
    const bool name =
        exact ? r.surname() == surname
              : std::find(std::begin(pieces), std::end(pieces), surname) != std::end(pieces);
    if (name || year_at(r, indiv_layout::kBirth) == year) expected.push_back(n);
  }
  ASSERT_GT(expected.size(), 2u);

  std::filesystem::remove(dir_ + "/print.dat");
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"2\" F1 \"0\" \"7\" \"4\"");
  ASSERT_TRUE(has(s.screen(), "FOCUS SEARCH and USER-DEFINED REPORT MENU")) << s.screen();
  EXPECT_TRUE(
      has(s.screen(), "Browse using focus table (" + std::to_string(people) + " individuals)"));
  // AND: sex F.
  s.keys("\"2\"");
  ASSERT_TRUE(has(s.screen(), "Please input fields you wish to focus on.")) << s.screen();
  ASSERT_TRUE(has(s.screen(), "(Focus)"));
  s.keys("\"F\" F1");
  // OR: the surname, or the birth year (past Given1-3 and Title to the birth date).
  s.keys("\"3\" ENTER \"" + files_->name(surname) + "\" ENTER ENTER ENTER ENTER ENTER \"" +
         std::to_string(year) + "\" F1");
  ASSERT_TRUE(has(s.screen(),
                  "Browse using focus table (" + std::to_string(expected.size()) + " individuals)"))
      << s.screen();

  // The browse: the first person in focus, Right to the next, End to the last and Right stays.
  s.keys("\"5\"");
  EXPECT_TRUE(has(s.row(0), "RIN:" + std::to_string(expected.front()))) << s.screen();
  EXPECT_TRUE(has(s.row(22), "Select:  Edit    Notes    Print    <Home>    <End>")) << s.row(22);
  s.keys("RIGHT");
  EXPECT_TRUE(has(s.row(0), "RIN:" + std::to_string(expected[1])));
  s.keys("END RIGHT");
  EXPECT_TRUE(has(s.row(0), "RIN:" + std::to_string(expected.back())));
  s.keys("LEFT");
  EXPECT_TRUE(has(s.row(0), "RIN:" + std::to_string(expected[expected.size() - 2])));
  s.keys("\"X\"");
  ASSERT_TRUE(has(s.screen(), "FOCUS SEARCH and USER-DEFINED REPORT MENU"));

  // The user-defined report of the focus, as the program starts with its definition.
  s.keys("\"6\"");
  ASSERT_TRUE(has(s.screen(), "QLN USER-DEFINED REPORT")) << s.screen();
  EXPECT_TRUE(has(s.row(2), "Page Width: 79"));
  s.keys("F1");
  ASSERT_TRUE(has(s.screen(), "FOCUS SEARCH and USER-DEFINED REPORT MENU")) << s.screen();
  s.end_input();

  const std::string file = test_file_bytes(dir_ + "/print.dat");
  expect_test_golden(file, "focus_report.prn");

  // Every row against the data: RIN, birth and death years, the spouse-or-father flag, and the
  // further spouses as rows of their own.
  const std::vector<std::string> rows =
      test_printed_rows(file, static_cast<std::size_t>(config().bind_width(0)));
  std::vector<int> printed;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string rin = test_cells(rows, i, 0, 5);
    if (rin.empty() || rin.find_first_not_of("0123456789") != std::string::npos) continue;
    const int n = std::stoi(rin);
    printed.push_back(n);
    const IndividualRecord r = files_->person(n);
    const auto year_text = [](int y) { return y == 0 ? std::string() : std::to_string(y); };
    EXPECT_EQ(test_cells(rows, i, 36, 4), year_text(year_at(r, indiv_layout::kBirth))) << rin;
    EXPECT_EQ(test_cells(rows, i, 42, 4), year_text(year_at(r, indiv_layout::kDeath))) << rin;
    EXPECT_FALSE(test_cells(rows, i, 7, 29).empty()) << rin;
    // Marriages with a spouse, along the person's chain.
    std::vector<int> spouses;
    for (int m = r.own_marriage(), guard = 0; m != 0 && guard < 60; ++guard) {
      const MarriageRecord mr = files_->marriage(m);
      const int spouse = mr.husband() == n ? mr.wife() : mr.husband();
      if (spouse != 0) spouses.push_back(spouse);
      m = r.sex() == 'M' ? mr.husband_next_marriage() : mr.wife_next_marriage();
    }
    if (spouses.empty()) {
      const int parents = r.parents_marriage();
      const bool father = parents != 0 && files_->marriage(parents).husband() != 0;
      EXPECT_EQ(test_cells(rows, i, 48, 1), father ? "*" : "") << rin;
    } else {
      EXPECT_EQ(test_cells(rows, i, 48, 1), "") << rin;
      for (std::size_t k = 1; k < spouses.size(); ++k) {
        SCOPED_TRACE(rin + " further spouse " + std::to_string(k));
        EXPECT_EQ(test_cells(rows, i + k, 0, 48), "");
        EXPECT_FALSE(test_cells(rows, i + k, 49, 30).empty());
      }
    }
  }
  EXPECT_EQ(printed, expected);
}

TEST_F(FocusProgram, EmptyTableRefusesBrowseAndReport) {
  ProgramSession s({"qln"}, dir_);
  // An OR focus with an empty form keeps nobody.
  s.keys("ENTER \"7\" \"4\" \"3\" F1");
  ASSERT_TRUE(has(s.screen(), "Browse using focus table (0 individuals)")) << s.screen();
  for (const char* entry : {"\"5\"", "\"6\""}) {
    s.keys(entry);
    EXPECT_TRUE(has(s.row(22), "No individuals in focus table.")) << s.screen();
    s.keys("ENTER");
    EXPECT_TRUE(has(s.screen(), "FOCUS SEARCH and USER-DEFINED REPORT MENU"));
  }
  // Restore brings everybody back, and an AND focus with an empty form keeps the live ones.
  s.keys("\"1\"");
  EXPECT_TRUE(has(s.screen(), "(302 individuals)")) << s.screen();
  s.keys("\"2\" F1");
  EXPECT_TRUE(has(s.screen(), "(300 individuals)")) << s.screen();
  // A note focus on a data set without notes keeps nobody.
  s.keys("\"4\"");
  EXPECT_TRUE(has(s.row(6), "FOCUS ON NOTE TEXT")) << s.screen();
  EXPECT_TRUE(has(s.row(9), "Enter the text you wish to search for:"));
  s.keys("\"census\" F1");
  EXPECT_TRUE(has(s.screen(), "(0 individuals)")) << s.screen();
  s.keys("\"1\"");
  // User-Defined > Reports is the same menu.
  s.keys("\"0\" \"0\" \"6\" \"6\" \"2\"");
  EXPECT_TRUE(has(s.screen(), "FOCUS SEARCH and USER-DEFINED REPORT MENU")) << s.screen();
  EXPECT_TRUE(has(s.screen(), "(302 individuals)")) << s.screen();

  // The definition screen refuses a font it does not know and takes "e" as elite; the
  // definition is kept for the next report.
  s.keys("\"6\" \"x\" F1");
  EXPECT_TRUE(has(s.row(22), "Font must be E, C, or blank.")) << s.screen();
  EXPECT_TRUE(has(s.screen(), "QLN USER-DEFINED REPORT"));
  s.keys("\"e\" F1");
  EXPECT_TRUE(has(s.row(22), "Single sheet feed, continuous form, or quit?")) << s.screen();
  s.keys("\"Q\" ENTER");
  ASSERT_TRUE(has(s.screen(), "FOCUS SEARCH and USER-DEFINED REPORT MENU")) << s.screen();
  s.keys("\"6\"");
  EXPECT_EQ(s.row(1).substr(40, 1), "E");
  s.keys("F2 \"Y\"");
  EXPECT_TRUE(has(s.screen(), "FOCUS SEARCH and USER-DEFINED REPORT MENU")) << s.screen();
}

// The example forms of share/: the letter twice in normal type, the census form in compressed
// type, each line after the left margin of its type. The letter's bytes are computed here from
// the form file itself; the census form must hold its text the same way after the compressed
// type's control string.
TEST_F(FocusProgram, ExampleFormsPrintAsTheyStand) {
  const auto expected = [](const std::string& form, int copies, int margin) {
    const std::string text = form.substr(form.find('\n') + 1);
    const std::string pad(static_cast<std::size_t>(margin), ' ');
    std::string one = pad;
    for (std::size_t i = 0; i < text.size(); ++i) {
      one += text[i];
      if (text[i] == '\n' && i + 1 < text.size()) one += pad;
    }
    std::string out;
    for (int c = 0; c < copies; ++c) out += one;
    return out;
  };
  const std::string letter = test_file_bytes(test_source_dir() + "/share/letter.frm");
  const std::string census = test_file_bytes(test_source_dir() + "/share/census.frm");
  ASSERT_EQ(letter[0], 'N');
  ASSERT_EQ(census[0], 'C');

  std::filesystem::remove(dir_ + "/print.dat");
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"2\" F1 \"6\" \"1\"");
  ASSERT_TRUE(has(s.screen(), "PRINT USER-DEFINED FORMS")) << s.screen();
  EXPECT_TRUE(has(s.screen(), "1. Census extraction form"));
  EXPECT_TRUE(has(s.screen(), "2. Letter to a records office"));
  s.keys("\"2\"");
  EXPECT_TRUE(has(s.row(22), "How many copies?"));
  s.keys("\"2\" ENTER");
  const std::string after_letter = test_file_bytes(dir_ + "/print.dat");
  EXPECT_EQ(after_letter, expected(letter, 2, config().bind_width(0)));
  s.keys("\"1\"");
  s.keys("ENTER");
  ASSERT_TRUE(has(s.screen(), "PRINT USER-DEFINED FORMS")) << s.screen();
  s.end_input();
  const std::string file = test_file_bytes(dir_ + "/print.dat");
  expect_test_golden(file, "focus_forms.prn");
  ASSERT_EQ(file.substr(0, after_letter.size()), after_letter);
  const std::string census_part = file.substr(after_letter.size());
  const std::string body = expected(census, 1, config().bind_width(2));
  EXPECT_NE(census_part.find(body), std::string::npos);
}

}  // namespace
