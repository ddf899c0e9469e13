// The fixture of the chart and form tests: a fresh empty data set in the print test's scratch
// directory with the name and field kinds registered, the delivered line characters, RINs and
// MRINs counted from 1, today fixed at 2 January 2026, and printing into disk files there.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/config_block.h"
#include "console/field_format.h"
#include "store/name_dictionary_screen.h"
#include "store/records.h"
#include "testing/print_test_fixture.h"

class ChartPrintTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    usetdir(dir_);
    name_register_field_types();
    field_format_register_types();
    line_chars_load();
    ASSERT_TRUE(data_files_create());
    start_rin = 1;
    start_mrin = 1;
    ::setenv("QLN_TODAY", "2026-01-02", 1);
  }
  void TearDown() override {
    data_close_all();
    config_reset();
    PrintTest::TearDown();
  }

  // Runs `print` (which must succeed) into a fresh disk file; the file's bytes.
  template <typename Print>
  std::string print_file(Print print) {
    std::filesystem::remove(dir_ + "chart.prn");
    print_to_disk("chart.prn");
    EXPECT_TRUE(print());
    pr_close_file();
    return read_file(dir_ + "chart.prn");
  }
};
