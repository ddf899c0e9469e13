/*
 * Holds the set of people in focus and the filters that shrink it. focus_restore sets a bit for
 * each record number in the file; focus_and, focus_or and focus_notes then pass a test to narrow,
 * which reads the people still in focus and clears those that fail. The tests compare raw record
 * bytes at fixed offsets, with zero meaning that a criterion is not filled in. Note searching
 * needs its text in upper case, which focus_notes prepares once before the scan.
 */
#include "focus/focus_table.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "maintain/identify.h"
#include "notes/note_store.h"
#include "store/record_file.h"
#include "values/date.h"

namespace {

namespace il = indiv_layout;
namespace ev = event_layout;
namespace ol = ordinance_layout;

constexpr std::array<std::size_t, 5> kNameOffsets = {il::kSurname, il::kGiven1, il::kGiven2,
                                                     il::kGiven3, il::kTitle};
constexpr std::array<std::size_t, 4> kEventOffsets = {il::kBirth, il::kChristening, il::kDeath,
                                                      il::kBurial};
constexpr std::array<std::size_t, 3> kOrdinanceOffsets = {il::kBaptism, il::kEndowment,
                                                          il::kSealedToParents};

// The number of records of the open indiv2.dat.
RecordNumber records_of_indiv() {
  // The end is one past the last record number, so an end of 6 means 5 records, and 0 or 1 means
  // none. The cap keeps the count within the table's 65536 bits.
  const std::uint32_t end = ubeof(data_files.indiv);
  return end > 1 ? static_cast<RecordNumber>(std::min<std::uint32_t>(end - 1, 65535)) : 0;
}

// A criterion number found among the record's `count` numbers from `first` (2 bytes apart) or,
// when exact, at the same position.
template <std::size_t N>
bool any_number_matches(std::span<const std::uint8_t> r, std::span<const std::uint8_t> c,
                        const std::array<std::size_t, N>& offsets, bool exact) {
  for (std::size_t i = 0; i < N; ++i) {
    // Zero is an empty criterion and must be skipped, or it would match each unused field of the
    // record. With exact off, a criterion 11 in the surname position also matches a record whose
    // first given name is 11.
    const std::uint16_t wanted = get_u16le(c, offsets[i]);
    if (wanted == 0) continue;
    if (exact) {
      if (get_u16le(r, offsets[i]) == wanted) return true;
      continue;
    }
    for (std::size_t j = 0; j < N; ++j) {
      if (get_u16le(r, offsets[j]) == wanted) return true;
    }
  }
  return false;
}

// The offsets count from the start of the record, not of the event, because any_number_matches
// gets the whole record.
std::array<std::size_t, ev::kPlaceLevels> place_offsets(std::size_t event) {
  std::array<std::size_t, ev::kPlaceLevels> out{};
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = event + ev::kPlace + 2 * k;
  return out;
}

int year_of(std::span<const std::uint8_t> date) { return date_unpack(date).year; }

// The event years: the criterion's year, or its double-dated span.
bool event_year_matches(std::span<const std::uint8_t> r, std::span<const std::uint8_t> c) {
  const int wanted = year_of(c);
  if (wanted == 0) return false;
  const int have = year_of(r);
  // The span comes from the criterion alone and is inclusive: year 1750 with offset 1 accepts 1750
  // and 1751. A record without a year counts as 0 and falls below it.
  const int offset = c[ev::kAltYearOffset];
  if (offset != 0) return have >= wanted && have <= wanted + offset;
  return have == wanted;
}

// Reads record n for a filter: false (to be taken out) when it cannot be read or is deleted.
bool read_live(RecordNumber n, IndividualBuffer* person) {
  return indiv_read(*person, n) && !person->record.deleted();
}

// Takes out of the table every person in focus for whom keep() is false.
template <typename Keep>
bool narrow(FocusTable& table, Keep keep) {
  // Returning before the first clear is what leaves the table intact when the file cannot be
  // opened.
  if (!indiv_open(false)) return false;
  ScopedDeletedCheckOff quiet;
  const RecordNumber last = table.last_record();
  IndividualBuffer person;
  // The 32-bit counter can step past a bound of 65535 and end the loop; a 16-bit one would wrap to
  // 0 and never finish.
  for (std::uint32_t n = 1; n <= last; ++n) {
    const auto rn = static_cast<RecordNumber>(n);
    if (!table.test(rn)) continue;
    if (!read_live(rn, &person) || !keep(person)) table.clear(rn);
  }
  return true;
}

std::string trimmed_id(const IndividualRecord& person) {
  // Trailing blanks and NULs are padding and must not become part of the note file's name.
  std::string id = person.id_number();
  while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.pop_back();
  return id;
}

// The notes of `person` hold the text on one line. Lines are read in order until the end of
// the notes; a note that cannot be read holds nothing.
bool notes_hold(const IndividualRecord& person, std::string_view upper_text) {
  // Notes live either in a file named by the ID number or in a chain of records, and the setting
  // decides which one is searched. Both ways test one line at a time, so a word split over two
  // lines is not found.
  if (config().flag(cfg::kSeparateNoteFiles)) {
    const std::string name = trimmed_id(person);
    if (!note_file_name_usable(name)) return false;
    std::vector<NoteLine> lines;
    if (!note_file_read(name, &lines)) return false;
    return std::any_of(lines.begin(), lines.end(), [&](const NoteLine& line) {
      return note_line_contains(line.text, upper_text);
    });
  }
  if (person.notes_record() == kNoRecord) return false;
  if (!notes_read_begin(person.notes_record())) return false;
  NoteLine line;
  while (notes_read_line(&line)) {
    if (line.text.empty()) return false;  // the end marker closed the chain
    if (note_line_contains(line.text, upper_text)) {
      // Stop reading: the next chain read starts afresh.
      (void)notes_read_begin(kNoRecord);
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- The table ----

std::uint32_t FocusTable::count() const {
  std::uint32_t total = 0;
  for (std::uint8_t b : bits_) total += static_cast<std::uint32_t>(std::popcount(b));
  return total;
}

void FocusTable::reset(RecordNumber last) {
  bits_.fill(0);
  last_ = last;
}

RecordNumber FocusTable::first() const {
  if (last_ == 0) return kNoRecord;
  if (test(1)) return 1;
  // next() answers "none" with its own argument. Bit 1 is already known to be clear, so a result
  // of 1 can only mean an empty table.
  const RecordNumber n = next(1);
  return n == 1 ? kNoRecord : n;
}

RecordNumber FocusTable::last() const {
  if (last_ == 0) return kNoRecord;
  if (test(last_)) return last_;
  const RecordNumber n = prev(last_);
  return n == last_ ? kNoRecord : n;
}

RecordNumber FocusTable::next(RecordNumber n) const {
  for (std::uint32_t k = n + 1u; k <= last_; ++k) {
    // Whole empty bytes are passed over at once.
    if ((k % 8) == 0 && bits_[k / 8] == 0) {
      // Together with the loop's own increment this moves on 8: from 16 the next position tried is
      // 24.
      k += 7;
      continue;
    }
    if (test(static_cast<RecordNumber>(k))) return static_cast<RecordNumber>(k);
  }
  return n;
}

RecordNumber FocusTable::prev(RecordNumber n) const {
  // The test comes before the decrement, so the body sees n - 1 down to 1: 9 tries 8 to 1, while 0
  // and 1 try nothing. A start above the bound begins at the bound.
  for (std::uint32_t k = std::min<std::uint32_t>(n, last_ + 1u); k-- > 1;) {
    if (test(static_cast<RecordNumber>(k))) return static_cast<RecordNumber>(k);
  }
  return n;
}

// ---- Filters ----

bool focus_restore(FocusTable& table) {
  if (!indiv_open(false)) return false;
  const RecordNumber last = records_of_indiv();
  table.reset(last);
  for (std::uint32_t n = 1; n <= last; ++n) table.set(static_cast<RecordNumber>(n));
  return true;
}

bool focus_and(FocusTable& table, const IndividualRecord& criteria) {
  return narrow(table,
                [&](const IndividualBuffer& p) { return match_individual(p.record, criteria); });
}

bool focus_or(FocusTable& table, const IndividualRecord& criteria) {
  return narrow(table, [&](const IndividualBuffer& p) { return match_any(p.record, criteria); });
}

bool focus_notes(FocusTable& table, std::string_view text) {
  const std::string upper = focus_upper(text);
  const bool ok =
      narrow(table, [&](const IndividualBuffer& p) { return notes_hold(p.record, upper); });
  // Runs whether or not the scan succeeded, so the note store is not left open by a failure.
  notes_close();
  return ok;
}

// ---- Tests ----

bool match_any(const IndividualRecord& record, const IndividualRecord& criteria) {
  std::span<const std::uint8_t> r = record.bytes();
  std::span<const std::uint8_t> c = criteria.bytes();
  const bool exact = config().flag(cfg::kExactNameMatch);
  if (any_number_matches(r, c, kNameOffsets, exact)) return true;
  // Both 0 and a blank mean that no sex was asked for.
  const std::uint8_t sex = c[il::kSex];
  if (sex != 0 && sex != ' ' && sex == r[il::kSex]) return true;
  for (std::size_t event : kEventOffsets) {
    if (event_year_matches(r.subspan(event, ev::kSize), c.subspan(event, ev::kSize))) return true;
    if (any_number_matches(r, c, place_offsets(event), exact)) return true;
  }
  for (std::size_t ordinance : kOrdinanceOffsets) {
    const int wanted = year_of(c.subspan(ordinance, 3));
    if (wanted != 0 && wanted == year_of(r.subspan(ordinance, 3))) return true;
    // The temple is compared within the same ordinance, unlike names and places, which may match
    // at another position.
    const std::uint16_t temple = get_u16le(c, ordinance + ol::kTemple);
    if (temple != 0 && temple == get_u16le(r, ordinance + ol::kTemple)) return true;
  }
  // The full width is compared, padding included, so AB1 does not match AB12.
  if (c[il::kIdNumber] != 0 &&
      std::equal(c.begin() + il::kIdNumber, c.begin() + il::kIdNumber + il::kIdNumberWidth,
                 r.begin() + il::kIdNumber)) {
    return true;
  }
  return false;
}

std::string focus_upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

bool note_line_contains(std::string_view line, std::string_view upper_text) {
  if (upper_text.size() > line.size()) return false;
  const auto fold = [](char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
  };
  const auto hit = std::search(line.begin(), line.end(), upper_text.begin(), upper_text.end(),
                               [&](char a, char b) { return fold(a) == b; });
  // An empty text is found at the start of the line, which is also its end when the line is empty;
  // the second condition covers that case.
  return hit != line.end() || upper_text.empty();
}
