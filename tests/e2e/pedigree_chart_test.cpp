// The pedigree chart and the large pedigree through the whole program, on the small pedigree
// of src/testing/pedigree_fixture.h: the chart printed to a disk file (the golden page the chart
// tests check against the records), to the screen and to a printer that is a file; the large
// pedigree reached from the pedigree browser's "L" and left again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "store/record_file.h"
#include "store/records.h"
#include "testing/golden.h"
#include "testing/pedigree_fixture.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

constexpr const char* kLetterGolden = "src/charts/testdata/pedigree_letter4.prn";

class PedigreeChartProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QLN_TODAY", "2026-01-02", 1);
    dir_ = test_make_temp_dir();
    printer_ = dir_ + "/printer.out";  // a device that is a plain file
    std::ofstream(printer_).flush();
    ::setenv("QLN_PRINTER", printer_.c_str(), 1);
    uinit(kRecordSlots);
    usetdir(dir_ + "/");
    ASSERT_TRUE(data_files_create());
    family_ = build_pedigree_fixture();
    ucloseall();
  }

  // From the Forms and Reports menu: Charts and Forms, Pedigree Chart on letter forms, Henry by
  // his RIN, confirmed.
  void print_henry(ProgramSession& s) {
    s.keys("\"2\" \"1\"");
    ASSERT_NE(s.row(8).find("What type of forms would you like?"), std::string::npos) << s.screen();
    s.keys("\"2\"");
    ASSERT_NE(s.screen().find("SELECT INDIVIDUAL"), std::string::npos) << s.screen();
    s.keys("\"1\" \"" + std::to_string(family_.henry) + "\" ENTER \"Y\"");
  }

  std::string dir_;
  std::string printer_;
  PedigreeFixture family_;
};

TEST_F(PedigreeChartProgram, ToADiskFileThePrinterAndTheScreen) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"2\" F1");  // the destination: print.dat in the data directory
  print_henry(s);
  EXPECT_NE(s.screen().find("SELECT INDIVIDUAL"), std::string::npos) << s.screen();
  const std::string disk = test_file_bytes(dir_ + "/print.dat");
  test_expect_golden(disk, kLetterGolden);

  // The printer gets the same bytes after its initialisation string.
  s.keys("\"0\" \"0\" \"1\" \"1\"");  // back to Forms and Reports; the printer
  print_henry(s);
  EXPECT_EQ(s.row(22), "Single sheet feed, continuous form, or quit? (S, C, or Q) Q");
  s.keys("\"C\" ENTER");
  const std::string printed = test_file_bytes(printer_);
  ASSERT_GE(printed.size(), disk.size());
  EXPECT_TRUE(printed.compare(printed.size() - disk.size(), disk.size(), disk) == 0);

  // The screen shows the page from its top, without the binding margin.
  s.keys("\"0\" \"0\" \"1\" \"3\"");
  print_henry(s);
  EXPECT_EQ(s.row(1), std::string(57, ' ') + "PEDIGREE CHART");
  EXPECT_EQ(s.row(8), "B=Baptized");  // the page is wider than the screen
  EXPECT_EQ(s.row(22), " Press <Return>");
  s.keys("ESC");
  EXPECT_NE(s.screen().find("SELECT INDIVIDUAL"), std::string::npos) << s.screen();
}

// The browser's "L" opens the large pedigree on the browser's person; Return on the father
// makes him the root, and leaving brings the browser back with him as its person.
TEST_F(PedigreeChartProgram, LargePedigreeFromTheBrowser) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"4\"");
  s.keys("\"R\" \"" + std::to_string(family_.henry) + "\" ENTER \"Y\"");
  ASSERT_NE(s.screen().find("Henry ADAMS"), std::string::npos) << s.screen();
  s.keys("\"L\"");
  EXPECT_NE(s.row(2).find("Henry ADAMS-12"), std::string::npos) << s.screen();
  s.keys("\"F\" ENTER");
  EXPECT_NE(s.row(2).find("George ADAMS-10"), std::string::npos) << s.screen();
  s.keys("\"X\"");
  EXPECT_EQ(s.row(2).substr(0, 15), "George ADAMS-10") << s.screen();
}

}  // namespace
