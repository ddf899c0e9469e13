// Page control: how a print job goes from the paper question to numbered pages. pr_begin asks
// how the paper is fed; pr_start records the heading texts and composes the first page heading
// (title and subtitle centred, today's date and the page number, the column headings between a
// double and a single rule); pr_lines adds blocks of report lines laid out by form tables and
// breaks the page when a block would reach into the bottom reserve of 4 lines; pr_finish closes
// a page with a rule, sends it and, between pages on single sheets, asks for the next sheet.
// Charts and forms compose their own pages and use only pr_begin, pr_next_sheet and the sending
// operations of the print destination.
//
// A list report runs: pr_begin, gathering (often a sort), pr_start(..., 1, 1), one pr_lines
// per entry, pr_finish(true). Any false result abandons the report.
//
// Lines are counted from 1: a block of n lines at current line c is drawn from row c - 1, and it
// fits when n + c is at most the page length - 4.
//
// It also reads the typed lists of record numbers ("12, 15-18 3") with which the range print
// reports choose what to print.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/form.h"

// Lines kept free at the bottom of every page.
inline constexpr int kBottomReserve = 4;

// Jobs and pages

// The start of every print job, before anything is gathered. For the printer: the paper feed
// (the configured forms type, or the question "Single sheet feed, continuous form, or quit?
// (S, C, or Q) " with the last answer as the default, then "Please adjust paper to print at the
// top of the page."). Shows "Gathering information for print.  Please wait...". False when the
// user chose to quit.
[[nodiscard]] bool pr_begin();
// Records the heading texts, sets the page number to first_page - 1 and composes the first
// page heading from line first_line. A report started at line 1 that ends without a block
// shows "There is no information to print." instead of a page.
//
// The title line and the date and page line go with a title: a report that has none passes
// std::nullopt. A title that is passed but empty (list reports always pass the report title,
// which a new data set leaves empty) still gets the date and the page numbers below a blank
// title row. An empty subtitle or heading is none.
bool pr_start(std::optional<std::string_view> title, std::string_view subtitle,
              std::string_view heading1, std::string_view heading2, int first_line, int first_page);
// Composes a page heading from line first_line: at line 1 on a cleared page, else below what
// is already composed. Adds 1 to the page number.
void pr_header(int first_line);
// A line end in the page image; the current line moves on by 1.
void pr_newline();
// Adds a block of n lines drawn by `table` with `record` at the current line, sending the page
// and starting the next one first when the block does not fit. False when that page could not
// be sent or the user stopped.
[[nodiscard]] bool pr_lines(int n, const void* record, std::span<const FormField> table);
// Closes the current page with a rule (double on the last page, single otherwise, none when the
// page is filled to the bottom reserve) and sends it; unless last, asks for the next sheet.
// The last page ends the print job. False on a send failure, a refused sheet, or an empty report.
[[nodiscard]] bool pr_finish(bool last);
// Asked before every page of a job but its first: on the printer with single sheets, "Please
// insert next sheet.  Continue printing?". False when the user declines.
[[nodiscard]] bool pr_next_sheet();

// Page state

int pr_current_line();
void pr_set_current_line(int line);
int pr_page_number();
// Reports that count their pages first show "Page n of total" while this is set.
void pr_set_page_count(int total);
void pr_clear_page_count();
// The paper feed answer: 'S', 'C', or 'Q' before any was given.
char pr_paper_feed();
// Back to the state at load (tests).
void pr_page_control_reset();

// Typed lists of record numbers

// The largest number a list takes; larger ones are passed over.
inline constexpr std::uint32_t kNumberListMax = 99999;
// The capacity the reports use.
inline constexpr std::size_t kNumberListCapacity = 4096;

// Reads the numbers of `text` into `list`, at most `capacity` of them, and returns how many.
// Any character but a digit separates numbers; "a-b" after a number other than 0 also adds
// every number between the list's last one and b; "12, 15-18 3" gives 12 15 16 17 18 3, "7-3"
// gives 7 3, "0-4" gives 0 4 and "4--6" gives 4 5 6.
std::size_t pr_number_list(std::string_view text, std::uint32_t* list, std::size_t capacity);

// The 5-line entry box of the number-list forms: rows 10 to 14 between vertical bars in columns
// 0 and 79, each line editing 78 characters.
inline constexpr int kNumberListLines = 5;
inline constexpr int kNumberListWidth = 79;  // edit width of a line, its terminator included
struct NumberListText {
  std::array<std::array<char, kNumberListWidth + 1>, kNumberListLines> lines{};
};
// Draws the instructions (for RINs, or for MRINs) and the box with the text in it.
void pr_number_list_draw(const NumberListText& text, bool mrin);
// Edits the box until CONTINUE (true) or QUIT (false). The caller has drawn the form and the
// key line.
[[nodiscard]] bool pr_number_list_edit(NumberListText& text);
// The five lines as one text: a line that ends before its last position is followed by a
// space, so a number at the end of a line does not run into the next one.
std::string pr_number_list_join(const NumberListText& text);
// Joins and reads the box into `list`: the numbers typed, at most kNumberListCapacity.
std::vector<std::uint32_t> pr_number_list_read(const NumberListText& text);
