/*
 * Keeps the screen's cells in one flat array and turns them into text for reading or comparison.
 * Clearing and scrolling write cells, while the text methods walk the same cells row by row.
 */
#include "platform/screen_buffer.h"

#include <cstdio>

#include "platform/cp437.h"

void ScreenBuffer::clear(std::uint8_t attr) { cells_.fill(Cell{' ', attr}); }

void ScreenBuffer::scroll_up(int lines, int top, int left, int bottom, int right,
                             std::uint8_t attr) {
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  // at() does no bounds check, so these clamps are what keep the loops inside the array.
  if (bottom >= kScreenRows) bottom = kScreenRows - 1;
  if (right >= kScreenCols) right = kScreenCols - 1;
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      int from = r + lines;
      at(r, c) = from <= bottom ? at(from, c) : Cell{' ', attr};
    }
  }
}

std::string ScreenBuffer::row_text(int row) const {
  std::string out;
  out.reserve(kScreenCols * 2);
  for (int c = 0; c < kScreenCols; ++c) out += cp437_utf8(at(row, c).ch);
  return out;
}

std::string ScreenBuffer::to_text() const {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) {
    out += row_text(r);
    out += '\n';
  }
  return out;
}

std::string ScreenBuffer::attr_text(const AttrNames& names) const {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      std::uint8_t a = at(r, c).attr;
      // Names are tried in this order, so if two share a byte the earlier letter wins. An unnamed
      // 0x1f comes out as "1f", making that line longer than 80 characters.
      if (a == names.normal) {
        out += 'n';
      } else if (a == names.bold) {
        out += 'b';
      } else if (a == names.reverse) {
        out += 'r';
      } else if (a == names.help) {
        out += 'h';
      } else {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", a);
        out += hex;
      }
    }
    out += '\n';
  }
  return out;
}
