// The pedigree chart and the large pedigree on a full data disk (65,535 generated people), on
// the headless host: one chart of the person with the fullest pedigree printed to a fresh disk
// file, beside its floor, writing the same bytes into a fresh file ("x_floor"); one move of the
// large pedigree (the father made the root, then "C" back down: each a gathering of five
// generations and a redraw), beside its floor, reading the same 31 records ("x_floor").
#include <benchmark/benchmark.h>

#include "bench_data_set.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/config_block.h"
#include "charts/pedigree_chart.h"
#include "charts/pedigree_gather.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/menu.h"
#include "console/screen.h"
#include "pedigree/large_pedigree.h"
#include "platform/headless_host.h"
#include "print/print_destination.h"
#include "sample/sample_data.h"
#include "store/name_dictionary_screen.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_file.h"

namespace {

constexpr std::uint32_t kPeople = 65535;

std::string* g_dir = nullptr;  // never freed: the exit handler still needs it
RecordNumber g_root = kNoRecord;

RecordNumber pick_root(char, std::string_view) { return g_root; }

int filled_positions() {
  int n = 0;
  for (const ChartBox& b : pedigree_chart().boxes) n += b.person.number != kNoRecord ? 1 : 0;
  return n;
}

struct ChartBench {
  ChartBench() {
    g_dir = new std::string(bench_data_set(host, {.tag = "qln-chart", .people = kPeople}));
    // The person with the fullest five generations among the last records (the youngest).
    int best = -1;
    for (std::uint32_t n = kPeople; n > kPeople - 4000; --n) {
      if (!chart_gather_single(static_cast<RecordNumber>(n), kNoRecord)) continue;
      const int filled = filled_positions();
      if (filled > best) {
        best = filled;
        g_root = static_cast<RecordNumber>(n);
      }
    }
    IndividualBuffer root;
    if (!indiv_read(root, g_root)) std::abort();
    root_marriage = root.record.own_marriage();
    data_close_all();
  }
  HeadlessHost host;
  RecordNumber root_marriage = kNoRecord;
};

// The data set and the program state, made once; the host and the data directory are made
// this benchmark's again each time, as other benchmarks of the program have their own.
ChartBench& bench() {
  static ChartBench* b = new ChartBench();
  host_set(&b->host);
  data_close_all();
  usetdir(*g_dir);
  return *b;
}

void print_to_fresh_file(const std::string& name) {
  pr_close_file();
  std::filesystem::remove(*g_dir + name);
  pr_set_print_file(*g_dir, name);
  if (!bench().host.queue_keys("\"2\" F1")) std::abort();
  set_print_destination();
  if (pr_destination() != PrintDestinationKind::kDiskFile) std::abort();
}

void BM_PedigreeChartToDisk(benchmark::State& state) {
  bench();
  constexpr int kLetterForms = 2;
  std::string bytes;
  double chart_total = 0;
  double floor_total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    print_to_fresh_file("chart.prn");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (!chart_print_start(4, 4) || !chart_print_sequence(&pick_root, kLetterForms)) {
      state.SkipWithError("the chart was not printed");
      return;
    }
    pr_end_job();
    pr_close_file();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    chart_total += seconds;
    state.SetIterationTime(seconds);
    state.PauseTiming();
    std::ifstream in(*g_dir + "chart.prn", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    // The floor's file is made before its clock starts, as the chart's print file is.
    std::filesystem::remove(*g_dir + "floor.prn");
    std::FILE* out = std::fopen((*g_dir + "floor.prn").c_str(), "wb");
    if (out == nullptr) std::abort();
    const auto floor_start = std::chrono::steady_clock::now();
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    floor_total +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - floor_start).count();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["floor_us"] = 1e6 * floor_total / static_cast<double>(state.iterations());
  state.counters["x_floor"] = chart_total / floor_total;
}
BENCHMARK(BM_PedigreeChartToDisk)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One move: the root's father made the root (Return on position 2) or "C" back down to the
// root, alternately. CPU time is what the benchmark reports.
void BM_LargePedigreeMove(benchmark::State& state) {
  bench();
  LargePedigree view(g_root, bench().root_marriage);
  view.rebuild();
  bool up = true;
  for (auto _ : state) {
    if (up) {
      (void)view.act('F');
      (void)view.act(KEY_ENTER);
    } else {
      (void)view.act('C');
    }
    view.draw();
    up = !up;
  }
  state.counters["positions"] = filled_positions();
}
BENCHMARK(BM_LargePedigreeMove)->Unit(benchmark::kMicrosecond);

// The floor of a move: reading the records of the positions a gathering fills.
void BM_LargePedigreeMoveFloor(benchmark::State& state) {
  bench();
  (void)chart_gather_single(g_root, bench().root_marriage);
  std::vector<RecordNumber> people;
  for (const ChartBox& b : pedigree_chart().boxes) {
    if (b.person.number != kNoRecord) people.push_back(b.person.number);
  }
  for (auto _ : state) {
    for (RecordNumber n : people) {
      IndividualBuffer p;
      benchmark::DoNotOptimize(indiv_read(p, n));
    }
  }
  data_close_all();
  state.counters["records"] = static_cast<double>(people.size());
}
BENCHMARK(BM_LargePedigreeMoveFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
