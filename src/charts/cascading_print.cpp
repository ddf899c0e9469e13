/*
 * Prints a run of linked pedigree charts, the family group records of the couples met on them and
 * a name index, and separately prints family records or entry forms for typed lists of numbers.
 * The cascade's menus and options form leave their answers in g_run, and the handler picked last
 * runs cascade_print between chart_print_start and chart_print_end. cascade_print prints a chart
 * page and gathers the next from the queue in turn, and the tables filled on the way supply the
 * families and the index. The typed lists go through read_list and records_of, which turn text
 * into record numbers, before the printing loops. Those loops pass over a record that cannot be
 * gathered but stop at a printing failure.
 */
#include "charts/cascading_print.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/config_block.h"
#include "base/format.h"
#include "charts/chart_lines.h"
#include "charts/entry_forms.h"
#include "charts/forms_type.h"
#include "charts/pedigree_chart.h"
#include "charts/pedigree_gather.h"
#include "console/field_format.h"
#include "console/form.h"
#include "console/help.h"
#include "console/menu.h"
#include "console/screen.h"
#include "lists/list_lines.h"
#include "lists/report_start.h"
#include "print/page_control.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/sort_engine.h"
#include "store/title_file.h"

namespace {

constexpr const char* kCascadeTitle = "CASCADING PEDIGREE PRINT";
constexpr std::string_view kNoMemory = "Not enough memory for cascading pedigree print.";
constexpr int kFormsTopic = 32;
constexpr int kSelectTopic = 33;
constexpr int kIndexTopic = 105;

// ---- The pedigree chart index ----

// One sort record: the list name (32, zero-padded), the individual's record number, the chart
// number (16 bits each) and the position.
namespace index_layout {
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kNameWidth = 32;
inline constexpr std::size_t kPerson = 32;
inline constexpr std::size_t kChart = 34;
inline constexpr std::size_t kPosition = 36;
inline constexpr std::size_t kSize = 37;
// The two 16-bit numbers take bytes 32-33 and 34-35 and the position is the single last byte, 36.
// These checks cover the end of the name and the end of the record, but not the place of kChart,
// so a change of field widths has to keep that right by hand.
static_assert(kName + kNameWidth == kPerson);
static_assert(kPosition + 1 == kSize);
}  // namespace index_layout

// The list name without the RIN or ID number the configuration may add to names.
std::string plain_list_name(const IndividualBuffer& person, int width) {
  // The number is cleared in a copy, so the caller's buffer keeps its own.
  IndividualBuffer head = person;
  head.number = kNoRecord;
  return list_name(head, width);
}

// Fills one sort record from the chart cross-reference. The sort counts from 1 and the table from
// 0, so index 1 reads entry 0. A person who is deleted or cannot be read gives false, and dest is
// then left untouched.
bool index_input(std::uint8_t* dest, std::uint32_t index) {
  const ChartPlace place = chart_xref_at(index - 1);
  IndividualBuffer person;
  {
    ScopedDeletedCheckOff deleted_quietly;
    if (!indiv_read(person, place.person) || person.record.deleted()) return false;
  }
  // The zeros pad a short name to its full 32 bytes; without them bytes left in the buffer would
  // take part in the comparison.
  std::memset(dest, 0, index_layout::kSize);
  const std::string name = plain_list_name(person, static_cast<int>(index_layout::kNameWidth));
  std::memcpy(dest + index_layout::kName, name.data(),
              std::min(name.size(), index_layout::kNameWidth));
  std::span<std::uint8_t> record(dest, index_layout::kSize);
  put_u16le(record, index_layout::kPerson, place.person);
  put_u16le(record, index_layout::kChart, static_cast<std::uint16_t>(place.chart));
  dest[index_layout::kPosition] = static_cast<std::uint8_t>(place.position);
  return true;
}

// Prints one index line from a sorted record. The record carries just the name key and the
// numbers, so the person is read again for the years and the parents' marriage. The columns match
// the headings given in pedigree_chart_index_print: the RIN at 33, for example, and the MRIN at
// 66.
bool index_output(const std::uint8_t* record) {
  const std::span<const std::uint8_t> bytes(record, index_layout::kSize);
  const RecordNumber n = get_u16le(bytes, index_layout::kPerson);
  IndividualBuffer person;
  {
    ScopedDeletedCheckOff deleted_quietly;
    // True, as after a printed line: a person who cannot be shown does not count as a printing
    // failure.
    if (!indiv_read(person, n) || person.record.deleted()) return true;
  }
  data_close_all();
  const IndividualRecord& r = person.record;
  std::string line;
  chart_place(line, 0, plain_list_name(person, 32), 32);
  chart_place(line, 33, rin_text(n), 5);
  chart_place(line, 39, birth_year(r), 4);
  chart_place(line, 45, death_year(r), 4);
  chart_place(line, 51, str_printf("%4u", get_u16le(bytes, index_layout::kChart)), 4);
  chart_place(line, 60, str_printf("%2u", record[index_layout::kPosition]), 2);
  chart_place(line, 66, mrin_text(r.parents_marriage()), 5);
  return chart_add_line(line);
}

// ---- The typed lists ----

// The number-list form: the title between dashes, the instructions (only before the list is
// typed) and the box with the text in it.
void draw_list_form(std::string_view title, int col, bool mrin, const NumberListText& text,
                    bool instructions) {
  attr_normal();
  scr_clear();
  const std::string dashes(title.size(), '-');
  scr_goto(1, col);
  scr_puts(dashes);
  scr_goto(2, col);
  scr_puts(title);
  scr_goto(3, col);
  scr_puts(dashes);
  if (instructions) {
    pr_number_list_draw(text, mrin);
    return;
  }
  // The typed text is shown again, without the instructions. The right bar has its own scr_goto,
  // so it stays in one column however short the line is, and strnlen stops at the array's end when
  // a full line has no terminator.
  for (int k = 0; k < kNumberListLines; ++k) {
    const auto& line = text.lines[static_cast<std::size_t>(k)];
    scr_goto(10 + k, 0);
    scr_putc('|');
    scr_puts(std::string_view(line.data(), strnlen(line.data(), line.size())));
    scr_goto(10 + k, kNumberListWidth);
    scr_putc('|');
  }
}

// Asks for the list; false on QUIT. The list is left in `text` and `numbers`.
bool read_list(std::string_view title, int col, bool mrin, NumberListText* text,
               std::vector<std::uint32_t>* numbers) {
  data_close_all();
  draw_list_form(title, col, mrin, *text, true);
  fkey_line(23, "CONTINUE", "QUIT");
  // On QUIT the numbers are left as they were, though the text may already have been edited.
  if (!pr_number_list_edit(*text)) return false;
  *numbers = pr_number_list_read(*text);
  return true;
}

// The record numbers of the typed list, ascending and each once: numbers below the disk's
// first number and beyond the file's last record are passed over. False when the file cannot
// be opened.
bool records_of(std::vector<std::uint32_t> numbers, bool marriages,
                std::vector<RecordNumber>* records) {
  if (!(marriages ? marr_open(false) : indiv_open(false))) return false;
  const std::uint32_t start = marriages ? start_mrin : start_rin;
  const std::uint32_t end = ubeof(marriages ? data_files.marr : data_files.indiv);
  // Sorting has to come first, because std::unique removes only neighbouring duplicates.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  for (std::uint32_t n : numbers) {
    // This test must stand before the subtraction: the numbers are unsigned, so one below the
    // start would wrap round to a huge record number.
    if (n == 0 || n < start) continue;
    // Records count from 1 on a disk whose numbers begin at start. With a start of 501, the typed
    // numbers 503, 20, 501, 503 are sorted and reduced to 20, 501, 503; 20 is dropped and the
    // records are 1 and 3.
    const std::uint32_t record = n - start + 1;
    // end is one past the last record. The comparison is made on the 32-bit value, before the cast
    // to RecordNumber.
    if (record >= end) continue;
    records->push_back(static_cast<RecordNumber>(record));
  }
  return true;
}

// The live marriage of record n, read without the deleted-record report.
bool read_live_marriage(RecordNumber n, MarriageBuffer* m) {
  ScopedDeletedCheckOff deleted_quietly;
  return marr_read(*m, n) && !m->record.deleted();
}

// The second question depends on the first: without notes, children_other_marriages keeps its
// default. The source is set in either case.
FgrNotesChoice ask_notes() {
  FgrNotesChoice notes;
  notes.source = fgr_stored_notes();
  notes.print = ask_yes_no("Would you like to print notes for family group records?");
  if (notes.print) {
    notes.children_other_marriages =
        ask_yes_no("Would you like to print childrens' other marriages in the notes?");
  }
  return notes;
}

// ---- The cascade's menus and options ----

struct CascadeOptions {
  // Zero generations means that nothing is to be printed: cascading_pedigree_print returns when
  // the field is left at this default.
  std::uint16_t limit = 0;
  std::uint16_t first_chart = 1;
  std::uint16_t same_position = 0;
  std::uint16_t same_chart = 0;
};

// The answers for one visit to the cascade. cascade_for only reads them, so each person picked
// from the selection menu starts from the same choices.
struct CascadeRun {
  CascadeChoice choice;
  CascadeOptions options;
  int generations = 4;
};
// Menu handlers take no arguments, so the choices reach them through this variable.
// cascading_pedigree_print resets it on entry, which keeps answers from an earlier visit out.
CascadeRun g_run;

// The options form; false on QUIT.
bool edit_options(bool charts, CascadeOptions* o) {
  std::vector<FormField> table = {
      form_label(1, 26, "----------------------------"),
      form_label(2, 26, kCascadeTitle),
      form_label(3, 26, "----------------------------"),
      form_label(7, 10, "Number of generations to print:"),
      form_edit_field(7, 42, kFieldNumber, 3, o->limit),
  };
  // Numbering and linking make sense only when charts are printed. For family group records alone
  // these fields are not shown and keep their defaults: first chart 1, no link to another chart.
  if (charts) {
    table.push_back(form_label(10, 10, "Starting chart number:"));
    table.push_back(form_edit_field(10, 33, kFieldNumber, 3, o->first_chart));
    table.push_back(form_label(13, 10, "Number 1 on this chart is the same person as number"));
    table.push_back(form_edit_field(13, 62, kFieldNumber, 2, o->same_position));
    table.push_back(form_label(15, 10, "on chart number"));
    table.push_back(form_edit_field(15, 26, kFieldNumber, 4, o->same_chart));
  }
  table.push_back(form_end());
  attr_normal();
  scr_clear();
  form_draw(0, 0, table, nullptr);
  fkey_line(23, "CONTINUE", "QUIT");
  // Leaving the form by a key other than KEY_SAVE counts as QUIT.
  return form_edit(0, 0, table, nullptr, nullptr) == KEY_SAVE;
}

// Runs one complete cascade for the person that identify finds. The tables are started and ended
// here for each person, and chart_print_end runs whether the printing finished or stopped early,
// so its result is not needed.
void cascade_for(IdentifyRoutine identify) {
  const CascadeRun& run = g_run;
  if (!chart_print_start(run.generations, run.generations, kNoMemory)) return;
  // The position field takes two digits, so up to 99 can be typed; it is capped at the last chart
  // position.
  chart_print_set_start(run.options.first_chart,
                        std::min<int>(run.options.same_position, kChartPositions - 1),
                        run.options.same_chart, run.options.limit);
  (void)cascade_print(identify, run.choice);
  chart_print_end();
  data_close_all();
}

void cascade_by_rin() { cascade_for(&identify_by_rin); }
void cascade_by_search() { cascade_for(&search_individual); }

constexpr MenuEntry kSelectMenu[] = {
    {.title = "Know RIN", .handler = &cascade_by_rin},
    {.title = "Do not know RIN", .handler = &cascade_by_search},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

// The order of the entries matters: the answer of menu_run is used directly as the kCascade bits,
// so the third entry must stand for charts and families together. The fourth lies beyond
// kCascadeBoth and ends the function.
constexpr MenuEntry kFormsMenu[] = {
    {.title = "Pedigree Charts"},
    {.title = "Family Group Records"},
    {.title = "Both"},
    {.title = "None of the Above"},
    {.title = nullptr},
};

// ---- The lists of entry forms ----

void entry_form_list(bool marriages) {
  const char* title =
      marriages ? "PRINT LIST OF MARRIAGE ENTRY FORMS" : "PRINT LIST OF INDIVIDUAL ENTRY FORMS";
  // These columns centre the titles on 80 columns: 34 characters start at 23, 36 characters at 22.
  const int col = marriages ? 23 : 22;
  NumberListText text;
  std::vector<std::uint32_t> numbers;
  if (!read_list(title, col, marriages, &text, &numbers)) return;
  if (!pr_begin()) return;
  // The form is drawn again after the paper question, so that the list stays in view during the
  // printing.
  draw_list_form(title, col, marriages, text, false);
  (void)print_entry_form_list(std::move(numbers), marriages);
  data_close_all();
}

}  // namespace

// Rounds the limit up to the depth that whole charts reach. The first chart covers g generations
// and each further one adds g - 1, since it begins with the last generation of the chart before.
// With g = 4 the depths are 4, 7, 10: a limit of 3 gives 4, 5 gives 3 * (6 / 3) + 1 = 7, 7 stays 7
// and 8 gives 3 * (9 / 3) + 1 = 10. g must be at least 2, because g - 1 is the divisor.
int cascade_fill_limit(int limit, int g) {
  if (limit <= g) return g;
  return (g - 1) * ((limit + g - 3) / (g - 1)) + 1;
}

// The caller must have started the chart tables and set the starting numbers. The person is
// identified before pr_begin, so giving up there costs no paper question. False means that the run
// stopped early; declining the index still gives true.
bool cascade_print(IdentifyRoutine identify, const CascadeChoice& choice) {
  const bool charts = (choice.forms & kCascadeCharts) != 0;
  if (!chart_gather_first(identify)) return false;
  if (!pr_begin()) return false;
  // The walk is made even when no charts are wanted, because chart_family_list is read from what
  // it gathers. The queue is tested after the page, so the last chart gathered is printed too.
  for (;;) {
    if (charts && !chart_print_page(choice.forms_type)) return false;
    if (chart_queue_empty()) break;
    if (!chart_gather_next()) return false;
  }
  if ((choice.forms & kCascadeFamilies) != 0) {
    std::vector<RecordNumber> families = chart_family_list();
    // A couple can be reached from more than one chart; sorting and dropping duplicates gives one
    // record per marriage, in record order.
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    for (RecordNumber m : families) {
      FgrFamily family;
      if (!fgr_gather(m, choice.forms_type, &family)) continue;
      if (!fgr_print(family, choice.forms_type, choice.notes)) return false;
    }
  }
  data_close_all();
  if (!charts || chart_xref_count() == 0) return true;
  // Set before the question, so that help asked for there is about the index.
  help_topic = kIndexTopic;
  if (!ask_yes_no("Would you like to print an index of names on the pedigree?")) return true;
  return pedigree_chart_index_print();
}

// Prints the index from the cross-reference of the charts just printed, so it has to run while
// that table is still filled. sort_run draws its records from index_input and hands them in name
// order, ignoring case, to index_output, which prints the lines.
bool pedigree_chart_index_print() {
  if (!report_start()) return false;
  (void)pr_start(report_title(), "NAME SORTED PEDIGREE CHART INDEX",
                 "                                       Br/Ch Dt/Bu Chart  Person Parent",
                 "Name                             RIN   Year  Year  Number Number  MRIN", 1, 1);
  const bool sorted = sort_run(&index_input, &index_output, &sort_compare_nocase,
                               static_cast<std::uint32_t>(chart_xref_count()),
                               static_cast<int>(index_layout::kSize), scratch_dir(), false);
  data_close_all();
  // The report is finished only after a sort that succeeded.
  return sorted && pr_finish(true);
}

bool print_family_group_list(std::vector<std::uint32_t> numbers, int forms_type,
                             const FgrNotesChoice& notes) {
  std::vector<RecordNumber> records;
  if (!records_of(std::move(numbers), true, &records)) return false;
  for (RecordNumber n : records) {
    MarriageBuffer m;
    // Deleted marriages are dropped here without a report, before anything is gathered for them.
    if (!read_live_marriage(n, &m)) continue;
    FgrFamily family;
    if (!fgr_gather(n, forms_type, &family)) continue;
    if (!fgr_print(family, forms_type, notes)) return false;
  }
  data_close_all();
  return true;
}

// The caller has already asked the paper question. Numbers without a usable record are passed
// over; false means that the file could not be opened, a sheet was refused or a page failed.
bool print_entry_form_list(std::vector<std::uint32_t> numbers, bool marriages) {
  std::vector<RecordNumber> records;
  if (!records_of(std::move(numbers), marriages, &records)) return false;
  for (RecordNumber n : records) {
    bool sent = true;
    if (marriages) {
      MarriageBuffer m;
      if (!read_live_marriage(n, &m)) continue;
      MarriageEntryForm form;
      if (!gather_marriage_entry_form(&m, false, &form)) continue;
      // The sheet is asked for only once the form is gathered, so a number that is passed over
      // uses none.
      if (!pr_next_sheet()) return false;
      sent = print_marriage_entry_form_page(form);
    } else {
      IndividualEntryForm form;
      if (!gather_individual_entry_form(n, false, &form)) continue;
      if (!pr_next_sheet()) return false;
      sent = print_individual_entry_form_page(form);
    }
    if (!sent) return false;
  }
  data_close_all();
  return true;
}

void cascading_pedigree_print() {
  data_close_all();
  g_run = CascadeRun{};
  CascadeChoice& choice = g_run.choice;
  choice.forms =
      menu_run(kFormsMenu, kCascadeTitle, "Which forms do you want to print?", kFormsTopic);
  // None of the Above and leaving the menu both fall outside this range.
  if (choice.forms < kCascadeCharts || choice.forms > kCascadeBoth) return;
  if ((choice.forms & kCascadeFamilies) != 0) choice.notes = ask_notes();
  choice.forms_type = chart_type_choice(kCascadeTitle);
  if (choice.forms_type == kFormsStop) return;
  g_run.generations = chart_generations(choice.forms_type);
  // The room of the chart tables is had before the options are asked, and again for each
  // print.
  if (!chart_print_start(g_run.generations, g_run.generations, kNoMemory)) return;
  chart_print_end();
  const bool charts = (choice.forms & kCascadeCharts) != 0;
  if (!edit_options(charts, &g_run.options)) return;
  const int typed = g_run.options.limit;
  if (typed == 0) return;
  // Rounding up matters for charts alone, where a partly used chart takes a full page; for family
  // group records the typed limit stands.
  if (charts) {
    const int filled = cascade_fill_limit(typed, g_run.generations);
    if (filled != typed) {
      // The message row is saved and put back, because the notice is shown on row 23.
      const int row = msg_row();
      msg_set(23, attr_bold);
      msg_wait(str_printf("%d generations fill the same amount of paper! ", filled));
      msg_set(row, attr_bold);
      g_run.options.limit = static_cast<std::uint16_t>(filled);
    }
  }
  menu_run(kSelectMenu, kCascadeTitle, "SELECT INDIVIDUAL", kSelectTopic);
  data_close_all();
}

void range_family_group_records() {
  constexpr const char* kTitle = "PRINT LIST OF FAMILY GROUP RECORDS";
  NumberListText text;
  std::vector<std::uint32_t> numbers;
  if (!read_list(kTitle, 22, true, &text, &numbers)) return;
  const FgrNotesChoice notes = ask_notes();
  const int type = chart_type_choice(kTitle);
  if (type == kFormsStop) return;
  UppercaseSurnames uppercase;
  // The question is asked only where the answer can change something: ordinance fields are
  // switched on, the chosen form has them, and surnames were not already in capitals. The && order
  // keeps the question last, so it does not appear otherwise.
  if (config().flag(cfg::kShowOrdinanceFields) && forms_with_ordinances(type) &&
      !uppercase.saved() &&
      ask_yes_no("Will these forms be used to submit names for temple work?")) {
    config().set_flag(cfg::kUppercaseSurnames, true);
  }
  if (!pr_begin()) return;
  draw_list_form(kTitle, 22, true, text, false);
  (void)print_family_group_list(std::move(numbers), type, notes);
  data_close_all();
}

void list_individual_entry_forms() { entry_form_list(false); }
void list_marriage_entry_forms() { entry_form_list(true); }
