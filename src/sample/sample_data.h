// Sample data: a realistic family tree of any size, written as a complete data set, for
// demonstrations, tests and benchmarks.
//
// The tree grows from founder couples born between 1560 and 1700 through as many generations as
// the size asks for: people marry (some more than once, after the death of a spouse or, in the
// twentieth century, a divorce), now and then marry a relative from elsewhere in the tree, and
// have up to twelve children in birth order. Families live in towns of four-level places (town,
// county, state or province, country) and move along the old migration paths from Europe to
// North America. Dates grow more exact with time: older events are often only "ABT 1702", a
// year, a month, or double-dated ("12 FEB 1718/19"); ordinances carry dates with temple codes or
// status words (SUBMITTED, CLEARED, BIC, DNS, ...) that their fields accept. Some people have an
// ID number.
//
// Everything is drawn from one small pseudo-random generator (splitmix64) seeded by the caller,
// with no library distributions, so a seed gives the same bytes on every machine. The files are
// made by the store's own creation function and written through the record operations, so they
// are exactly what the program would have written had the same people been typed in: the name
// dictionary is kept in memory while the tree grows (for speed) and written at the end, record
// for record as name_enter, with verification off, would have built it.
#pragma once

#include <cstdint>
#include <string>

struct SampleOptions {
  std::uint32_t people = 0;  // how many individuals: 1 to 65535
  std::uint64_t seed = 1;
  std::uint32_t start_rin = 1;  // the starting RIN and MRIN written to the title record
  std::uint32_t start_mrin = 1;
};

struct SampleSummary {
  std::uint32_t people = 0;
  std::uint32_t marriages = 0;
  std::uint32_t names = 0;  // records of name2.dat, the root included
};

// The most individuals a data set can hold with the given starting RIN: record numbers are
// 16-bit and RINs have five digits.
[[nodiscard]] std::uint32_t sample_max_people(std::uint32_t first_rin);

// Why the options cannot be used ("" when they can): a size of 0 or above sample_max_people, a
// starting number of 0 or above 99999.
[[nodiscard]] std::string sample_check_options(const SampleOptions& options);

// Replaces the data set in the current data directory of the record layer (usetdir) by a new
// one of options.people individuals: the files are created afresh (a notes file left there is
// removed, as its notes belonged to the old people), the title record gets the starting numbers,
// and start_rin and start_mrin are loaded from it. Marriages stop short of their own ceiling
// (65535 records, MRIN 99999). False after the failure has been shown through the record layer's
// message sink (options that sample_check_options refuses change nothing). The data files are
// closed on return.
[[nodiscard]] bool sample_data_generate(const SampleOptions& options, SampleSummary* summary);
