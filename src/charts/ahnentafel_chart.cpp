/*
 * Prints a person's ancestors breadth first from one growing work list. Entries are read in the
 * order they were appended, and printing a person appends his parents behind the generation now
 * being read, so the list is both the queue and the numbering. A second table, by record number,
 * remembers where each person was first listed and turns later meetings into references. The menu
 * entry picks the person and the depth, then hands both to the print function, which sets up the
 * list and the page before the first line.
 */
#include "charts/ahnentafel_chart.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "base/format.h"
#include "base/product.h"
#include "charts/chart_lines.h"
#include "console/field_format.h"
#include "console/form.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/screen.h"
#include "fun/relationship_finder.h"
#include "lists/list_lines.h"
#include "maintain/identify.h"
#include "print/page_control.h"
#include "print/page_image.h"
#include "store/name_dictionary.h"

namespace {

constexpr const char* kNoMemory = "Not enough memory for pedigree print.";
constexpr const char* kOutOfRoom = "Out of room on pedigree chart work space.";
constexpr int kSelectTopic = 26;
constexpr int kPageLines = 66;
constexpr int kPageColumns = 80;
// The largest number whose parents still have numbers of 32 bits.
constexpr std::uint32_t kLastParentNumber = 0x7FFFFFFFu;

struct Entry {
  std::uint32_t number;
  RecordNumber person;
};

// The work list and, by record number, the number under which each person was first listed
// (0: not yet).
struct WorkList {
  std::vector<Entry> entries;
  // Indexed directly by record number, so it must have a slot for every record number that can be
  // appended.
  std::vector<std::uint32_t> first;
  bool full = false;
};

// Returns null after telling the user when either the list or its tables cannot be allocated.
std::unique_ptr<WorkList> work_list() {
  std::unique_ptr<WorkList> list(new (std::nothrow) WorkList());
  if (list != nullptr) {
    try {
      // Reserving the full room here means the appends made during printing need no further
      // memory.
      list->entries.reserve(kAhnentafelRoom);
      list->first.assign(65536, 0);
    } catch (const std::bad_alloc&) {
      list.reset();
    }
  }
  if (list == nullptr) msg_wait(kNoMemory);
  return list;
}

// Appends an ancestor; the entry that fills the list is the last one taken.
void append(WorkList& list, std::uint32_t number, RecordNumber person) {
  // Later ancestors are dropped silently, so the message appears once; the chart goes on with the
  // entries already held.
  if (list.full) return;
  list.entries.push_back({number, person});
  // Only the first number is kept. When 4 and 6 are brothers, their father is appended as 8 and
  // again as 12, and his slot stays 8.
  if (list.first[person] == 0) list.first[person] = number;
  if (list.entries.size() >= kAhnentafelRoom) {
    list.full = true;
    msg_wait(kOutOfRoom);
  }
}

std::string number_text(std::uint32_t n) { return str_printf("%-5u", n); }

std::string person_line(std::uint32_t n, const IndividualBuffer& p) {
  const IndividualRecord& r = p.record;
  std::string line;
  chart_place(line, 0, number_text(n), 11);
  chart_place(line, 11, person_name(p, 32), 34);
  // A birth without a year gives way to the christening, and a death without one to the burial.
  chart_place(line, 45, event_date_text(has_year(r.birth()) ? r.birth() : r.christening(), 16), 16);
  chart_place(line, 63, event_date_text(has_year(r.death()) ? r.death() : r.burial(), 16), 16);
  return line;
}

// Asks again while the answer is above the maximum; zero or less is returned for the caller to
// treat as a cancel.
int ask_generations() {
  for (;;) {
    msg_show("How many generations? (Maximum is 32)");
    scr_goto(msg_row(), 38);
    const long answer = edit_number_at_cursor(2);
    msg_clear();
    if (answer <= kAhnentafelMaxGenerations) return static_cast<int>(answer);
  }
}

// The generations of the chart, from the list holding number 1 on. False when a line could
// not be printed or a marriage could not be read.
bool print_generations(WorkList& list, int generations) {
  std::size_t read = 0;
  for (int generation = 1;; ++generation) {
    // Marks where this generation stops, before its parents are appended. In generation 1 the end
    // is 1; two parents make the size 3, so generation 2 reads entries 1 and 2.
    const std::size_t end = list.entries.size();
    if (!chart_add_line(str_printf("%30s GENERATION", ordinal(generation).c_str()), 2))
      return false;
    for (; read < end; ++read) {
      const Entry e = list.entries[read];
      // A person's first entry has an equal number here, a repeat a larger one. Skipping the
      // parents of a repeat also keeps damaged links that make someone his own ancestor from
      // looping.
      if (list.first[e.person] < e.number) {
        std::string line;
        chart_place(line, 0, number_text(e.number), 10);
        chart_place(line, 10, "==", 2);
        chart_place(line, 12, number_text(list.first[e.person]), 11);
        if (!chart_add_line(line)) return false;
        continue;
      }
      IndividualBuffer p;
      // An unreadable person loses only his line and his ancestors, while an unreadable marriage
      // below ends the chart.
      if (!indiv_read(p, e.person)) continue;
      if (!chart_add_line(person_line(e.number, p))) return false;
      // Parents are listed only for a generation that will be printed, and only while their
      // numbers stay within 32 bits.
      if (p.record.parents_marriage() == kNoRecord || generation >= generations ||
          e.number > kLastParentNumber) {
        continue;
      }
      MarriageBuffer m;
      if (!marr_read(m, p.record.parents_marriage())) return false;
      // The father goes before the mother to keep the numbers ascending. For the largest number
      // let through, 0x7FFFFFFF, the mother gets 0xFFFFFFFF, so neither number wraps.
      if (m.record.husband() != kNoRecord) append(list, 2 * e.number, m.record.husband());
      if (m.record.wife() != kNoRecord) append(list, 2 * e.number + 1, m.record.wife());
    }
    // Stopping when nothing was appended avoids a heading with no one under it.
    if (generation >= generations || list.entries.size() == end) return true;
    if (!chart_add_line(std::string(kPageColumns, static_cast<char>(line_chars.single_line)))) {
      return false;
    }
  }
}

}  // namespace

bool ahnentafel_chart_print(RecordNumber person, int generations) {
  // Out-of-range depths are pulled in, so 0 prints one generation and 40 prints 32.
  generations = std::clamp(generations, 1, kAhnentafelMaxGenerations);
  std::unique_ptr<WorkList> list = work_list();
  if (list == nullptr) return false;
  data_close_all();
  if (!pr_size(kPageLines, kPageColumns)) return false;
  if (!pr_begin()) return false;
  (void)pr_start("AHNENTAFEL CHART", "",
                 "                                             Birth or          Death or",
                 " Number      Name                            Christening       Burial", 1, 1);
  append(*list, 1, person);
  const bool printed = print_generations(*list, generations);
  data_close_all();
  return printed && pr_finish(true);
}

void ahnentafel_chart() {
  for (;;) {
    const RecordNumber n =
        identify_choice(kProductTitle, "PRINT AHNENTAFEL CHART", kSelectTopic, "");
    if (n == kNoRecord) break;
    IndividualBuffer person;
    // Read only to make sure the record can be read before asking for the depth; the chart reads
    // it again by number.
    if (!indiv_read(person, n)) continue;
    const int generations = ask_generations();
    if (generations <= 0) continue;
    (void)ahnentafel_chart_print(n, generations);
  }
  data_close_all();
}
