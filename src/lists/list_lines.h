// The pieces every list report builds its lines from: text columns, years with their fallback
// events, the relative beside a person (spouse, or father marked "*"), the extra lines of later
// spouses, and the common start of a list after its records were counted.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/field_format.h"
#include "console/form.h"
#include "maintain/family_walk.h"
#include "maintain/identify.h"
#include "print/page_control.h"
#include "store/record_file.h"
#include "store/records.h"

// A text column of a report line: at most N - 1 characters and a terminator.
template <std::size_t N>
void set_text(char (&field)[N], std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The characters a text column holds.
template <std::size_t N>
constexpr int column_width(const char (&)[N]) {
  return static_cast<int>(N - 1);
}

// An event's date with its second-year byte, as date_format takes it.
std::array<std::uint8_t, 4> event_date_bytes(const EventData& event);
// A date in a column of `width`, the second year included when it fits.
std::string date_column(std::span<const std::uint8_t> date4, int width);
// The year of a date 4 wide; blank when the date has none.
std::string year_text(const EventData& event);
bool has_year(const EventData& event);
// The birth year, or the christening's when the birth date has no year; the death year, or
// the burial's.
std::string birth_year(const IndividualRecord& r);
std::string death_year(const IndividualRecord& r);
// The same into a year column of a line (NUL-terminated), without building a string.
void birth_year_into(const IndividualRecord& r, char (&out)[5]);
void death_year_into(const IndividualRecord& r, char (&out)[5]);
// The year column text of a packed date (REQUIRES: date.size() >= 3), the same as
// date_format(date, 5, false): nothing for no date, a status word cut to four characters, else
// the year right-aligned in four columns (blank when the date has none).
void year_column(std::span<const std::uint8_t> date, char (&out)[5]);
// The same as numbers (0 when neither event has a year).
std::uint16_t birth_year_number(const IndividualRecord& r);
std::uint16_t death_year_number(const IndividualRecord& r);

// The live individual of record n, or false (no record, unreadable, deleted).
bool read_live(RecordNumber n, IndividualBuffer* out);

// The oldest child of a family: the end of the chain from the youngest child. A deleted child
// met on the way ends the walk with nobody.
bool oldest_child(const MarriageRecord& family, IndividualBuffer* out);

// The individuals a list reads again while it prints its lines, kept from its input pass, which
// read every record once: of each record read, the parts the lines use (names, sex, the four
// event dates, the two marriage links; the ID number when names carry it). A record it does not
// hold is read with indiv_read, which shows a failure as always. The marriage links the lines
// follow are read once, in runs, when first needed. It lives for one run of a list (the data
// files do not change while a list runs).
class ListPeople {
 public:
  explicit ListPeople(std::uint32_t count);
  void keep(RecordNumber n, std::span<const std::uint8_t> record);
  // Record n as indiv_read gives it, as far as the lines use it.
  bool read(RecordNumber n, IndividualBuffer* out) const;
  // The same in a buffer of the table's own, without a copy of its own for each line: valid
  // until the next call. nullptr when read would read the record from the file (not held, or
  // the deleted check on): the caller then reads it.
  const IndividualBuffer* person(RecordNumber n) const {
    return readable(n) ? fill(n, &line_person_) : nullptr;
  }
  // A reader over the table (for find_spouse_or_father).
  IndividualReader reader() const;
  // The husband of marriage n as marr_read gives it (the rest of *out left empty): read with
  // marr_read the first time, then kept (a marriage that could not be read is read again, and
  // shows its failure again).
  bool read_parents(RecordNumber n, MarriageBuffer* out) const;
  // The list name of a relative a line shows (list_name of the person read), kept for the
  // lines that name the same person again; valid until the next call. A name whose texts could
  // not all be read is not kept, so each line naming it shows the failure as before.
  std::string_view relative_name(const IndividualBuffer& person, int width) const;
  // The same for a record the table holds, read from it only when its name is not kept.
  std::string_view relative_name(RecordNumber n, int width) const;

  // The relatives a person's lines name, as relative_of and later_spouses_each find them: the
  // spouse (mark blank) or the father (mark "*"), and each later spouse to print.
  struct LineRelatives {
    RecordNumber relative = kNoRecord;
    char mark = ' ';
    int later_count = 0;
    std::array<RecordNumber, kMaxMarriages> later;
  };
  // Finds them from the run's table of marriages and the records kept, reading and showing
  // nothing. False when the tables cannot answer exactly as the walks would (a marriage or a
  // relative not held, a damaged chain, the deleted check on): the caller then takes the
  // walks, which read and show what they always did.
  bool line_relatives(const IndividualBuffer& person, LineRelatives* out) const;

 private:
  // What the walks use of a marriage, from one read of the marriage file for the run.
  struct MarriageLinks {
    std::uint16_t husband = 0;
    std::uint16_t wife = 0;
    std::uint16_t husband_next = 0;
    std::uint16_t wife_next = 0;
    bool held = false;  // false: its run could not be read
  };
  // Reads the marriages once the marriage file is open; the table stays empty until then.
  void load_marriages() const;
  const MarriageLinks* marriage(RecordNumber n) const {
    return n < marriages_.size() && marriages_[n].held ? &marriages_[n] : nullptr;
  }
  // Which records the table holds, one bit each: a line asks this of its relatives, whose
  // entries it then reads only when their names are not kept.
  bool holds(RecordNumber n) const {
    return n < entries_.size() && (held_[n / 64] >> (n % 64) & 1) != 0;
  }
  // Held and given by the table: a deleted record read with the deleted check on is refused with
  // its message, which indiv_read shows.
  bool readable(RecordNumber n) const {
    return holds(n) && !(deleted_check && entries_[n].bytes[indiv_layout::kSex] == kDeletedMark);
  }
  // Puts the kept parts of record n (REQUIRES: readable) into *out, a buffer whose other bytes
  // are zero: only this writes to it.
  const IndividualBuffer* fill(RecordNumber n, IndividualBuffer* out) const;
  // The buffers `person` and relative_name fill.
  mutable IndividualBuffer line_person_;
  mutable IndividualBuffer relative_person_;
  mutable std::vector<MarriageLinks> marriages_;
  mutable bool marriages_loaded_ = false;

  // A kept name, never across two cache lines.
  struct alignas(32) NameSlot {
    RecordNumber number = kNoRecord;
    std::uint8_t width = 0;
    std::uint8_t size = 0;
    std::array<char, 28> text;
  };
  static_assert(sizeof(NameSlot) == 32);
  // By the low bits of the record number, made when first used.
  static constexpr std::size_t kNameSlots = 16384;
  static_assert((kNameSlots & (kNameSlots - 1)) == 0);
  static std::size_t name_slot_index(RecordNumber n) { return n & (kNameSlots - 1); }
  mutable std::vector<NameSlot> names_;
  // The slot holding the name of record n in `width` columns, or nullptr.
  const NameSlot* kept_name(RecordNumber n, int width) const;
  // Names the person (after kept_name found no slot) and keeps the name when it is whole.
  std::string_view name_of(const IndividualBuffer& person, int width) const;
  // By marriage number: the husband, kDeletedHusband when the marriage is deleted, or kUnknown.
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
  static constexpr std::uint32_t kDeletedHusband = 0x10000;
  mutable std::vector<std::uint32_t> husbands_;
  mutable ListNameText last_name_;
  // Bytes 0-10 (names, sex), the four event dates, bytes 76-79 (the marriage links).
  static constexpr std::size_t kKept = 11 + 4 * 3 + 4;
  struct Entry {
    std::array<std::uint8_t, kKept> bytes;
  };
  std::vector<Entry> entries_;
  std::vector<std::uint64_t> held_;
  std::vector<std::array<std::uint8_t, indiv_layout::kIdNumberWidth>> ids_;  // when shown
};

// The individuals of the records `1..count` in record order, read in runs that leave no blocks
// behind (a run that cannot be read is read record by record, where a failure is shown). Each
// record read is kept in `people` when given.
class IndividualScan {
 public:
  IndividualScan(std::uint32_t count, ListPeople* people) : count_(count), people_(people) {}
  // The next record (deleted or not) into *out; false after the last one. *read is false for
  // a record that could not be read.
  bool next(IndividualBuffer* out, bool* read);

 private:
  std::uint32_t count_;
  std::uint32_t next_record_ = 1;
  ListPeople* people_;
  std::optional<RecordRuns> runs_;
};

// The relative a line names beside a person: the spouse (mark blank) or the father (mark "*").
// The relatives are read from `people` when given.
struct Relative {
  IndividualBuffer person;  // name head only; number kNoRecord when there is nobody
  char mark = ' ';
};
// `*no_later_spouses` (when given) is set when the walk for the spouse saw that the person has no
// later spouse: later_spouses_each would find none and show nothing.
Relative relative_of(const IndividualBuffer& person, const ListPeople* people = nullptr,
                     bool* no_later_spouses = nullptr);

// Every spouse of the person after the first one: the first marriage that names a spouse is
// the one shown on the person's own line. `line` is called with each later spouse read and the
// marriage; false from it ends the walk, and the result is false only then.
bool later_spouses_each(
    const IndividualBuffer& person,
    const std::function<bool(const IndividualBuffer& spouse, const MarriageBuffer& marriage)>& line,
    const ListPeople* people = nullptr);

// Prints a person's line with the spouse or father in its relative column (named by `name_of`
// in `width` columns: a function of the person and the width giving a text), then one line for
// each later spouse that shows only that spouse.
template <typename Line, std::size_t N, typename NameOf>
bool print_with_spouses(const IndividualBuffer& person, Line line, const FormField (&layout)[N],
                        NameOf name_of, int width, const ListPeople* people = nullptr) {
  bool no_later_spouses = false;
  const Relative relative = relative_of(person, people, &no_later_spouses);
  if (relative.person.number != kNoRecord) {
    line.mark[0] = relative.mark;
    set_text(line.relative, name_of(relative.person, width));
  }
  if (!pr_lines(1, &line, layout)) return false;
  if (no_later_spouses) return true;
  // What the later lines need, in one place: the callback holds only its address.
  struct More {
    NameOf name_of;
    int width;
    const FormField (*layout)[N];
  } more{name_of, width, &layout};
  return later_spouses_each(
      person,
      [m = &more](const IndividualBuffer& spouse, const MarriageBuffer&) {
        Line later{};
        set_text(later.relative, m->name_of(spouse, m->width));
        return pr_lines(1, &later, *m->layout);
      },
      people);
}

// The scratch directory of the configuration, where the sort spills its runs.
std::string scratch_dir();

// The common start of every list after its records were counted: the title, the page image,
// the paper question and the first page heading.
bool list_begin(std::string_view subtitle, std::string_view heading1, std::string_view heading2);
