// The text screen as a value: 25 rows of 80 cells, each a PC character code and an attribute
// byte, plus the hardware cursor. This is what the program draws into (it stands where video
// memory stood); the renderer and the headless backend only read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Overstrike is the underline-like block the editor shows while typing over text; insert is the
// tall block of insert mode.
enum class CursorShape : std::uint8_t { kOverstrike, kInsert };

// The attribute bytes that the four named attributes stand for, for naming cells in text form.
struct AttrNames {
  std::uint8_t normal = 0x07;
  std::uint8_t bold = 0x0F;
  std::uint8_t reverse = 0x70;
  std::uint8_t help = 0x02;
};

class ScreenBuffer {
 public:
  ScreenBuffer() { clear(0x07); }

  Cell& at(int row, int col) { return cells_[static_cast<std::size_t>(row * kScreenCols + col)]; }
  const Cell& at(int row, int col) const {
    return cells_[static_cast<std::size_t>(row * kScreenCols + col)];
  }
  void clear(std::uint8_t attr);
  // Moves rows top..bottom of the window left..right up by `lines`, blanking the freed rows
  // with `attr`; lines 0 or more than the window's height blanks the whole window.
  void scroll_up(int lines, int top, int left, int bottom, int right, std::uint8_t attr);

  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = false;
  CursorShape cursor_shape = CursorShape::kOverstrike;

  // 25 lines of UTF-8 glyphs, each ending in '\n'.
  std::string to_text() const;
  // One row's glyphs, trailing blanks kept.
  std::string row_text(int row) const;
  // 25 lines of attribute letters: n, b, r, h for the named attributes, two hex digits otherwise.
  std::string attr_text(const AttrNames& names) const;

  // The raw cells, 2000 of them row by row: for save/restore and for diffing.
  std::array<Cell, kScreenRows * kScreenCols>& cells() { return cells_; }
  const std::array<Cell, kScreenRows * kScreenCols>& cells() const { return cells_; }

  friend bool operator==(const ScreenBuffer&, const ScreenBuffer&) = default;

 private:
  std::array<Cell, kScreenRows * kScreenCols> cells_;
};
