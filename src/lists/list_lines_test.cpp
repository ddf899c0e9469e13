#include "lists/list_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "values/date.h"

namespace {

// The year column is the text the general date formatter gives at width 5, for every packed
// form that can matter: each year and month (all of the first byte and the second, the month's
// low bit in the third) with the day, qualifier and empty-date boundaries of the third byte.
TEST(ListLinesTest, YearColumnIsTheDateFormattersYearForEveryPackedForm) {
  constexpr std::array<std::uint8_t, 12> kThird = {0x00, 0x01, 0x02, 0x03, 0x04, 0x06,
                                                   0x7C, 0x7F, 0x80, 0x83, 0xFC, 0xFF};
  int differ = 0;
  for (unsigned b0 = 0; b0 < 256; ++b0) {
    for (unsigned b1 = 0; b1 < 256; ++b1) {
      for (const std::uint8_t b2 : kThird) {
        const std::array<std::uint8_t, 3> date = {static_cast<std::uint8_t>(b0),
                                                  static_cast<std::uint8_t>(b1), b2};
        char column[5];
        year_column(date, column);
        if (std::string(column) != date_format(date, 5, false) && ++differ <= 5) {
          ADD_FAILURE() << b0 << ' ' << b1 << ' ' << int{b2} << ": \"" << column << "\" vs \""
                        << date_format(date, 5, false) << '"';
        }
      }
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
