// The Sorted Lists menu through the whole program, on a generated family file of 200 people:
// each list printed to a disk file against its golden file, on the screen, on a printer that
// cannot be reached, and two lists in a row into one file.
//
// The golden files are tests/e2e/testdata/sorted_list_*.prn. To write them again after an
// intended change of the lists (or of the sample generator), run the test with
// QLN_UPDATE_GOLDEN=1 in the environment and review the difference before committing it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "sample/sample_data.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_file.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

std::string read_file(const std::string& path) { return test_file_bytes(path); }
void expect_golden(const std::string& got, const std::string& name) {
  expect_test_golden(got, name);
}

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

  std::string print_file() const { return read_file(dir_ + "/print.dat"); }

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
    expect_golden(print_file(), c.golden);
  }
}

// A new data set has an empty report title; its lists still carry the date and the page
// numbers, below a blank title row: the page is the titled one with the title row blank.
TEST_F(SortedListsProgram, EmptyReportTitleKeepsTheDateAndPageLine) {
  uinit(kRecordSlots);
  usetdir(dir_ + "/");
  TitleBytes title;
  ASSERT_TRUE(title_read(title));
  TitleRecord record = title_decode(title);
  record.report_title.clear();
  title_encode(record, title);
  ASSERT_TRUE(title_write(title));
  data_close_all();
  ucloseall();
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  s.keys("\"4\" \"3\"");  // the name list, four pages
  const std::string got = print_file();
  expect_golden(got, "sorted_list_name_untitled.prn");
  std::string titled = read_file(test_source_dir() + "/tests/e2e/testdata/sorted_list_name.prn");
  const std::string title_row = std::string(41, ' ') + "THE SAMPLE FAMILIES\r\n";
  std::size_t at = 0;
  int pages = 0;
  while ((at = titled.find(title_row, at)) != std::string::npos) {
    titled.replace(at, title_row.size(), std::string(12, ' ') + "\r\n");
    ++pages;
  }
  EXPECT_EQ(pages, 4);
  EXPECT_TRUE(got == titled);
  EXPECT_NE(got.find("Page 4"), std::string::npos);
}

// By default a disk file is UTF-8 text with LF line ends: the configured line characters as
// the rules they stand for, no trailing blanks, no printer control. It is the printer's file,
// character for character, in the columns the printer would use.
TEST_F(SortedListsProgram, DiskFileIsUtf8TextByDefault) {
  ::unsetenv("QLN_PRINT_CHARSET");
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  s.keys("\"4\" \"3\"");
  const std::string got = print_file();
  expect_golden(got, "sorted_list_name.txt");
  // The same list from the printer's bytes, converted here.
  std::string expected;
  for (char c : read_file(test_source_dir() + "/tests/e2e/testdata/sorted_list_name.prn")) {
    if (c == '\r') continue;
    if (c == '\n') {
      while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    }
    if (c == '\xFC') {
      expected += "\u2550";
    } else if (c == '\xF6') {
      expected += "\u2500";
    } else {
      ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << static_cast<int>(c);
      expected += c;
    }
  }
  EXPECT_TRUE(got == expected);
}

TEST_F(SortedListsProgram, TwoListsInARowAppendToTheDiskFile) {
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  s.keys("\"4\"");
  s.keys(kLists[1].keys);  // MRIN
  s.keys(kLists[4].keys);  // ID number
  const std::string mrin = read_file(test_source_dir() + "/tests/e2e/testdata/" + kLists[1].golden);
  const std::string id = read_file(test_source_dir() + "/tests/e2e/testdata/" + kLists[4].golden);
  ASSERT_FALSE(mrin.empty());
  EXPECT_TRUE(print_file() == mrin + id);
}

// The rows of a golden page as the screen shows them: without the binding margin and the
// carriage returns, the configured rules (0xFC, 0xF6) as the screen's double and single rules.
std::vector<std::string> golden_screen_rows(const std::string& name) {
  std::vector<std::string> rows;
  std::istringstream in(read_file(test_source_dir() + "/tests/e2e/testdata/" + name));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.size() > 11 ? line.substr(11) : "";
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::string shown;
    for (char c : line) {
      if (c == '\xFC') {
        shown += "\u2550";
      } else if (c == '\xF6') {
        shown += "\u2500";
      } else {
        shown += c;
      }
    }
    rows.push_back(shown);
  }
  return rows;
}

// The screen destination shows each page a screenful at a time from its top (Return or PgDn
// on, PgUp back); Esc ends the report; the last page waits for Return.
TEST_F(SortedListsProgram, ScreenShowsOneScreenfulAtATime) {
  const std::vector<std::string> rin = golden_screen_rows("sorted_list_rin.prn");
  ASSERT_EQ(rin.size(), 264u);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"3\"");
  s.keys("\"4\" \"1\" ENTER");  // the RIN list, four pages
  auto expect_rows = [&](const std::vector<std::string>& page, std::size_t first) {
    for (int r = 0; r < 22; ++r) {
      const std::size_t i = first + static_cast<std::size_t>(r);
      EXPECT_EQ(s.row(r), i < page.size() ? page[i] : "") << "screen row " << r;
    }
    EXPECT_EQ(s.row(22), " Press <Return>");
  };
  expect_rows(rin, 0);
  EXPECT_NE(s.row(1).find("THE SAMPLE FAMILIES"), std::string::npos);
  s.keys("ENTER");
  expect_rows(rin, 22);
  s.keys("PGUP");
  expect_rows(rin, 0);
  s.keys("PGDN PGDN");
  expect_rows(rin, 44);  // the last screenful of page 1
  s.keys("ENTER");
  expect_rows(rin, 66);  // page 2 from its top
  EXPECT_NE(s.row(4).find("Page 2"), std::string::npos);
  s.keys("ESC");
  EXPECT_NE(s.screen().find("SORTED LISTS MENU"), std::string::npos) << s.screen();
  // A one-page list: its last screenful, down to the closing double rule, waits for Return.
  const std::vector<std::string> id = golden_screen_rows("sorted_list_id.prn");
  std::size_t rule = id.size();
  while (rule > 0 && id[rule - 1].empty()) --rule;
  ASSERT_TRUE(rule > 22 && rule <= 44);
  ASSERT_EQ(id[rule - 1].substr(0, 6), "\u2550\u2550");
  s.keys("\"5\"");
  expect_rows(id, 0);
  s.keys("ENTER");
  expect_rows(id, 22);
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
  // One Fail ends the whole report: no question for the rest of the row or page.
  s.keys("\"F\"");
  EXPECT_EQ(s.row(22), "");
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  s.keys("\"0\"");
  EXPECT_NE(s.screen().find("FORMS AND REPORTS"), std::string::npos) << s.screen();
}

// The print-to-disk dialogue takes a whole host file name and shows host paths with '/'.
TEST_F(SortedListsProgram, DiskDialogueTakesAWholeHostFileName) {
  const std::string out = dir_ + "/nu_out";
  std::filesystem::create_directory(out);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"2\"");
  s.keys("\"" + out + "\" ENTER");  // the directory, then on to the name
  EXPECT_EQ(s.row(9), "     Disk for print file: " + out + "/");
  s.keys("F10 \"demo_names_of_the_sample_families.txt\" F1");
  ASSERT_NE(s.screen().find("FORMS AND REPORTS"), std::string::npos) << s.screen();
  s.keys("\"4\" \"5\"");  // the ID number list
  EXPECT_TRUE(read_file(out + "/demo_names_of_the_sample_families.txt") ==
              read_file(test_source_dir() + "/tests/e2e/testdata/sorted_list_id.prn"));
}

// A print file that cannot be written: the record layer's message, and the report ends. The
// file goes out in large writes: a list of four pages is one write, at the end of the report.
TEST_F(SortedListsProgram, WriteFailureOnThePrintFileIsShownAndEndsTheReport) {
  ProgramSession s({"qln"}, dir_);
  print_to_disk(s);
  file_fault_inject("print.dat", FileOp::kWrite, 1, ENOSPC);
  s.keys("\"4\" \"3\"");  // the name list, four pages
  EXPECT_EQ(s.row(22), "Error: No space left on device, file: print.dat (uwrite) Press <Return>");
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("SORTED LISTS MENU"), std::string::npos) << s.screen();
  EXPECT_EQ(s.row(22), "");
  EXPECT_EQ(print_file(), "");
  // The next report goes into the file whole.
  s.keys("\"3\"");
  EXPECT_TRUE(print_file() ==
              read_file(test_source_dir() + "/tests/e2e/testdata/sorted_list_name.prn"));
}

// A spooler script in the test's directory.
std::string spooler_script(const std::string& dir, const std::string& body) {
  const std::string path = dir + "/spool.sh";
  std::ofstream(path) << "#!/bin/sh\n" << body;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// Waits until the process whose number is in `pid_file` has ended (a zombie or gone).
// Up to 30 s: a loaded machine may take long to start a shell.
void wait_for_spooler_end(const std::string& pid_file) {
  for (int i = 0; i < 6000; ++i) {
    const std::string pid = read_file(pid_file);
    if (!pid.empty() && pid.back() == '\n') {
      const std::string stat = read_file("/proc/" + pid.substr(0, pid.size() - 1) + "/stat");
      const std::size_t paren = stat.rfind(')');
      if (stat.empty() || (paren != std::string::npos && stat.substr(paren + 2, 1) == "Z")) return;
    }
    ::usleep(5000);
  }
  FAIL() << "the spooler did not end";
}

// A spooler that takes the whole job and then fails: the user hears of it at the next wait for
// a key after its end, here the start of the next report.
TEST_F(SortedListsProgram, FailedSpoolerIsReported) {
  const std::string spooled = dir_ + "/spooled";
  const std::string script =
      spooler_script(dir_, "echo $$ > " + dir_ + "/pid\ncat > " + spooled + "\nexit 3\n");
  ::setenv("QLN_PRINTER", ("|" + script).c_str(), 1);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"4\" \"5\" \"C\" ENTER");  // the ID number list on the printer
  wait_for_spooler_end(dir_ + "/pid");
  EXPECT_TRUE(read_file(spooled) ==
              test_file_bytes(test_source_dir() + "/share/HP2.PRN") +
                  read_file(test_source_dir() + "/tests/e2e/testdata/sorted_list_id.prn"));
  // The spooler may end before the program's first wait after the report (the message is then
  // up already) or during it (the message comes before the next report starts).
  const std::string failed = "The print spooler failed (exit 3). Press <Return>";
  const bool at_menu = s.row(22) == failed;
  if (!at_menu) s.keys("\"5\"");
  EXPECT_EQ(s.row(22), failed);
  const std::vector<std::string> log = s.log();
  EXPECT_NE(std::find(log.begin(), log.end(), "TONE 1300 1"), log.end());  // the message's bell
  s.keys(at_menu ? "ENTER \"5\"" : "ENTER");
  EXPECT_EQ(s.row(22), "Single sheet feed, continuous form, or quit? (S, C, or Q) C");
  s.keys("\"Q\"");
  EXPECT_NE(s.screen().find("SORTED LISTS MENU"), std::string::npos) << s.screen();
}

// The program does not wait for a spooler that is still busy after the end of its job.
TEST_F(SortedListsProgram, SpoolerStillRunningDoesNotHoldTheProgram) {
  const std::string gate = dir_ + "/gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  const std::string script = spooler_script(dir_, "cat > /dev/null\nread line < " + gate + "\n");
  ::setenv("QLN_PRINTER", ("|" + script).c_str(), 1);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"4\"");
  const auto start = std::chrono::steady_clock::now();
  s.keys("\"5\" \"C\" ENTER");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_NE(s.screen().find("SORTED LISTS MENU"), std::string::npos) << s.screen();
  // Far below the time a wait for the spooler would take (it waits for the gate).
  EXPECT_LT(seconds, 4.0);
  std::ofstream(gate) << "go\n";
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
