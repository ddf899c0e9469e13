// The user-defined report: one block of lines for every individual in the focus table, in
// record number order, laid out by the user on one screen (focus/user_report_screen.h). The
// block has up to ten fields, each one of 24 contents at its own width, after a number of line
// breaks and a number of spaces; the report runs through page control, which prints the two
// title lines and the two column headings on every page.
//
// The print layout is built from the field lines as a table of its own length (never ended by
// an end row, so no row sum can cut it short), and a definition is printed only when every
// field fits the page: the page width (the longest row of the block) times the page length
// within 1 to 8712 cells, at most 255 columns, and the page heading with one whole block above
// the bottom reserve.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/form.h"
#include "focus/focus_table.h"

// ---- The definition ----

inline constexpr int kReportFieldLines = 10;
inline constexpr int kReportContentCodes = 24;
inline constexpr int kReportTextWidth = 80;

// Content codes (the list on the definition screen).
enum ReportContent : std::int32_t {
  kContentRin = 1,
  kContentIdNumber = 2,
  kContentName = 3,
  kContentListName = 4,
  kContentDashes = 5,
  kContentSex = 6,
  kContentBirthDate = 7,     // 7 to 14: date and place of birth, christening, death, burial
  kContentBaptismDate = 15,  // 15 to 20: date and temple of the three ordinances
  kContentMrin = 21,
  kContentParentsMrin = 22,
  kContentSpouseFlag = 23,
  kContentSpouseName = 24,
};

// One field line: four 32-bit numbers, each edited as two digits.
struct ReportFieldLine {
  std::int32_t content = 0;
  std::int32_t width = 0;
  std::int32_t returns = 0;  // line breaks before the field
  std::int32_t spaces = 0;   // spaces before the field
};

struct ReportDefinition {
  std::array<char, 2> font{};  // ' ' or 0 normal, 'E' elite, 'C' compressed
  std::int32_t page_length = 66;
  std::int32_t page_width = 0;  // computed by page_width_of
  std::array<char, kReportTextWidth + 1> title1{};
  std::array<char, kReportTextWidth + 1> title2{};
  std::array<char, kReportTextWidth + 1> heading1{};
  std::array<char, kReportTextWidth + 1> heading2{};
  std::array<ReportFieldLine, kReportFieldLines> lines{};
};

// The definition as the program starts with it: normal type, 66 lines, title 2 "FOCUS LIST",
// the RIN / name / birth year / death year / spouse-or-father line.
[[nodiscard]] ReportDefinition report_definition_default();
// The definition kept for the rest of the program run.
ReportDefinition& report_definition();

// ---- Checks ----

// The page width: the longest row of the block, each row the sum of the widths and leading
// spaces of its fields (a line with leading returns starts a new row). Also stored in
// definition.page_width.
std::int32_t page_width_of(ReportDefinition& definition);
// The rows one block takes: the leading returns of the used lines (content 1 to 24) plus one.
[[nodiscard]] int report_block_rows(const ReportDefinition& definition);
// The lines the page heading takes, counted as page control counts them: the line the first
// block of a page starts on.
[[nodiscard]] int report_heading_rows(const ReportDefinition& definition);
// "" when the definition can be printed, else the message that says why (with its bell):
// the font, the width x length product, the width above 255, a block that cannot fit a page.
[[nodiscard]] std::string report_check(const ReportDefinition& definition);

// ---- Printing ----

// What a block shows for one individual.
struct ReportBlock {
  RecordNumber rin = kNoRecord;  // the record number shown as RIN (code 1)
  IndividualBuffer person;       // the individual (its number 0 when RINs are printed)
  IndividualBuffer relative;     // the spouse or father (codes 23 and 24)
  std::array<char, 100> id{};    // the ID number (code 2)
  std::array<char, 100> sex{};   // code 6
  std::array<char, 100> flag{};  // code 23: ' ' for a spouse, '*' for the father
};

// The print layout of the definition over `block`: one field per used line, in line order, at
// the row and column its returns and spaces give. `first_row_only` keeps the fields of the
// block's first row (the one-row blocks of further spouses).
[[nodiscard]] std::vector<FormField> report_layout(const ReportDefinition& definition,
                                                   const ReportBlock& block, bool first_row_only);

// Prints the report of the people in focus to the print destination: the page image sized to
// the page length and width, the paper question (quitting ends the report), the headings, one
// block per live individual and, when a spouse is printed, a one-row block for each further
// spouse. REQUIRES: report_check(definition) is "". False when the report did not complete.
bool user_report_print(const FocusTable& table, const ReportDefinition& definition);
