/*
 * Compares printed output with stored files and turns printer output into plain rows that tests
 * can address by column. test_printed_rows makes one cell of each printed character, and
 * test_cells then cuts a field out of those rows.
 */
#include "testing/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testing/test_support.h"

void test_expect_golden(const std::string& got, const std::string& path) {
  const std::string golden = test_source_dir() + "/" + path;
  const char* update = std::getenv("QLN_UPDATE_GOLDEN");
  // In update mode the file is written and nothing is compared, so the test cannot fail on a
  // difference.
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    std::ofstream(golden, std::ios::binary) << got;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " is missing";
  EXPECT_TRUE(got == test_file_bytes(golden)) << path << " differs from its golden file";
}

std::vector<std::string> test_printed_rows(const std::string& bytes, std::size_t margin) {
  std::vector<std::string> rows;
  std::string row;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Lower-case letters do not end a sequence: ESC & l 1 O is skipped through the O, while ESC E
    // ends at once.
    if (b == 0x1B) {
      // ESC, then parameters up to the final character @ to ^ (or a two-byte command).
      ++i;
      while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '^')) ++i;
      continue;
    }
    if (b == '\r') continue;
    if (b == '\n') {
      // Each row starts with the left margin of its type.
      while (!row.empty() && row.back() == ' ') row.pop_back();
      // The min keeps substr in range when a row is shorter than the margin.
      rows.push_back(row.substr(std::min(margin, row.size())));
      row.clear();
      continue;
    }
    if (b >= 0x80) {
      std::size_t extra = (b & 0xE0) == 0xC0   ? 1
                          : (b & 0xF0) == 0xE0 ? 2
                          : (b & 0xF8) == 0xF0 ? 3
                                               : 0;
      std::size_t j = 0;
      while (j < extra && i + 1 + j < bytes.size() &&
             (static_cast<unsigned char>(bytes[i + 1 + j]) & 0xC0) == 0x80) {
        ++j;
      }
      // Only a complete UTF-8 sequence is taken as one cell: E2 94 80 gives one '#'. In C4 C4 no
      // continuation byte follows, so each byte gets its own.
      if (j == extra) i += extra;
      row += '#';
      continue;
    }
    row += static_cast<char>(b);
  }
  // Text after the last line feed is not returned as a row.
  return rows;
}

std::string test_cells(const std::vector<std::string>& rows, std::size_t row, std::size_t col,
                       std::size_t width) {
  if (row >= rows.size() || rows[row].size() <= col) return {};
  std::string text = rows[row].substr(col, width);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
