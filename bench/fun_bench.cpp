// The questions about one family line on a full data disk (65,531 generated people and a line
// of 4 sons below the most deeply rooted of them, 65,535 in all), each as the user asks it on
// the headless host: the relationship of two people 12 generations apart
// (the first answer, and every answer with FIND NEXT RELATIONSHIP until "is not related to"),
// the descendancy chart of the largest family line printed into a disk file, and the
// descendant count of that line's founder. Their floor is the plain read of every individual
// and marriage record (BM_FunFloorScan); each reports its ratio to it in "x_scan".
#include <benchmark/benchmark.h>

#include "bench_data_set.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "charts/descendancy_chart.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/menu.h"
#include "console/screen.h"
#include "fun/count_descendants.h"
#include "fun/relationship_finder.h"
#include "maintain/family_links.h"
#include "platform/headless_host.h"
#include "print/print_destination.h"
#include "sample/sample_data.h"
#include "store/name_dictionary_screen.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_file.h"

namespace {

constexpr std::uint32_t kPeople = 65535;
constexpr int kApart = 12;
constexpr std::uint32_t kAdded = 4;  // people added below the generated tree

std::string* g_dir = nullptr;  // never freed: the exit handler still needs it

// How the stand-in user answers a wait: F1 (next relationship) or F2 (quit) on a relationship,
// Return at every "Press <Return>".
bool g_all_answers = false;
int g_answers = 0;  // relationship screens answered

bool answer(HeadlessHost& host, const ScreenBuffer& screen) {
  if (screen.row_text(23).find("FIND NEXT RELATIONSHIP") != std::string::npos) {
    ++g_answers;
    return host.queue_keys(g_all_answers ? "F1" : "F2");
  }
  if (screen.row_text(22).find("Press <") != std::string::npos) return host.queue_keys("ENTER");
  return false;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct FunBench {
  FunBench() {
    g_dir = new std::string(
        bench_data_set(host, {.tag = "qln-fun", .people = kPeople - kAdded, .feeder = &answer}));
    add_young_line();
    // The founder (a man without parents) with the most descendants.
    std::uint32_t most = 0;
    for (std::uint32_t n = 1; n <= kPeople; ++n) {
      IndividualBuffer p;
      if (!indiv_read(p, static_cast<RecordNumber>(n)) || p.record.parents_marriage() != 0 ||
          p.record.sex() != 'M' || p.record.own_marriage() == kNoRecord) {
        continue;
      }
      const DescendantCount c = descendant_count(static_cast<RecordNumber>(n), 99);
      if (c.descendants > most) {
        most = c.descendants;
        founder = static_cast<RecordNumber>(n);
        founder_count = c;
      }
    }
    data_close_all();
    if (young == kNoRecord || founder == kNoRecord) {
      std::fprintf(stderr, "no line of %d generations (%u) or no founder (%u)\n", kApart,
                   static_cast<unsigned>(young), static_cast<unsigned>(founder));
      std::abort();
    }
  }
  // The generated tree is about ten generations deep: below its most deeply rooted person the
  // line goes on by four sons, and the last of them is 12 generations below an ancestor who
  // has ancestors of his own.
  void add_young_line() {
    std::vector<int> depth(kPeople + 1, -1);
    RecordNumber deepest = kNoRecord;
    for (std::uint32_t n = 1; n <= kPeople - kAdded; ++n) {
      const auto r = static_cast<RecordNumber>(n);
      if (deepest == kNoRecord || ancestry_depth(r, depth) > depth[deepest]) deepest = r;
    }
    young = deepest;
    for (std::uint32_t k = 0; k < kAdded; ++k) {
      const RecordNumber son = indiv_alloc();
      IndividualBuffer person;
      person.number = son;
      person.record.set_sex('M');
      MarriageBuffer family;
      family.number = marr_alloc();
      LinkChanges changes;
      changes.put(family);
      if (son == kNoRecord || family.number == kNoRecord || !indiv_write(person, son) ||
          spouse_link(changes, family.number, young, Spouse::kHusband) != LinkResult::kDone ||
          !changes.commit() ||
          child_link_youngest(changes, family.number, son) != LinkResult::kDone ||
          !changes.commit()) {
        std::abort();
      }
      young = son;
    }
    if (ancestry_depth(young, depth) < kApart + 1) std::abort();
    old = young;
    for (int k = 0; k < kApart; ++k) old = deeper_parent(old, depth);
  }

  static RecordNumber parent_of(RecordNumber n, int which) {
    IndividualBuffer person;
    MarriageBuffer parents;
    if (!indiv_read(person, n) || person.record.parents_marriage() == kNoRecord ||
        !marr_read(parents, person.record.parents_marriage())) {
      return kNoRecord;
    }
    return which == 0 ? parents.record.husband() : parents.record.wife();
  }

  // The most generations of ancestors above n (memoized in depth).
  static int ancestry_depth(RecordNumber n, std::vector<int>& depth) {
    if (depth[n] >= 0) return depth[n];
    depth[n] = 0;
    for (int which = 0; which < 2; ++which) {
      const RecordNumber p = parent_of(n, which);
      if (p != kNoRecord) depth[n] = std::max(depth[n], 1 + ancestry_depth(p, depth));
    }
    return depth[n];
  }

  static RecordNumber deeper_parent(RecordNumber n, std::vector<int>& depth) {
    for (int which = 0; which < 2; ++which) {
      const RecordNumber p = parent_of(n, which);
      if (p != kNoRecord && ancestry_depth(p, depth) == depth[n] - 1) return p;
    }
    return kNoRecord;
  }

  HeadlessHost host;
  RecordNumber young = kNoRecord;
  RecordNumber old = kNoRecord;
  RecordNumber founder = kNoRecord;
  DescendantCount founder_count;
};

FunBench& bench() {
  static FunBench* b = new FunBench();
  return *b;
}

std::string rin_keys(RecordNumber n) {
  return "\"1\" \"" + std::to_string(rin_of(n)) + "\" ENTER \"Y\"";
}

// Seconds of the plain read of every individual and marriage record.
double scan_seconds() {
  const auto start = std::chrono::steady_clock::now();
  ScopedDeletedCheckOff quiet;
  std::uint32_t live = 0;
  for (std::uint32_t n = 1; n <= kPeople; ++n) {
    IndividualBuffer person;
    if (indiv_read(person, static_cast<RecordNumber>(n))) ++live;
  }
  if (marr_open(true)) {
    const std::uint32_t marriages = ubeof(data_files.marr) - 1;
    for (std::uint32_t n = 1; n <= marriages; ++n) {
      MarriageBuffer family;
      if (marr_read(family, static_cast<RecordNumber>(n))) ++live;
    }
  }
  data_close_all();
  benchmark::DoNotOptimize(live);
  return seconds_since(start);
}

// Runs `feature` once per iteration (its keys queued by `keys`) and reports the ratio to the
// floor scan.
template <typename Run>
void fun_benchmark(benchmark::State& state, Run run) {
  bench();
  double total = 0;
  double floor = 0;
  for (auto _ : state) {
    const double s = run();
    state.SetIterationTime(s);
    total += s;
    state.PauseTiming();
    floor += scan_seconds();
    state.ResumeTiming();
  }
  state.counters["scan_ms"] = 1000 * floor / static_cast<double>(state.iterations());
  state.counters["x_scan"] = floor > 0 ? total / floor : 0;
}

double relationship_run(bool all) {
  FunBench& b = bench();
  g_all_answers = all;
  if (!b.host.queue_keys(rin_keys(b.young) + " " + rin_keys(b.old))) std::abort();
  const auto start = std::chrono::steady_clock::now();
  find_relationship();
  return seconds_since(start);
}

void relationship_benchmark(benchmark::State& state, bool all) {
  g_answers = 0;
  fun_benchmark(state, [all] { return relationship_run(all); });
  state.counters["answers"] =
      static_cast<double>(g_answers) / static_cast<double>(state.iterations());
}

void BM_RelationshipTwelveApartFirstAnswer(benchmark::State& state) {
  relationship_benchmark(state, false);
}
BENCHMARK(BM_RelationshipTwelveApartFirstAnswer)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RelationshipTwelveApartEveryAnswer(benchmark::State& state) {
  relationship_benchmark(state, true);
}
BENCHMARK(BM_RelationshipTwelveApartEveryAnswer)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DescendancyChartOfTheLargestLine(benchmark::State& state) {
  std::uintmax_t bytes = 0;
  fun_benchmark(state, [&bytes] {
    FunBench& b = bench();
    pr_close_file();
    std::filesystem::remove(*g_dir + "chart.prn");
    pr_set_print_file(*g_dir, "chart.prn");
    if (!b.host.queue_keys("\"2\" F1")) std::abort();
    set_print_destination();
    if (!b.host.queue_keys("\"99\" ENTER")) std::abort();
    const auto start = std::chrono::steady_clock::now();
    (void)descendancy_chart_print(b.founder);
    pr_end_job();
    const double s = seconds_since(start);
    pr_close_file();
    bytes = std::filesystem::file_size(*g_dir + "chart.prn");
    return s;
  });
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["people"] = static_cast<double>(bench().founder_count.descendants);
}
BENCHMARK(BM_DescendancyChartOfTheLargestLine)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CountDescendantsOfTheFounder(benchmark::State& state) {
  fun_benchmark(state, [] {
    FunBench& b = bench();
    if (!b.host.queue_keys("\"99\" ENTER " + rin_keys(b.founder))) std::abort();
    const auto start = std::chrono::steady_clock::now();
    count_descendants();
    return seconds_since(start);
  });
  state.counters["descendants"] = static_cast<double>(bench().founder_count.descendants);
  state.counters["with_spouses"] = static_cast<double>(bench().founder_count.with_spouses);
}
BENCHMARK(BM_CountDescendantsOfTheFounder)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FunFloorScan(benchmark::State& state) {
  bench();
  for (auto _ : state) state.SetIterationTime(scan_seconds());
}
BENCHMARK(BM_FunFloorScan)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
