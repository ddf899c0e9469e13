#include "frame/statistics.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/config_block.h"
#include "console/menu.h"
#include "console/screen.h"
#include "notes/note_store.h"
#include "platform/file.h"
#include "platform/host.h"
#include "platform/screen_buffer.h"
#include "store/heap_sort.h"
#include "store/name_dictionary.h"
#include "store/patron_file.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_file.h"

namespace {

struct DataFileRow {
  const char* label;
  std::string_view name;
  std::size_t record_size;
};

// In the order the screen shows them.
constexpr std::array<DataFileRow, 6> kRows = {{
    {"Individual", kIndivFileName, indiv_layout::kSize},
    {"Marriage", kMarrFileName, marr_layout::kSize},
    {"Name", kNameFileName, name_layout::kSize},
    {"Note", kNotesFileName, static_cast<std::size_t>(kNoteRecordSize)},
    {"Report Title", kTitleFileName, title_layout::kSize},
    {"Patron Name", kPatronFileName, patron_layout::kSize},
}};

// Opens the file (its failure shown by the record layer) and reads its figures.
bool file_statistics(const DataFileRow& row, FileStatistics* out) {
  const int slot = uopen(row.name, UF_READ | UF_HEADER, static_cast<int>(row.record_size));
  if (slot == kNoSlot) return false;
  out->records = ubeof(slot) - 1;
  FileStatus status;
  if (file_status(ufile_slot(slot)->file, &status) == 0) {
    out->size = status.size;
    out->modified = file_time_text(status.modified);
  }
  uclose(slot);
  return true;
}

void bold_at(int row, int col, std::string_view text) {
  attr_bold();
  scr_goto(row, col);
  scr_puts(text);
  attr_normal();
}

// A number right-justified in `width` columns (wider when it needs more), blank when 0.
void number_at(int row, int col, int width, long value) {
  attr_bold();
  scr_goto(row, col);
  if (value != 0) {
    scr_printf("%*ld", width, value);
  } else {
    scr_repeat(' ', width);
  }
  attr_normal();
}

}  // namespace

void statistics() {
  data_close_all();
  std::uint64_t free_bytes = 0;
  if (file_free_space(u_data_dir(), &free_bytes) != 0) free_bytes = 0;
  const std::size_t memory = memory_probe();
  std::array<FileStatistics, kRows.size()> files;
  // Notes kept in separate files have no notes2.dat: the Note line stays empty then.
  const bool separate_notes = config().flag(cfg::kSeparateNoteFiles);
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (kRows[i].name == kNotesFileName && separate_notes) continue;
    if (!file_statistics(kRows[i], &files[i])) {
      data_close_all();
      return;
    }
  }
  data_close_all();
  attr_normal();
  scr_clear();
  help_topic = 84;
  bold_at(1, 35, "----------");
  bold_at(2, 35, "STATISTICS");
  bold_at(3, 35, "----------");
  scr_goto(5, 25);
  scr_puts("Data Disk:");
  // The configured data path, or the directory it stands for when it names none.
  // A path longer than the rest of the row keeps its end, the part that names the family.
  const std::string configured = config().text(cfg::kDataPath);
  std::string dir = configured.empty() ? file_canonical(upath(".").path) : configured;
  constexpr auto kPathWidth = static_cast<std::size_t>(kScreenCols - 36);
  if (dir.size() > kPathWidth) dir = "..." + dir.substr(dir.size() - (kPathWidth - 3));
  bold_at(5, 36, dir);
  scr_goto(6, 11);
  scr_puts("Free Space on Data Disk:");
  number_at(6, 36, 9, static_cast<long>(free_bytes));
  scr_goto(7, 13);
  scr_puts("Free Memory Available:");
  number_at(7, 36, 9, static_cast<long>(memory));
  scr_goto(9, 15);
  scr_puts("FILE   Records    Disk Space         Modified");
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const int row = 10 + static_cast<int>(i);
    const std::string_view label = kRows[i].label;
    scr_goto(row, 20 - static_cast<int>(label.size()));
    scr_puts(label);
    number_at(row, 21, 7, static_cast<long>(files[i].records));
    number_at(row, 34, 7, static_cast<long>(files[i].size));
    bold_at(row, 47, files[i].modified);
  }
  msg_wait("");
}

void command_shell() {
  const char* shell = std::getenv("SHELL");
  const std::vector<std::string> argv = {shell != nullptr && *shell != '\0' ? shell : "/bin/sh"};
  // The prompt says how to come back: PROMPT for the command interpreters that read it, PS1
  // for the POSIX shells. Only the child's environment gets them.
  const std::vector<std::string> env = {"PROMPT=Enter 'EXIT' to return to QLN$_$P$G",
                                        "PS1=Enter 'exit' to return to QLN> "};
  scr_save();
  (void)host().run_child(argv, env, "");
  scr_restore();
  scr_repaint();
}
