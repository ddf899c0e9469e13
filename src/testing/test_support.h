// Helpers linked only by tests: paths of the source and build trees, scratch directories.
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

// The golden file tests/e2e/testdata/<name> of the source tree.
std::string test_golden_path(const std::string& name);
// Compares `got` with the golden file `name`, or writes the golden file when the environment
// holds QLN_UPDATE_GOLDEN=1 (after an intended change, to be reviewed before it is committed).
void test_expect_golden(const std::string& got, const std::string& name);

// Makes a fresh directory the record layer's data directory and fills it with a generated data
// set of `people` individuals; the data files are closed on return. Returns the directory.
std::string test_sample_data_dir(std::uint32_t people, std::uint64_t seed);
