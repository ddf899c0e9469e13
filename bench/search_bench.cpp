// The individual search ("Do not know RIN") over a generated family tree of 65,535 people: with
// criteria that match nobody (every record read, tested against the criteria and passed over,
// the break key polled on the way, as the user waits for "No match found."), and for the last
// person by surname, given name and birth date. Each runs beside its floor in the same run: the
// plain scan of every individual record from the same warm blocks ("x_scan"). The keystroke that
// starts the search through the whole program (F1 on the criteria screen to the person on the
// screen) is measured at 65,535 and at 1,000 people.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "console/screen.h"
#include "frame/program.h"
#include "maintain/identify.h"
#include "platform/headless_host.h"
#include "platform/host.h"
#include "sample/sample_data.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/records.h"
#include "values/date.h"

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

// The plain scan: every individual record read once from the open file's blocks.
double plain_scan() {
  const auto start = std::chrono::steady_clock::now();
  ScopedDeletedCheckOff quiet;
  const std::uint32_t end = ubeof(data_files.indiv);
  std::uint32_t live = 0;
  IndividualBuffer person;
  for (std::uint32_t n = 1; n < end; ++n) {
    if (indiv_read(person, static_cast<RecordNumber>(n)) && !person.record.deleted()) ++live;
  }
  benchmark::DoNotOptimize(live);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The last live person whom a search by surname, given name and birth date finds first (an
// earlier namesake born the same day would be found before), and those criteria.
RecordNumber last_person_criteria(IndividualRecord* criteria) {
  const RecordNumber last = static_cast<RecordNumber>(ubeof(data_files.indiv) - 1);
  for (RecordNumber n = last; n >= 1; --n) {
    IndividualBuffer person;
    {
      ScopedDeletedCheckOff quiet;
      if (!indiv_read(person, n) || person.record.deleted()) continue;
    }
    if (person.record.surname() == 0 || person.record.given1() == 0 ||
        person.record.birth().date[0] == 0) {
      continue;
    }
    IndividualRecord c;
    c.set_surname(person.record.surname());
    c.set_given1(person.record.given1());
    EventData birth;
    birth.date = person.record.birth().date;
    c.set_birth(birth);
    bool broken = false;
    if (search_next(c, 0, 1, &broken) != n) continue;
    *criteria = c;
    return n;
  }
  return kNoRecord;
}

// The search against its scan, both from warm blocks of the open indiv2.dat.
void search_beside_scan(benchmark::State& state, const IndividualRecord& criteria,
                        RecordNumber expected) {
  double search_total = 0;
  double scan_total = 0;
  RecordNumber found = kNoRecord;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bool broken = false;
    found = search_next(criteria, 0, 1, &broken);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    search_total += seconds;
    state.SetIterationTime(seconds);
    state.PauseTiming();
    scan_total += plain_scan();
    state.ResumeTiming();
  }
  data_close_all();
  if (found != expected) state.SkipWithError("the search found somebody else");
  const double runs = static_cast<double>(state.iterations());
  state.counters["people"] = kPeople;
  state.counters["scan_ms"] = 1000 * scan_total / runs;
  state.counters["x_scan"] = search_total / scan_total;
  state.SetItemsProcessed(state.iterations() * kPeople);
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
  data_close_all();
  if (!indiv_open(false)) std::abort();
  search_beside_scan(state, criteria, kNoRecord);
}

void BM_SearchMatchingNobody(benchmark::State& state) { search_matching_nobody(state, false); }
BENCHMARK(BM_SearchMatchingNobody)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SearchMatchingNobodyExact(benchmark::State& state) { search_matching_nobody(state, true); }
BENCHMARK(BM_SearchMatchingNobodyExact)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SearchLastPerson(benchmark::State& state) {
  usetdir(search_data_dir());
  ufile_set_message_sink(&silent);
  config().set_flag(cfg::kExactNameMatch, false);
  data_close_all();
  if (!indiv_open(false)) std::abort();
  IndividualRecord criteria;
  const RecordNumber last = last_person_criteria(&criteria);
  if (last == kNoRecord) {
    state.SkipWithError("nobody to search for");
    return;
  }
  state.counters["rin"] = last;
  search_beside_scan(state, criteria, last);
}
BENCHMARK(BM_SearchLastPerson)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The keystroke through the whole program ----

// A data set of `people` in a directory of its own, made once.
const std::string& session_dir(std::uint32_t people) {
  static std::string* dirs[2] = {nullptr, nullptr};
  std::string*& dir = dirs[people == kPeople ? 0 : 1];
  if (dir == nullptr) {
    std::string templ = (std::filesystem::temp_directory_path() / "qln-keys-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    dir = new std::string(templ + "/");
    static std::vector<std::string>* made = new std::vector<std::string>();
    if (made->empty())
      std::atexit([] {
        for (const std::string& d : *made) std::filesystem::remove_all(d);
      });
    made->push_back(*dir);
    usetdir(*dir);
    ufile_set_message_sink(&silent);
    SampleSummary summary;
    if (!sample_data_generate({.people = people, .seed = 3}, &summary)) std::abort();
    data_close_all();
  }
  return *dir;
}

// The keys that fill the criteria screen with the last person's surname, given name and birth
// date (from the main menu: Maintain, Modify, Do not know RIN), and the number found.
std::string criteria_keys(const std::string& dir, RecordNumber* found) {
  usetdir(dir);
  ufile_set_message_sink(&silent);
  config_reset();
  data_close_all();
  if (!indiv_open(false)) std::abort();
  // The scan polls the break key: a host without keys answers.
  static HeadlessHost* quiet_host = new HeadlessHost();
  quiet_host->set_feeder([](HeadlessHost&, const ScreenBuffer&) { return false; });
  host_set(quiet_host);
  IndividualRecord criteria;
  *found = last_person_criteria(&criteria);
  const std::string surname = name_text(criteria.surname());
  const std::string given = name_text(criteria.given1());
  const std::string born = date_format(criteria.birth().date, 12, false);
  data_close_all();
  usetdir("");
  auto quoted = [](const std::string& t) { return "\"" + t + "\""; };
  return "ENTER " + quoted(surname) + " ENTER " + quoted(given) + " ENTER ENTER ENTER ENTER " +
         quoted(born);
}

// Seconds from F1 on the filled criteria screen to the next frame (the person found), averaged
// over `searches` searches of one session of the program.
double keystroke_seconds(std::uint32_t people, int searches, bool* right_person) {
  const std::string& dir = session_dir(people);
  RecordNumber expected = kNoRecord;
  const std::string fill = criteria_keys(dir, &expected);
  const std::string rin_text = "RIN:" + std::to_string(rin_of(expected));
  config_reset();
  console_reset();
  const std::string cwd = std::filesystem::current_path().string();
  if (chdir(dir.c_str()) != 0) std::abort();
  HeadlessHost host;
  int step = 0;
  int done = 0;
  double total = 0;
  *right_person = true;
  auto pressed = std::chrono::steady_clock::now();
  host.set_feeder([&](HeadlessHost& h, const ScreenBuffer& screen) {
    switch (step++ % 4) {
      case 0:  // the title screen, or the choice menu after the last search
        return h.queue_keys(done == 0 ? "ENTER \"2\" \"1\" \"2\"" : "\"2\"");
      case 1:
        if (done == searches) return false;
        return h.queue_keys(fill);
      case 2:
        pressed = std::chrono::steady_clock::now();
        return h.queue_keys("F1");
      default: {
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
        ++done;
        std::string row;
        for (int c = 0; c < kScreenCols; ++c) row += static_cast<char>(screen.at(2, c).ch);
        if (row.find(rin_text) == std::string::npos) *right_person = false;
        return h.queue_keys("\"N\" \"N\"");
      }
    }
  });
  (void)qln_run({"qln"}, host);
  if (chdir(cwd.c_str()) != 0) std::abort();
  config_reset();
  console_reset();
  ucloseall();
  usetdir("");
  return done > 0 ? total / done : 0;
}

void BM_SearchKeystrokeToFrame(benchmark::State& state) {
  constexpr int kSearches = 10;
  double big = 0;
  double small = 0;
  double scan = 0;
  bool right = true;
  for (auto _ : state) {
    const double seconds = keystroke_seconds(kPeople, kSearches, &right);
    big += seconds;
    state.SetIterationTime(seconds);
    state.PauseTiming();
    bool right_small = true;
    small += keystroke_seconds(1000, kSearches, &right_small);
    right = right && right_small;
    usetdir(session_dir(kPeople));
    if (!indiv_open(false)) std::abort();
    (void)plain_scan();  // warms the blocks
    scan += plain_scan();
    data_close_all();
    usetdir("");
    state.ResumeTiming();
  }
  if (!right) state.SkipWithError("the search showed somebody else");
  const double runs = static_cast<double>(state.iterations());
  state.counters["scan_ms"] = 1000 * scan / runs;
  state.counters["at_1000_ms"] = 1000 * small / runs;
  state.counters["x_floor"] = big / (scan + small);
}
BENCHMARK(BM_SearchKeystrokeToFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
