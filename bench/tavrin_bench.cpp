// TAVRIN export and import of a full data disk (65,535 generated people), beside their floor: a
// plain read of every individual and marriage record. The import benchmark also exports the
// imported set again and reports in "identical" whether the two files agree (1) or not (0): the
// round trip of the whole disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/tavrin_export.h"
#include "exchange/tavrin_import.h"
#include "sample/sample_data.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

constexpr std::uint32_t kPeople = 65535;

struct TavrinBench {
  TavrinBench() {
    std::string templ = (std::filesystem::temp_directory_path() / "qln-tavrin-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    root = templ;
    source = root + "/source";
    std::filesystem::create_directory(source);
    uinit(kRecordSlots);
    ufile_set_message_sink([](std::string_view) {});
    usetdir(source + "/");
    SampleSummary summary;
    // The fixed seed gives the same people on each run, so timings and byte counts can be compared
    // between runs.
    if (!sample_data_generate({.people = kPeople, .seed = 1}, &summary)) std::abort();
    ucloseall();
    // This one export is both the input of each import and the text that the second export is
    // compared with.
    file = export_of(source);
  }
  ~TavrinBench() { std::filesystem::remove_all(root); }

  static std::string export_of(const std::string& dir) {
    std::string text;
    TavrinExportSummary summary;
    std::vector<std::string> problems;
    // The date is fixed because two exports are compared byte by byte, and a date taken from the
    // clock could make them differ.
    if (!tavrin_export(dir, {.date = "1 JAN 2026"}, &text, &summary, &problems)) std::abort();
    ucloseall();
    return text;
  }

  std::string root, source, file;
};

// The data set is made on the first call. The library may call a benchmark function several times
// while it settles the number of iterations, and those calls share it. Calling this before the
// timing loop keeps generation out of the figures.
TavrinBench& bench() {
  static TavrinBench* b = new TavrinBench();
  return *b;
}

void BM_TavrinExport(benchmark::State& state) {
  TavrinBench& b = bench();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = TavrinBench::export_of(b.source).size();
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kPeople);
}
BENCHMARK(BM_TavrinExport)->Unit(benchmark::kMillisecond);

void BM_TavrinImport(benchmark::State& state) {
  TavrinBench& b = bench();
  bool identical = false;
  int run = 0;
  for (auto _ : state) {
    // Each pass imports into a directory name of its own, import0, then import1 and so on.
    const std::string target = b.root + "/import" + std::to_string(run++);
    TavrinImportSummary summary;
    if (!tavrin_import(b.file, target, &summary)) {
      state.SkipWithError("import failed");
      return;
    }
    // Only the import is timed. The second export must come before the directory is removed, since
    // it reads the imported files there.
    state.PauseTiming();
    identical = TavrinBench::export_of(target) == b.file;
    std::filesystem::remove_all(target);
    state.ResumeTiming();
  }
  state.counters["identical"] = identical ? 1 : 0;
  state.SetItemsProcessed(state.iterations() * kPeople);
}
BENCHMARK(BM_TavrinImport)->Unit(benchmark::kMillisecond);

// The floor: every individual and marriage record read once.
void BM_TavrinFloorReadAllRecords(benchmark::State& state) {
  TavrinBench& b = bench();
  usetdir(b.source + "/");
  for (auto _ : state) {
    // With the check off, deleted records are read too, so the count takes in each record that
    // reads successfully.
    ScopedDeletedCheckOff quiet;
    std::uint32_t live = 0;
    if (indiv_open(true) && marr_open(true)) {
      // Record numbers start at 1 and ubeof is one past the last. The counter is 32 bits wide
      // because a 16-bit one would wrap from 65,535 to 0 and never end the loop.
      const std::uint32_t people = ubeof(data_files.indiv) - 1;
      for (std::uint32_t n = 1; n <= people; ++n) {
        IndividualBuffer p;
        if (indiv_read(p, static_cast<RecordNumber>(n))) ++live;
      }
      const std::uint32_t marriages = ubeof(data_files.marr) - 1;
      for (std::uint32_t n = 1; n <= marriages; ++n) {
        MarriageBuffer m;
        if (marr_read(m, static_cast<RecordNumber>(n))) ++live;
      }
    }
    // Closing here makes the next pass open the files again, so opening is part of the floor.
    data_close_all();
    ucloseall();
    benchmark::DoNotOptimize(live);
  }
}
BENCHMARK(BM_TavrinFloorReadAllRecords)->Unit(benchmark::kMillisecond);

}  // namespace
