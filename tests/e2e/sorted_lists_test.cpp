// The Sorted Lists menu through the whole program, on a generated family file of 200 people:
// each list printed to a disk file against its golden file, on the screen, on a printer that
// cannot be reached, and two lists in a row into one file.
//
// The golden files are tests/e2e/testdata/sorted_list_*.prn. To write them again after an
// intended change of the lists (or of the sample generator), run the test with
// QLN_UPDATE_GOLDEN=1 in the environment and review the difference before committing it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "store/record_file.h"
#include "store/records.h"
#include "store/sample_data.h"
#include "store/title_file.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

// The Sorted Lists menu from the main menu, and the keys that pick each list.
constexpr const char* kSortedListsMenu = "\"6\" \"4\"";
struct ListCase {
  const char* name;
  const char* keys;  // the menu digit and, for RIN and MRIN, the starting-number answer
  const char* golden;
};
constexpr ListCase kLists[] = {
    {"RIN", "\"1\" ENTER", "sorted_list_rin.prn"}, {"MRIN", "\"2\" ENTER", "sorted_list_mrin.prn"},
    {"Name", "\"3\"", "sorted_list_name.prn"},     {"Place", "\"4\"", "sorted_list_place.prn"},
    {"ID Number", "\"5\"", "sorted_list_id.prn"},
};

class SortedListsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QLN_TODAY", "2026-01-02", 1);
    dir_ = test_make_temp_dir();
    // The printer is a file nobody reads: nothing goes to a real spooler.
    printer_ = dir_ + "/printer.out";
    ::setenv("QLN_PRINTER", printer_.c_str(), 1);
    uinit(kRecordSlots);
    usetdir(dir_ + "/");
    SampleSummary summary;
    ASSERT_TRUE(sample_data_generate({.people = 200, .seed = 7}, &summary));
    TitleBytes title;
    ASSERT_TRUE(title_read(title));
    TitleRecord record = title_decode(title);
    record.report_title = "THE SAMPLE FAMILIES";
    title_encode(record, title);
    ASSERT_TRUE(title_write(title));
    data_close_all();
    ucloseall();
  }

  // Past the title screen, with the print destination a disk file print.dat in the data
  // directory, back in the Forms and Reports menu.
  void print_to_disk(ProgramSession& s) {
    s.keys("ENTER \"6\" \"1\" \"2\" F1");
    ASSERT_NE(s.screen().find("FORMS AND REPORTS"), std::string::npos);
  }

  std::string print_file() const { return test_file_bytes(dir_ + "/print.dat"); }

  std::string dir_;
  std::string printer_;
};

TEST_F(SortedListsProgram, EachListToDiskMatchesItsGoldenFile) {
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/print.dat");
    ProgramSession s({"qln"}, dir_);
    print_to_disk(s);
    s.keys("\"4\"");
    s.keys(c.keys);
    EXPECT_NE(s.screen().find("SORTED LISTS MENU"), std::string::npos) << s.screen();
    test_expect_golden(print_file(), c.golden);
  }
}

TEST_F(SortedListsProgram, TwoListsInARowAppendToTheDiskFile) {
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  s.keys("\"4\"");
  s.keys(kLists[1].keys);  // MRIN
  s.keys(kLists[4].keys);  // ID number
  const std::string mrin = test_file_bytes(test_golden_path(kLists[1].golden));
  const std::string id = test_file_bytes(test_golden_path(kLists[4].golden));
  ASSERT_FALSE(mrin.empty());
  EXPECT_TRUE(print_file() == mrin + id);
}

TEST_F(SortedListsProgram, ScreenShowsThePagesAndWaits) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"3\"");
  s.keys("\"4\" \"2\" ENTER");  // MRIN list from the first record
  // The pages scrolled past; the end of the last one, its closing double rule (code 0xFC of
  // the configuration), stays while the job waits for Return.
  const std::string screen = s.screen();
  EXPECT_NE(screen.find("\u207F\u207F\u207F\u207F\u207F\u207F\u207F\u207F"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("SORTED LISTS MENU"), std::string::npos) << screen;
  EXPECT_EQ(s.row(22), " Press <Return>");
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("SORTED LISTS MENU"), std::string::npos) << s.screen();
}

TEST_F(SortedListsProgram, UnreachablePrinterAsksRetryOrFail) {
  const std::string nowhere = dir_ + "/no/such/printer";
  ::setenv("QLN_PRINTER", nowhere.c_str(), 1);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"4\" \"5\"");  // ID number list on the printer
  EXPECT_EQ(s.row(22), "Single sheet feed, continuous form, or quit? (S, C, or Q) Q");
  s.keys("\"C\"");
  EXPECT_EQ(s.row(22), "Please adjust paper to print at the top of the page. Press <Return>");
  s.keys("ENTER");
  EXPECT_EQ(s.row(22).substr(0, 45), "Printer not responding.  Retry or Fail? (R/F)") << s.screen();
  s.keys("\"R\"");
  EXPECT_EQ(s.row(22).substr(0, 45), "Printer not responding.  Retry or Fail? (R/F)");
  s.keys("\"F\"");
  EXPECT_NE(s.screen().find("SORTED LISTS MENU"), std::string::npos) << s.screen();
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(SortedListsProgram, StartingRinPastTheLastRecordEndsTheList) {
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  s.keys("\"4\" \"1\"");
  EXPECT_EQ(s.row(22), "Which RIN do you want to start with? (Default is first record)");
  EXPECT_EQ(s.cursor_col(), 64);
  s.keys("\"201\" ENTER");
  EXPECT_EQ(s.row(20), "RIN's must be between 1 and 200.");
  EXPECT_EQ(s.row(22), " Press <Return>");
  s.keys("ENTER \"2\"");
  EXPECT_EQ(s.row(22), "Which MRIN do you want to start with? (Default is first record)");
  EXPECT_EQ(s.cursor_col(), 65);
  s.keys("\"999\" ENTER");
  EXPECT_EQ(s.row(20).substr(0, 23), "MRIN's must be between ");
  s.keys("ENTER");
  EXPECT_TRUE(print_file().empty());
}

}  // namespace
