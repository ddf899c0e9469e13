/*
 * Holds the one page that reports are composed into and steers console output onto it.
 * pr_compose_on hands the console raw pointers to the character and bold planes, and
 * pr_compose_off saves the position and ends the redirection. Those pointers last only as long as
 * the planes, so pr_size and pr_release switch composition off before replacing them. Underline
 * marks bypass the console and go straight into the page.
 */
#include "print/page_image.h"

#include <algorithm>
#include <new>

#include "console/screen.h"

namespace {

PageImage g_page;
bool g_composing = false;
// Where composition goes while there is no page image: one cell that nobody reads.
std::uint8_t g_nowhere_cell = ' ';
std::uint8_t g_nowhere_bold = 0;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::string PageImage::row_text(int r) const {
  std::string s;
  for (int c = 0; c < width; ++c) s += static_cast<char>(at(r, c));
  return trimmed(std::move(s));
}

std::string PageImage::to_text() const {
  std::string out;
  for (int r = 0; r < length; ++r) out += row_text(r) + '\n';
  return out;
}

std::string PageImage::bold_text() const {
  std::string out;
  for (int r = 0; r < length; ++r) {
    std::string s;
    for (int c = 0; c < width; ++c) s += bold_at(r, c) ? '*' : ' ';
    out += trimmed(std::move(s)) + '\n';
  }
  return out;
}

bool pr_size(int lines, int columns) {
  const bool was_composing = g_composing;
  // This also switches composition off, hence the flag saved first; each exit below restores it,
  // onto the new page or, after a failure, the nowhere cell.
  pr_release();
  if (lines < 1 || lines > kMaxPageLines || columns < 1 || columns > kMaxPageColumns) {
    if (was_composing) pr_compose_on();
    return false;
  }
  const std::size_t n = static_cast<std::size_t>(lines) * static_cast<std::size_t>(columns);
  // Filled locally, so a failure on a later plane leaves g_page empty, not half built.
  PageImage page;
  // An allocation that fails leaves no page image; reports check the result.
  try {
    page.cells.assign(n, ' ');
    page.bold.assign(n, 0);
    page.underline.assign(n, 0);
  } catch (const std::bad_alloc&) {
    if (was_composing) pr_compose_on();
    return false;
  }
  page.length = lines;
  page.width = columns;
  g_page = std::move(page);
  if (was_composing) pr_compose_on();
  return true;
}

PageImage& page_image() { return g_page; }

void pr_underline(int row, int col, int count) {
  if (g_page.empty() || row < 0 || row >= g_page.length) return;
  // Column -2 with count 5 marks cells 0 to 2; a run wholly outside the row leaves any_underline
  // alone.
  const int from = std::max(col, 0);
  const int to = std::min(col + count, g_page.width);
  if (from < to) g_page.any_underline = true;
  for (int c = from; c < to; ++c) {
    g_page.underline[static_cast<std::size_t>(row) * static_cast<std::size_t>(g_page.width) +
                     static_cast<std::size_t>(c)] = 1;
  }
}

void pr_release() {
  pr_compose_off();
  g_page = PageImage{};
}

void pr_compose_on() {
  if (g_composing) return;
  g_composing = true;
  if (g_page.empty()) {
    scr_redirect(PageTarget{&g_nowhere_cell, &g_nowhere_bold, 1, 1});
    return;
  }
  scr_redirect(PageTarget{g_page.cells.data(), g_page.bold.data(), g_page.length, g_page.width});
  scr_goto(g_page.row, g_page.col);
}

void pr_compose_off() {
  if (!g_composing) return;
  g_composing = false;
  if (!g_page.empty()) {
    // Read before the redirection ends, while the console position is still the page's.
    g_page.row = scr_row();
    g_page.col = scr_col();
  }
  scr_redirect_off();
}

bool pr_composing() { return g_composing; }
