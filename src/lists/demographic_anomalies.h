// Demographic anomalies: every individual and every family is checked for dates that cannot be
// right, and each problem prints one line, the person's name and the problem:
//
//   events out of order     a later event dated in an earlier year than the one it follows
//   ordinance years         a baptism before 1830, an endowment, sealing to parents or sealing
//                           to a spouse before 1842, any of them after this year
//   temples                 an ordinance in a temple before the temple opened or after it closed
//   spouses                 the same surname; birth years more than 15 years apart
//   mothers                 a child born before its mother, to a mother of 15 or less, or of
//                           46 or more
//
// All comparisons are by year, but for the temples, whose dates are compared whole.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// ---- The menu handler (Lists menu) ----
void demographic_anomalies();

// ---- The temple tables ----
struct TempleDate {
  const char* code;  // the two-letter temple code
  std::uint16_t year;
  std::uint8_t month;
  std::uint8_t day;
};
// When each temple opened, and when those that closed did.
std::span<const TempleDate> temple_openings();
std::span<const TempleDate> temple_closings();
