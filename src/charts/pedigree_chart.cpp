/*
 * Prints pedigree charts, one page for each chart of a sequence, from layout tables that give the
 * place of everything on the page. The menu settles the forms type and the way to find the person;
 * chart_print_sequence then gathers the first chart, prints it, and gathers and prints further
 * ones until the queue is empty. Gathering and drawing meet in the shared pedigree_chart() and
 * chart_state(), so a page can be drawn only after its gathering. Within a page later drawing
 * overwrites earlier drawing, which makes the order in draw_chart part of the layout.
 */
#include "charts/pedigree_chart.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/config_block.h"
#include "base/format.h"
#include "charts/pedigree_gather.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/menu.h"
#include "console/screen.h"
#include "print/page_control.h"
#include "print/page_image.h"
#include "print/print_destination.h"
#include "store/name_dictionary.h"
#include "store/records.h"
#include "values/date.h"

namespace {

constexpr int kSelectTopic = 34;
constexpr const char* kChartTitle = "PEDIGREE CHART";

// ---- Layout tables ----

struct Cell {
  // Rows and columns count from 0. One byte is enough, as the widest page has 157 columns.
  std::uint8_t row = 0;
  std::uint8_t col = 0;
};

// Where one position of a chart goes: its number label, its box origin, and (last generation
// of a four-generation chart) its continuation number; a continuation row of 0 means none.
struct PositionPlace {
  Cell label;
  Cell box;
  Cell continuation;
};

// A vertical line down one column from row `top` to row `bottom`.
struct VerticalLine {
  std::uint8_t col;
  std::uint8_t top;
  std::uint8_t bottom;
};

// The inside of a box, relative to its origin.
struct BoxGeometry {
  // Number 1 has a name column of its own because its label stands clear to the left of its box.
  // The labels of the other positions share the first columns of their boxes on letter forms, so
  // their names start further right.
  int name_col_number1;
  int name_col;
  int name_width;
  // `bep` is the place of the person's three letters and `sc` that of the couple's two, both in
  // the row of the first event's date.
  Cell bep;
  Cell sc;
  int label_col;
  int label_width;
  int value_col;
  int date_width;
  int place_width;
  const char* place_label;
  const char* marriage_label;
  int marriage_date_width;
  int marriage_place_width;  // 0: no marriage place
  // Row of the second event. It is 5 after a marriage with a place (rows 3 and 4), 4 after one
  // without a place, and 3 in a mother's box, which shows no marriage.
  int second_row_number1;    // number 1 and the fathers
  int second_row_mother;
};

// The cross-reference overlay of a box, relative to its origin: rows 1 to 4 (6 for fathers,
// `last_row` for the rest) are blanked over `width` columns from `col`, rows 2 and 3 carry the
// two texts with the first position and chart in them.
struct OverlayGeometry {
  int col;
  int width;
  const char* line2;
  const char* line3;
  // Both number columns count from the box origin, not from `col`. On the four-generation letter
  // chart the gap after "as no." is 8 characters into line3, which gives 3 + 8 = 11.
  int position_col;
  int chart_col;
  int last_row_father;
  int last_row_mother;
};

struct Label {
  Cell at;
  const char* text;
};

// Everything that differs between the three page designs, so that draw_chart needs no branches for
// positions. The spans refer to the constexpr tables of this namespace, which exist for the whole
// run.
struct PageLayout {
  int lines;
  int columns;
  Cell title;
  Cell date;
  Cell chart_label;
  Cell chart_number;
  std::span<const Label> number1_texts;  // the "Number 1 on this chart ..." line
  Cell previous_position;
  Cell previous_chart;
  Cell submitter;
  int first_address_width;
  Cell spouse_name;
  int spouse_width;
  Cell spouse_label;
  Cell legend;
  int continuation_width;
  std::span<const PositionPlace> places;  // positions 1 to 15
  std::span<const VerticalLine> vertical_lines;
  BoxGeometry box;
  OverlayGeometry overlay;
};

constexpr int kAddressWidth = 40;
constexpr int kPhoneWidth = 25;

// The texts leave gaps for the numbers. The first ends at column 40, the position takes columns 42
// and 43, the second text runs from 45 to 56, and the chart number starts at 58. Moving a text
// means moving previous_position and previous_chart too.
constexpr Label kLetterNumber1[] = {
    {{5, 0}, "Number 1 on this chart is the same as no."},
    {{5, 45}, "on chart no."},
};
constexpr Label kLegalNumber1[] = {
    {{9, 0}, "Number 1 on this chart is the same"},
    {{10, 2}, "as no.    on chart no."},
};

// Entry i belongs to position i + 1; the father of position n is 2n and the mother 2n + 1.
// Positions 8 to 15 have a continuation number one row below the name, at column 128.
constexpr PositionPlace kLetter4Places[] = {
    {{31, 0}, {31, 2}, {}},          {{19, 3}, {19, 2}, {}},
    {{47, 3}, {47, 2}, {}},          {{12, 45}, {12, 44}, {}},
    {{26, 45}, {26, 44}, {}},        {{40, 45}, {40, 44}, {}},
    {{54, 45}, {54, 44}, {}},        {{8, 87}, {8, 86}, {9, 128}},
    {{16, 87}, {16, 86}, {17, 128}}, {{22, 86}, {22, 86}, {23, 128}},
    {{30, 86}, {30, 86}, {31, 128}}, {{36, 86}, {36, 86}, {37, 128}},
    {{44, 86}, {44, 86}, {45, 128}}, {{50, 86}, {50, 86}, {51, 128}},
    {{58, 86}, {58, 86}, {59, 128}},
};
// A line joins the rows of two parents without touching their names: numbers 4 and 5 in rows 12
// and 26 give rows 13 to 25. The line at column 4 is split in two and leaves out row 31, because
// the name of number 1 crosses that column there.
constexpr VerticalLine kLetter4Lines[] = {
    {4, 32, 46}, {4, 20, 30},  {46, 13, 25}, {46, 41, 53},
    {88, 9, 15}, {88, 23, 29}, {88, 37, 43}, {88, 51, 57},
};

// There are no continuation numbers here, since the chart goes on from the fifth generation and
// draw_fifth_generation writes them.
constexpr PositionPlace kLetter5Places[] = {
    {{31, 0}, {31, 0}, {}},   {{19, 1}, {19, 0}, {}},   {{47, 1}, {47, 0}, {}},
    {{12, 36}, {12, 35}, {}}, {{26, 36}, {26, 35}, {}}, {{40, 36}, {40, 35}, {}},
    {{54, 36}, {54, 35}, {}}, {{8, 71}, {8, 70}, {}},   {{16, 71}, {16, 70}, {}},
    {{22, 70}, {22, 70}, {}}, {{30, 70}, {30, 70}, {}}, {{36, 70}, {36, 70}, {}},
    {{44, 70}, {44, 70}, {}}, {{50, 70}, {50, 70}, {}}, {{58, 70}, {58, 70}, {}},
};
// The lines at column 106 join the pairs of kFifthRows: rows 6 and 10 give 7 to 9, rows 14 and 17
// give 15 and 16. The column is free between the two-digit label at 104 and the name at 107.
constexpr VerticalLine kLetter5Lines[] = {
    {2, 32, 46},   {2, 20, 30},   {37, 13, 25},  {37, 41, 53},  {72, 9, 15},   {72, 23, 29},
    {72, 37, 43},  {72, 51, 57},  {106, 7, 9},   {106, 15, 16}, {106, 21, 23}, {106, 29, 30},
    {106, 35, 37}, {106, 43, 44}, {106, 49, 51}, {106, 57, 58},
};

constexpr PositionPlace kLegalPlaces[] = {
    {{24, 0}, {24, 2}, {}},
    {{11, 39}, {11, 41}, {}},
    {{35, 39}, {35, 41}, {}},
    {{5, 78}, {5, 80}, {}},
    {{17, 78}, {17, 80}, {}},
    {{29, 78}, {29, 80}, {}},
    {{41, 78}, {41, 80}, {}},
    {{2, 117}, {2, 119}, {3, 153}},
    {{8, 117}, {8, 119}, {9, 153}},
    {{14, 116}, {14, 119}, {15, 153}},
    {{20, 116}, {20, 119}, {21, 153}},
    {{26, 116}, {26, 119}, {27, 153}},
    {{32, 116}, {32, 119}, {33, 153}},
    {{38, 116}, {38, 119}, {39, 153}},
    {{44, 116}, {44, 119}, {45, 153}},
};
constexpr VerticalLine kLegalLines[] = {
    {40, 12, 34},  {79, 6, 16},   {79, 30, 40},  {118, 3, 7},
    {118, 15, 19}, {118, 27, 31}, {118, 39, 43},
};

// The fifth generation of the five-generation letter chart: names only.
constexpr int kFifthLabelCol = 104;
// A name of 25 from column 107 ends at 131, the last column of the page.
constexpr int kFifthNameCol = 107;
constexpr int kFifthNameWidth = 25;
constexpr int kFifthContinuationCol = 128;
// Rows of positions 16 to 31. Neighbours are at least three rows apart, because a repeated person
// needs two more rows below the name.
constexpr std::uint8_t kFifthRows[] = {6,  10, 14, 17, 20, 24, 28, 31,
                                       34, 38, 42, 45, 48, 52, 56, 59};

// From an origin at column 86 the couple's letters take columns 126 and 127, and a place ends at
// 127. Both stop just short of the continuation number at 128, so none of these widths can grow.
constexpr BoxGeometry kLetter4Box = {
    .name_col_number1 = 0,
    .name_col = 3,
    .name_width = 41,
    .bep = {1, 37},
    .sc = {1, 40},
    .label_col = 4,
    .label_width = 6,
    .value_col = 11,
    .date_width = 25,
    .place_width = 31,
    .place_label = "PLACE:",
    .marriage_label = "MARR:",
    .marriage_date_width = 32,
    .marriage_place_width = 31,
    .second_row_number1 = 5,
    .second_row_mother = 3,
};
// The date field covers columns 7 to 31 of the box, and the letters at 28 and 31 lie inside it.
// They can be read only because draw_box writes them after the date.
constexpr BoxGeometry kLetter5Box = {
    .name_col_number1 = 2,
    .name_col = 3,
    .name_width = 34,
    .bep = {1, 28},
    .sc = {1, 31},
    .label_col = 4,
    .label_width = 2,
    .value_col = 7,
    .date_width = 25,
    .place_width = 29,
    .place_label = "P:",
    .marriage_label = "M:",
    .marriage_date_width = 29,
    .marriage_place_width = 29,
    .second_row_number1 = 5,
    .second_row_mother = 3,
};
// The marriage has no place row here, so the second event moves up to row 4 and a father's box
// ends at row 5. That is what lets the boxes of the last generation follow each other every six
// rows.
constexpr BoxGeometry kLegalBox = {
    .name_col_number1 = 0,
    .name_col = 0,
    .name_width = 38,
    .bep = {1, 29},
    .sc = {1, 32},
    .label_col = 0,
    .label_width = 6,
    .value_col = 7,
    .date_width = 25,
    .place_width = 30,
    .place_label = "PLACE:",
    .marriage_label = "MARR:",
    .marriage_date_width = 30,
    .marriage_place_width = 0,
    .second_row_number1 = 4,
    .second_row_mother = 3,
};

constexpr OverlayGeometry kLetter4Overlay = {
    .col = 3,
    .width = 38,
    .line2 = " This person is the same person       ",
    .line3 = " as no.    on chart no.               ",
    .position_col = 11,
    .chart_col = 27,
    .last_row_father = 6,
    .last_row_mother = 4,
};
constexpr OverlayGeometry kLetter5Overlay = {
    .col = 3,
    .width = 31,
    .line2 = "This person is the same person  ",
    .line3 = "as no.    on chart no.          ",
    .position_col = 10,
    .chart_col = 26,
    .last_row_father = 6,
    .last_row_mother = 4,
};
constexpr OverlayGeometry kLegalOverlay = {
    .col = 0,
    .width = 38,
    .line2 = " This person is the same person       ",
    .line3 = " as no.    on chart no.               ",
    .position_col = 8,
    .chart_col = 24,
    .last_row_father = 5,
    .last_row_mother = 5,
};

// The details of number 1 start at row 31 and end at row 31 + 5 + 1 = 37, so the spouse's name
// follows in row 38.
constexpr PageLayout kLetter4 = {
    .lines = 66,
    .columns = 132,
    .title = {1, 57},
    .date = {3, 59},
    .chart_label = {3, 116},
    .chart_number = {3, 126},
    .number1_texts = kLetterNumber1,
    .previous_position = {5, 42},
    .previous_chart = {5, 58},
    .submitter = {57, 0},
    .first_address_width = kAddressWidth,
    .spouse_name = {38, 5},
    .spouse_width = 38,
    .spouse_label = {39, 6},
    .legend = {7, 0},
    .continuation_width = 3,
    .places = kLetter4Places,
    .vertical_lines = kLetter4Lines,
    .box = kLetter4Box,
    .overlay = kLetter4Overlay,
};
// The submitter's name is cut to 38 columns because its row, 58, also holds the second place of
// number 7, whose "P:" starts at column 39. The address lines below are clear of that box and keep
// their full 40.
constexpr PageLayout kLetter5 = {
    .lines = 66,
    .columns = 132,
    .title = {1, 57},
    .date = {3, 59},
    .chart_label = {3, 116},
    .chart_number = {3, 126},
    .number1_texts = kLetterNumber1,
    .previous_position = {5, 42},
    .previous_chart = {5, 58},
    .submitter = {57, 0},
    .first_address_width = 38,
    .spouse_name = {38, 3},
    .spouse_width = 31,
    .spouse_label = {39, 4},
    .legend = {7, 0},
    .continuation_width = 3,
    .places = kLetter5Places,
    .vertical_lines = kLetter5Lines,
    .box = kLetter5Box,
    .overlay = kLetter5Overlay,
};
// Continuation numbers may have four digits here; from column 153 they end at 156, the last
// column.
constexpr PageLayout kLegal = {
    .lines = 51,
    .columns = 157,
    .title = {1, 70},
    .date = {2, 72},
    .chart_label = {1, 143},
    .chart_number = {1, 153},
    .number1_texts = kLegalNumber1,
    .previous_position = {10, 9},
    .previous_chart = {10, 25},
    .submitter = {2, 0},
    .first_address_width = kAddressWidth,
    .spouse_name = {31, 2},
    .spouse_width = 38,
    .spouse_label = {32, 2},
    .legend = {43, 0},
    .continuation_width = 4,
    .places = kLegalPlaces,
    .vertical_lines = kLegalLines,
    .box = kLegalBox,
    .overlay = kLegalOverlay,
};

constexpr const char* kLegend[] = {
    "Completed Ordinances:", "B=Baptized",         "E=Endowed",
    "P=Sealed to parents",   "S=Sealed to spouse", "C=children's ordinances",
};

// ---- Drawing ----

void put_at(int row, int col, std::string_view text, int width = 0) {
  scr_goto(row, col);
  scr_putn(text, width);
}

// A number without leading zeros, blank when 0, left- or right-justified in `width`.
std::string number_text(std::uint32_t n, int width, bool left) {
  // A zero still gives a full field of blanks, so it clears what was drawn there before. In a
  // width of 3 the number 7 becomes "7  " on the left and "  7" on the right.
  if (n == 0) return std::string(static_cast<std::size_t>(width), ' ');
  return left ? str_printf("%-*ld", width, static_cast<long>(n))
              : str_printf("%*ld", width, static_cast<long>(n));
}

void put_number(Cell at, std::uint32_t n, int width, bool left) {
  put_at(at.row, at.col, number_text(n, width, left), width);
}

std::string date_text(const ChartEvent& event, int width) {
  return date_format(event, width + 1, true);
}

std::string place_of(const ChartEvent& event, int width) {
  return place_text(event_decode(event, 0), width);
}

// An event's two rows: label and date, then the place label and the place.
void draw_event(int row, int col, const BoxGeometry& b, const char* label,
                const ChartEvent& event) {
  put_at(row, col + b.label_col, label, b.label_width);
  put_at(row, col + b.value_col, date_text(event, b.date_width), b.date_width);
  put_at(row + 1, col + b.label_col, b.place_label);
  put_at(row + 1, col + b.value_col, place_of(event, b.place_width), b.place_width);
}

// Number 1 is nobody's parent in this chart and so does not count as a father.
bool is_father(int position) { return position >= 2 && position % 2 == 0; }

// The couple whose letters (and, for number 1 and the fathers, marriage) a box shows: number 1
// his own marriage, every parent the marriage of the couple he belongs to.
const ChartCouple& couple_of(const PedigreeChart& chart, int position) {
  // Integer division brings both parents to one couple: positions 6 and 7 give couple 3, the
  // parents of position 3. Slot 0 is left for number 1's own marriage.
  return chart.couples[static_cast<std::size_t>(position == 1 ? 0 : position / 2)];
}

// Writes the name in the origin row and the first event in the two rows below. Number 1 and the
// fathers then get the marriage, and the second event follows it. A mother's box leaves the
// marriage out, as it is in her husband's box, and moves the second event up to row 3.
void draw_box(const PedigreeChart& chart, int position, Cell origin, const BoxGeometry& b) {
  const ChartBox& box = chart.boxes[static_cast<std::size_t>(position)];
  const int r = origin.row;
  const int c = origin.col;
  const int name_col = c + (position == 1 ? b.name_col_number1 : b.name_col);
  put_at(r, name_col, dashed_name_text(box.person, b.name_width), b.name_width);
  draw_event(r + 1, c, b, box.first_label, box.first_event);
  const ChartCouple& couple = couple_of(chart, position);
  const bool with_marriage = position == 1 || is_father(position);
  if (with_marriage) {
    put_at(r + 3, c + b.label_col, b.marriage_label);
    put_at(r + 3, c + b.value_col,
           marriage_summary_text(couple.summary.data(), b.marriage_date_width),
           b.marriage_date_width);
    if (b.marriage_place_width > 0) {
      put_at(r + 4, c + b.label_col, b.place_label);
      put_at(r + 4, c + b.value_col, place_text(couple.event(), b.marriage_place_width),
             b.marriage_place_width);
    }
  }
  const int second = with_marriage ? b.second_row_number1 : b.second_row_mother;
  draw_event(r + second, c, b, box.second_label, box.second_event);
  // The letters come last: the date fields' blank ends reach under them.
  if (box.letters[0] != '\0') put_at(r + b.bep.row, c + b.bep.col, box.letters, 3);
  // The pair is passed with its length of 2 and so needs no terminator. The test of the first
  // letter keeps an empty pair from being drawn.
  if (couple.letters[0] != '\0') {
    put_at(r + b.sc.row, c + b.sc.col, std::string_view(couple.letters, 2), 2);
  }
}

// The overlay blanks each row of the box's details to its widest field: the place fields (and
// a father's marriage date) reach a column or two past the overlay's own texts, and what they
// held must not stand beside the reference.
void draw_overlay(int position, Cell origin, const BoxGeometry& b, const OverlayGeometry& o,
                  std::uint32_t first_chart, int first_position) {
  const bool father = is_father(position);
  const int last = father ? o.last_row_father : o.last_row_mother;
  // Starts at row 1, so the name in row 0 stays above the reference.
  for (int row = 1; row <= last; ++row) {
    // On the four-generation letter chart the texts end at 3 + 38 = 41 but a place at 11 + 31 =
    // 42, so 42 - 3 = 39 blanks are written. A father's row 3 held the marriage date, which ends
    // at 11 + 32 = 43, and gets 40.
    int end = std::max(o.col + o.width, b.value_col + b.place_width);
    if (father && row == 3) end = std::max(end, b.value_col + b.marriage_date_width);
    put_at(origin.row + row, origin.col + o.col,
           std::string(static_cast<std::size_t>(end - o.col), ' '));
  }
  // The texts come after the blanks and the numbers after the texts, because each step writes over
  // the columns of the one before.
  put_at(origin.row + 2, origin.col + o.col, o.line2);
  put_at(origin.row + 3, origin.col + o.col, o.line3);
  put_number({static_cast<std::uint8_t>(origin.row + 3),
              static_cast<std::uint8_t>(origin.col + o.position_col)},
             static_cast<std::uint32_t>(first_position), 2, false);
  put_number({static_cast<std::uint8_t>(origin.row + 3),
              static_cast<std::uint8_t>(origin.col + o.chart_col)},
             first_chart, 3, false);
}

void draw_fifth_generation(const PedigreeChart& chart) {
  for (int i = 0; i < 16; ++i) {
    const int position = 16 + i;
    const int row = kFifthRows[i];
    const ChartBox& box = chart.boxes[static_cast<std::size_t>(position)];
    put_at(row, kFifthLabelCol, str_printf("%d", position));
    put_at(row, kFifthNameCol, dashed_name_text(box.person, kFifthNameWidth), kFifthNameWidth);
    put_number({static_cast<std::uint8_t>(row + 1), kFifthContinuationCol},
               chart.continuation[static_cast<std::size_t>(position)], 3, false);
    std::uint32_t first_chart = 0;
    int first_position = 0;
    // The reference goes below the name and leaves it standing. "Same as no." ends at column 117
    // and its number starts at 104 + 15 = 119; "on chart no." ends at 118 and its number starts at
    // 120.
    if (chart_is_repeat(position, &first_chart, &first_position)) {
      put_at(row + 1, kFifthNameCol, "Same as no.");
      put_number({static_cast<std::uint8_t>(row + 1), kFifthLabelCol + 15},
                 static_cast<std::uint32_t>(first_position), 2, false);
      put_at(row + 2, kFifthNameCol, "on chart no.");
      put_number({static_cast<std::uint8_t>(row + 2), kFifthLabelCol + 16}, first_chart, 3, false);
    }
  }
}

void draw_submitter(const PageLayout& l, const PatronRecord& p) {
  const int r = l.submitter.row;
  const int c = l.submitter.col;
  put_at(r, c, "Name and address of submitter:");
  put_at(r + 1, c, p.patron_name, l.first_address_width);
  put_at(r + 2, c, p.address1, kAddressWidth);
  put_at(r + 3, c, p.address2, kAddressWidth);
  put_at(r + 4, c, p.address3, kAddressWidth);
  put_at(r + 5, c, "Phone:");
  put_at(r + 5, c + 7, p.telephone, kPhoneWidth);
}

// Draws the whole page into the screen image from the tables of the current chart. It neither
// gathers nor sends anything, so both are left to the callers.
void draw_chart(const PageLayout& l, int forms_type) {
  const PedigreeChart& chart = pedigree_chart();
  const ChartState& state = chart_state();
  put_at(l.title.row, l.title.col, kChartTitle);
  put_at(l.date.row, l.date.col, today_text());
  put_at(l.chart_label.row, l.chart_label.col, "Chart No.");
  put_number(l.chart_number, state.chart_number, 3, true);
  // Chart 1 is the first of its print: it repeats nobody.
  if (state.chart_number != 1) {
    for (const Label& t : l.number1_texts) put_at(t.at.row, t.at.col, t.text);
    put_number(l.previous_position, static_cast<std::uint32_t>(state.previous_position), 2, true);
    put_number(l.previous_chart, state.previous_chart, 4, true);
  }
  draw_submitter(l, chart.patron);
  put_at(l.spouse_name.row, l.spouse_name.col,
         dashed_name_text(chart.boxes[kSpousePosition].person, l.spouse_width), l.spouse_width);
  put_at(l.spouse_label.row, l.spouse_label.col, "Spouse");

  // The details first, then the references that cover some of them, then what may stand in
  // the columns a detail reaches into: the position numbers, the fifth generation, the lines.
  for (std::size_t i = 0; i < l.places.size(); ++i) {
    draw_box(chart, static_cast<int>(i) + 1, l.places[i].box, l.box);
  }
  // Starts at position 2. Number 1 repeats a person of the previous chart by design, and the
  // heading line already says so.
  for (std::size_t i = 1; i < l.places.size(); ++i) {
    const int position = static_cast<int>(i) + 1;
    std::uint32_t first_chart = 0;
    int first_position = 0;
    if (chart_is_repeat(position, &first_chart, &first_position)) {
      draw_overlay(position, l.places[i].box, l.box, l.overlay, first_chart, first_position);
    }
  }
  for (std::size_t i = 0; i < l.places.size(); ++i) {
    const int position = static_cast<int>(i) + 1;
    const PositionPlace& p = l.places[i];
    put_at(p.label.row, p.label.col, str_printf("%d", position));
    // Row 0 means no continuation number. Without this test the number would land in the top left
    // corner of the page.
    if (p.continuation.row != 0) {
      put_number(p.continuation, chart.continuation[static_cast<std::size_t>(position)],
                 l.continuation_width, false);
    }
  }
  // Has to follow the boxes. The first place of number 8 is in row 10 and its field covers columns
  // 77 to 105, which would blank out the label "17" at column 104 of that row.
  if (state.generations == 5) draw_fifth_generation(chart);
  for (const VerticalLine& v : l.vertical_lines) {
    for (int row = v.top; row <= v.bottom; ++row) {
      scr_goto(row, v.col);
      scr_putc(line_chars.vertical);
    }
  }
  const bool legal = forms_legal(forms_type);
  // The legend explains the letters and is pointless without them. Legal charts show it with
  // either type, letter charts only with ordinances.
  if (chart_letters_on() && (legal || forms_type == kFormsLetterOrdinances)) {
    for (std::size_t i = 0; i < std::size(kLegend); ++i) {
      put_at(l.legend.row + static_cast<int>(i), l.legend.col, kLegend[i]);
    }
  }
}

const PageLayout& layout_of(int forms_type) {
  if (forms_legal(forms_type)) return kLegal;
  // The generations come from the chart state, not from the configuration, so the print must have
  // been started before a layout is chosen.
  return chart_state().generations == 5 ? kLetter5 : kLetter4;
}

// The tables of a print are given back however the print ends (an Abort unwinds through it).
struct ChartPrintRoom {
  // Copying is ruled out so that one room ends the print once.
  ChartPrintRoom() = default;
  ChartPrintRoom(const ChartPrintRoom&) = delete;
  ChartPrintRoom& operator=(const ChartPrintRoom&) = delete;
  ~ChartPrintRoom() { chart_print_end(); }
};

// The SELECT INDIVIDUAL entries: a fresh print for the person each way identifies.
int g_forms_type = 0;

void print_for(IdentifyRoutine identify) {
  // Menu handlers take no arguments, so the forms type reaches them through g_forms_type, which
  // pedigree_chart_menu sets before it runs the menu.
  const int generations = chart_generations(g_forms_type);
  // Stands before chart_print_start so that chart_print_end also runs when the start fails.
  ChartPrintRoom room;
  if (!chart_print_start(generations, generations)) return;
  (void)chart_print_sequence(identify, g_forms_type);
}

void print_by_rin() { print_for(&identify_by_rin); }
void print_by_search() { print_for(&search_individual); }

constexpr MenuEntry kSelectMenu[] = {
    {.title = "Know RIN", .handler = &print_by_rin},
    {.title = "Do not know RIN", .handler = &print_by_search},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

}  // namespace

// Five generations need a letter form and a configured 5. Legal forms, kFormsStop and other
// configured values give 4.
int chart_generations(int forms_type) {
  return !forms_legal(forms_type) && forms_type != kFormsStop &&
                 config().byte(cfg::kLetterPedigreeGenerations) == 5
             ? 5
             : 4;
}

bool chart_print_page(int forms_type) {
  // The sheet comes first: when it is refused, nothing has been composed and no printer mode has
  // been switched.
  if (!pr_next_sheet()) return false;
  const PageLayout& l = layout_of(forms_type);
  if (!pr_size(l.lines, l.columns)) return false;
  const bool legal = forms_legal(forms_type);
  bool sent;
  {
    // The inner block ends the composition before pr_compose_off is called, so the result of
    // pr_page is kept in `sent` until then.
    ScopedComposition composing;
    attr_normal();
    scr_clear();
    draw_chart(l, forms_type);
    if (legal) {
      pr_elite_on();
    } else {
      pr_compressed_on();
    }
    // The pitch is switched on before the page goes out and off again even when the sending
    // failed, so later output does not stay in narrow type.
    sent = pr_page();
    if (legal) {
      pr_elite_off();
    } else {
      pr_compressed_off();
    }
  }
  pr_compose_off();
  return sent;
}

bool chart_print_sequence(IdentifyRoutine identify, int forms_type) {
  // The person is found before pr_begin, so a search that is given up starts no print.
  if (!chart_gather_first(identify)) return false;
  if (!pr_begin()) return false;
  // Each page shows what the latest gathering left in the tables, so the next chart is gathered
  // only after the page was printed. An empty queue is the one successful end; a failed page or
  // gathering stops the sequence with false.
  for (;;) {
    if (!chart_print_page(forms_type)) return false;
    if (chart_queue_empty()) return true;
    if (!chart_gather_next()) return false;
  }
}

void pedigree_chart_menu() {
  data_close_all();
  g_forms_type = chart_type_choice(kChartTitle);
  if (g_forms_type == 0) return;
  const int generations = chart_generations(g_forms_type);
  // Each menu entry makes a room of its own while this one still exists, so chart_print_end runs
  // after each entry and again when the menu is left. It therefore has to bear repeated calls, and
  // print_for has to start the print anew each time.
  ChartPrintRoom room;
  if (!chart_print_start(generations, generations)) {
    g_forms_type = 0;
    return;
  }
  menu_run(kSelectMenu, kChartTitle, "SELECT INDIVIDUAL", kSelectTopic);
}
