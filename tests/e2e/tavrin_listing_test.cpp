// Print Forms and Reports > "TAVRIN" through the whole program: a data file in three parts
// (FAMILY.tvr, FAMILY.t00, FAMILY.t01) printed formatted and unformatted, and a listing file,
// each to a disk file (golden files tests/e2e/testdata/tavrin_*.prn). The unformatted listing
// is checked against the fixture files' own lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/named_people.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

class TavrinListingSession : public FixtureDataSetTest {
 protected:
  void SetUp() override {
    ::setenv("QLN_TODAY", "2026-01-02", 1);
    FixtureDataSetTest::SetUp();
    close_files();
    for (const char* name : {"FAMILY.tvr", "FAMILY.t00", "FAMILY.t01", "LISTING.lst"}) {
      std::filesystem::copy_file(fixture(name), dir_ + "/" + name);
    }
  }
  static std::string fixture(const std::string& name) {
    return test_source_dir() + "/tests/e2e/testdata/tavrin/" + name;
  }
  // Prints with the TAVRIN PRINT MENU entry `entry` and the file name `name`, answering each
  // question for a follow-on file with `more`; gives what the print file gained.
  std::string print(ProgramSession& s, const char* entry, const char* name, const char* more = "") {
    const std::size_t before = test_file_bytes(dir_ + "/print.dat").size();
    s.keys(std::string("\"8\" \"") + entry + "\"");
    s.keys(std::string("ENTER \"") + name + "\" F1");
    if (*more != '\0') s.keys(more);
    return test_file_bytes(dir_ + "/print.dat").substr(before);
  }
  // The printed lines that hold text of the listing (margin, headings and rules left out).
  static std::vector<std::string> lines_with(const std::string& file, const std::string& mark) {
    std::vector<std::string> out;
    std::istringstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.find(mark) != std::string::npos) out.push_back(line);
    }
    return out;
  }
};

TEST_F(TavrinListingSession, DataFileAcrossItsFollowOns) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"2\" F1");
  s.keys("\"8\"");
  EXPECT_NE(s.screen().find("TAVRIN PRINT MENU"), std::string::npos) << s.screen();
  s.keys("\"2\"");
  EXPECT_NE(s.screen().find("Disk for TAVRIN file:"), std::string::npos);
  s.keys("ENTER \"NO-SUCH\" F1");
  EXPECT_EQ(s.row(22), "File name must be all alphabetic and/or numeric characters");
  s.keys("HOME F10 \"NOSUCH\" F1");
  EXPECT_EQ(s.row(22), "TAVRIN file not found");
  s.keys("HOME F10 \"FAMILY\" F1");
  // The end of FAMILY.tvr asks for the next part.
  EXPECT_NE(s.screen().find("Please replace the TAVRIN data disk in:"), std::string::npos);
  EXPECT_NE(s.screen().find("FAMILY.t00"), std::string::npos) << s.screen();
  s.keys("F1");
  EXPECT_NE(s.screen().find("FAMILY.t01"), std::string::npos) << s.screen();
  s.keys("F1");
  EXPECT_NE(s.screen().find("TAVRIN PRINT MENU"), std::string::npos) << s.screen();
  const std::string file = test_file_bytes(dir_ + "/print.dat");
  expect_test_golden(file, "tavrin_unformatted.prn");

  // Every line of the three parts, numbered on, up to and with the trailer.
  std::vector<std::string> want;
  int number = 0;
  for (const char* part : {"FAMILY.tvr", "FAMILY.t00", "FAMILY.t01"}) {
    std::istringstream in(test_file_bytes(fixture(part)));
    std::string line;
    while (std::getline(in, line) && number < 25) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      char numbered[16];
      std::snprintf(numbered, sizeof numbered, "%6d: ", ++number);
      want.push_back(numbered + line);
      if (line.rfind("0 TRLR", 0) == 0) number = 25;
    }
  }
  std::vector<std::string> got = lines_with(file, ": ");
  for (std::string& line : got) line = line.substr(11);  // the binding margin
  EXPECT_EQ(got, want);
}

TEST_F(TavrinListingSession, FormattedAndListingFiles) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"2\" F1");
  std::string file = print(s, "1", "FAMILY", "F1 F1");
  expect_test_golden(file, "tavrin_formatted.prn");
  // A formatted line: the margin, the identifier right-aligned in 10 columns, two blanks, the
  // description indented two blanks a level and padded to 30 columns, a blank, the value.
  const auto formatted = [](const std::string& xref, int level, const std::string& description,
                            const std::string& value) {
    std::string text = std::string(2 * static_cast<std::size_t>(level), ' ') + description;
    text.resize(30, ' ');
    std::string line = std::string(11 + 10 - xref.size(), ' ') + xref + "  " + text + " " + value;
    while (line.back() == ' ') line.pop_back();
    return line;
  };
  const std::vector<std::string> want = {
      formatted("I1", 0, "Individual", ""),
      formatted("", 1, "Name:", "John /Smith/"),
      formatted("", 2, "Date:", "ABOUT 12 JAN 1850"),
      formatted("", 2, "Date:", "   NOV 1910"),
      formatted("", 1, "Family Spouse:", "(F1)"),
      formatted("", 1, "Note:", "A note with an @ sign"),
      formatted("", 2, "Note:", "that goes on"),
      formatted("", 1, "???????:", "unknown tag"),
      formatted("", 2, "Date:", "BEFORE 12 JUN 1875"),
  };
  for (const std::string& line : want) {
    EXPECT_NE(file.find(line + "\r\n"), std::string::npos) << line;
  }
  EXPECT_EQ(file.find("after the trailer"), std::string::npos);

  file = print(s, "3", "LISTING");
  expect_test_golden(file, "tavrin_listing.prn");
  EXPECT_NE(file.find("People: 2"), std::string::npos);
  EXPECT_NE(file.find("0 EOF"), std::string::npos);
  EXPECT_EQ(file.find("not printed"), std::string::npos);
}

}  // namespace
