// The page image: the in-memory page every printed report, chart and form is composed into
// before it is sent to the print destination. A report sizes it with pr_size, switches
// composition mode on, and draws with the ordinary console operations (scr_goto, scr_putc,
// scr_printf, form_draw, attr_bold, ...), which then act on the page instead of the screen.
//
// Each cell holds the character alone; the bold mark of a cell is kept in a separate plane of
// the same size, so a character at or above 128 (the configured line characters, accented
// letters) is never mistaken for a bold one. The page's current position survives switching
// composition mode off and on again, so a report may compose a page in several pieces with
// questions and messages in between; the bold attribute does not: every piece starts in the
// normal attribute and selects bold for the fields it draws bold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PageImage {
  std::vector<std::uint8_t> cells;  // length x width characters, row after row
  std::vector<std::uint8_t> bold;   // length x width flags, 1 = bold
  // length x width flags, 1 = underlined: the printer's underline strings go out around such
  // cells when the page is sent, so they never take a column of the page.
  std::vector<std::uint8_t> underline;
  bool any_underline = false;  // some cell has been marked since the plane was last cleared
  int length = 0;              // rows
  int width = 0;               // columns
  int row = 0;                 // where composition goes on when it is switched on again
  int col = 0;

  bool empty() const { return cells.empty(); }
  std::uint8_t at(int r, int c) const {
    return cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(c)];
  }
  bool underline_at(int r, int c) const {
    return underline[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(c)] != 0;
  }
  bool bold_at(int r, int c) const {
    return bold[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(c)] != 0;
  }
  // One row's characters without its trailing blanks.
  std::string row_text(int r) const;
  // Every row as row_text, each ending in '\n'.
  std::string to_text() const;
  // The bold plane as a picture: '*' for a bold cell, ' ' otherwise, trailing blanks dropped.
  std::string bold_text() const;
};

// The largest page a report may ask for, in rows and columns.
inline constexpr int kMaxPageLines = 255;
inline constexpr int kMaxPageColumns = 255;

// Releases any previous page image and allocates one of lines x columns cells, blank, with the
// position at the top left and bold off. False (and no page image) when the size is not
// 1..kMaxPageLines x 1..kMaxPageColumns or the memory cannot be had; the report then ends
// without composing.
[[nodiscard]] bool pr_size(int lines, int columns);
// The page image; empty() when pr_size failed or was never called.
PageImage& page_image();
// Marks `count` cells of row `row` from column `col` (clamped to the page) underlined. The
// marks hold for the next page sent (pr_page), which clears them.
void pr_underline(int row, int col, int count);
// Releases the page image (composition mode off first).
void pr_release();

// Composition mode. While it is on, the console output operations work on the page image.
// Switching it on again goes on at the position where it was switched off. With no page image
// the output goes nowhere rather than to the screen.
void pr_compose_on();
void pr_compose_off();
bool pr_composing();

// Composition mode on for its lifetime, then back to what it was.
class ScopedComposition {
 public:
  ScopedComposition() : was_on_(pr_composing()) { pr_compose_on(); }
  ~ScopedComposition() {
    if (!was_on_) pr_compose_off();
  }
  ScopedComposition(const ScopedComposition&) = delete;
  ScopedComposition& operator=(const ScopedComposition&) = delete;

 private:
  bool was_on_;
};
