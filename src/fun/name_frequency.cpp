/*
 * Tallies how often individual and marriage records refer to each record of the name dictionary,
 * then sorts the tallies and pages through them on the screen. While counting, the table is
 * indexed by dictionary record number; each entry also carries that number, because sorting breaks
 * the link between position and record. The data files are closed before the count starts and
 * again on both ways out of the listing.
 */
#include "fun/name_frequency.h"

#include <string>

#include "console/menu.h"
#include "console/screen.h"
#include "store/heap_sort.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"

namespace {

void count(std::vector<NameUse>& uses, std::uint16_t name) {
  // A number past the end of the table is not counted, which is how references to dictionary
  // records above the limit drop out.
  if (name < uses.size()) ++uses[name].count;
}

void count_event(std::vector<NameUse>& uses, const EventData& event) {
  for (const std::uint16_t place : event.place) count(uses, place);
}

int by_count(const void* a, const void* b, void*) {
  const auto& x = *static_cast<const NameUse*>(a);
  const auto& y = *static_cast<const NameUse*>(b);
  return x.count < y.count ? -1 : x.count > y.count ? 1 : 0;
}

}  // namespace

std::vector<NameUse> name_uses(std::uint32_t names) {
  std::vector<NameUse> uses(names);
  for (std::uint32_t n = 0; n < names; ++n) uses[n].name = static_cast<RecordNumber>(n);
  // If this file does not open it adds nothing, and the count goes on with the marriages.
  if (indiv_open(false)) {
    ScopedDeletedCheckOff quiet;
    const std::uint32_t last = ubeof(data_files.indiv) - 1;
    for (std::uint32_t n = 1; n <= last; ++n) {
      IndividualBuffer p;
      if (!indiv_read(p, static_cast<RecordNumber>(n)) || p.record.deleted()) continue;
      const IndividualRecord& r = p.record;
      for (const std::uint16_t name :
           {r.surname(), r.given1(), r.given2(), r.given3(), r.title()}) {
        count(uses, name);
      }
      for (const EventData& e : {r.birth(), r.christening(), r.death(), r.burial()}) {
        count_event(uses, e);
      }
      for (const OrdinanceData& o : {r.baptism(), r.endowment(), r.sealed_to_parents()}) {
        count(uses, o.temple);
      }
    }
  }
  if (marr_open(false)) {
    ScopedDeletedCheckOff quiet;
    const std::uint32_t last = ubeof(data_files.marr) - 1;
    for (std::uint32_t n = 1; n <= last; ++n) {
      MarriageBuffer m;
      if (!marr_read(m, static_cast<RecordNumber>(n)) || m.record.deleted()) continue;
      count_event(uses, m.record.marriage());
      count(uses, m.record.sealing().temple);
    }
  }
  return uses;
}

void name_frequency() {
  data_close_all();
  msg_show("Counting names...");
  if (!name_open()) return;
  std::uint32_t names = ubeof(data_files.name);
  if (names > kNameFrequencyLimit) {
    msg_wait("Only the first 15,360 names will be considered.");
    names = kNameFrequencyLimit;
  }
  std::vector<NameUse> uses = name_uses(names);
  msg_show("Sorting...");
  // Entry 0 stands for no name and entry 1 is the root of the dictionary: neither is listed.
  if (names > 2) (void)heap_sort(uses.data() + 2, names - 2, sizeof(NameUse), &by_count, nullptr);
  msg_clear();
  scr_clear();
  help_topic = 81;
  scr_goto(0, 0);
  // The sort is ascending, so the walk runs from the top index down to 2. Breaks fall where the
  // index is a multiple of 3 or 66, so the first line and first screen may be short: with 8 names,
  // 7 and 6 make the first line, then 5, 4 and 3.
  for (std::uint32_t i = names; i-- > 2;) {
    const NameUse& use = uses[i];
    scr_printf("%16s  %-5lu  ", name_text(use.name), static_cast<unsigned long>(use.count));
    if (i % 3 == 0) scr_putc('\n');
    if (i % 66 == 0 && i > 2) {
      if (!continue_or_quit()) {
        data_close_all();
        return;
      }
      scr_clear();
      scr_goto(0, 0);
    }
  }
  data_close_all();
  msg_wait("");
}
