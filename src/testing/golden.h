// Golden files: printed output compared byte for byte with a file kept in the source tree.
// To write them again after an intended change, run the test with QLN_UPDATE_GOLDEN=1 in the
// environment and review the difference before committing it.
#pragma once

#include <string>
#include <vector>

// Compares `got` with the golden file at `path` (relative to the source tree), or writes the
// file when QLN_UPDATE_GOLDEN=1.
void test_expect_golden(const std::string& got, const std::string& path);

// The rows of a printed file as cells: printer escape sequences removed (they take no column),
// each character of a UTF-8 text or each byte above 127 one cell shown as '#', carriage
// returns, trailing blanks and then the left margin of `margin` spaces dropped. The pages of a
// report follow each other every page length rows.
std::vector<std::string> test_printed_rows(const std::string& bytes, std::size_t margin);
// The text of `width` cells of a row from column `col`, trailing blanks dropped.
std::string test_cells(const std::vector<std::string>& rows, std::size_t row, std::size_t col,
                       std::size_t width);
