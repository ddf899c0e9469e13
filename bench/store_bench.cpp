// A whole-file scan of the individual file, as the alphabetic index, the anomaly searches and
// the statistics do it: every record of a full 65,535-record indiv2.dat read one at a time
// through the record store, deleted ones skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/record_file.h"
#include "store/records.h"

namespace {

constexpr RecordNumber kPeople = 65535;

void silent(std::string_view) {}

std::string* g_data_dir = nullptr;  // never freed: the exit handler still needs it

// The data set is made once, through the store's own functions, in a directory removed at exit.
const std::string& full_data_dir() {
  if (g_data_dir == nullptr) {
    std::string templ = (std::filesystem::temp_directory_path() / "qln-bench-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    std::string d = templ + "/";
    ufile_set_message_sink(&silent);
    usetdir(d);
    if (!data_files_create()) std::abort();
    IndividualBuffer person;
    for (std::uint32_t n = 1; n <= kPeople; ++n) {
      person.record.set_surname(static_cast<std::uint16_t>(n % 5000 + 2));
      person.record.set_sex(n % 2 ? 'M' : 'F');
      // Every hundredth record is deleted, as in a data set that has been worked on.
      person.record.set_sex(n % 100 == 0 ? 'D' : person.record.sex());
      if (!indiv_write(person, static_cast<RecordNumber>(n))) std::abort();
    }
    data_close_all();
    g_data_dir = new std::string(d);
    std::atexit([] { std::filesystem::remove_all(*g_data_dir); });
  }
  return *g_data_dir;
}

void BM_ScanAllIndividuals(benchmark::State& state) {
  usetdir(full_data_dir());
  ufile_set_message_sink(&silent);
  std::uint32_t living = 0;
  for (auto _ : state) {
    data_close_all();
    if (!indiv_open(false)) std::abort();
    ScopedDeletedCheckOff scan;
    living = 0;
    IndividualBuffer person;
    std::uint32_t end = ubeof(data_files.indiv);
    for (std::uint32_t n = 1; n < end; ++n) {
      if (!indiv_read(person, static_cast<RecordNumber>(n))) break;
      if (!person.record.deleted()) ++living;
    }
    benchmark::DoNotOptimize(living);
  }
  data_close_all();
  if (living != kPeople - kPeople / 100) state.SkipWithError("wrong number of records");
  state.counters["records"] = kPeople;
}
BENCHMARK(BM_ScanAllIndividuals)->Unit(benchmark::kMillisecond);

}  // namespace
