// The alphabetic index: every live individual of indiv2.dat in name order, kept in alpha.dat so
// that the alphabetic browse can scroll through thousands of names without sorting them each
// time. The file is built by the sort engine from indiv2.dat and the name dictionary, and built
// again when it is empty or damaged, or (when the configuration asks for it) when the individual
// file has changed since the index was written.
//
// alpha.dat is a record file of 12-byte records with the usual header. For N indexed people it
// holds N + 26 records:
//
//   records 1 .. N            AlphaEntry, in name order
//   records N + 1 .. N + 26   AlphaLetter, one per letter A-Z
//
// AlphaEntry (laid out as the first 12 bytes of an IndividualBuffer, so the list name can be
// shown from the entry alone):
//
//   0   2  record number of the individual
//   2  10  surname, given1, given2, given3, title: the five name numbers
//
// AlphaLetter: bytes 0-1 the number of the first entry whose name begins with the letter (upper
// or lower case), 0 when none; bytes 2-11 zero.
//
// N is taken from the file's record count less 26. Record numbers are 16-bit, so the index holds
// at most 65,509 people; a larger data set is refused rather than written over its letter table.
//
// The index is written as a whole: a rebuild first empties the file, and a rebuild that fails on
// the way (a full disk, the break key, a program that dies) leaves it empty, which asks for the
// next rebuild. An index that is too short for its letter table, or whose letter table points
// past its entries, counts as empty too. Entries can be stale (the index is not rebuilt unless the
// option asks for it): callers check an entry's individual before they use it.
//
// On a read-only data set (store/data_set.h) nothing is written: an index there is read as it
// is, and a rebuild builds the index in memory for as long as it stays open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "store/records.h"

namespace alpha_layout {
inline constexpr std::size_t kRecordNumber = 0;
inline constexpr std::size_t kNames = 2;  // five 16-bit name numbers
inline constexpr std::size_t kSize = 12;
static_assert(kNames + 5 * 2 == kSize);
// The sort record of a rebuild: the list name, then the record number.
inline constexpr std::size_t kSortName = 0;
inline constexpr std::size_t kSortNameWidth = 27;
inline constexpr std::size_t kSortRecordNumber = 27;
inline constexpr std::size_t kSortSize = 29;
static_assert(kSortName + kSortNameWidth == kSortRecordNumber);
static_assert(kSortRecordNumber + 2 == kSortSize);
}  // namespace alpha_layout

inline constexpr std::string_view kAlphaFileName = "alpha.dat";
inline constexpr int kAlphaLetters = 26;
// The most people the index can hold: N + 26 records must have 16-bit numbers.
inline constexpr std::uint32_t kAlphaMaxEntries = 65535 - kAlphaLetters;

using AlphaEntry = std::array<std::uint8_t, alpha_layout::kSize>;

[[nodiscard]] inline RecordNumber alpha_entry_person(const AlphaEntry& entry) {
  return get_u16le(entry, alpha_layout::kRecordNumber);
}

// ---- The file ----

// Opens alpha.dat (read/write, with header) unless it is open, creating it empty when it does
// not exist; loads N and the letter table. True when the file is open. `quiet`: a missing file
// is made without a message.
[[nodiscard]] bool alpha_open(bool quiet);
void alpha_close();
// N: the number of entries of the open index (0 when closed, empty or damaged).
[[nodiscard]] std::uint32_t alpha_count();
// The first entry of letter 'A' + k (k 0-25), 0 when no name begins with it.
[[nodiscard]] std::uint32_t alpha_letter(int k);

// Entry i (1 .. N); false after the record store has shown the failure.
[[nodiscard]] bool alpha_read(AlphaEntry& entry, std::uint32_t i);
[[nodiscard]] bool alpha_write(const AlphaEntry& entry, std::uint32_t i);

// The position of the entry of individual `person` (a scan from 1), 0 when it is not indexed.
[[nodiscard]] std::uint32_t alpha_find(RecordNumber person);

// ---- Rebuilding ----

// True when the open index must be built again: it is empty (or damaged, which counts as empty),
// or `when_older` is set and alpha.dat was last written before indiv2.dat. REQUIRES: alpha.dat
// and indiv2.dat open.
[[nodiscard]] bool alpha_needs_rebuild(bool when_older);

// Builds alpha.dat again from indiv2.dat through the sort engine (merge.tmp in `scratch_dir`;
// `quiet` suppresses the sort's progress messages). Deleted and unreadable individuals are left
// out. True with the index open and loaded. False, with alpha.dat left empty, when the sort or a
// write fails (the failure has been shown), the break key ends the sort, or there are more than
// kAlphaMaxEntries people ("\aToo many individuals for the alphabetic index.").
// REQUIRES: indiv2.dat open.
[[nodiscard]] bool alpha_rebuild(std::string_view scratch_dir, bool quiet);
