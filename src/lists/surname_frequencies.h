// Surname frequencies: for every surname carried by at least a chosen number of individuals,
// how many males, females and persons carry it and the earliest and latest birth and death
// years among them, then the number of surnames listed and the grand totals.
//
// Sort and group records (30 bytes, little-endian numbers):
//
//    0  16  surname text as stored in the name dictionary (all zero: no surname)
//   16   2  males (1 in a sort record for sex M)
//   18   2  females (1 for sex F)
//   20   2  persons (group records only)
//   22   2  lowest birth year    (birth, else christening; 0 none)
//   24   2  highest birth year
//   26   2  lowest death year    (death, else burial)
//   28   2  highest death year
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "store/records.h"

// ---- The menu handler (Lists menu) ----
void surname_frequencies();

namespace surname_sort_layout {
inline constexpr std::size_t kSurname = 0;
inline constexpr std::size_t kSurnameWidth = 16;
inline constexpr std::size_t kMales = 16;
inline constexpr std::size_t kFemales = 18;
inline constexpr std::size_t kPersons = 20;
inline constexpr std::size_t kLowBirth = 22;
inline constexpr std::size_t kHighBirth = 24;
inline constexpr std::size_t kLowDeath = 26;
inline constexpr std::size_t kHighDeath = 28;
inline constexpr std::size_t kSize = 30;
static_assert(kSurname + kSurnameWidth == kMales);
static_assert(kHighDeath + 2 == kSize);
}  // namespace surname_sort_layout

using SurnameSortRecord = std::array<std::uint8_t, surname_sort_layout::kSize>;

[[nodiscard]] SurnameSortRecord surname_sort_record(const IndividualBuffer& person);
