/*
 * Runs the menu that narrows a set of people step by step and then browses or prints it.
 * focus_menu owns the one FocusTable and lends it to each operation, so successive filters work on
 * what the earlier ones left. A filter screen collects its input first, then opens the individual
 * file, runs the filter and closes the data files again. The screens also talk through globals:
 * help_topic selects the help, current_rin the record being edited and browser_person the person
 * on display.
 */
#include "focus/focus_screen.h"

#include <array>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/product.h"
#include "console/form.h"
#include "console/help.h"
#include "console/menu.h"
#include "console/screen.h"
#include "focus/user_report_screen.h"
#include "lists/summaries.h"
#include "maintain/identify.h"
#include "maintain/info_displays.h"
#include "maintain/pedigree_view.h"
#include "maintain/record_screens.h"
#include "notes/notes_menu.h"
#include "print/page_control.h"
#include "print/print_destination.h"

namespace {

constexpr const char* kEmptyTable = "\aNo individuals in focus table.";
constexpr const char* kFocusing = "Focusing...";

// The numbers are the 1-based positions of the entries in focus_menu's menu array, so an entry
// moved or inserted there needs the same change here.
enum MenuChoice {
  kRestore = 1,
  kAnd,
  kOr,
  kNotes,
  kBrowse,
  kReport,
  kLeave,
};

// The criteria form of an AND (topic 76) or OR (77) focus; true when the user began the focus.
bool criteria_form(IndividualRecord* criteria, int topic) {
  // The form edits a blank search pattern, not a stored person, so no record number is current
  // while it is up.
  current_rin = kNoRecord;
  criteria->clear();
  return edit_criteria_form(*criteria, true,
                            {.corner = "(Focus)",
                             .save_label = "BEGIN FOCUS",
                             .quit_label = "QUIT WITHOUT FOCUSING",
                             .message = "Please input fields you wish to focus on.",
                             .topic = topic});
}

// Quitting the form or failing to open the file leaves the table untouched. The file is opened
// before the message so that a failure does not show "Focusing..."; the filter opens it again
// itself and leaves it open, hence the close at the end.
void run_filter(FocusTable& table, bool (*filter)(FocusTable&, const IndividualRecord&),
                int topic) {
  IndividualRecord criteria;
  if (!criteria_form(&criteria, topic)) return;
  if (!indiv_open(false)) return;
  msg_show(kFocusing);
  (void)filter(table, criteria);
  data_close_all();
}

// The browse's menu line: the words, the two arrows and eXit.
void browse_menu_line() {
  attr_normal();
  scr_clear_line(22);
  scr_goto(22, 0);
  scr_puts("Select:  Edit    Notes    Print    <Home>    <End>   ");
  // The left arrow is the escape byte, which the ANSI method cannot show.
  scr_repeat(scr_mode() >= 2 ? '<' : 0x1B, 1);
  scr_puts("   ");
  scr_repeat(0x1A, 1);
  scr_puts("    eXit");
  scr_clear_line(23);
}

void edit_person(RecordNumber n) {
  IndividualBuffer person;
  if (!indiv_read(person, n)) return;
  // A married person keeps the sex the marriages give: changing it would cut the chain of his or
  // her marriages.
  char sex = 0;
  std::string corner;
  if (person.record.own_marriage() != kNoRecord) married_role(person, &sex, &corner);
  current_rin = n;
  (void)edit_individual_screen(kScreenExisting, sex, "");
}

void print_summary(RecordNumber n) {
  if (pr_begin()) (void)print_individual_summary(n);
  pr_end_job();
}

}  // namespace

void focus_and_screen(FocusTable& table) { run_filter(table, &focus_and, 76); }
void focus_or_screen(FocusTable& table) { run_filter(table, &focus_or, 77); }

void focus_notes_screen(FocusTable& table) {
  std::array<char, 80> text{};
  const FormField form[] = {
      form_label(5, 31, "------------------"),
      form_label(6, 31, "FOCUS ON NOTE TEXT"),
      form_label(7, 31, "------------------"),
      form_label(9, 0, "Enter the text you wish to search for:"),
      form_edit_field(11, 0, kFieldText, 80, text),
      form_end(),
  };
  attr_normal();
  scr_clear();
  help_topic = 78;
  form_draw(0, 0, form, nullptr);
  fkey_line(23, "BEGIN FOCUS", "QUIT WITHOUT FOCUSING");
  const FormValidator* saved = form_validators();
  // The search text is edited without the validators in force. They are put back straight after
  // the edit, before the key is looked at, so that quitting restores them too.
  form_set_validators(nullptr);
  const KeyCode key = form_edit(0, 0, form, nullptr, nullptr);
  form_set_validators(saved);
  if (key != KEY_SAVE) return;
  if (!indiv_open(false)) return;
  msg_show(kFocusing);
  // The text may fill all 80 bytes and then has no terminator, so the scan stops at the array's
  // size as well as at a NUL.
  std::size_t length = 0;
  while (length < text.size() && text[length] != '\0') ++length;
  (void)focus_notes(table, std::string_view(text.data(), length));
  data_close_all();
}

// Each pass redraws the person in browser_person, acts on one key and closes the data files.
// Moving past either end stays put, because next() and prev() return their argument when nothing
// is found. An empty table gives kNoRecord from first(), so the loop is not entered.
void focus_browse(const FocusTable& table) {
  browser_person = table.first();
  while (browser_person != kNoRecord) {
    // Set again on each pass, since the screens opened from here may leave another topic behind.
    help_topic = 79;
    PedigreeView view;
    (void)show_individual_info(view);
    browse_menu_line();
    const KeyCode key = kbd_getkey_upper();
    const RecordNumber person = browser_person;
    switch (key) {
      case 'E':
        edit_person(person);
        break;
      case 'N':
        notes_for_person(person);
        break;
      case 'P':
        print_summary(person);
        break;
      case KEY_HOME:
        browser_person = table.first();
        break;
      case KEY_END:
        browser_person = table.last();
        break;
      case KEY_LEFT:
        browser_person = table.prev(person);
        break;
      case KEY_RIGHT:
        browser_person = table.next(person);
        break;
      default:
        browser_person = kNoRecord;
        break;
    }
    data_close_all();
    // Keeps the position within the table's bound; kNoRecord, which ends the loop, is below it and
    // passes unchanged.
    if (browser_person > table.last_record()) browser_person = table.last_record();
  }
}

void focus_menu() {
  std::unique_ptr<FocusTable> table(new (std::nothrow) FocusTable);
  if (table == nullptr) {
    msg_wait("Not enough memory to focus.");
    return;
  }
  (void)focus_restore(*table);
  for (;;) {
    data_close_all();
    // Rebuilt on each pass so that the title shows the count after the last filter. The menu entry
    // holds just a pointer into this string, which must therefore outlive menu_run.
    const std::string browse =
        str_printf("Browse using focus table (%u individuals)", table->count());
    const MenuEntry menu[] = {
        {.title = "Restore all individuals to focus table"},
        {.title = "AND Focus (match on ALL fields)"},
        {.title = "OR Focus (match on ANY fields)"},
        {.title = "Focus on Note Text"},
        {.title = browse.c_str()},
        {.title = "User-Defined Report"},
        {.title = "Return to Previous Menu"},
        {.title = nullptr},
    };
    const int choice =
        menu_run(menu, kProductTitle, "FOCUS SEARCH and USER-DEFINED REPORT MENU", 27);
    switch (choice) {
      case kRestore:
        (void)focus_restore(*table);
        break;
      case kAnd:
        focus_and_screen(*table);
        break;
      case kOr:
        focus_or_screen(*table);
        break;
      case kNotes:
        focus_notes_screen(*table);
        break;
      // Both choices need somebody in focus, so they share the check for an empty table, which is
      // also what a failed restore at entry leads to.
      case kBrowse:
      case kReport:
        if (table->count() == 0) {
          msg_wait(kEmptyTable);
        } else if (choice == kBrowse) {
          focus_browse(*table);
        } else {
          user_report(*table);
          pr_end_job();
        }
        break;
      default:
        data_close_all();
        return;
    }
  }
}
