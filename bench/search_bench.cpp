// The individual search ("Do not know RIN") over a generated family tree of 65,535 people with
// criteria that match nobody: every record read, tested against the criteria and passed over,
// the break key polled on the way, as the user waits for "No match found.".
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/config_block.h"
#include "maintain/identify.h"
#include "sample/sample_data.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

constexpr std::uint32_t kPeople = 65535;

void silent(std::string_view) {}

std::string* g_dir = nullptr;  // never freed: the exit handler still needs it

const std::string& search_data_dir() {
  if (g_dir == nullptr) {
    std::string templ = (std::filesystem::temp_directory_path() / "qln-search-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    g_dir = new std::string(templ + "/");
    std::atexit([] { std::filesystem::remove_all(*g_dir); });
    usetdir(*g_dir);
    ufile_set_message_sink(&silent);
    SampleSummary summary;
    if (!sample_data_generate({.people = kPeople, .seed = 3}, &summary)) std::abort();
  }
  return *g_dir;
}

void search_matching_nobody(benchmark::State& state, bool exact) {
  usetdir(search_data_dir());
  ufile_set_message_sink(&silent);
  // A surname, a given name and a birth span that nobody has together: the name tree's root
  // text is nobody's name, so every record is read and refused.
  IndividualRecord criteria;
  criteria.set_surname(kNameRoot);
  criteria.set_given1(kNameRoot);
  config().set_flag(cfg::kExactNameMatch, exact);
  RecordNumber found = kNoRecord;
  for (auto _ : state) {
    data_close_all();
    if (!indiv_open(false)) std::abort();
    bool broken = false;
    found = search_next(criteria, 0, 1, &broken);
    benchmark::DoNotOptimize(found);
  }
  data_close_all();
  if (found != kNoRecord) state.SkipWithError("the criteria matched somebody");
  state.counters["people"] = kPeople;
  state.SetItemsProcessed(state.iterations() * kPeople);
}

void BM_SearchMatchingNobody(benchmark::State& state) { search_matching_nobody(state, false); }
BENCHMARK(BM_SearchMatchingNobody)->Unit(benchmark::kMillisecond);

void BM_SearchMatchingNobodyExact(benchmark::State& state) { search_matching_nobody(state, true); }
BENCHMARK(BM_SearchMatchingNobodyExact)->Unit(benchmark::kMillisecond);

}  // namespace
