/*
 * Reads person and marriage records into buffers, lays them out on the screen layer as a
 * composition and hands the result to the page control. The individual path composes a fixed block
 * first, then streams marriage and note lines below it; the family path fills one FamilyPage and
 * draws it through form tables. Menu entries pick one record with the identify routines, while
 * range_print walks a typed list and reaches the same two print functions through a RangeKind.
 * Those functions answer false to stop a run, so a deleted record, which has nothing to print,
 * answers true.
 */
#include "lists/summaries.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/config_block.h"
#include "base/format.h"
#include "base/product.h"
#include "console/field_format.h"
#include "console/form.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/family_walk.h"
#include "maintain/identify.h"
#include "maintain/identify_family.h"
#include "maintain/record_screens.h"
#include "print/page_control.h"
#include "print/page_image.h"
#include "print/print_destination.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "values/date.h"

namespace {

// The family summary fills the same 66 lines in two parts, kGapLines (3) plus kFamilyPageLines
// (63). Changing one of them alone shifts the families that follow on the paper.
constexpr int kPageLines = 66;
constexpr int kPageColumns = 80;
constexpr int kFamilyPageLines = 63;
constexpr int kGapLines = 3;
constexpr int kIndividualMenuTopic = 25;

// Read from the configuration on each call, and asked for headings as well as data, so a label and
// the values under it appear or stay away together.
bool show_ordinances() { return config().flag(cfg::kShowOrdinanceFields); }

// The plain line characters and mask 127 while a summary prints.
class PlainLines {
 public:
  PlainLines() { line_chars_plain(); }
  ~PlainLines() { line_chars_restore(); }
  // A copy would run the destructor a second time and put the configured characters back while a
  // summary is still drawing.
  PlainLines(const PlainLines&) = delete;
  PlainLines& operator=(const PlainLines&) = delete;
};

// Cuts the text to N - 1 characters and terminates it: a char[6] takes "123456" as "12345".
template <std::size_t N>
void set_text(char (&field)[N], std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// A temple of 0 gives an empty text without asking the name dictionary.
std::string temple_text(const OrdinanceData& o) {
  return o.temple != 0 ? name_text(o.temple) : std::string();
}

void put(int row, int col, std::string_view text, int width = 0) {
  scr_goto(row, col);
  scr_putn(text, width);
}

// ---- The individual summary ----

void event_row(int row, int label_col, const char* label, const EventData& e) {
  put(row, label_col, label);
  put(row, 7, event_date_text(e, 24), 24);
  put(row, 32, "Place:");
  // Column 38 plus 42 characters ends exactly at the 80-column edge, so neither the start nor the
  // width can grow alone.
  put(row, 38, place_text(e, 42), 42);
}

void ordinance_row(int row, int label_col, const char* label, const OrdinanceData& o) {
  put(row, label_col, label);
  put(row, 7, ordinance_date_text(o, 22), 22);
  put(row, 31, "Temple:");
  put(row, 38, temple_text(o), 5);
}

// The block of rows 3 to 14: name, events, ordinances, parents between rules.
void compose_individual_block(const IndividualBuffer& p, const IndividualBuffer& father,
                              const IndividualBuffer& mother) {
  const IndividualRecord& r = p.record;
  put(3, 28, "INDIVIDUAL DATA");
  put(3, 71, "RIN:");
  put(3, 75, rin_text(p.number), 5);
  scr_goto(4, 0);
  scr_repeat(line_chars.single_line, kPageColumns);
  // The person's own name goes without its RIN, which stands above it.
  IndividualBuffer unnumbered = p;
  unnumbered.number = kNoRecord;
  put(5, 2, "Name:");
  put(5, 7, person_name(unnumbered, 48), 48);
  put(5, 56, "Sex:");
  const char sex = r.sex();
  // A zero sex byte becomes a space, so that no null character is put on the screen.
  put(5, 60, std::string(1, sex == '\0' ? ' ' : sex));
  put(5, 64, "ID No:");
  put(5, 70, r.id_number(), 10);
  event_row(6, 1, "Birth:", r.birth());
  event_row(7, 3, "Chr:", r.christening());
  event_row(8, 1, "Death:", r.death());
  event_row(9, 0, "Burial:", r.burial());
  // Without ordinance fields rows 10 to 12 stay empty rather than closing up. The parents keep row
  // 13 and the rule row 14, so the line numbers used below the block hold either way.
  if (show_ordinances()) {
    ordinance_row(10, 3, "Bap:", r.baptism());
    ordinance_row(11, 1, "Endow:", r.endowment());
    ordinance_row(12, 0, "Seal P:", r.sealed_to_parents());
  }
  put(13, 0, "Father:");
  put(13, 7, person_name(father, 32), 32);
  put(13, 40, "Mother:");
  put(13, 47, person_name(mother, 32), 32);
  scr_goto(14, 0);
  scr_repeat(line_chars.single_line, kPageColumns);
}

// Each array is one longer than the text it shows, for the terminator: mrin has 5 characters from
// column 0, spouse 41 from column 8.
struct MarriageLine {
  char mrin[6];
  char spouse[42];
  char date[17];
  char sealing[17];
};
constexpr FormField kMarriageLine[] = {
    form_text_member<&MarriageLine::mrin>(0, 0),
    form_text_member<&MarriageLine::spouse>(0, 8),
    form_text_member<&MarriageLine::date>(0, 50),
    form_text_member<&MarriageLine::sealing>(0, 67),
    form_end(),
};

struct TextLine {
  char text[kPageColumns + 1];
};
constexpr FormField kTextLine[] = {
    form_text_member<&TextLine::text>(0, 0),
    form_end(),
};

bool text_line(std::string_view text) {
  TextLine line{};
  set_text(line.text, text);
  return pr_lines(1, &line, kTextLine);
}

// "MARRIAGE(S)" below the block and a line for each marriage, then a rule.
bool print_marriages(const IndividualBuffer& p) {
  std::string heading = "MRIN     Spouse Name                               Marriage Date";
  if (show_ordinances()) heading += "   Sealing Date";
  (void)pr_start("MARRIAGE(S)", "", heading, "", 17, 1);
  // Carries the print result out of the callback, because the walk's own result is dropped.
  // Returning it from the callback also ends the walk at the first line that fails.
  bool ok = true;
  (void)walk_marriages(p.number, p.record.own_marriage(), [&](const MarriageBuffer& m) {
    // Starts zeroed, so the sealing column is an empty text when ordinance fields are off.
    MarriageLine line{};
    set_text(line.mrin, mrin_text(m.number));
    IndividualBuffer spouse;
    const RecordNumber s = marriage_spouse(m.record, p.number);
    // The buffer is reset after a failed read, so nothing of that attempt is printed. A marriage
    // without a spouse link keeps the fresh buffer and still gets its line.
    if (s != kNoRecord && !indiv_read(spouse, s)) spouse = IndividualBuffer{};
    set_text(line.spouse, person_name(spouse, 41));
    set_text(line.date, marriage_date_text(m.record.marriage(), m.record.divorced() == 'Y', 16));
    if (show_ordinances()) set_text(line.sealing, ordinance_date_text(m.record.sealing(), 16));
    ok = pr_lines(1, &line, kMarriageLine);
    return ok;
  });
  return ok && text_line(std::string(kPageColumns, static_cast<char>(line_chars.single_line)));
}

// The person's notes below what is composed, on the same page while they fit.
bool print_notes(const IndividualBuffer& p, const std::vector<FgrNoteLine>& notes) {
  // The heading goes one line below the current line and keeps the page number, so the caller must
  // have left the current line at the end of what is already composed.
  IndividualBuffer unnumbered = p;
  unnumbered.number = kNoRecord;
  std::string title = "Notes for " + person_name(unnumbered, 50);
  // The name is raised along with the title. The cast is needed because toupper is undefined for
  // negative values, which a char above 127 can have.
  for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  (void)pr_start(title, "", "", "", pr_current_line() + 1, pr_page_number());
  bool first = true;
  // A blank line goes between paragraphs but not before the first: A (start), B (start), C
  // (continued) print as A, blank, B, C. An empty text ends the notes, and lines after it are not
  // printed.
  for (const FgrNoteLine& line : notes) {
    if (line.text.empty()) break;
    if (line.paragraph_start && !first && !text_line("")) return false;
    first = false;
    if (!text_line(line.text)) return false;
  }
  return true;
}

// ---- The family summary ----

struct FamilyPage {
  // Both form tables find these members by offset. The array sizes must fit the columns drawn
  // beside them: date shows 22 characters from column 9 to 30, and "Place:" follows at 32.
  char mrin[6];
  IndividualBuffer husband;
  IndividualBuffer wife;
  char date[23];
  char place[43];
  char sealing[23];
  char temple[6];
  FamilyColumns children;
};

// The rule fields hold the address of this constant, so it needs static storage. Being a fixed
// hyphen, it does not depend on line_chars.
constexpr std::uint8_t kHyphen = '-';

// The family display; the sealing row only with ordinance fields.
constexpr FormField kFamilyPage[] = {
    form_label(0, 28, "MARRIAGE DATA"),
    form_label(0, 70, "MRIN:"),
    form_text_member<&FamilyPage::mrin>(0, 75),
    form_field(1, 0, kFieldRule, kPageColumns, &kHyphen, kFormNoEdit),
    form_label(2, 1, "Husband:"),
    form_record_field(2, 9, kFieldPersonName, 58, offsetof(FamilyPage, husband)),
    form_label(3, 4, "Wife:"),
    form_record_field(3, 9, kFieldPersonName, 58, offsetof(FamilyPage, wife)),
    form_label(4, 0, "Marriage:"),
    form_text_member<&FamilyPage::date>(4, 9),
    form_label(4, 32, "Place:"),
    form_text_member<&FamilyPage::place>(4, 38),
    form_field(6, 0, kFieldRule, kPageColumns, &kHyphen, kFormNoEdit),
    form_record_field(7, 0, kFieldFamilySummary1, 36, offsetof(FamilyPage, children)),
    form_record_field(7, 40, kFieldFamilySummary2, 36, offsetof(FamilyPage, children)),
    form_end(),
};
// A table of its own because it is drawn on condition. The main form leaves row 5 free for it, so
// leaving it out moves nothing.
constexpr FormField kSealingRow[] = {
    form_label(5, 1, "Sealing:"),
    form_text_member<&FamilyPage::sealing>(5, 9),
    form_label(5, 31, "Temple:"),
    form_text_member<&FamilyPage::temple>(5, 38),
    form_end(),
};

// False means no family can be shown: the marriage is deleted or unreadable, or a spouse it names
// cannot be read. A link of kNoRecord is no failure; that spouse's buffer stays as constructed, so
// the caller must pass a fresh page.
bool gather_family_page(RecordNumber n, FamilyPage* page) {
  MarriageBuffer m;
  {
    // The check is off for this one read, and the record's own deleted flag decides instead. The
    // scope ends before the spouses are read.
    ScopedDeletedCheckOff deleted_quietly;
    if (!marr_read(m, n) || m.record.deleted()) return false;
  }
  set_text(page->mrin, mrin_text(n));
  if (m.record.husband() != kNoRecord && !indiv_read(page->husband, m.record.husband())) {
    return false;
  }
  if (m.record.wife() != kNoRecord && !indiv_read(page->wife, m.record.wife())) return false;
  set_text(page->date, marriage_date_text(m.record.marriage(), m.record.divorced() == 'Y', 22));
  set_text(page->place, place_text(m.record.marriage(), 42));
  set_text(page->sealing, ordinance_date_text(m.record.sealing(), 22));
  set_text(page->temple, temple_text(m.record.sealing()));
  // Gathered youngest first, shown oldest first; a damaged chain keeps the children read.
  std::vector<IndividualBuffer> children;
  (void)walk_children(m.record.youngest_child(), [&](const IndividualBuffer& c) {
    children.push_back(c);
    // The child is stored before the count is tested, so the walk stops with exactly kMaxChildren
    // gathered and the copy below cannot exceed that. In a longer chain the oldest children are
    // left out.
    return static_cast<int>(children.size()) < kMaxChildren;
  });
  std::reverse(children.begin(), children.end());
  page->children.count = static_cast<int>(children.size());
  std::copy(children.begin(), children.end(), page->children.children.begin());
  return true;
}

// ---- The range print ----

struct RangeKind {
  const char* title;
  int title_col;
  bool mrin;
  bool (*open)(bool quiet);
  // Pointers, not values: range_print reads the slot and the start number after open() has run,
  // not when the RangeKind is built.
  int* slot;
  std::uint32_t* start;
  bool (*print)(RecordNumber n);
};

// Gives the print function the one-argument type RangeKind needs; a default argument is not part
// of a function's type, so its address would not convert.
bool print_stored_individual(RecordNumber n) { return print_individual_summary(n); }

void draw_range_form(const RangeKind& kind, const NumberListText& text) {
  scr_clear();
  attr_normal();
  // The dashes follow the title's length, so a new title needs only a fitting title_col.
  const int width = static_cast<int>(std::strlen(kind.title));
  put(1, kind.title_col, std::string(static_cast<std::size_t>(width), '-'));
  put(2, kind.title_col, kind.title);
  put(3, kind.title_col, std::string(static_cast<std::size_t>(width), '-'));
  pr_number_list_draw(text, kind.mrin);
}

void range_print(const RangeKind& kind) {
  data_close_all();
  if (!kind.open(false)) return;
  // Taken after open(), and used below as the highest record number accepted.
  const std::uint32_t records = ubeof(*kind.slot) - 1;
  NumberListText text;
  draw_range_form(kind, text);
  fkey_line(23, "CONTINUE", "QUIT");
  if (!pr_number_list_edit(text)) return;
  std::vector<std::uint32_t> list = pr_number_list_read(text);
  if (!pr_begin()) return;
  draw_range_form(kind, text);
  // Sorting must come first: std::unique drops only neighbouring duplicates, and the loop stops at
  // the first number past the end. 7, 3, 7 becomes 3, 7.
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  // A number beyond the file ends the list before a sheet is asked for it.
  bool any = false;
  for (std::uint32_t number : list) {
    // Passing over numbers below the start keeps the unsigned subtraction from wrapping. With a
    // start of 101, number 103 is record 103 - 101 + 1 = 3, and 100 is skipped.
    if (number == 0 || number < *kind.start) continue;
    const std::uint32_t record = number - *kind.start + 1;
    if (record > records) break;
    // Set before the sheet is asked for, so a run stopped there is not reported as having nothing
    // to print.
    any = true;
    if (!pr_next_sheet()) break;
    if (!kind.print(static_cast<RecordNumber>(record))) break;
  }
  data_close_all();
  if (!any) msg_wait("There is no information to print.");
}

// The identification ways of the individual menu.
void summary_of(IdentifyRoutine identify) {
  const RecordNumber n = identify(0, "(Summary)");
  // Printing is set up only once a person is chosen; the files are closed in either case.
  if (n != kNoRecord && pr_begin()) (void)print_individual_summary(n);
  data_close_all();
}
void summary_know_rin() { summary_of(&identify_by_rin); }
void summary_search() { summary_of(&search_individual); }

}  // namespace

bool print_individual_summary(RecordNumber n, const FgrNoteSource& notes) {
  // Declared before any drawing, so its destructor puts the characters back on each return below.
  PlainLines plain;
  IndividualBuffer p;
  {
    ScopedDeletedCheckOff deleted_quietly;
    // Nothing to print counts as success, so a range goes on to its next number.
    if (!indiv_read(p, n) || p.record.deleted()) return true;
  }
  IndividualBuffer father;
  IndividualBuffer mother;
  // A missing link or an unreadable parents' marriage leaves both buffers as constructed, and the
  // summary is printed all the same.
  if (p.record.parents_marriage() != kNoRecord) {
    MarriageBuffer parents;
    if (marr_read(parents, p.record.parents_marriage())) {
      if (parents.record.husband() != kNoRecord) (void)indiv_read(father, parents.record.husband());
      if (parents.record.wife() != kNoRecord) (void)indiv_read(mother, parents.record.wife());
    }
  }
  if (!pr_size(kPageLines, kPageColumns)) return pr_page();
  {
    ScopedComposition composing;
    attr_normal();
    scr_clear();
    compose_individual_block(p, father, mother);
  }
  // Tells whether a heading block was begun, which decides the ending: pr_finish after marriages
  // or notes, a plain pr_page when the block stands alone.
  bool headed = false;
  const char sex = p.record.sex();
  // With a sex other than M or F no marriages are listed, even when the record links to one.
  if (p.record.own_marriage() != kNoRecord && (sex == 'M' || sex == 'F')) {
    headed = true;
    if (!print_marriages(p)) return false;
  } else {
    pr_set_current_line(16);
  }
  // From here on the person comes from the copy in p, so the files can be closed before the note
  // source runs.
  data_close_all();
  const FgrNoteSource& source = notes ? notes : fgr_stored_notes();
  const std::vector<FgrNoteLine> lines = source(p);
  if (!lines.empty()) {
    headed = true;
    if (!print_notes(p, lines)) return false;
  }
  data_close_all();
  return headed ? pr_finish(true) : pr_page();
}

bool print_family_summary(RecordNumber n) {
  PlainLines plain;
  if (!pr_size(kGapLines, kPageColumns)) return pr_page();
  // The gap goes out before the record is read, so a deleted family still takes up its three
  // lines.
  if (!pr_page()) return false;
  auto page = std::make_unique<FamilyPage>();
  const bool read = gather_family_page(n, page.get());
  data_close_all();
  if (!read) return true;
  if (!pr_size(kFamilyPageLines, kPageColumns)) return pr_page();
  {
    ScopedComposition composing;
    attr_normal();
    scr_clear();
    form_draw(0, 0, kFamilyPage, page.get());
    if (show_ordinances()) form_draw(0, 0, kSealingRow, page.get());
  }
  return pr_page();
}

void summary_individual() {
  static constexpr MenuEntry kMenu[] = {
      {.title = "Know RIN", .handler = &summary_know_rin},
      {.title = "Do not know RIN", .handler = &summary_search},
      {.title = "Return to Previous Menu"},
      {.title = nullptr},
  };
  data_close_all();
  menu_run(kMenu, kProductTitle, "PRINT INDIVIDUAL INFORMATION SUMMARY", kIndividualMenuTopic);
  data_close_all();
}

void summary_family() {
  data_close_all();
  identify_family_set_texts("PRINT FAMILY SUMMARY", "Return to Printed Reports Menu");
  // The chosen family comes back in the global current_mrin, so it is checked as well as the
  // returned flag.
  if (!identify_family() || current_mrin == kNoRecord) return;
  if (pr_begin()) (void)print_family_summary(current_mrin);
  data_close_all();
}

// Column 23 centres the 34-character title, with 23 columns left on either side of it.
void range_individual_summaries() {
  range_print({.title = "PRINT LIST OF INDIVIDUAL SUMMARIES",
               .title_col = 23,
               .mrin = false,
               .open = &indiv_open,
               .slot = &data_files.indiv,
               .start = &start_rin,
               .print = &print_stored_individual});
}

void range_family_summaries() {
  range_print({.title = "PRINT LIST OF FAMILY SUMMARIES",
               .title_col = 24,
               .mrin = true,
               .open = &marr_open,
               .slot = &data_files.marr,
               .start = &start_mrin,
               .print = &print_family_summary});
}
