// The sorted lists of the printed reports: one line per individual (or per marriage, or per
// event with a place) in a chosen order, printed through the report page control with the
// report title as the first heading line.
//
//   RIN        individuals in record order from a starting RIN, with birth and death years and
//              the spouse (or, marked "*", the father); each later marriage adds a line that
//              shows only that spouse
//   MRIN       marriages in record order from a starting MRIN: husband (or, marked "*", the
//              oldest child), wife, marriage date
//   Name       individuals by list name ("Smith,John Henry"), with RIN, years, the parents'
//              MRIN and the spouse or father as list names
//   Place      one line per birth, christening, death and burial that has a place, by place
//              text, then name, then event, under a heading for each place
//   ID Number  individuals that have an ID number, by ID number
//
// The RIN and MRIN lists walk the record files; the other three hand fixed-size sort records to
// the sort engine and print in its output callback. Deleted records are passed over without a
// report while a list runs.
//
// Sort records (texts cut to their field and padded with zero bytes; numbers little-endian):
//
//   Name (29)    0  27  list name, built without the RIN or ID suffix
//               27   2  record number
//   ID (12)      0  10  the id_number bytes of the individual
//               10   2  record number
//   Place (107)  0  68  place text, leading commas removed
//               68  32  list name with the RIN or ID suffix when names carry one
//              100   1  event letter: B birth, C christening, D death, U burial
//              101   2  record number
//              103   4  the event's date as stored (packed date and second-year offset)
//
// Name and ID records compare whole and without regard to letter case, so equal names or IDs
// fall back to the bytes of the record number, low byte first. Place records compare their
// place, then their name, then their event letter, byte by byte with case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/records.h"

// ---- The menu handlers (Sorted Lists menu) ----
// Each counts the records first ("There are no individuals on this data disk." and the like
// end it), asks the paper question, prints, and returns to the menu.

// Asks "Which RIN do you want to start with? (Default is first record)"; a RIN past the last
// record ends the list with "RIN's must be between %ld and %ld.".
void sorted_list_rin();
// The same for marriages and MRINs.
void sorted_list_mrin();
void sorted_list_name();
void sorted_list_place();
void sorted_list_id_number();

class ListPeople;

// Prints the name list's line of `person` under the list name `name` (spouse or father beside
// it, the parents' MRIN), then a line for each later spouse, reading the relatives from `people`
// when given. False when the page control refused.
[[nodiscard]] bool name_list_print(const IndividualBuffer& person, std::string_view name,
                                   const ListPeople* people = nullptr);

// ---- Sort records ----

namespace name_sort_layout {
inline constexpr std::size_t kListName = 0;
inline constexpr std::size_t kListNameWidth = 27;
inline constexpr std::size_t kRecordNumber = 27;
inline constexpr std::size_t kSize = 29;
static_assert(kListName + kListNameWidth == kRecordNumber);
static_assert(kRecordNumber + 2 == kSize);
}  // namespace name_sort_layout

namespace id_sort_layout {
inline constexpr std::size_t kIdNumber = 0;
inline constexpr std::size_t kIdNumberWidth = indiv_layout::kIdNumberWidth;
inline constexpr std::size_t kRecordNumber = 10;
inline constexpr std::size_t kSize = 12;
static_assert(kIdNumber + kIdNumberWidth == kRecordNumber);
static_assert(kRecordNumber + 2 == kSize);
}  // namespace id_sort_layout

namespace place_sort_layout {
inline constexpr std::size_t kPlace = 0;
inline constexpr std::size_t kPlaceWidth = 68;
inline constexpr std::size_t kListName = 68;
inline constexpr std::size_t kListNameWidth = 32;
inline constexpr std::size_t kEvent = 100;
inline constexpr std::size_t kRecordNumber = 101;
inline constexpr std::size_t kDate = 103;
inline constexpr std::size_t kDateWidth = 4;
inline constexpr std::size_t kSize = 107;
static_assert(kPlace + kPlaceWidth == kListName);
static_assert(kListName + kListNameWidth == kEvent);
static_assert(kEvent + 1 == kRecordNumber);
static_assert(kRecordNumber + 2 == kDate);
static_assert(kDate + kDateWidth == kSize);
}  // namespace place_sort_layout

using NameSortRecord = std::array<std::uint8_t, name_sort_layout::kSize>;
using IdSortRecord = std::array<std::uint8_t, id_sort_layout::kSize>;
using PlaceSortRecord = std::array<std::uint8_t, place_sort_layout::kSize>;

// The name list's record of an individual read into `person`.
[[nodiscard]] NameSortRecord name_sort_record(const IndividualBuffer& person);
// The ID list's record, or false when the person has no ID number: its first byte is below a
// space, or all ten bytes are spaces.
[[nodiscard]] bool id_sort_record(const IndividualBuffer& person, IdSortRecord* out);
// The place list's record of one event of `person`; `list_name` is the person's list name with
// its suffix, `letter` one of B, C, D, U. False when the event has no place text.
[[nodiscard]] bool place_sort_record(const IndividualBuffer& person, char letter,
                                     std::string_view list_name, PlaceSortRecord* out);

// The place list's order (record_size is place_sort_layout::kSize). The name and ID lists use
// sort_compare_nocase (store/sort_engine.h).
int place_sort_compare(const std::uint8_t* a, const std::uint8_t* b, int record_size);
