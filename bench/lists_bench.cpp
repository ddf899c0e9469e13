// The sorted name and place lists of a full data disk (65,535 generated people) printed to a
// disk file, the way a user runs them from the Sorted Lists menu, on the headless host. For
// scale, the system's sort command (LC_ALL=C sort -f) on the name list's keys written as text
// lines: BM_NameListToDisk reports the ratio of the two in its counter "x_sort". Each list also
// runs beside its floor in the same run: the data files read once whole, every name text decoded
// once, the same sort keys built in memory and sorted ("x_floor"). BM_NameListPeakMemory runs the
// real program on a copy of the set and reports its peak memory beside the peak of the same
// program sitting at the main menu.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include "bench_data_set.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/config_block.h"
#include "base/format.h"
#include "charts/family_group_record.h"
#include "charts/forms_type.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/menu.h"
#include "console/screen.h"
#include "lists/demographic_anomalies.h"
#include "lists/list_lines.h"
#include "lists/selection_lists.h"
#include "lists/sorted_lists.h"
#include "platform/headless_host.h"
#include "platform/printer_port.h"
#include "print/page_control.h"
#include "print/print_destination.h"
#include "sample/sample_data.h"
#include "store/name_dictionary.h"
#include "store/name_dictionary_screen.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/sort_engine.h"
#include "store/title_file.h"

extern char** environ;

namespace {

constexpr std::uint32_t kPeople = 65535;

std::string* g_dir = nullptr;  // never freed: the exit handler still needs it

// The data set and the program state the lists need, made once for every benchmark.
struct ListsBench {
  ListsBench() {
    g_dir = new std::string(bench_data_set(host, {.tag = "qln-lists", .people = kPeople}));
  }
  HeadlessHost host;
};

ListsBench& bench() {
  static ListsBench* b = new ListsBench();
  return *b;
}

// A fresh print file list.prn as the destination (Set Print Destination > Disk file).
void print_to_fresh_file() {
  pr_close_file();
  std::filesystem::remove(*g_dir + "list.prn");
  pr_set_print_file(*g_dir, "list.prn");
  if (!bench().host.queue_keys("\"2\" F1")) std::abort();
  set_print_destination();
  if (pr_destination() != PrintDestinationKind::kDiskFile) std::abort();
}

// Seconds of one run of a list into a fresh print file, and the file's size.
double run_list(void (*list)(), std::uintmax_t* bytes) {
  print_to_fresh_file();
  const auto start = std::chrono::steady_clock::now();
  list();
  pr_end_job();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  pr_close_file();
  *bytes = std::filesystem::file_size(*g_dir + "list.prn");
  return seconds;
}

// The name list's keys as text lines: list name and record number.
const std::string& name_keys_file() {
  static std::string* path = nullptr;
  if (path == nullptr) {
    path = new std::string(*g_dir + "keys.txt");
    std::ofstream out(*path);
    ScopedDeletedCheckOff quiet;
    for (std::uint32_t n = 1; n <= kPeople; ++n) {
      IndividualBuffer person;
      if (!indiv_read(person, static_cast<RecordNumber>(n)) || person.record.deleted()) continue;
      const NameSortRecord key = name_sort_record(person);
      out << get_text(key, name_sort_layout::kListName, name_sort_layout::kListNameWidth) << '\t'
          << n << '\n';
    }
    data_close_all();
  }
  return *path;
}

// The whole contents of a file.
std::string file_bytes(const std::string& path) {
  std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) std::abort();
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  return bytes;
}

// Seconds of LC_ALL=C sort -f on the keys file.
double run_sort_command() {
  return bench_sort_command_seconds(name_keys_file(), *g_dir + "keys.sorted");
}

// ---- The floors: the data files read once, the keys built in memory, sorted ----

// The data files read whole, with every name text decoded once.
struct FloorData {
  std::vector<std::string> names;  // by record number of name2.dat
  std::string people;              // the bytes of indiv2.dat
  std::size_t header = 0;          // bytes of indiv2.dat before record 1
  std::uint32_t count = 0;
};

FloorData floor_read() {
  FloorData d;
  const std::string names = file_bytes(*g_dir + std::string(kNameFileName));
  const std::size_t nsize = name_layout::kSize;
  const std::size_t nheader = (kHeaderTextSize + nsize - 1) / nsize * nsize;
  const std::span<const std::uint8_t> nbytes(reinterpret_cast<const std::uint8_t*>(names.data()),
                                             names.size());
  d.names.resize(names.size() / nsize + 1);
  for (std::size_t at = nheader, n = 1; at + nsize <= names.size(); at += nsize, ++n) {
    d.names[n] = get_text(nbytes, at + name_layout::kText, name_layout::kTextWidth);
  }
  const bool capitals = config().flag(cfg::kUppercaseSurnames);
  if (capitals) {
    // Surnames are shown in capitals: the floor pays for it once per text, not per person.
    for (std::string& t : d.names) {
      for (char& c : t) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  d.people = file_bytes(*g_dir + "indiv2.dat");
  const std::size_t isize = indiv_layout::kSize;
  d.header = (kHeaderTextSize + isize - 1) / isize * isize;
  d.count = static_cast<std::uint32_t>((d.people.size() - d.header) / isize);
  return d;
}

std::string_view floor_text(const FloorData& d, std::uint16_t n) {
  return n < d.names.size() ? std::string_view(d.names[n]) : std::string_view();
}

// Record n of indiv2.dat.
IndividualRecord floor_person(const FloorData& d, std::uint32_t n) {
  IndividualRecord r;
  std::memcpy(r.bytes().data(), d.people.data() + d.header + (n - 1) * indiv_layout::kSize,
              indiv_layout::kSize);
  return r;
}

// The list name of a person in `width` columns, as the lists compose it, with `suffix`.
std::string floor_list_name(const FloorData& d, const IndividualRecord& r, int width,
                            std::string_view suffix) {
  const std::array<NamePart, 5> table = {{{floor_text(d, r.surname()), ','},
                                          {floor_text(d, r.given1()), ' '},
                                          {floor_text(d, r.given2()), ' '},
                                          {floor_text(d, r.given3()), ' '},
                                          {floor_text(d, r.title()), 0}}};
  constexpr std::array<std::uint8_t, 5> kPriority = {1, 2, 3, 4, 5};
  return name_format(width, kPriority, table, suffix);
}

// Seconds of the name list's floor.
double run_name_floor() {
  const auto start = std::chrono::steady_clock::now();
  const FloorData d = floor_read();
  std::vector<NameSortRecord> keys;
  keys.reserve(d.count);
  for (std::uint32_t n = 1; n <= d.count; ++n) {
    const IndividualRecord r = floor_person(d, n);
    if (r.deleted()) continue;
    NameSortRecord key{};
    put_text(key, name_sort_layout::kListName, name_sort_layout::kListNameWidth,
             floor_list_name(d, r, name_sort_layout::kListNameWidth, ""));
    put_u16le(key, name_sort_layout::kRecordNumber, static_cast<std::uint16_t>(n));
    keys.push_back(key);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const NameSortRecord& a, const NameSortRecord& b) {
    return sort_compare_nocase(a.data(), b.data(), name_sort_layout::kSize) < 0;
  });
  benchmark::DoNotOptimize(keys.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of the place list's floor: four keys per person, one per event with a place.
double run_place_floor() {
  const auto start = std::chrono::steady_clock::now();
  const FloorData d = floor_read();
  std::vector<PlaceSortRecord> keys;
  keys.reserve(static_cast<std::size_t>(d.count) * 4);
  const bool rins = config().flag(cfg::kPrintRins) && !config().flag(cfg::kPrintIdNumbers);
  for (std::uint32_t n = 1; n <= d.count; ++n) {
    const IndividualRecord r = floor_person(d, n);
    if (r.deleted()) continue;
    std::string suffix;
    if (config().flag(cfg::kPrintIdNumbers)) {
      std::string id = r.id_number();
      while (!id.empty() && id.back() == ' ') id.pop_back();
      suffix = "-" + id;
    } else if (rins) {
      suffix = str_printf("-%ld", static_cast<long>(rin_of(static_cast<RecordNumber>(n))));
    }
    const std::string name = floor_list_name(d, r, place_sort_layout::kListNameWidth, suffix);
    const std::pair<char, EventData> events[] = {
        {'B', r.birth()}, {'C', r.christening()}, {'D', r.death()}, {'U', r.burial()}};
    for (const auto& [letter, event] : events) {
      const std::array<NamePart, 4> table = {{{floor_text(d, event.place[0]), ','},
                                              {floor_text(d, event.place[1]), ','},
                                              {floor_text(d, event.place[2]), ','},
                                              {floor_text(d, event.place[3]), ','}}};
      std::string place = name_format(
          place_sort_layout::kPlaceWidth,
          event.place[3] != kNoRecord ? kPlacePriorityWithLevel4 : kPlacePriorityWithoutLevel4,
          table, "");
      place.erase(0, place.find_first_not_of(','));
      if (place.empty()) continue;
      PlaceSortRecord key{};
      put_text(key, place_sort_layout::kPlace, place_sort_layout::kPlaceWidth, place);
      put_text(key, place_sort_layout::kListName, place_sort_layout::kListNameWidth, name);
      key[place_sort_layout::kEvent] = static_cast<std::uint8_t>(letter);
      put_u16le(key, place_sort_layout::kRecordNumber, static_cast<std::uint16_t>(n));
      const auto date = event_date_bytes(event);
      std::copy(date.begin(), date.end(), key.begin() + place_sort_layout::kDate);
      keys.push_back(key);
    }
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const PlaceSortRecord& a, const PlaceSortRecord& b) {
                     return place_sort_compare(a.data(), b.data(), place_sort_layout::kSize) < 0;
                   });
  benchmark::DoNotOptimize(keys.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void list_benchmark(benchmark::State& state, void (*list)(), bool with_sort_ratio,
                    double (*floor)() = nullptr) {
  bench();
  std::uintmax_t bytes = 0;
  double list_total = 0;
  double sort_total = 0;
  double floor_total = 0;
  for (auto _ : state) {
    const double seconds = run_list(list, &bytes);
    list_total += seconds;
    state.SetIterationTime(seconds);
    if (floor != nullptr) {
      state.PauseTiming();
      floor_total += floor();
      state.ResumeTiming();
    }
    if (with_sort_ratio) {
      state.PauseTiming();
      const double s = run_sort_command();
      state.ResumeTiming();
      if (s < 0) {
        state.SkipWithError("sort could not be run");
        return;
      }
      sort_total += s;
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  if (with_sort_ratio && sort_total > 0) {
    state.counters["sort_ms"] = 1000 * sort_total / static_cast<double>(state.iterations());
    state.counters["x_sort"] = list_total / sort_total;
  }
  if (floor != nullptr && floor_total > 0) {
    state.counters["floor_ms"] = 1000 * floor_total / static_cast<double>(state.iterations());
    state.counters["x_floor"] = list_total / floor_total;
  }
  state.SetItemsProcessed(state.iterations() * kPeople);
}

void BM_NameListToDisk(benchmark::State& state) {
  list_benchmark(state, &sorted_list_name, true, &run_name_floor);
}
BENCHMARK(BM_NameListToDisk)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlaceListToDisk(benchmark::State& state) {
  list_benchmark(state, &sorted_list_place, false, &run_place_floor);
}
BENCHMARK(BM_PlaceListToDisk)->UseManualTime()->Unit(benchmark::kMillisecond);

// The name list to a spooler (|cat, whose output is dropped), beside the same list to a disk
// file in the same run: "x_disk" is the ratio of the two.
void BM_NameListToSpooler(benchmark::State& state) {
  bench();
  config().set_byte(cfg::kFormsType, 'C');
  double spooler_total = 0;
  double disk_total = 0;
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    pr_close_file();  // the printer
    ::setenv("QLN_PRINTER", "|cat", 1);
    const auto start = std::chrono::steady_clock::now();
    sorted_list_name();
    pr_end_job();
    printer_wait_spoolers(60000);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    spooler_total += seconds;
    state.SetIterationTime(seconds);
    state.PauseTiming();
    disk_total += run_list(&sorted_list_name, &bytes);
    state.ResumeTiming();
  }
  state.counters["disk_ms"] = 1000 * disk_total / static_cast<double>(state.iterations());
  state.counters["x_disk"] = spooler_total / disk_total;
  state.SetItemsProcessed(state.iterations() * kPeople);
}
BENCHMARK(BM_NameListToSpooler)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Peak memory of the whole program ----

// A copy of the set's data files in a directory of its own (the benchmark's own set is open and
// locked by this process), with the scripts the program is run with.
const std::string& memory_dir() {
  static std::string* dir = nullptr;
  if (dir == nullptr) {
    dir = new std::string(*g_dir + "memory/");
    std::filesystem::create_directories(*dir);
    for (const char* name :
         {"indiv2.dat", "marr2.dat", "name2.dat", "namadd2.dat", "reptitl2.dat", "notes2.dat"}) {
      if (std::filesystem::exists(*g_dir + name)) {
        std::filesystem::copy_file(*g_dir + name, *dir + name,
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
    // Forms and Reports > Sorted Lists > Name, to a disk file (print.dat); and only Return at
    // the title screen, which leaves the program at the main menu until the input ends.
    std::ofstream(*dir + "name_list.txt")
        << "KEYS ENTER \"6\" \"1\" \"2\" F1\nKEYS \"4\" \"3\"\nEOF\n";
    std::ofstream(*dir + "idle.txt") << "KEYS ENTER\nEOF\n";
  }
  return *dir;
}

// A program beside this benchmark's binary.
std::string program_path(const char* name) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : (self.parent_path() / name).string();
}

// Runs the program headless in the memory directory with `script` as its input, through
// qln_peak_rss (which starts it from a small process, so its peak is its own); the peak resident
// memory in KB (0 when it could not be run) and the seconds.
long run_program_peak_kb(const std::string& script, double* seconds) {
  const std::string dir = memory_dir();
  std::filesystem::remove(dir + "print.dat");
  std::string helper = program_path("qln_peak_rss");
  std::string program = program_path("qln");
  const std::string input = dir + script;
  const std::string output = dir + "peak.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::string backend = "QLN_BACKEND=headless";
  std::string locale = "LC_ALL=C";
  char* argv[] = {helper.data(), program.data(), nullptr};
  char* envp[] = {backend.data(), locale.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return 0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long kb = 0;
  std::ifstream(output) >> kb;
  return kb;
}

// The name list printed by the whole program (time: the session) beside the same program's
// peak at the main menu on the same set; the list's file must come out whole.
void BM_NameListPeakMemory(benchmark::State& state) {
  bench();
  long peak = 0;
  long idle = 0;
  for (auto _ : state) {
    double seconds = 0;
    const long kb = run_program_peak_kb("name_list.txt", &seconds);
    state.SetIterationTime(seconds);
    state.PauseTiming();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(memory_dir() + "print.dat", ec);
    double idle_seconds = 0;
    const long idle_kb = run_program_peak_kb("idle.txt", &idle_seconds);
    state.ResumeTiming();
    if (kb == 0 || idle_kb == 0 || ec || size == 0) {
      state.SkipWithError("the program could not be run");
      return;
    }
    peak = std::max(peak, kb);
    idle = std::max(idle, idle_kb);
  }
  state.counters["peak_kb"] = static_cast<double>(peak);
  state.counters["idle_kb"] = static_cast<double>(idle);
  state.counters["list_kb"] = static_cast<double>(peak - idle);
}
BENCHMARK(BM_NameListPeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortCommandOnNameKeys(benchmark::State& state) {
  bench();
  for (auto _ : state) {
    const double s = run_sort_command();
    if (s < 0) {
      state.SkipWithError("sort could not be run");
      return;
    }
    state.SetIterationTime(s);
  }
}
BENCHMARK(BM_SortCommandOnNameKeys)->UseManualTime()->Unit(benchmark::kMillisecond);

// The possible duplicates (a SOUNDEX key per person, sorted) and the demographic anomalies (every
// person, then every family with its children) on the same disk; their floor is the plain scan
// of every individual and marriage record below.
void BM_DuplicatesListToDisk(benchmark::State& state) {
  list_benchmark(state, &list_duplicates, false);
}
BENCHMARK(BM_DuplicatesListToDisk)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AnomaliesListToDisk(benchmark::State& state) {
  list_benchmark(state, &demographic_anomalies, false);
}
BENCHMARK(BM_AnomaliesListToDisk)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScanIndividualsAndMarriages(benchmark::State& state) {
  bench();
  for (auto _ : state) {
    ScopedDeletedCheckOff quiet;
    std::uint32_t live = 0;
    for (std::uint32_t n = 1; n <= kPeople; ++n) {
      IndividualBuffer person;
      if (indiv_read(person, static_cast<RecordNumber>(n)) && !person.record.deleted()) ++live;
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
  }
}
BENCHMARK(BM_ScanIndividualsAndMarriages)->Unit(benchmark::kMillisecond);

// Family group records of every family of the disk (letter size with the ordinance columns,
// no notes) into one disk file, as the cascade and the printed lists of forms print them. The
// counters split the time between gathering the families (reading the records, the names and
// the patron record) and composing and sending the pages; the floors beside it are the plain
// scan above and BM_WriteFgrFileBytes, the same number of bytes written to a file in the same
// chunks.
struct FgrTimes {
  double gather = 0;
  double print = 0;
  int families = 0;
};
FgrTimes g_fgr_times;

void fgr_every_family() {
  g_fgr_times = {};
  if (!marr_open(false)) return;
  const std::uint32_t marriages = ubeof(data_files.marr) - 1;
  if (!pr_begin()) return;
  const FgrNotesChoice no_notes;
  FgrFamily family;
  for (std::uint32_t n = 1; n <= marriages; ++n) {
    MarriageBuffer m;
    {
      ScopedDeletedCheckOff quiet;
      if (!marr_read(m, static_cast<RecordNumber>(n)) || m.record.deleted()) continue;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!fgr_gather(static_cast<RecordNumber>(n), kFormsLetterOrdinances, &family)) continue;
    const auto gathered = std::chrono::steady_clock::now();
    if (!fgr_print(family, kFormsLetterOrdinances, no_notes)) break;
    const auto printed = std::chrono::steady_clock::now();
    g_fgr_times.gather += std::chrono::duration<double>(gathered - start).count();
    g_fgr_times.print += std::chrono::duration<double>(printed - gathered).count();
    ++g_fgr_times.families;
  }
  data_close_all();
}

void BM_FamilyGroupRecordsToDisk(benchmark::State& state) {
  bench();
  config().set_byte(cfg::kFormsSize, 'L');
  std::uintmax_t bytes = 0;
  FgrTimes total;
  for (auto _ : state) {
    state.SetIterationTime(run_list(&fgr_every_family, &bytes));
    total.gather += g_fgr_times.gather;
    total.print += g_fgr_times.print;
    total.families = g_fgr_times.families;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["families"] = total.families;
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["gather_ms"] = 1000 * total.gather / runs;
  state.counters["print_ms"] = 1000 * total.print / runs;
  state.SetItemsProcessed(state.iterations() * total.families);
}
BENCHMARK(BM_FamilyGroupRecordsToDisk)->UseManualTime()->Unit(benchmark::kMillisecond);

// The I/O floor: the bytes of the last family group record file written again, 64 KiB a write.
void BM_WriteFgrFileBytes(benchmark::State& state) {
  bench();
  std::uintmax_t bytes = 0;
  (void)run_list(&fgr_every_family, &bytes);
  const std::string data = file_bytes(*g_dir + "list.prn");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::FILE* out = std::fopen((*g_dir + "copy.prn").c_str(), "wb");
    if (out == nullptr) std::abort();
    for (std::size_t at = 0; at < data.size(); at += 65536) {
      (void)std::fwrite(data.data() + at, 1, std::min<std::size_t>(65536, data.size() - at), out);
    }
    std::fclose(out);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["bytes"] = static_cast<double>(data.size());
}
BENCHMARK(BM_WriteFgrFileBytes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
