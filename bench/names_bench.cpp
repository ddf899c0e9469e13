// The sample-data generator at the ceiling of 65,535 people, and name_find of every text of the
// dictionary it writes (one record read per level of the unbalanced tree).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sample/sample_data.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

// Both benchmarks generate the same seeded people into one temporary directory, made on first use
// and removed at exit. The first times the generation itself. The second generates once untimed,
// collects the dictionary's texts, times finding them, then walks the tree again by hand to count
// reads.
constexpr std::uint32_t kPeople = 65535;

void silent(std::string_view) {}

std::string* g_dir = nullptr;  // never freed: the exit handler still needs it

const std::string& bench_dir() {
  if (g_dir == nullptr) {
    std::string templ = (std::filesystem::temp_directory_path() / "qln-names-XXXXXX").string();
    // mkdtemp replaces the X's inside the string's own buffer, so templ holds the real directory
    // name afterwards.
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    g_dir = new std::string(templ + "/");
    std::atexit([] { std::filesystem::remove_all(*g_dir); });
  }
  return *g_dir;
}

void BM_GenerateSamplePeople(benchmark::State& state) {
  usetdir(bench_dir());
  ufile_set_message_sink(&silent);
  SampleSummary summary;
  for (auto _ : state) {
    if (!sample_data_generate({.people = kPeople, .seed = 1}, &summary)) std::abort();
  }
  state.counters["people"] = summary.people;
  state.counters["marriages"] = summary.marriages;
  state.counters["names"] = summary.names;
  state.SetItemsProcessed(state.iterations() * summary.people);
}
BENCHMARK(BM_GenerateSamplePeople)->Unit(benchmark::kMillisecond);

void BM_NameFindEveryText(benchmark::State& state) {
  usetdir(bench_dir());
  ufile_set_message_sink(&silent);
  SampleSummary summary;
  if (!sample_data_generate({.people = kPeople, .seed = 1}, &summary)) std::abort();
  std::vector<std::string> texts;
  // Dictionary records are numbered from 1, so the last one equals summary.names and the bound is
  // inclusive.
  for (std::uint32_t n = 1; n <= summary.names; ++n) {
    texts.push_back(name_text(static_cast<RecordNumber>(n)));
  }
  std::uint64_t reads = 0;
  for (auto _ : state) {
    // One iteration is a full pass over the texts, so the reported time is per pass; the items
    // rate below is per look-up.
    for (const std::string& text : texts) {
      RecordNumber found = name_find(text);
      if (found == kNoRecord) std::abort();
      benchmark::DoNotOptimize(found);
    }
  }
  // The depth of the tree: records read per look-up, on average.
  for (const std::string& text : texts) {
    RecordNumber n = kNameRoot;
    // Counting happens outside the timed loop so it adds nothing to the measurement. name_load
    // makes record n the current one, which the name_current calls then read. A text at the root
    // costs 1 read and one at its child 2, averaging 1.5 for the pair.
    while (n != kNoRecord && name_load(n)) {
      ++reads;
      int order = name_compare(text, name_current_text());
      if (order == 0) break;
      n = order < 0 ? name_current_left() : name_current_right();
    }
  }
  data_close_all();
  state.counters["texts"] = static_cast<double>(texts.size());
  state.counters["reads_per_find"] = static_cast<double>(reads) / static_cast<double>(texts.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_NameFindEveryText)->Unit(benchmark::kMicrosecond);

}  // namespace
