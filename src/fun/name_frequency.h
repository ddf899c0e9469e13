// The name frequency of the Facts and Fun menu: how often each text of the name dictionary is
// used by the live individual and marriage records (names, titles, place levels and temple
// codes alike), listed on the screen most frequent first, three to a line, 66 to a screen.
// Only the first 15,360 dictionary records take part.
#pragma once

#include <cstdint>
#include <vector>

#include "store/records.h"

void name_frequency();

inline constexpr std::uint32_t kNameFrequencyLimit = 15360;

// One dictionary record and its uses.
struct NameUse {
  std::uint32_t count = 0;
  RecordNumber name = kNoRecord;
};

// The uses of name records 0 to names - 1 (names at most kNameFrequencyLimit) by the live
// records of indiv2.dat and marr2.dat, entry n for record n.
[[nodiscard]] std::vector<NameUse> name_uses(std::uint32_t names);
