// The focus table over a generated family tree of 65,535 people: an AND focus with three
// conditions (sex, surname, a birth date span), a note-text focus over every person (one in ten
// has a three-line note in notes2.dat), and the two one after the other, as the user waits for
// the focus menu to come back. Beside them the floor: the plain scan that reads every record of
// indiv2.dat once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/bytes.h"
#include "focus/focus_table.h"
#include "notes/note_store.h"
#include "sample/sample_data.h"
#include "store/record_file.h"
#include "store/records.h"
#include "values/date.h"

namespace {

constexpr std::uint32_t kPeople = 65535;
constexpr std::uint32_t kNoteEvery = 10;

void silent(std::string_view) {}

std::string* g_dir = nullptr;  // never freed: the exit handler still needs it

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The header text of a record file, padded to its header area.
std::string header(std::uint32_t count, std::size_t area) {
  std::string h(1, ' ');
  h += std::to_string(count);
  h.resize(11, ' ');
  h += "0";
  h.resize(area, ' ');
  return h;
}

// Writes a note of three lines for every tenth person straight into notes2.dat (one record a
// note) and points the person's notes_record at it.
void add_notes(const std::string& dir) {
  std::string indiv = file_bytes(dir + "indiv2.dat");
  std::string notes = header(1, kNoteRecordSize) + std::string(kNoteRecordSize, '\0');
  std::uint32_t records = 1;
  for (std::uint32_t n = kNoteEvery; n <= kPeople; n += kNoteEvery) {
    std::string record(2, '\0');
    const std::string lines[] = {"Baptised at the parish church, witness " + std::to_string(n),
                                 "Will proved " + std::to_string(1700 + n % 200),
                                 n % 3 == 0 ? "Listed in the 1851 Census at home" : "No record"};
    for (const std::string& line : lines) record += '\1' + line + '\0';
    record += std::string(2, '\0');
    record.resize(kNoteRecordSize, '\0');
    notes += record;
    ++records;
    const std::size_t at =
        static_cast<std::size_t>(indiv_layout::kSize) * n + indiv_layout::kNotesRecord;
    indiv[at] = static_cast<char>(records & 0xFF);
    indiv[at + 1] = static_cast<char>(records >> 8);
  }
  notes.replace(0, kNoteRecordSize, header(records, kNoteRecordSize));
  std::ofstream(dir + "indiv2.dat", std::ios::binary) << indiv;
  std::ofstream(dir + kNotesFileName.data(), std::ios::binary) << notes;
}

const std::string& focus_data_dir() {
  if (g_dir == nullptr) {
    std::string templ = (std::filesystem::temp_directory_path() / "qln-focus-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    g_dir = new std::string(templ + "/");
    std::atexit([] { std::filesystem::remove_all(*g_dir); });
    uinit(kRecordSlots);
    usetdir(*g_dir);
    ufile_set_message_sink(&silent);
    SampleSummary summary;
    if (!sample_data_generate({.people = kPeople, .seed = 3}, &summary)) std::abort();
    ucloseall();
    add_notes(*g_dir);
  }
  return *g_dir;
}

// Women of the surname of person 1000 born after 1750.
IndividualRecord three_conditions() {
  IndividualBuffer sample;
  if (!indiv_read(sample, 1000)) std::abort();
  IndividualRecord criteria;
  criteria.set_sex('F');
  criteria.set_surname(sample.record.surname());
  std::array<std::uint8_t, 4> date{};
  if (!date_parse("AFT 1750", date, kDateKindEvent).empty()) std::abort();
  EventData birth;
  std::copy_n(date.begin(), 3, birth.date.begin());
  criteria.set_birth(birth);
  data_close_all();
  return criteria;
}

void prepare() {
  usetdir(focus_data_dir());
  ufile_set_message_sink(&silent);
  data_close_all();
}

void report(benchmark::State& state, const FocusTable& table) {
  state.counters["people"] = kPeople;
  state.counters["in_focus"] = static_cast<double>(table.count());
  state.SetItemsProcessed(state.iterations() * kPeople);
}

void BM_FocusFloorPlainScan(benchmark::State& state) {
  prepare();
  std::uint32_t live = 0;
  for (auto _ : state) {
    data_close_all();
    if (!indiv_open(false)) std::abort();
    ScopedDeletedCheckOff quiet;
    IndividualBuffer person;
    live = 0;
    for (std::uint32_t n = 1; n <= kPeople; ++n) {
      if (indiv_read(person, static_cast<RecordNumber>(n)) && !person.record.deleted()) ++live;
    }
    benchmark::DoNotOptimize(live);
  }
  data_close_all();
  state.counters["people"] = kPeople;
  state.SetItemsProcessed(state.iterations() * kPeople);
}
BENCHMARK(BM_FocusFloorPlainScan)->Unit(benchmark::kMillisecond);

void BM_FocusAndThreeConditions(benchmark::State& state) {
  prepare();
  const IndividualRecord criteria = three_conditions();
  FocusTable table;
  for (auto _ : state) {
    data_close_all();
    if (!focus_restore(table) || !focus_and(table, criteria)) std::abort();
  }
  data_close_all();
  if (table.count() == 0) state.SkipWithError("the criteria matched nobody");
  report(state, table);
}
BENCHMARK(BM_FocusAndThreeConditions)->Unit(benchmark::kMillisecond);

void BM_FocusNoteTextEverybody(benchmark::State& state) {
  prepare();
  FocusTable table;
  for (auto _ : state) {
    data_close_all();
    if (!focus_restore(table) || !focus_notes(table, "census")) std::abort();
  }
  data_close_all();
  if (table.count() == 0) state.SkipWithError("the note text was found nowhere");
  report(state, table);
}
BENCHMARK(BM_FocusNoteTextEverybody)->Unit(benchmark::kMillisecond);

void BM_FocusThreeConditionsThenNoteText(benchmark::State& state) {
  prepare();
  const IndividualRecord criteria = three_conditions();
  FocusTable table;
  for (auto _ : state) {
    data_close_all();
    if (!focus_restore(table) || !focus_and(table, criteria) || !focus_notes(table, "will")) {
      std::abort();
    }
  }
  data_close_all();
  report(state, table);
}
BENCHMARK(BM_FocusThreeConditionsThenNoteText)->Unit(benchmark::kMillisecond);

}  // namespace
