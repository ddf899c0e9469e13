// The selection lists: individuals picked by a property, one line each.
//
//   Individuals with notes    in record order, everyone whose notes start in a notes record
//   End-of-line individuals   the ancestors of one person that have no recorded parents
//   Without recorded parents  everyone without a parents' marriage
//   Possible duplicates       people whose names sound alike, in groups of two or more
//   Family group index        everyone, with the MRINs that find the family group records
//
// All but the first go through the sort engine by name. Sort records (texts cut to their
// field and padded with zero bytes; numbers little-endian):
//
//   End-of-line (34)   0  32  list name without RIN or ID suffix
//                     32   2  record number
//   Duplicates (20)    0  16  name key: the SOUNDEX codes of the surname ("0000" when there is
//                             none), then of the given names that are present, 4 bytes each,
//                             packed from the start
//                     16   2  event year: birth, else christening
//                     18   2  record number
//   Family index (29)  the name list's record
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/records.h"

// ---- The menu handlers (Lists menu; the family group index is on the Sorted Lists menu) ----
void list_individuals_with_notes();
void list_end_of_line();
void list_without_parents();
void list_duplicates();
void list_family_group_index();

// ---- Sort records ----

namespace end_of_line_sort_layout {
inline constexpr std::size_t kListName = 0;
inline constexpr std::size_t kListNameWidth = 32;
inline constexpr std::size_t kRecordNumber = 32;
inline constexpr std::size_t kSize = 34;
static_assert(kListName + kListNameWidth == kRecordNumber);
static_assert(kRecordNumber + 2 == kSize);
}  // namespace end_of_line_sort_layout

namespace duplicate_sort_layout {
inline constexpr std::size_t kNameKey = 0;
inline constexpr std::size_t kNameKeyWidth = 16;
inline constexpr std::size_t kYear = 16;
inline constexpr std::size_t kRecordNumber = 18;
inline constexpr std::size_t kSize = 20;
static_assert(kNameKey + kNameKeyWidth == kYear);
static_assert(kYear + 2 == kRecordNumber);
static_assert(kRecordNumber + 2 == kSize);
}  // namespace duplicate_sort_layout

using EndOfLineSortRecord = std::array<std::uint8_t, end_of_line_sort_layout::kSize>;
using DuplicateSortRecord = std::array<std::uint8_t, duplicate_sort_layout::kSize>;

[[nodiscard]] EndOfLineSortRecord end_of_line_sort_record(const IndividualBuffer& person);
[[nodiscard]] DuplicateSortRecord duplicate_sort_record(const IndividualBuffer& person);
// The duplicates' order: the name key without regard to letter case, then the year, then the
// record number (so equal keys and years print in record order).
int duplicate_sort_compare(const std::uint8_t* a, const std::uint8_t* b, int record_size);

// The ancestors of `start` (or `start` itself) that have no parents' marriage, along the
// father's line before the mother's; each person at most once. Collecting stops at `capacity`
// entries (full is then set) or at a record that cannot be read.
struct EndOfLineResult {
  std::vector<RecordNumber> people;
  bool full = false;
};
[[nodiscard]] EndOfLineResult end_of_line_collect(RecordNumber start, std::size_t capacity);
