// Notes of 2,000 lines: loading one from notes2.dat beside the floor of reading the file's bytes;
// saving it (a new chain written copy-on-write, the individual's record written, the old chain
// freed, all as one journaled change) beside the floor of one durable record write; and one
// keystroke in the editor over such a note: a letter typed (its line redrawn) and a move past the
// window's edge (the whole window redrawn), each with the loop's work before the next key.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/keys.h"
#include "console/menu.h"
#include "console/screen.h"
#include "notes/note_store.h"
#include "notes/notes_editor.h"
#include "platform/headless_host.h"
#include "platform/host.h"
#include "store/journal.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

constexpr int kLines = 2000;

void silent(std::string_view) {}

std::string* g_dir = nullptr;             // never freed: the exit handler still needs it
HeadlessHost* g_host = new HeadlessHost;  // never freed, like the console that uses it

std::vector<NoteLine> long_note() {
  std::vector<NoteLine> lines;
  for (int i = 0; i < kLines; ++i) {
    std::string text = "Line " + std::to_string(i) + " of the parish register, copied word for";
    text += " word.";
    lines.push_back({.paragraph = i % 20 == 0, .text = text});
  }
  return lines;
}

// A data set of one individual with a 2,000-line note, and the console on the headless host.
struct NotesBench {
  NotesBench() {
    std::string templ = (std::filesystem::temp_directory_path() / "qln-notes-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    g_dir = new std::string(templ + "/");
    std::atexit([] { std::filesystem::remove_all(*g_dir); });
    host_set(g_host);
    g_host->set_feeder([](HeadlessHost&, const ScreenBuffer&) { return false; });
    msg_set(22, attr_bold);
    scr_open();
    uinit(kRecordSlots);
    ufile_set_message_sink(&silent);
    usetdir(*g_dir);
    if (!data_files_create()) std::abort();
    person.number = indiv_alloc();
    person.record.set_surname(1);
    person.record.set_sex('F');
    if (person.number == kNoRecord || !indiv_write(person, person.number)) std::abort();
    if (!notes_save(&person, lines, true)) std::abort();
    data_close_all();
  }
  std::vector<NoteLine> lines = long_note();
  IndividualBuffer person;
};

NotesBench& bench() {
  static NotesBench b;
  return b;
}

// The floor: the bytes of notes2.dat read in one go (the note's chain is most of the file).
void BM_ReadNotesFileFloor(benchmark::State& state) {
  bench();
  const std::string path = *g_dir + "notes2.dat";
  std::size_t size = 0;
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ReadNotesFileFloor)->Unit(benchmark::kMicrosecond);

void BM_LoadNote2000Lines(benchmark::State& state) {
  NotesBench& b = bench();
  std::vector<NoteLine> lines;
  for (auto _ : state) {
    if (!notes_load(b.person.record, &lines)) std::abort();
    benchmark::DoNotOptimize(lines.data());
  }
  if (lines.size() != kLines) state.SkipWithError("note not whole");
}
BENCHMARK(BM_LoadNote2000Lines)->Unit(benchmark::kMicrosecond);

void BM_SaveNote2000Lines(benchmark::State& state) {
  NotesBench& b = bench();
  const std::uint64_t syncs = journal_sync_count();
  for (auto _ : state) {
    if (!notes_save(&b.person, b.lines, true)) std::abort();
    data_close_all();
  }
  state.counters["syncs"] = benchmark::Counter(static_cast<double>(journal_sync_count() - syncs) /
                                               static_cast<double>(state.iterations()));
  state.counters["records"] =
      static_cast<double>(std::filesystem::file_size(*g_dir + "notes2.dat") / kNoteRecordSize - 2);
}
BENCHMARK(BM_SaveNote2000Lines)->Unit(benchmark::kMicrosecond);

// The floor of any change that survives a power failure: one record of indiv2.dat written as a
// change of its own (journal written and synced, record written, data synced, journal removed).
void BM_OneDurableRecordWriteFloor(benchmark::State& state) {
  NotesBench& b = bench();
  const std::uint64_t syncs = journal_sync_count();
  for (auto _ : state) {
    if (!indiv_write(b.person, b.person.number)) std::abort();
    data_close_all();
  }
  state.counters["syncs"] = benchmark::Counter(static_cast<double>(journal_sync_count() - syncs) /
                                               static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OneDurableRecordWriteFloor)->Unit(benchmark::kMicrosecond);

// The editor over the note, the cursor on the window's last row in the middle of the note.
struct EditorAtMiddle {
  EditorAtMiddle() {
    editor.load(bench().lines);
    bool saved = false;
    for (int i = 0; i < 1000; ++i) editor.key(KEY_DOWN, &saved);
    editor.draw_window();
    editor.prepare_key();
  }
  NotesEditor editor;
};

void BM_EditorKeystrokeTyping(benchmark::State& state) {
  EditorAtMiddle e;
  bool saved = false;
  int typed = 0;
  for (auto _ : state) {
    // A letter replaces one at columns 0-69, then Home goes back: one line redrawn per key.
    const KeyCode k = typed % 70 == 69 ? KEY_HOME : static_cast<KeyCode>('a' + typed % 26);
    ++typed;
    e.editor.key(k, &saved);
    e.editor.prepare_key();
  }
  state.counters["lines"] = e.editor.line_count();
}
BENCHMARK(BM_EditorKeystrokeTyping)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_EditorKeystrokeScrolling(benchmark::State& state) {
  EditorAtMiddle e;
  bool saved = false;
  int pressed = 0;
  for (auto _ : state) {
    // Down at the bottom row scrolls the whole window; up again, twenty keys later, scrolls it
    // back.
    const KeyCode k = (pressed++ / 20) % 2 == 0 ? KEY_DOWN : KEY_UP;
    e.editor.key(k, &saved);
    e.editor.prepare_key();
  }
}
BENCHMARK(BM_EditorKeystrokeScrolling)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
