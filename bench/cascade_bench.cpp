// The cascading pedigree print on a full data disk (65,535 people: 64,512 generated and, written
// after them, a complete ten-generation ancestry of 1,023 people named like the others), on the
// headless host: the cascade of those ten generations on four-generation letter charts (73
// charts) with the index of names, printed to a fresh disk file, beside its floor: writing the
// same bytes into a fresh file ("x_floor").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/config_block.h"
#include "bench_data_set.h"
#include "charts/cascading_print.h"
#include "charts/pedigree_gather.h"
#include "platform/headless_host.h"
#include "print/print_destination.h"
#include "store/journal.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

constexpr int kGenerations = 10;
constexpr int kLetterForms = 2;

std::string* g_dir = nullptr;  // never freed: the exit handler still needs it
RecordNumber g_root = kNoRecord;

RecordNumber pick_root(char, std::string_view) { return g_root; }

constexpr std::uint32_t kAncestry = (1u << kGenerations) - 1;

// Appends the complete ancestry: person k (ahnentafel number) is record base + k, the
// parents' marriage of k (k < 512) is marriage record marriages + k. Names and birth events are
// those of generated people.
void write_ancestry() {
  if (!indiv_open(false) || !marr_open(false)) std::abort();
  const auto base = static_cast<RecordNumber>(ubeof(data_files.indiv) - 1);
  const auto marriages = static_cast<RecordNumber>(ubeof(data_files.marr) - 1);
  DataChange change;
  for (std::uint32_t k = 1; k <= kAncestry; ++k) {
    IndividualBuffer model;
    if (!indiv_read(model, static_cast<RecordNumber>(1 + k * 61 % base))) std::abort();
    IndividualBuffer p;
    p.record.set_surname(model.record.surname());
    p.record.set_given1(model.record.given1());
    p.record.set_birth(model.record.birth());
    p.record.set_sex(k == 1 || k % 2 == 0 ? 'M' : 'F');
    if (k > 1) p.record.set_own_marriage(static_cast<RecordNumber>(marriages + k / 2));
    if (k <= kAncestry / 2) p.record.set_parents_marriage(static_cast<RecordNumber>(marriages + k));
    if (!indiv_write(p, static_cast<RecordNumber>(base + k))) std::abort();
  }
  for (std::uint32_t k = 1; k <= kAncestry / 2; ++k) {
    MarriageBuffer m;
    m.record.set_husband(static_cast<RecordNumber>(base + 2 * k));
    m.record.set_wife(static_cast<RecordNumber>(base + 2 * k + 1));
    m.record.set_youngest_child(static_cast<RecordNumber>(base + k));
    if (!marr_write(m, static_cast<RecordNumber>(marriages + k))) std::abort();
  }
  if (!change.commit()) std::abort();
  g_root = static_cast<RecordNumber>(base + 1);
  data_close_all();
}

struct CascadeBench {
  CascadeBench() {
    // The one question of the print: yes to the index of names.
    const auto answer = [](HeadlessHost& h, const ScreenBuffer& screen) {
      return screen.row_text(22).starts_with("Would you like to print an index") &&
             h.queue_keys("\"Y\"");
    };
    g_dir = new std::string(bench_data_set(
        host, {.tag = "qln-cascade", .people = 65535 - kAncestry, .feeder = answer}));
    config().set_byte(cfg::kLetterPedigreeGenerations, 4);
    write_ancestry();
  }
  HeadlessHost host;
};

CascadeBench& bench() {
  static CascadeBench* b = new CascadeBench();
  host_set(&b->host);
  data_close_all();
  usetdir(*g_dir);
  return *b;
}

void BM_CascadeToDisk(benchmark::State& state) {
  CascadeBench& b = bench();
  std::string bytes;
  double cascade_total = 0;
  double floor_total = 0;
  for (auto _ : state) {
    pr_close_file();
    std::filesystem::remove(*g_dir + "cascade.prn");
    pr_set_print_file(*g_dir, "cascade.prn");
    if (!b.host.queue_keys("\"2\" F1")) std::abort();
    set_print_destination();
    if (pr_destination() != PrintDestinationKind::kDiskFile) std::abort();
    const auto start = std::chrono::steady_clock::now();
    if (!chart_print_start(4, 4)) std::abort();
    chart_print_set_start(1, 0, 0, kGenerations);
    CascadeChoice choice;
    choice.forms = kCascadeCharts;
    choice.forms_type = kLetterForms;
    if (!cascade_print(&pick_root, choice)) {
      state.SkipWithError("the cascade was not printed");
      return;
    }
    chart_print_end();
    pr_end_job();
    pr_close_file();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cascade_total += seconds;
    state.SetIterationTime(seconds);
    std::ifstream in(*g_dir + "cascade.prn", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(*g_dir + "floor.prn");
    std::FILE* out = std::fopen((*g_dir + "floor.prn").c_str(), "wb");
    if (out == nullptr) std::abort();
    const auto floor_start = std::chrono::steady_clock::now();
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    floor_total +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - floor_start).count();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["charts"] = static_cast<double>(chart_state().next_chart - 1);
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["floor_us"] = 1e6 * floor_total / iterations;
  state.counters["x_floor"] = cascade_total / floor_total;
}
BENCHMARK(BM_CascadeToDisk)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
