// Family group records and summaries through the whole program, on a generated family file of
// 200 people, printed to a disk file: the range print of 50 family summaries against its golden
// file and the data files, a family group record and an individual summary chosen through
// their menus.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/golden.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

class FamilyReportsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QLN_TODAY", "2026-01-02", 1);
    dir_ = test_sample_data_dir(300, 7);
    printer_ = dir_ + "/printer.out";
    ::setenv("QLN_PRINTER", printer_.c_str(), 1);
    ASSERT_GE(DataSetFiles(dir_).marriages(), 50);
  }

  // Past the title screen with the print destination a disk file print.dat in the data
  // directory, back in the Forms and Reports menu.
  void print_to_disk(ProgramSession& s) {
    s.keys("ENTER \"6\" \"1\" \"2\" F1");
    ASSERT_NE(s.screen().find("FORMS AND REPORTS"), std::string::npos) << s.screen();
  }

  std::string print_file() const { return test_file_bytes(dir_ + "/print.dat"); }

  std::string dir_;
  std::string printer_;
};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The surname and first given name of an individual, as the data files hold them.
std::string names_of(const DataSetFiles& files, int n, std::string* given) {
  const IndividualRecord r = files.person(n);
  *given = r.given1() != 0 ? files.name(r.given1()) : "";
  return r.surname() != 0 ? files.name(r.surname()) : "";
}

TEST_F(FamilyReportsProgram, RangePrintOfFiftyFamilySummaries) {
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  s.keys("\"7\" \"3\"");
  EXPECT_EQ(s.row(2).substr(24), "PRINT LIST OF FAMILY SUMMARIES") << s.screen();
  EXPECT_EQ(s.row(5).substr(15), "Enter the list of MRINs for which you wish to print");
  s.keys("\"50-1 1-50, 0\" F1");
  EXPECT_NE(s.screen().find("RANGE PRINT MENU"), std::string::npos) << s.screen();
  const std::string printed = print_file();
  expect_test_golden(printed, "range_family_summaries.prn");

  // Each family is a page of three blank lines and a page of 63 with its MRIN, the husband's
  // names and its children, one a row from row 7, numbered.
  const DataSetFiles files(dir_);
  const std::vector<std::string> rows = test_printed_rows(printed, 11);
  std::size_t at = 0;
  for (int m = 1; m <= 50; ++m) {
    SCOPED_TRACE(m);
    const MarriageRecord marriage = files.marriage(m);
    if (marriage.deleted()) {  // only the page of three blank lines
      at += 3;
      continue;
    }
    ASSERT_LE(at + 66, rows.size());
    for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(rows[at + r], "");
    const std::size_t top = at + 3;
    EXPECT_EQ(test_cells(rows, top, 70, 10), "MRIN:" + std::to_string(m));
    if (marriage.husband() != 0) {
      std::string given;
      const std::string surname = names_of(files, marriage.husband(), &given);
      const std::string shown = test_cells(rows, top + 2, 9, 58);
      EXPECT_NE(upper(shown).find(upper(surname)), std::string::npos) << shown;
      EXPECT_NE(shown.find(given), std::string::npos) << shown;
    }
    const std::vector<int> kids = files.children(m);
    for (std::size_t k = 0; k < 15; ++k) {
      const std::string cell = test_cells(rows, top + 7 + k, 0, 3);
      if (k < kids.size()) {
        EXPECT_EQ(cell, (k < 9 ? " " : "") + std::to_string(k + 1) + "-");
        std::string given;
        const std::string surname = names_of(files, kids[k], &given);
        EXPECT_NE(test_cells(rows, top + 7 + k, 3, 36).find(given), std::string::npos);
      } else {
        EXPECT_EQ(cell, "");
      }
    }
    at += 66;
  }
  EXPECT_EQ(at, rows.size());
}

// A list naming nobody in the file says so; on single sheets no sheet is asked for a number
// beyond the file.
TEST_F(FamilyReportsProgram, RangePrintOfNobodySaysSo) {
  std::ofstream(printer_).flush();  // the printer device
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  s.keys("\"7\" \"2\" \"400-500\" F1");
  EXPECT_EQ(s.row(22), "There is no information to print. Press <Return>") << s.screen();
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("RANGE PRINT MENU"), std::string::npos) << s.screen();
  EXPECT_EQ(print_file(), "");

  s.keys("\"0\" \"1\" \"1\" \"7\" \"3\" \"1 9999\" F1 \"S\"");
  EXPECT_EQ(s.row(22), "Please adjust paper to print at the top of the page. Press <Return>")
      << s.screen();
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("RANGE PRINT MENU"), std::string::npos) << s.screen();
  EXPECT_NE(test_file_bytes(printer_).find("MRIN:1"), std::string::npos);
}

TEST_F(FamilyReportsProgram, RangePrintOfIndividualSummaries) {
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  s.keys("\"7\" \"2\"");
  EXPECT_EQ(s.row(2).substr(23), "PRINT LIST OF INDIVIDUAL SUMMARIES") << s.screen();
  s.keys("\"3 1-2 3\" F1");
  EXPECT_NE(s.screen().find("RANGE PRINT MENU"), std::string::npos) << s.screen();
  // RINs 1, 2 and 3, each once and in that order, each from a page of its own.
  const std::vector<std::string> rows = test_printed_rows(print_file(), 11);
  std::vector<std::string> rins;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (test_cells(rows, r, 28, 15) == "INDIVIDUAL DATA") {
      EXPECT_EQ(r % 66, 3u);
      rins.push_back(test_cells(rows, r, 75, 5));
    }
  }
  EXPECT_EQ(rins, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(FamilyReportsProgram, FamilyGroupRecordThroughTheMenus) {
  // A configuration that prints surnames as typed, so the temple-work question is asked.
  ConfigBlock::Image image = config_defaults();
  ConfigBlock block(&image);
  block.set_flag(cfg::kUppercaseSurnames, false);
  const std::string config_file = dir_ + "/config.img";
  std::ofstream(config_file, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  ::setenv("QLN_CONFIG_FILE", config_file.c_str(), 1);
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  s.keys("\"2\" \"2\"");
  EXPECT_NE(s.screen().find("What type of forms would you like?"), std::string::npos) << s.screen();
  s.keys("\"2\" \"1\" \"5\" ENTER");
  EXPECT_NE(s.screen().find("Is this the family you want?"), std::string::npos) << s.screen();
  s.keys("\"Y\"");
  EXPECT_NE(s.row(22).find("Would you like to print notes for this family group record?"),
            std::string::npos)
      << s.screen();
  s.keys("\"N\"");
  EXPECT_NE(s.row(22).find("Will this form be used to submit names for temple work?"),
            std::string::npos)
      << s.screen();
  s.keys("\"Y\"");
  EXPECT_NE(s.screen().find("CHARTS AND FORMS MENU"), std::string::npos) << s.screen();

  const DataSetFiles files(dir_);
  const MarriageRecord m = files.marriage(5);
  const std::size_t children = files.children(5).size();
  const std::vector<std::string> rows = test_printed_rows(print_file(), 11);
  const std::size_t pages = children <= 5 ? 1 : 1 + (children - 5 + 8) / 9;
  EXPECT_EQ(rows.size(), 66 * pages);
  EXPECT_EQ(test_cells(rows, 2, 52, 25), "FAMILY GROUP RECORD-5");
  // Submitted for temple work: the surnames in capitals, for this print only.
  std::string given;
  std::string surname = names_of(files, m.husband(), &given);
  for (char& c : surname) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NE(test_cells(rows, 5, 8, 89).find(surname), std::string::npos) << rows[5];

  // Printed again without the temple question's yes: the surnames as typed. The print file
  // stays open, so the second print follows the first one in it.
  const std::size_t first = print_file().size();
  s.keys("\"2\" \"2\" \"1\" \"5\" ENTER \"Y\" \"N\" \"N\"");
  const std::vector<std::string> again = test_printed_rows(print_file().substr(first), 11);
  ASSERT_GT(again.size(), 5u);
  EXPECT_EQ(test_cells(again, 5, 8, 89).find(surname), std::string::npos) << again[5];
  ::unsetenv("QLN_CONFIG_FILE");
}

TEST_F(FamilyReportsProgram, PedigreeBrowserPrintsTheSummaryOfItsScreen) {
  config().set_u32(cfg::kPedigreeStartRin, 3);
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  s.keys("\"0\" \"4\" \"I\" \"I\"");
  EXPECT_NE(s.screen().find("INDIVIDUAL DATA"), std::string::npos) << s.screen();
  s.keys("\"P\"");
  const std::vector<std::string> rows = test_printed_rows(print_file(), 11);
  ASSERT_EQ(rows.size() % 66, 0u);
  EXPECT_EQ(test_cells(rows, 3, 71, 9), "RIN:3");
  // Info-marriage, then P: the family summary of the marriage shown.
  const std::size_t before = print_file().size();
  s.keys("\"I\"");
  EXPECT_NE(s.screen().find("MARRIAGE DATA"), std::string::npos) << s.screen();
  const std::string mrin = s.row(0).substr(75);
  s.keys("\"P\"");
  const std::vector<std::string> family = test_printed_rows(print_file().substr(before), 11);
  ASSERT_EQ(family.size(), 66u);
  EXPECT_EQ(test_cells(family, 3, 70, 10), "MRIN:" + test_cells({mrin}, 0, 0, 5));
}

TEST_F(FamilyReportsProgram, IndividualSummaryThroughTheMenu) {
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  s.keys("\"5\" \"1\"");
  EXPECT_NE(s.screen().find("PRINT INDIVIDUAL INFORMATION SUMMARY"), std::string::npos)
      << s.screen();
  s.keys("\"1\" \"3\" ENTER");
  s.keys("\"Y\"");
  EXPECT_NE(s.screen().find("PRINT INDIVIDUAL INFORMATION SUMMARY"), std::string::npos)
      << s.screen();
  const std::vector<std::string> rows = test_printed_rows(print_file(), 11);
  ASSERT_GE(rows.size(), 66u);
  EXPECT_EQ(test_cells(rows, 3, 28, 15), "INDIVIDUAL DATA");
  EXPECT_EQ(test_cells(rows, 3, 71, 9), "RIN:3");
}

}  // namespace
