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
#include <span>
#include <string>
#include <string_view>

#include "console/form.h"
#include "maintain/family_walk.h"
#include "print/page_control.h"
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
// The same as numbers (0 when neither event has a year).
std::uint16_t birth_year_number(const IndividualRecord& r);
std::uint16_t death_year_number(const IndividualRecord& r);

// The live individual of record n, or false (no record, unreadable, deleted).
bool read_live(RecordNumber n, IndividualBuffer* out);

// The oldest child of a family: the end of the chain from the youngest child. A deleted child
// met on the way ends the walk with nobody.
bool oldest_child(const MarriageRecord& family, IndividualBuffer* out);

// The relative a line names beside a person: the spouse (mark blank) or the father (mark "*").
struct Relative {
  IndividualBuffer person;  // name head only; number kNoRecord when there is nobody
  char mark = ' ';
};
Relative relative_of(const IndividualBuffer& person);

// Every spouse of the person after the first one: the first marriage that names a spouse is
// the one shown on the person's own line. `line` is called with each later spouse read and the
// marriage; false from it ends the walk, and the result is false only then.
bool later_spouses_each(const IndividualBuffer& person,
                        const std::function<bool(const IndividualBuffer& spouse,
                                                 const MarriageBuffer& marriage)>& line);

// Prints a person's line with the spouse or father in its relative column (named by `name_of`
// in `width` columns), then one line for each later spouse that shows only that spouse.
template <typename Line, std::size_t N>
bool print_with_spouses(const IndividualBuffer& person, Line line, const FormField (&layout)[N],
                        std::string (*name_of)(const IndividualBuffer&, int), int width) {
  const Relative relative = relative_of(person);
  if (relative.person.number != kNoRecord) {
    line.mark[0] = relative.mark;
    set_text(line.relative, name_of(relative.person, width));
  }
  if (!pr_lines(1, &line, layout)) return false;
  return later_spouses_each(person, [&](const IndividualBuffer& spouse, const MarriageBuffer&) {
    Line more{};
    set_text(more.relative, name_of(spouse, width));
    return pr_lines(1, &more, layout);
  });
}

// The scratch directory of the configuration, where the sort spills its runs.
std::string scratch_dir();

// The common start of every list after its records were counted: the title, the page image,
// the paper question and the first page heading.
bool list_begin(std::string_view subtitle, std::string_view heading1, std::string_view heading2);
