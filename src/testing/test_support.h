// Helpers linked only by tests: paths of the source and build trees, scratch directories.
//
// Every test program that links these helpers writes print-to-disk files in the printer's
// bytes (QLN_PRINT_CHARSET=cp437 is set at start unless the environment already names a
// character set), so golden files hold the exact bytes a printer gets. A test of the UTF-8 text
// form sets QLN_PRINT_CHARSET=utf-8 itself.
#pragma once

#include <cstdint>
#include <string>

// The source tree (for testdata/ and share/), ending without '/'.
std::string test_source_dir();
// The build tree (for the built programs).
std::string test_binary_dir();
// A fresh empty directory under the system temp directory; removed when the test ends.
std::string test_make_temp_dir();

// The whole contents of a file ("" when it cannot be read).
std::string test_file_bytes(const std::string& path);

// Compares printed output with tests/e2e/testdata/<name>, or writes that golden file when the
// environment has QLN_UPDATE_GOLDEN=1 (review the difference before committing it).
void expect_test_golden(const std::string& got, const std::string& name);
// The golden file tests/e2e/testdata/<name> of the source tree.
std::string test_golden_path(const std::string& name);

// Makes a fresh directory the record layer's data directory and fills it with a generated data
// set of `people` individuals; the data files are closed on return. Returns the directory.
std::string test_sample_data_dir(std::uint32_t people, std::uint64_t seed);

// The text of a screen row (UTF-8, one glyph per column, as ProgramSession::row gives it) from
// column `col` on.
std::string test_row_from(const std::string& row, std::size_t col);
