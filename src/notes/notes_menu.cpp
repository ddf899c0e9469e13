/*
 * Runs the notes screens around one copied record: notes_menu stores the chosen individual in
 * g_person, and the menu handlers, which take no parameters, work on that copy. Edits go through
 * notes_for_individual, which picks the shared file, a separate file or an external program by the
 * configuration. Printing passes from notes_print_menu through print_notes to notes_print, which
 * loads the notes again and has notes_print_lines select the lines before they reach the report.
 * The data files are closed between steps with data_close_all.
 */
#include "notes/notes_menu.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "base/config_block.h"
#include "base/format.h"
#include "base/product.h"
#include "console/form.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/identify.h"
#include "maintain/record_screens.h"
#include "notes/notes_editor.h"
#include "platform/file.h"
#include "platform/host.h"
#include "print/page_control.h"
#include "print/page_image.h"
#include "print/print_destination.h"
#include "store/data_set.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "values/date.h"

namespace {

constexpr int kHeaderRuleRow = 20;
constexpr int kHeaderRow = 21;
constexpr int kNameCol = 5;
constexpr int kNameWidth = 48;
// Both labels are six characters long, so they fill columns 55 to 60 and the date follows at once
// in column 61.
constexpr int kBirthLabelCol = 55;
constexpr int kBirthCol = 61;
constexpr int kDateSize = 17;  // 16 columns, the second year included when it fits
constexpr int kTitleNameWidth = 50;
constexpr int kTagCapacity = 26;
constexpr int kNotesPageLines = 66;
constexpr int kNotesPageColumns = 80;

// These values are also the choice numbers of kPrintMenu, which notes_print_menu passes on
// unchanged as the mode, so its entries must stay in this order.
constexpr int kPrintAll = 1;
constexpr int kPrintFamilyGroup = 2;
constexpr int kPrintTagged = 3;

bool separate_files() { return config().flag(cfg::kSeparateNoteFiles); }

std::array<std::uint8_t, 4> event_date_bytes(const EventData& event) {
  return {event.date[0], event.date[1], event.date[2], event.alt_year_offset};
}

// ---- The external editor ----

// Runs the configured editor on the person's note file; false when there is no usable ID
// (shown).
void run_external_editor(const IndividualBuffer& person, std::string_view editor) {
  const std::string name = note_file_name(person.record.id_number());
  // This also keeps an empty name away from notes_editor_argv, which reads the first character of
  // the name.
  if (name.empty()) return;
  // The editor would change the note file of a data set that takes no changes.
  if (data_set_read_only()) {
    data_set_refuse_change();
    return;
  }
  const std::vector<std::string> argv = notes_editor_argv(editor, name);
  cursor_shape(true);
  scr_flush();
  const int status = host().run_child(argv, {}, upath(".").path);
  // The editor may have changed the note file behind any block read ahead.
  file_discard_read_ahead();
  // The child has drawn over the screen, so it is repainted before the message; a zero or positive
  // status gives no message.
  scr_repaint();
  cursor_shape(false);
  if (status < 0) msg_wait(str_printf("Cannot run %s.", argv.front()));
}

// ---- The menus ----

IndividualBuffer g_person;  // the individual the notes menu works on

void edit_notes_entry() { notes_for_individual(&g_person, true); }

// With separate note files the person's notes are the file named by the ID number.
void delete_note_file() {
  const std::string name = note_file_name(g_person.record.id_number());
  std::vector<NoteLine> lines;
  if (name.empty() || !note_file_read(name, &lines)) return;
  if (lines.empty()) {
    msg_wait("There are no notes to delete.");
    return;
  }
  if (!are_you_sure()) return;
  if (data_set_read_only()) {
    data_set_refuse_change();
    return;
  }
  (void)uunlink(name);
}

void delete_notes_entry() {
  if (separate_files()) {
    delete_note_file();
    return;
  }
  if (g_person.record.notes_record() == kNoRecord) {
    msg_wait("There are no notes to delete.");
    return;
  }
  if (!are_you_sure()) return;
  data_close_all();
  // The record on disk is read again: the menu's copy may be older than the file.
  IndividualBuffer fresh;
  // Reading into a separate buffer leaves g_person as it was when the read fails, and then nothing
  // is deleted.
  if (indiv_read(fresh, g_person.number)) {
    g_person = fresh;
    (void)notes_delete_all(&g_person);
  }
  data_close_all();
}

void print_notes_entry() { notes_print_menu(g_person); }

constexpr MenuEntry kNotesMenu[] = {
    {.title = "Add/Modify Notes", .handler = &edit_notes_entry},
    {.title = "Delete All Notes", .handler = &delete_notes_entry},
    {.title = "Print Notes", .handler = &print_notes_entry},
    {.title = "Return to Notes--Find Individual Menu"},
    {.title = nullptr},
};

constexpr MenuEntry kFindIndividualMenu[] = {
    {.title = "Know RIN"},
    {.title = "Do not know RIN"},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

// Clears what a notes menu uses (rows 0-19, the message line, row 23) so the header stays.
void clear_above_header() {
  attr_normal();
  for (int r = 0; r < kHeaderRuleRow; ++r) scr_clear_line(r);
  msg_clear();
  scr_clear_line(23);
}

// Runs a notes menu below which the header stays visible.
int run_notes_menu(const MenuEntry* table, const char* title, const char* subtitle, int topic) {
  clear_above_header();
  // The guard needs a name so that it lives until menu_run has returned; an unnamed temporary
  // would be gone before the menu starts. The header must already be on the screen, as nothing
  // here draws it.
  ScopedMenuKeepRows keep(kHeaderRuleRow, kHeaderRow);
  return menu_run(table, title, subtitle, topic);
}

// ---- Printing ----

struct PrintLine {
  char text[kNotesPageColumns + 1];
};
constexpr FormField kPrintLine[] = {
    form_text_member<&PrintLine::text>(0, 0),
    form_end(),
};

constexpr MenuEntry kPrintMenu[] = {
    {.title = "Print All Notes"},
    {.title = "Print Family Group Notes"},
    {.title = "Print Tagged Notes"},
    {.title = "Return to Notes Menu"},
    {.title = nullptr},
};

// Whether a paragraph starting with `first` is printed.
bool paragraph_printed(std::string_view first, int mode, std::string_view tag) {
  const char mark = static_cast<char>(config().byte(cfg::kPrivateNoteChar));
  switch (mode) {
    case kPrintFamilyGroup:
      return first.empty() || first.front() != mark || config().flag(cfg::kPrintAllNotes);
    case kPrintTagged:
      // One mark is dropped, and only from this view, so the line still prints with it. With mark
      // '*' and tag "BIRTH", the text "*BIRTH at home" matches but "Birth at home" does not,
      // because case counts. A text shorter than the tag cannot match.
      if (!first.empty() && first.front() == mark) first.remove_prefix(1);
      return first.substr(0, tag.size()) == tag;
    default:
      return true;
  }
}

void print_notes(const IndividualBuffer& person, int mode) {
  std::array<char, kTagCapacity> tag{};
  if (mode == kPrintTagged) {
    (void)ask_line("Please input the tag string (maximum 25 characters): ", tag);
    msg_clear();
    // An empty tag would match every paragraph, so it is taken as giving up.
    if (tag[0] == '\0') return;
  }
  const std::string title =
      "Notes for " + person_name(person, kTitleNameWidth).substr(0, kTitleNameWidth);
  data_close_all();
  // Size, begin and start have to succeed in this order before any line is printed. The early
  // returns leave the job to pr_end_job, which notes_print_menu calls after print_notes however it
  // ended.
  if (!pr_size(kNotesPageLines, kNotesPageColumns) || !pr_begin()) return;
  if (!pr_start(title, "", "", "", 1, 1)) return;
  if (notes_print(mode, person, std::string_view(tag.data())) < 0) return;
  (void)pr_finish(true);
}

}  // namespace

// ---- The header and the main handler ----

void notes_header(const IndividualBuffer& person) {
  attr_normal();
  scr_clear();
  scr_goto(kHeaderRuleRow, 0);
  scr_repeat('-', 80);
  scr_goto(kHeaderRow, 0);
  scr_puts("Name:");
  attr_bold();
  scr_goto(kHeaderRow, kNameCol);
  scr_putn(person_name(person, kNameWidth), kNameWidth);
  attr_normal();
  const EventData birth = person.record.birth();
  const EventData christening = person.record.christening();
  // A date counts as absent when its first byte is zero. With neither date present the label stays
  // "Birth:" and the empty birth date is formatted.
  const bool use_christening = birth.date[0] == 0 && christening.date[0] != 0;
  scr_goto(kHeaderRow, kBirthLabelCol);
  scr_puts(use_christening ? " Chr.:" : "Birth:");
  attr_bold();
  scr_goto(kHeaderRow, kBirthCol);
  scr_puts(date_format(event_date_bytes(use_christening ? christening : birth), kDateSize, true));
  attr_normal();
}

void notes_menu() {
  for (;;) {
    data_close_all();
    const int choice =
        menu_run(kFindIndividualMenu, kProductTitle, "NOTES--FIND INDIVIDUAL MENU", 17);
    RecordNumber chosen = kNoRecord;
    if (choice == 1) {
      chosen = identify_by_rin(0, "(Notes)");
    } else if (choice == 2) {
      chosen = search_individual(0, "(Notes)");
    } else {
      data_close_all();
      return;
    }
    if (chosen == kNoRecord) continue;
    // The menu works on its own copy, so later use of the shared work buffer cannot change the
    // person under it.
    g_person = individual_work;
    data_close_all();
    notes_header(g_person);
    (void)run_notes_menu(kNotesMenu, nullptr, "NOTES", 18);
  }
}

void notes_for_individual(IndividualBuffer* person, bool write_back) {
  if (separate_files()) {
    const std::string editor = config().text(cfg::kNotesEditor);
    if (!editor.empty()) {
      run_external_editor(*person, editor);
    } else if (!note_file_name(person->record.id_number()).empty()) {
      notes_header(*person);
      save_quit_line();
      (void)notes_edit(person, write_back);
    }
    data_close_all();
    return;
  }
  help_topic = 51;
  notes_header(*person);
  save_quit_line();
  (void)notes_edit(person, write_back);
  data_close_all();
}

void notes_for_person(RecordNumber person) {
  IndividualBuffer p;
  data_close_all();
  if (indiv_read(p, person)) {
    data_close_all();
    // The buffer is local and gone on return, so the edit has to write the record itself.
    notes_for_individual(&p, true);
  }
  data_close_all();
}

void notes_after_saving(RecordNumber person) {
  individual_work.number = person;
  notes_for_individual(&individual_work, false);
}

// ---- Printing ----

void notes_print_menu(const IndividualBuffer& person) {
  std::vector<NoteLine> lines;
  // The lines loaded here only answer whether there are any; notes_print loads them anew for each
  // printing. A failed load counts as no notes.
  const bool has_notes = separate_files()
                             ? notes_load(person.record, &lines, true) && !lines.empty()
                             : person.record.notes_record() != kNoRecord;
  data_close_all();
  if (!has_notes) {
    msg_wait("There are no notes to print.");
    return;
  }
  for (;;) {
    const int mode = run_notes_menu(kPrintMenu, "PRINT NOTES", nullptr, 19);
    if (mode < kPrintAll || mode > kPrintTagged) break;
    print_notes(person, mode);
    pr_end_job();
  }
}

std::vector<std::string> notes_print_lines(std::span<const NoteLine> lines, int mode,
                                           std::string_view tag) {
  std::vector<std::string> out;
  // The first flag carries the decision made at a paragraph's first line to the lines after it;
  // the second makes the blank line a separator, not a heading. A printed paragraph of two lines,
  // a skipped one and a printed one of one line give four lines, the third blank.
  bool printing = false;
  bool printed_any = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const NoteLine& line = lines[i];
    if (line.text.empty()) break;
    // The first line opens a paragraph even when it is not marked as one, so the decision is made
    // before any output.
    if (i == 0 || line.paragraph) {
      printing = paragraph_printed(line.text, mode, tag);
      if (printing && printed_any) out.emplace_back();
      printed_any = printed_any || printing;
    }
    if (printing) out.push_back(line.text);
  }
  return out;
}

int notes_print(int mode, const IndividualBuffer& person, std::string_view tag) {
  std::vector<NoteLine> lines;
  if (!notes_load(person.record, &lines, true)) return 0;
  int printed = 0;
  for (const std::string& text : notes_print_lines(lines, mode, tag)) {
    PrintLine line{};
    // The line starts out all zero and at most 80 bytes are copied, so the text stays terminated;
    // a 95-byte line loses its last 15.
    std::memcpy(line.text, text.data(), std::min(text.size(), sizeof line.text - 1));
    if (!pr_lines(1, &line, kPrintLine)) return -1;
    ++printed;
  }
  return printed;
}

// Runs of blanks give no empty arguments, and quotes have no special meaning, so a program path
// with a blank in it is split. The text "edit  -w 70" with file "-12" gives edit, -w, 70 and
// ./-12. The name must not be empty.
std::vector<std::string> notes_editor_argv(std::string_view editor, std::string_view name) {
  std::vector<std::string> argv;
  std::size_t i = 0;
  while (i < editor.size()) {
    while (i < editor.size() && editor[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < editor.size() && editor[i] != ' ') ++i;
    if (i > start) argv.emplace_back(editor.substr(start, i - start));
  }
  argv.push_back((name.front() == '-' ? "./" : "") + std::string(name));
  return argv;
}
