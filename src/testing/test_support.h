// Helpers linked only by tests: paths of the source and build trees, scratch directories.
#pragma once

#include <string>

// The source tree (for testdata/ and share/), ending without '/'.
std::string test_source_dir();
// The build tree (for the built programs).
std::string test_binary_dir();
// A fresh empty directory under the system temp directory; removed when the test ends.
std::string test_make_temp_dir();

// The whole contents of a file ("" when it cannot be read).
std::string test_file_bytes(const std::string& path);

// Compares `got` with the golden file at `path` (from the source tree), or writes the golden
// file when the environment has QLN_UPDATE_GOLDEN=1. Review the difference before committing.
void test_expect_golden(const std::string& got, const std::string& path);
