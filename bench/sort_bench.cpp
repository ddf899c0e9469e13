// The sort engine on a full data disk: 65,535 name-like records of a sorted name list, sorted
// inside one work block, and through merge.tmp with the 62,720-byte block of a small machine;
// beside them, for scale, std::stable_sort of the same records in memory with the same order.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/heap_sort.h"
#include "store/sort_engine.h"

namespace {

constexpr int kRecordSize = 36;  // list name (32), record number (2), two bytes of year
constexpr std::uint32_t kRecords = 65535;

// Surnames drawn unevenly, as in a family file: a few families hold most of the people.
std::vector<std::uint8_t> make_records() {
  static const char* const kSurnames[] = {
      "ASHWORTH", "Barlow",  "CARTWRIGHT", "Dunmore",   "ELLISON",    "Fairbanks", "GREENHALGH",
      "Hartley",  "INGRAM",  "Jepson",     "KERSHAW",   "Lomax",      "MARSDEN",   "Nuttall",
      "OLDHAM",   "Pilling", "Rawcliffe",  "SUTCLIFFE", "Tattersall", "WHITTAKER"};
  static const char* const kGiven[] = {"John",  "Mary",   "William", "Ann",    "Thomas",
                                       "Jane",  "James",  "Betty",   "Robert", "Alice",
                                       "Henry", "Hannah", "Richard", "Martha", "Edward"};
  std::mt19937 rng(1850);
  std::vector<std::uint8_t> records(static_cast<std::size_t>(kRecords) * kRecordSize, ' ');
  for (std::uint32_t i = 0; i < kRecords; ++i) {
    std::uint8_t* r = &records[static_cast<std::size_t>(i) * kRecordSize];
    const std::size_t s = std::min(rng() % 20, rng() % 20);
    char name[40];
    int n = std::snprintf(name, sizeof name, "%s, %s %s", kSurnames[s], kGiven[rng() % 15],
                          kGiven[rng() % 15]);
    std::memcpy(r, name, static_cast<std::size_t>(std::min(n, 32)));
    r[32] = static_cast<std::uint8_t>(i);
    r[33] = static_cast<std::uint8_t>(i >> 8);
    const unsigned year = 1700 + rng() % 250;
    r[34] = static_cast<std::uint8_t>(year);
    r[35] = static_cast<std::uint8_t>(year >> 8);
  }
  return records;
}

void run_sort(benchmark::State& state, std::size_t block_size) {
  const std::vector<std::uint8_t> records = make_records();
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("qln-sort-bench-" + std::to_string(getpid())))
          .string() +
      "/";
  std::filesystem::create_directories(dir);
  std::uint32_t checksum = 0;
  SortInput input = [&records](std::uint8_t* dest, std::uint32_t i) {
    std::memcpy(dest, &records[static_cast<std::size_t>(i - 1) * kRecordSize], kRecordSize);
    return true;
  };
  SortOutput output = [&checksum](const std::uint8_t* record) {
    checksum = checksum * 31 + record[32];
    return true;
  };
  for (auto _ : state) {
    checksum = 0;
    if (!sort_run(input, output, sort_compare_nocase, kRecords, kRecordSize, dir, true,
                  block_size)) {
      state.SkipWithError("sort failed");
      break;
    }
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
  std::filesystem::remove_all(dir);
}

void BM_SortInMemory(benchmark::State& state) { run_sort(state, kSortBlockSize); }

// The floor of the in-memory sort: the records copied and put in order by std::stable_sort.
void BM_StableSortOfTheSameRecords(benchmark::State& state) {
  const std::vector<std::uint8_t> records = make_records();
  using Record = std::array<std::uint8_t, kRecordSize>;
  std::vector<Record> sorted(kRecords);
  for (auto _ : state) {
    std::memcpy(sorted.data(), records.data(), records.size());
    std::stable_sort(sorted.begin(), sorted.end(), [](const Record& a, const Record& b) {
      return sort_compare_nocase(a.data(), b.data(), kRecordSize) < 0;
    });
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}
void BM_SortThroughMergeFile(benchmark::State& state) { run_sort(state, kProbeBlockSize); }

}  // namespace

BENCHMARK(BM_SortInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortOfTheSameRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortThroughMergeFile)->Unit(benchmark::kMillisecond);
