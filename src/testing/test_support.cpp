/*
 * Supplies tests with paths, scratch directories, golden-file comparison and generated sample
 * data. Each scratch directory is recorded in one shared list, which an exit handler walks to
 * delete them. The sample data builder works in such a directory and closes the store before
 * handing back the path.
 */
#include "testing/test_support.h"

#include "testing/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "sample/sample_data.h"
#include "store/record_file.h"
#include "store/records.h"

std::string test_source_dir() { return QLN_SOURCE_DIR; }
std::string test_binary_dir() { return QLN_BINARY_DIR; }

namespace {

// Print files in the printer's bytes unless a test asks for text (see the header).
const bool kPrinterBytes = [] { return ::setenv("QLN_PRINT_CHARSET", "cp437", 0) == 0; }();

std::vector<std::string>& temp_dirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

// Runs at normal program exit, not after each test; a directory already gone is no error.
void remove_temp_dirs() {
  std::error_code ignored;
  for (const std::string& dir : temp_dirs()) std::filesystem::remove_all(dir, ignored);
}

}  // namespace

std::string test_make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/qln-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so templ holds the real path afterwards.
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Registered once, while the list is still empty. Calling temp_dirs() first constructs the list
  // before registration, so the handler runs before the list is destroyed.
  if (temp_dirs().empty()) std::atexit(&remove_temp_dirs);
  temp_dirs().push_back(templ);
  return templ;
}

std::string test_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string test_golden_path(const std::string& name) {
  return test_source_dir() + "/tests/e2e/testdata/" + name;
}

void expect_test_golden(const std::string& got, const std::string& name) {
  test_expect_golden(got, "tests/e2e/testdata/" + name);
}

std::string test_sample_data_dir(std::uint32_t people, std::uint64_t seed) {
  const std::string dir = test_make_temp_dir();
  uinit(kRecordSlots);
  usetdir(dir + "/");
  SampleSummary summary;
  // A failed generation marks the test as failed, but the stores are still closed and the path
  // returned.
  EXPECT_TRUE(sample_data_generate({.people = people, .seed = seed}, &summary));
  data_close_all();
  ucloseall();
  return dir;
}

std::string test_row_from(const std::string& row, std::size_t col) {
  std::size_t at = 0;
  for (std::size_t c = 0; c < col && at < row.size(); ++c) {
    // Steps over a lead byte, then its continuation bytes (10xxxxxx): in "é12", column 1 starts at
    // byte 2. A column past the end gives "".
    ++at;
    while (at < row.size() && (static_cast<unsigned char>(row[at]) & 0xC0) == 0x80) ++at;
  }
  return row.substr(at);
}
