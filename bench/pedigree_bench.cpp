// The pedigree browser and the alphabetic index on the fullest index (65,509 generated people),
// on the headless host:
//
//   BM_BrowserMove        one move of the browser: the next person's pedigree gathered and the
//                         pedigree screen drawn (CPU time per move)
//   BM_AlphaIndexRebuild  alpha.dat built again from indiv2.dat through the sort engine, beside
//                         the system's sort command (LC_ALL=C sort -f) on the same keys written
//                         as text lines in the same run: "x_sort" is the ratio of the two
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include "bench_data_set.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/pedigree_view.h"
#include "pedigree/pedigree_screen.h"
#include "platform/headless_host.h"
#include "sample/sample_data.h"
#include "store/alpha_index.h"
#include "store/name_dictionary_screen.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_file.h"

namespace {

constexpr std::uint32_t kPeople = kAlphaMaxEntries;

std::string* g_dir = nullptr;  // never freed: the exit handler still needs it

struct PedigreeBench {
  PedigreeBench() {
    g_dir = new std::string(bench_data_set(host, {.tag = "qln-pedigree", .people = kPeople}));
  }
  HeadlessHost host;
};

PedigreeBench& bench() {
  static PedigreeBench* b = new PedigreeBench();
  return *b;
}

void BM_BrowserMove(benchmark::State& state) {
  bench();
  if (!indiv_open(false)) std::abort();
  std::uint32_t next = 1;
  PedigreeView view;
  std::int64_t relatives = 0;  // read and drawn: proof that the moves did their work
  for (auto _ : state) {
    browser_person = static_cast<RecordNumber>(next);
    next = next % kPeople + 1;
    if (!pedigree_gather(view)) {
      state.SkipWithError("gathering failed");
      break;
    }
    pedigree_screen_draw(view, kPeople);
    relatives += view.child_count + (view.father.number != kNoRecord) +
                 (view.mother.number != kNoRecord) + (view.spouse.number != kNoRecord);
  }
  data_close_all();
  state.counters["relatives_per_move"] =
      static_cast<double>(relatives) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrowserMove)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// The index's sort keys as text lines: list name and record number.
const std::string& keys_file() {
  static std::string* path = nullptr;
  if (path == nullptr) {
    path = new std::string(*g_dir + "alpha-keys.txt");
    std::ofstream out(*path);
    ScopedDeletedCheckOff quiet;
    for (std::uint32_t n = 1; n <= kPeople; ++n) {
      IndividualBuffer person;
      if (!indiv_read(person, static_cast<RecordNumber>(n)) || person.record.deleted()) continue;
      person.number = kNoRecord;  // no RIN suffix in the key
      out << list_name(person, static_cast<int>(alpha_layout::kSortNameWidth)) << '\t' << n << '\n';
    }
    data_close_all();
  }
  return *path;
}

// Seconds of LC_ALL=C sort -f on the keys file, or -1.
double run_sort_command() {
  return bench_sort_command_seconds(keys_file(), *g_dir + "alpha-keys.sorted");
}

void BM_AlphaIndexRebuild(benchmark::State& state) {
  bench();
  (void)keys_file();
  double rebuild_total = 0;
  double sort_total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!indiv_open(false) || !alpha_open(true) || !alpha_rebuild(*g_dir, true) ||
        alpha_count() != kPeople) {
      state.SkipWithError("rebuild failed");
      return;
    }
    alpha_close();
    data_close_all();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rebuild_total += seconds;
    state.SetIterationTime(seconds);
    state.PauseTiming();
    const double s = run_sort_command();
    state.ResumeTiming();
    if (s < 0) {
      state.SkipWithError("sort could not be run");
      return;
    }
    sort_total += s;
  }
  state.counters["sort_ms"] = 1000 * sort_total / static_cast<double>(state.iterations());
  state.counters["x_sort"] = rebuild_total / sort_total;
  state.SetItemsProcessed(state.iterations() * kPeople);
}
BENCHMARK(BM_AlphaIndexRebuild)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
