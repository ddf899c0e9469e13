/*
 * Draws the full-screen displays of one person and of one family, and a narrower panel at the
 * right edge for the alphabetic browse. The show functions have a PedigreeView gathered, then pass
 * it to a draw function that puts labels and values at fixed rows and columns of an 80-column
 * screen. On the full screens an empty buffer, marked by number kNoRecord, leaves its labels
 * standing without values. Notes come through a reader installed by info_set_note_reader; until
 * one is set the preview is empty.
 */
#include "maintain/info_displays.h"

#include <vector>

#include "base/config_block.h"
#include "console/field_format.h"
#include "console/screen.h"
#include "store/name_dictionary.h"
#include "values/date.h"

namespace {

namespace il = indiv_layout;
namespace ml = marr_layout;

NoteLinesReader g_note_reader = nullptr;

bool show_ordinances() { return config().flag(cfg::kShowOrdinanceFields); }

void put_at(int row, int col, std::string_view text) {
  scr_goto(row, col);
  scr_puts(text);
}

void put_field(int row, int col, std::string_view text, int width) {
  scr_goto(row, col);
  scr_putn(text, width);
}

void rule(int row) {
  scr_goto(row, 0);
  scr_repeat('-', 80);
}

// The full name of a person in `width` columns; blank for an empty buffer.
std::string full_name(const IndividualBuffer& person, int width) {
  if (person.number == kNoRecord) return {};
  return person_name(person, width);
}

// An event's date (with its second year) in `width` columns.
std::string event_date(const EventData& event, int width) {
  // Joins the three date bytes and the separately held second-year byte into the four-byte form
  // that goes with the final true; ordinance dates have no such byte and pass false.
  std::array<std::uint8_t, 4> bytes = {event.date[0], event.date[1], event.date[2],
                                       event.alt_year_offset};
  return date_format(bytes, width + 1, true);
}

// A marriage date in `width` columns, ending "(div)" for a divorced couple: the date then takes
// five columns fewer.
std::string marriage_date(const MarriageBuffer& m, int width) {
  if (m.number == kNoRecord) return {};
  const bool divorced = m.record.divorced() == 'Y';
  const int date_width = divorced ? width - 5 : width;
  std::string text = event_date(m.record.marriage(), date_width);
  // Cut before the suffix is added, so that "(div)" is never lost: with a width of 22 the date
  // gets at most 17 columns and the suffix five.
  if (static_cast<int>(text.size()) > date_width) text.resize(static_cast<std::size_t>(date_width));
  if (divorced) text += "(div)";
  return text;
}

std::string ordinance_date(const OrdinanceData& ordinance, int width) {
  return date_format(ordinance.date, width + 1, false);
}

// Date at column 7 (24 wide) and place at column 38 (42 wide) of an event row.
void event_row(int row, int label_col, const char* label, const EventData& event, bool shown) {
  put_at(row, label_col, label);
  put_at(row, 32, "Place:");
  if (!shown) return;
  put_field(row, 7, event_date(event, 24), 24);
  put_field(row, 38, place_text(event, 42), 42);
}

void ordinance_row(int row, int label_col, const char* label, const OrdinanceData& ordinance,
                   bool shown) {
  put_at(row, label_col, label);
  put_at(row, 31, "Temple:");
  if (!shown) return;
  put_field(row, 7, ordinance_date(ordinance, 22), 22);
  put_field(row, 38, name_text(ordinance.temple), 5);
}

// Needs no flag for missing data: an empty marriage or spouse buffer gives an empty text through
// marriage_date and full_name.
void marriage_row(int row, const MarriageBuffer& m, const IndividualBuffer& spouse) {
  put_at(row, 2, "Marr:");
  put_at(row, 31, "Spouse:");
  put_field(row, 7, marriage_date(m, 22), 22);
  put_field(row, 38, full_name(spouse, 42), 42);
}

void draw_note_preview(const NotePreview& preview) {
  for (int i = 0; i < kNotePreviewLines; ++i) {
    put_field(15 + i, 0, preview.lines[static_cast<std::size_t>(i)], 80);
  }
  // Goes over the left end of the rule on row 21, so that rule has to be drawn before the notes.
  if (preview.more) put_at(21, 0, "(more)");
}

// The name of a child of the family screen (or of the pedigree screen) in `width` columns.
std::string child_name(const NameHead& head, int width) { return name_head_text(head, width); }

}  // namespace

// ---- The screens ----

void draw_individual_info(const PedigreeView& view) {
  const IndividualBuffer& p = view.person;
  const bool shown = p.number != kNoRecord;
  attr_normal();
  scr_clear();
  attr_bold();
  put_at(0, 28, "INDIVIDUAL DATA");
  attr_normal();
  put_at(0, 71, "RIN:");
  // Taken from browser_person and not from the view, so the number asked for is shown even when
  // the record could not be read.
  put_field(0, 75, rin_text(browser_person), 5);
  rule(1);
  put_at(2, 2, "Name:");
  put_at(2, 56, "Sex:");
  put_at(2, 64, "ID No:");
  if (shown) {
    // The person's own name carries no RIN or ID suffix here: both are shown beside it.
    IndividualBuffer unnumbered = p;
    unnumbered.number = kNoRecord;
    put_field(2, 7, person_name(unnumbered, 48), 48);
    const char sex = p.record.sex();
    put_field(2, 60, std::string(1, sex >= ' ' && sex <= '~' ? sex : ' '), 1);
    put_field(2, 70, p.record.id_number(), 10);
  }
  event_row(3, 1, "Birth:", p.record.birth(), shown);
  event_row(4, 3, "Chr:", p.record.christening(), shown);
  marriage_row(5, view.marriage, view.spouse);
  for (int i = 0; i < kFurtherMarriages; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Further marriages go from row 6 and the death row is 8, so kFurtherMarriages may not exceed
    // two without moving the rows below.
    marriage_row(6 + i, view.further[k], view.further_spouse[k]);
  }
  event_row(8, 1, "Death:", p.record.death(), shown);
  event_row(9, 0, "Burial:", p.record.burial(), shown);
  if (show_ordinances()) {
    ordinance_row(10, 3, "Bap:", p.record.baptism(), shown);
    ordinance_row(11, 1, "Endow:", p.record.endowment(), shown);
    ordinance_row(12, 0, "Seal P:", p.record.sealed_to_parents(), shown);
  }
  put_at(13, 0, "Father:");
  put_field(13, 7, full_name(view.father, 32), 32);
  put_at(13, 40, "Mother:");
  put_field(13, 47, full_name(view.mother, 32), 32);
  rule(14);
  put_at(14, 0, "Notes ");
  rule(21);
  if (shown) draw_note_preview(note_preview(p));
}

bool show_individual_info(PedigreeView& view) {
  const bool read = pedigree_gather(view, {.children = false, .christening_for_birth = false});
  draw_individual_info(view);
  return read;
}

void draw_family_info(const PedigreeView& view) {
  const MarriageBuffer& m = view.marriage;
  const bool shown = m.number != kNoRecord;
  attr_normal();
  scr_clear();
  attr_bold();
  put_at(0, 28, "MARRIAGE DATA");
  attr_normal();
  put_at(0, 70, "MRIN:");
  put_field(0, 75, mrin_text(browser_marriage), 5);
  rule(1);
  put_at(2, 1, "Husband:");
  put_field(2, 9, full_name(view.person, 58), 58);
  put_at(3, 4, "Wife:");
  put_field(3, 9, full_name(view.spouse, 58), 58);
  put_at(4, 0, "Marriage:");
  put_at(4, 32, "Place:");
  if (shown) {
    put_field(4, 9, marriage_date(m, 22), 22);
    put_field(4, 38, place_text(m.record.marriage(), 42), 42);
  }
  if (show_ordinances()) {
    put_at(5, 1, "Sealing:");
    put_at(5, 31, "Temple:");
    if (shown) {
      put_field(5, 9, ordinance_date(m.record.sealing(), 22), 22);
      put_field(5, 38, name_text(m.record.sealing().temple), 5);
    }
  }
  rule(6);
  for (int i = 0; i < view.child_count; ++i) {
    // Children run down the left column first. With N for kInfoChildrenPerColumn, child N + 1 has
    // index N and lands on the first row at column 40. The number and dash take three columns and
    // the name 36, which leaves one blank column before the next; a third column would begin at
    // 80, off the screen.
    const int row = kInfoFirstChildRow + i % kInfoChildrenPerColumn;
    const int col = (i / kInfoChildrenPerColumn) * 40;
    scr_goto(row, col);
    scr_printf("%2d-", i + 1);
    put_field(row, col + 3, child_name(view.children[static_cast<std::size_t>(i)], 36), 36);
  }
}

bool show_family_info(PedigreeView& view) {
  const bool read = family_gather(view);
  draw_family_info(view);
  return read;
}

// ---- The note preview ----

void info_set_note_reader(NoteLinesReader reader) { g_note_reader = reader; }

NotePreview note_preview(const IndividualBuffer& person) {
  NotePreview preview;
  // Separate note files are found by the ID number, not by notes_record.
  if (g_note_reader == nullptr ||
      (person.record.notes_record() == 0 && !config().flag(cfg::kSeparateNoteFiles))) {
    return preview;
  }
  // Each line read takes at least one display line: one more than the display holds tells
  // whether the notes go on.
  std::vector<NoteLine> lines;
  if (!g_note_reader(person, kNotePreviewLines + 1, &lines)) return preview;
  int used = 0;
  bool last_had_text = false;
  for (const NoteLine& line : lines) {
    last_had_text = !line.text.empty();
    if (!last_had_text || used == kNotePreviewLines) break;
    // A paragraph break takes up one blank line, except at the top. With one line still free, the
    // break uses it and the paragraph's text is left out.
    if (line.paragraph && used > 0) {
      ++used;
      if (used == kNotePreviewLines) break;
    }
    preview.lines[static_cast<std::size_t>(used++)] = line.text.substr(0, 80);
  }
  preview.more = used == kNotePreviewLines && last_had_text;
  return preview;
}

// ---- The panel of the alphabetic browse ----

namespace {

// The longest labels, such as "Burial:", have seven characters, so eight columns leave a blank
// before the value.
constexpr int kPanelValueCol = kInfoPanelCol + 8;
constexpr int kPanelValueWidth = 80 - kPanelValueCol;

void panel_line(int row, const char* label, std::string_view value) {
  put_at(row, kInfoPanelCol, label);
  put_field(row, kPanelValueCol, value, kPanelValueWidth);
}

// Takes two rows, date above place, which is why the events in info_panel_draw are two rows apart.
void panel_event(int row, const char* label, const EventData& event) {
  panel_line(row, label, event_date(event, kPanelValueWidth));
  put_field(row + 1, kPanelValueCol, place_text(event, kPanelValueWidth), kPanelValueWidth);
}

}  // namespace

void info_panel_draw(RecordNumber person) {
  attr_normal();
  // Blanks the whole panel first, so that a person who is missing or cannot be read leaves nothing
  // of the one shown before.
  for (int row = kInfoPanelRow; row <= kInfoPanelLastRow; ++row) {
    scr_goto(row, kInfoPanelCol);
    scr_repeat(' ', 80 - kInfoPanelCol);
  }
  if (person == kNoRecord) return;
  // The gathering works on the browser's own globals. They are borrowed for this person and put
  // back, so that drawing the panel does not move the browse to another person, marriage or
  // choice.
  const RecordNumber saved_person = browser_person;
  const RecordNumber saved_marriage = browser_marriage;
  const MarriageChoice saved_choice = marriage_choice;
  browser_person = person;
  marriage_choice = MarriageChoice::kFirst;
  PedigreeView view;
  const bool read = pedigree_gather(view, {.children = false, .christening_for_birth = false});
  // Restored before the result is tested, as the failed case returns just below.
  browser_person = saved_person;
  browser_marriage = saved_marriage;
  marriage_choice = saved_choice;
  if (!read) return;
  const IndividualRecord& r = view.person.record;
  put_field(kInfoPanelRow, kInfoPanelCol, full_name(view.person, 80 - kInfoPanelCol),
            80 - kInfoPanelCol);
  const char sex = r.sex();
  scr_goto(kInfoPanelRow + 1, kInfoPanelCol);
  scr_printf("Sex: %c   ID No: %s", sex >= ' ' && sex <= '~' ? sex : ' ', r.id_number());
  panel_event(kInfoPanelRow + 2, "Birth:", r.birth());
  panel_event(kInfoPanelRow + 4, "Chr:", r.christening());
  panel_event(kInfoPanelRow + 6, "Death:", r.death());
  panel_event(kInfoPanelRow + 8, "Burial:", r.burial());
  panel_line(kInfoPanelRow + 10, "Spouse:", full_name(view.spouse, kPanelValueWidth));
  // The other spouses go in the two rows between "Spouse:" at 10 and "Father:" at 13, which again
  // limits kFurtherMarriages to two.
  for (int i = 0; i < kFurtherMarriages; ++i) {
    const auto k = static_cast<std::size_t>(i);
    put_field(kInfoPanelRow + 11 + i, kPanelValueCol,
              full_name(view.further_spouse[k], kPanelValueWidth), kPanelValueWidth);
  }
  panel_line(kInfoPanelRow + 13, "Father:", full_name(view.father, kPanelValueWidth));
  panel_line(kInfoPanelRow + 14, "Mother:", full_name(view.mother, kPanelValueWidth));
}
