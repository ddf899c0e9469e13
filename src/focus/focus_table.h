// The focus table: a working set of individuals narrowed down from the whole file by successive
// filters, browsed one person at a time and printed as the user-defined report.
//
// The table is a bit set of 65536 bits (8192 bytes) indexed by individual record number: bit n
// is the bit (1 << n % 8) of byte n / 8, and a set bit means the person is in focus. Record
// number 0 is never set. The number of records of indiv2.dat is taken when the table is
// restored and bounds every scan and every browse step.
//
// The filters only ever take people out: an AND focus keeps those that meet every non-empty
// criterion (match_individual), an OR focus those that meet at least one (match_any), a note
// focus those whose notes hold a text. Each filter tests only the people still in focus; a
// record that cannot be read, or is deleted, is taken out too.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/records.h"

class FocusTable {
 public:
  static constexpr std::size_t kBytes = 8192;

  // ---- Bits ----
  [[nodiscard]] bool test(RecordNumber n) const { return (bits_[n / 8] & (1u << (n % 8))) != 0; }
  void set(RecordNumber n) {
    if (n != kNoRecord) bits_[n / 8] = static_cast<std::uint8_t>(bits_[n / 8] | (1u << (n % 8)));
  }
  void clear(RecordNumber n) {
    bits_[n / 8] = static_cast<std::uint8_t>(bits_[n / 8] & ~(1u << (n % 8)));
  }
  // How many people are in focus.
  [[nodiscard]] std::uint32_t count() const;

  // The number of records the scans and the browse are bounded by.
  [[nodiscard]] RecordNumber last_record() const { return last_; }
  // Empties the table and makes `last` the bound (tests build tables this way).
  void reset(RecordNumber last);

  // ---- Positions ----
  // The first set bit from 1; 0 when the table is empty.
  [[nodiscard]] RecordNumber first() const;
  // The last set bit up to the bound; 0 when the table is empty.
  [[nodiscard]] RecordNumber last() const;
  // The first set bit after n up to the bound, or n when there is none.
  [[nodiscard]] RecordNumber next(RecordNumber n) const;
  // The last set bit below n (down to 1), or n when there is none.
  [[nodiscard]] RecordNumber prev(RecordNumber n) const;

 private:
  std::array<std::uint8_t, kBytes> bits_{};
  RecordNumber last_ = 0;
};

// ---- Filters ----
// Each opens indiv2.dat itself; when it cannot be opened (shown by the record store) the table
// is left as it was and the result is false. The data files are left open.

// Every record number from 1 to the number of records of indiv2.dat, deleted ones included.
bool focus_restore(FocusTable& table);
// Keeps the people that match every non-empty criterion.
bool focus_and(FocusTable& table, const IndividualRecord& criteria);
// Keeps the people that match at least one non-empty criterion; an empty criteria record
// empties the table.
bool focus_or(FocusTable& table, const IndividualRecord& criteria);
// Keeps the people whose notes hold `text` within one line, letters a-z taken as A-Z. The notes
// are those of notes2.dat (a person with notes_record 0 has none) or, when the configuration
// keeps separate note files, the file named by the ID number (an ID that cannot name a note
// file gives no notes). An empty text keeps everybody who has notes.
bool focus_notes(FocusTable& table, std::string_view text);

// ---- Tests the filters use ----

// True when at least one non-empty criterion holds: a name piece (at the same position when
// the configuration asks for exact name matching, else at any of the five), the sex, an event
// year (within the double-dated span when the criterion has one) or place level, an ordinance
// year or temple, the whole ID number.
[[nodiscard]] bool match_any(const IndividualRecord& record, const IndividualRecord& criteria);
// True when `line` holds `text`, letters a-z taken as A-Z (REQUIRES: text already in upper
// case).
[[nodiscard]] bool note_line_contains(std::string_view line, std::string_view upper_text);
// `text` with a-z turned to A-Z.
[[nodiscard]] std::string focus_upper(std::string_view text);
