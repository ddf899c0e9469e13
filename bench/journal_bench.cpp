// The cost of the rollback journal: Add Family with three children as data entry writes it, on
// a data set on this machine's disk (the temporary directory): five new people (each reserved,
// then saved), the family's marriage reserved, stored with both spouses' links, and three
// children linked, 15 changes in all. Beside it the same operation without the journal (the
// floor) and with the journal but without syncs to the disk. The counter syncs_per_change is
// the number of syncs each change costs (the target is at most two).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "maintain/family_links.h"
#include "store/journal.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

void silent(std::string_view) {}

constexpr int kChangesPerFamily = 15;

RecordNumber new_person(char sex) {
  const RecordNumber n = indiv_alloc();
  IndividualBuffer b;
  b.number = n;
  b.record.set_sex(sex);
  b.record.set_surname(1);
  if (n == kNoRecord || !indiv_write(b, n)) std::abort();
  return n;
}

void add_family_with_three_children() {
  const RecordNumber husband = new_person('M');
  const RecordNumber wife = new_person('F');
  MarriageBuffer m;
  m.number = marr_alloc();
  if (m.number == kNoRecord) std::abort();
  LinkChanges changes;
  changes.put(m);
  if (spouse_link(changes, m.number, husband, Spouse::kHusband) != LinkResult::kDone ||
      spouse_link(changes, m.number, wife, Spouse::kWife) != LinkResult::kDone ||
      !changes.commit()) {
    std::abort();
  }
  for (char sex : {'M', 'F', 'M'}) {
    const RecordNumber child = new_person(sex);
    if (child_link_youngest(changes, m.number, child) != LinkResult::kDone || !changes.commit()) {
      std::abort();
    }
  }
  data_close_all();
}

// Arg 0: no journal; 1: the journal without syncs; 2: the journal as the program runs it.
void BM_AddFamilyThreeChildren(benchmark::State& state) {
  std::string templ = (std::filesystem::temp_directory_path() / "qln-bench-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) std::abort();
  const std::string dir = templ + "/";
  ufile_set_message_sink(&silent);
  usetdir(dir);
  journal_set_enabled(true);
  journal_set_durable(true);
  if (!data_files_create()) std::abort();
  journal_set_enabled(state.range(0) != 0);
  journal_set_durable(state.range(0) == 2);
  const std::uint64_t syncs = journal_sync_count();
  for (auto _ : state) add_family_with_three_children();
  state.counters["syncs_per_change"] = static_cast<double>(journal_sync_count() - syncs) /
                                       static_cast<double>(state.iterations() * kChangesPerFamily);
  state.counters["changes"] = static_cast<double>(state.iterations() * kChangesPerFamily);
  journal_set_enabled(true);
  journal_set_durable(true);
  data_close_all();
  std::filesystem::remove_all(templ);
}
BENCHMARK(BM_AddFamilyThreeChildren)
    ->ArgName("journal")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace
