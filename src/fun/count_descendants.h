// Count Descendants of the Facts and Fun menu: for one person, how many distinct descendants
// there are within a number of generations, and how many when the spouses of the person and of
// every descendant are counted too, with the deepest generation the count reached.
//
// Each person is counted once, however many lines of descent lead to him (cousins who married):
// a set of 65,536 bits over the individual record numbers marks the descendants (the person
// included), a second set the spouses. A spouse who is also a descendant counts in both. The
// walk goes from the person down the marriages and children, generation by generation, on a
// work stack of 999 entries.
#pragma once

#include <cstdint>

#include "store/records.h"

// The counts of one walk.
struct DescendantCount {
  std::uint32_t descendants = 0;   // the person not included
  std::uint32_t with_spouses = 0;  // descendants + every record marked as a spouse
  int deepest = 0;                 // the deepest generation with children counted; 0 for none
  bool out_of_room = false;        // the work stack was full: the counts stop there
};

// Counts the descendants of `person` within `limit` generations (the person is generation 1),
// on the open data files. A stack that runs full shows "Out of memory counting descendants."
// (with a wait for Return) and keeps what was counted.
[[nodiscard]] DescendantCount descendant_count(RecordNumber person, int limit);

// The menu feature: "How many generations?", the person (by RIN or by a search), "Counting
// Descendants of" and the counts. The data files are closed on return.
void count_descendants();
