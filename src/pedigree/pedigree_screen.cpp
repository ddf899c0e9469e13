/*
 * Lays out a person with spouse, parents and children at fixed cells of a text screen, and maps
 * the same cells back to keys, records and child numbers. Drawing and mouse handling are separate
 * passes: the draw functions write characters, the spot functions fill a HotSpotList, and neither
 * reads the other's result. The coordinates therefore stand in both and have to be changed
 * together. The arithmetic for the scroll bar and the child columns touches no screen state.
 */
#include "pedigree/pedigree_screen.h"

#include <algorithm>

#include "console/field_format.h"
#include "console/screen.h"
#include "maintain/info_displays.h"
#include "store/name_dictionary.h"
#include "values/date.h"

namespace {

// Code page 437 characters of the screen.
constexpr int kHorizontal = 0xC4;
constexpr int kVertical = 0xB3;
constexpr int kRightTee = 0xB4;
constexpr int kTopLeft = 0xDA;
constexpr int kBottomLeft = 0xC0;
constexpr int kArrowUp = 0x18;
constexpr int kArrowDown = 0x19;
constexpr int kArrowLeft = 0x1B;
constexpr int kArrowRight = 0x1A;
constexpr int kBarCell = 0xB1;
constexpr int kBarMarker = 0xB0;

constexpr int kBarCells = 77;
constexpr int kFirstChildRow = 11;
constexpr int kChildrenPerColumn = 10;

void vertical(int top, int bottom, int col) {
  for (int row = top; row <= bottom; ++row) {
    scr_goto(row, col);
    scr_putc(kVertical);
  }
}

// Corner, three horizontal lines and a right tee from (row, 39).
void branch(int row, int corner) {
  scr_goto(row, 39);
  scr_putc(corner);
  scr_repeat(kHorizontal, 3);
  scr_putc(kRightTee);
}

// A character of code page 437 stored as it is, below 32 too (scr_putc takes those as controls).
// Through an ANSI console the escape byte would start a sequence: the left arrow is '<' there.
void glyph(int ch) { scr_repeat(ch == kArrowLeft && scr_mode() >= 2 ? '<' : ch, 1); }

void field(int row, int col, std::string_view text, int width) {
  scr_goto(row, col);
  scr_putn(text, width);
}

// Name, birth date and birth place of a person on three rows from (row, col).
void person_lines(int row, int col, const IndividualBuffer& p) {
  // A missing relative writes nothing at all, which leaves the box lines on those rows as they
  // are.
  if (p.number == kNoRecord) return;
  const EventData birth = p.record.birth();
  const std::array<std::uint8_t, 4> date = {birth.date[0], birth.date[1], birth.date[2],
                                            birth.alt_year_offset};
  field(row, col, person_name(p, 35), 35);
  field(row + 1, col, date_format(date, 26, true), 25);
  field(row + 2, col, place_text(birth, 35), 35);
}

}  // namespace

// ---- The menu lines ----

void browser_menu_lines(std::string_view first, std::string_view second) {
  attr_normal();
  scr_clear_line(22);
  scr_clear_line(23);
  scr_goto(22, 0);
  scr_puts(first);
  scr_goto(23, 0);
  scr_puts(second);
}

void browser_menu_spots(HotSpotList& spots, int row, std::string_view line) {
  std::size_t at = line.find_first_not_of(' ');
  while (at != std::string_view::npos) {
    // Only two blanks in a row end a word, so the search passes over the single blank in "Other
    // marriage"; the last word ends with the line.
    std::size_t end = line.find("  ", at);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view word = line.substr(at, end - at);
    const auto capital =
        std::find_if(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    // "Select:" has a capital as well and would otherwise become a spot for 'S', the key of the
    // spouse.
    if (word != "Select:" && capital != word.end()) {
      spots.add(row, static_cast<int>(at), row, static_cast<int>(end) - 1, *capital);
    }
    at = line.find_first_not_of(' ', end);
  }
}

// ---- The scroll bar ----

int scroll_bar_marker(std::uint32_t position, std::uint32_t count) {
  if (count == 0) return 1;
  // Clamping to 1 keeps p - 1 from wrapping for position 0, and clamping to count keeps the
  // quotient below 77. Record 300 of 300 gives 77 * 299 / 300 = 76, so column 77.
  const std::uint64_t p = std::clamp<std::uint64_t>(position, 1, count);
  return static_cast<int>(std::uint64_t{kBarCells} * (p - 1) / count + 1);
}

std::uint32_t scroll_bar_record(int col, std::uint32_t count) {
  if (count == 0) return 0;
  const std::int64_t c = std::clamp(col, 1, kBarCells);
  // The product needs 64 bits for large counts. Column 40 of 65535 records gives 39 * 65535 / 77 =
  // 33193, plus 2 is 33195. In small files the sum can pass the end: column 76 of 10 gives 9 + 2 =
  // 11, which the clamp brings back to 10.
  const std::int64_t record = (c - 1) * static_cast<std::int64_t>(count) / kBarCells + 2;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(record, 1, count));
}

void scroll_bar_draw(int row, std::uint32_t position, std::uint32_t count) {
  attr_normal();
  // Never the last cell of the screen: writing it would scroll the screen.
  scr_goto(row, 0);
  scr_repeat(' ', 79);
  scr_goto(row, 0);
  glyph(kArrowLeft);
  scr_repeat(kBarCell, kBarCells);
  glyph(kArrowRight);
  scr_goto(row, scroll_bar_marker(position, count));
  scr_putc(kBarMarker);
}

void scroll_bar_spots(HotSpotList& spots, int row) {
  spots.add(row, 0, row, 0, KEY_LEFT);
  spots.add(row, 1, row, 1, KEY_HOME);
  // Columns 1 and 77 are bar cells too, but they deliver Home and End. Column 79 is never drawn,
  // yet a click there still counts as the right arrow.
  spots.add(row, 2, row, 76, kKeyScrollBar);
  spots.add(row, 77, row, 77, KEY_END);
  spots.add(row, 78, row, 79, KEY_RIGHT);
}

void arrow_keys_line(int row) {
  attr_normal();
  scr_clear_line(row);
  scr_goto(row, 0);
  scr_puts("         <Home>   <End>   ");
  glyph(kArrowUp);
  scr_puts("   ");
  glyph(kArrowDown);
  scr_puts("   ");
  glyph(kArrowLeft);
  scr_puts("   ");
  glyph(kArrowRight);
}

// ---- The pedigree screen ----

ChildCell pedigree_child_cell(int n, int count) {
  const bool three_columns = count > 2 * kChildrenPerColumn;
  // The number takes three cells, so each name leaves one blank before the next column: 3 + 36 of
  // 40, or 3 + 22 of 26. Child 21 of 25 lands at row 11, column 2 * 26 = 52.
  return {.row = kFirstChildRow + (n - 1) % kChildrenPerColumn,
          .col = ((n - 1) / kChildrenPerColumn) * (three_columns ? 26 : 40),
          .width = three_columns ? 22 : 36};
}

int pedigree_child_at(int row, int col, int count) {
  const int column = col / (count > 2 * kChildrenPerColumn ? 26 : 40);
  const int index = column * kChildrenPerColumn + row - kFirstChildRow;
  // The row has to be tested as well as the index: with 20 children, row 10 at column 40 gives 10
  // + 10 - 11 = 9, a valid index for a click above the list.
  return index >= 0 && index < count && row >= kFirstChildRow ? index : -1;
}

int family_info_child_at(int row, int col, int count) {
  const int index = (col / 40) * kInfoChildrenPerColumn + row - kInfoFirstChildRow;
  return index >= 0 && index < count && row >= kInfoFirstChildRow ? index : -1;
}

void pedigree_screen_draw(const PedigreeView& view, std::uint32_t count) {
  attr_normal();
  scr_clear();
  // The flag outlives this call, so it has to be cleared again once the texts are drawn.
  scr_skip_empty = true;
  // The lines go first because texts share their cells: the person's date on row 3 may run from
  // column 0 to 24, over a line that starts at column 11.
  scr_goto(3, 11);
  scr_repeat(kHorizontal, 28);
  vertical(2, 4, 39);
  scr_goto(3, 39);
  scr_putc(kRightTee);
  branch(1, kTopLeft);
  vertical(2, 3, 43);
  branch(5, kBottomLeft);
  vertical(6, 7, 43);
  scr_goto(5, 7);
  scr_puts("--SPOUSE--  MRIN:");
  field(5, 24, mrin_text(browser_marriage), 5);
  scr_goto(4, 64);
  scr_puts("MRIN:");
  field(4, 69, mrin_text(view.person.record.parents_marriage()), 5);
  scr_goto(10, 6);
  scr_puts("--CHILDREN--");
  person_lines(2, 0, view.person);
  person_lines(6, 0, view.spouse);
  if (view.other_marriages) field(9, 0, "(There are other marriages)", 28);
  person_lines(1, 44, view.father);
  person_lines(5, 44, view.mother);
  for (int n = 1; n <= view.child_count; ++n) {
    const ChildCell cell = pedigree_child_cell(n, view.child_count);
    scr_goto(cell.row, cell.col);
    scr_printf("%2d-", n);
    field(cell.row, cell.col + 3,
          name_head_text(view.children[static_cast<std::size_t>(n - 1)], cell.width), cell.width);
  }
  scr_skip_empty = false;
  browser_menu_lines(kPedigreeMenu1, kPedigreeMenu2);
  if (mouse_present()) scroll_bar_draw(24, browser_person, count);
}

void pedigree_screen_spots(HotSpotList& spots) {
  // Without this the areas of the screen shown before would still answer clicks.
  spots.clear();
  spots.add(1, 44, 3, 79, 'F');
  spots.add(5, 44, 7, 79, 'M');
  spots.add(2, 0, 4, 30, kKeyShowIndividual);
  spots.add(5, 17, 5, 30, kKeyShowMarriage);
  spots.add(4, 64, 4, 73, kKeyShowParents);
  spots.add(6, 0, 8, 30, 'S');
  spots.add(9, 0, 9, 30, 'O');
  spots.add(11, 0, 20, 79, 'C');
  browser_menu_spots(spots, 22, kPedigreeMenu1);
  browser_menu_spots(spots, 23, kPedigreeMenu2);
  scroll_bar_spots(spots, 24);
}
