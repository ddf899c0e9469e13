/*
 * Counts people by age in years, groups the ages into periods of equal width and draws each period
 * as a row of X, the newest at the bottom. gather() reads the individual file once, and
 * birth_graph_width() turns the oldest age it found into the width that both the buckets and the
 * row labels use. The data files are closed again before the graph is drawn.
 */
#include "fun/birth_date_graph.h"

#include <algorithm>
#include <string>

#include "console/menu.h"
#include "console/screen.h"
#include "lists/list_lines.h"
#include "platform/clock.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

constexpr int kAges = 3000;
constexpr int kBars = 21;
constexpr int kBarColumns = 69;

// Every live individual with a birth (or christening) year from this year back 2,999 years.
BirthAges gather(int this_year) {
  BirthAges ages;
  if (!indiv_open(false)) return ages;
  ScopedDeletedCheckOff quiet;
  const std::uint32_t last = ubeof(data_files.indiv) - 1;
  for (std::uint32_t n = 1; n <= last; ++n) {
    IndividualBuffer person;
    if (!read_live(static_cast<RecordNumber>(n), &person)) continue;
    const int year = birth_year_number(person.record);
    if (year == 0) continue;
    const int age = this_year - year;
    // The age is an index into the 3,000 counters, so a birth year in the future or too far back
    // is left out here.
    if (age < 0 || age >= kAges) continue;
    ++ages.count[static_cast<std::size_t>(age)];
    ages.oldest = std::max(ages.oldest, age);
  }
  return ages;
}

}  // namespace

// An oldest age of 100 gives width 5, and 100 / 5 = 20 is the index of the top bar.
int birth_graph_width(int oldest) { return oldest <= 20 ? 1 : oldest / 20; }

std::vector<std::uint32_t> birth_graph_buckets(const BirthAges& ages, int width) {
  std::vector<std::uint32_t> buckets;
  // With nobody counted, oldest is -1, so the loop does not run and the result is empty.
  for (int age = 0; age <= ages.oldest; ++age) {
    const auto k = static_cast<std::size_t>(age / width);
    if (buckets.size() <= k) buckets.resize(k + 1);
    buckets[k] += ages.count[static_cast<std::size_t>(age)];
  }
  return buckets;
}

void birth_date_graph() {
  data_close_all();
  const int this_year = today().year;
  msg_show("Gathering information...");
  const BirthAges ages = gather(this_year);
  data_close_all();
  msg_clear();
  const int width = birth_graph_width(ages.oldest);
  const std::vector<std::uint32_t> buckets = birth_graph_buckets(ages, width);
  const std::uint32_t scale =
      buckets.empty() ? 0 : *std::max_element(buckets.begin(), buckets.end());
  scr_clear();
  help_topic = 82;
  attr_bold();
  scr_goto(0, 25);
  scr_puts("BIRTH DATE DISTRIBUTION GRAPH");
  attr_normal();
  for (int k = 0; k < kBars; ++k) {
    scr_goto(21 - k, 0);
    // With width 5 in the year 2000, bar 1 is labelled 1991-1995.
    scr_printf("%4d-%4d ", this_year - k * width - width + 1, this_year - k * width);
    const auto bucket = static_cast<std::size_t>(k);
    if (bucket < buckets.size() && buckets[bucket] != 0) {
      const auto bar = static_cast<int>(std::uint64_t{buckets[bucket]} * kBarColumns / scale);
      scr_repeat('X', bar);
    }
  }
  msg_wait("");
}
