// Golden files: printed output compared byte for byte with a file kept in the source tree.
// To write them again after an intended change, run the test with QLN_UPDATE_GOLDEN=1 in the
// environment and review the difference before committing it.
#pragma once

#include <string>

// Compares `got` with the golden file at `path` (relative to the source tree), or writes the
// file when QLN_UPDATE_GOLDEN=1.
void test_expect_golden(const std::string& got, const std::string& path);
