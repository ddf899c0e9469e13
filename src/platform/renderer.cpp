#include "platform/renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace {

// ANSI colour numbers of the CGA colours 0-7 (black blue green cyan red magenta brown grey).
constexpr int kCgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Monochrome styles.
constexpr int kMonoNormal = 0;
constexpr int kMonoBold = 1;
constexpr int kMonoReverse = 2;

// Unchanged cells between two changed ones are sent again rather than jumped over when their
// glyphs take no more bytes than a cursor move would.
constexpr std::size_t kMaxBridgeBytes = 6;

// Rows are compared as raw bytes.
static_assert(sizeof(Cell) == 2);

void append_number(std::string& out, int n) {
  char digits[12];
  int len = 0;
  unsigned v = static_cast<unsigned>(n);
  do {
    digits[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (len > 0) out += digits[--len];
}

int foreground_code(int fg) {
  int base = kCgaToAnsi[fg & 7];
  return (fg & 8) ? 90 + base : 30 + base;
}

int background_code(int bg) { return 40 + kCgaToAnsi[bg & 7]; }

}  // namespace

Renderer::Renderer(RendererOptions options) : options_(options) {}

void Renderer::invalidate() {
  valid_ = false;
  term_row_ = -1;
  term_col_ = -1;
  style_ = -1;
  visible_ = -1;
  shape_ = -1;
}

int Renderer::style_of(std::uint8_t attr) const {
  if (!options_.mono) return attr & 0x7F;
  int fg = attr & 0x07;
  int bg = (attr >> 4) & 0x07;
  if (bg > fg) return kMonoReverse;
  if (attr & 0x08) return kMonoBold;
  return kMonoNormal;
}

void Renderer::move_to(int row, int col, std::string& out) {
  out += "\x1b[";
  append_number(out, row + 1);
  out += ';';
  append_number(out, col + 1);
  out += 'H';
  term_row_ = row;
  term_col_ = col;
}

void Renderer::set_style(int style, std::string& out) {
  if (style == style_) return;
  if (options_.mono) {
    out += style == kMonoReverse ? "\x1b[0;7m" : style == kMonoBold ? "\x1b[0;1m" : "\x1b[0m";
  } else {
    int fg = style & 0x0F;
    int bg = (style >> 4) & 0x07;
    bool send_fg = style_ < 0 || fg != (style_ & 0x0F);
    bool send_bg = style_ < 0 || bg != ((style_ >> 4) & 0x07);
    out += "\x1b[";
    if (send_fg) append_number(out, foreground_code(fg));
    if (send_fg && send_bg) out += ';';
    if (send_bg) append_number(out, background_code(bg));
    out += 'm';
  }
  style_ = style;
}

void Renderer::put_glyph(std::uint8_t ch, std::string& out) const {
  if (options_.utf8) {
    out += cp437_utf8(ch);
  } else {
    out += cp437_ascii(ch);
  }
}

std::size_t Renderer::glyph_size(std::uint8_t ch) const {
  return options_.utf8 ? cp437_utf8(ch).size() : 1;
}

void Renderer::paint_row(const ScreenBuffer& wanted, int row, std::string& out) {
  const Cell* want = &wanted.at(row, 0);
  const Cell* shown = &shown_.at(row, 0);
  for (int col = 0; col < kScreenCols; ++col) {
    if (valid_ && want[col] == shown[col]) continue;
    if (term_row_ != row || term_col_ != col) {
      bool bridged = false;
      if (term_row_ == row && term_col_ >= 0 && term_col_ < col) {
        std::size_t bytes = 0;
        bool fits = true;
        for (int gap = term_col_; gap < col && fits; ++gap) {
          bytes += glyph_size(want[gap].ch);
          fits = bytes <= kMaxBridgeBytes && style_of(want[gap].attr) == style_;
        }
        if (fits) {
          for (int gap = term_col_; gap < col; ++gap) put_glyph(want[gap].ch, out);
          term_col_ = col;
          bridged = true;
        }
      }
      if (!bridged) move_to(row, col, out);
    }
    set_style(style_of(want[col].attr), out);
    put_glyph(want[col].ch, out);
    // With autowrap off the cursor stays on the last column; column 80 is never a target, so
    // the next cell there is reached by a move.
    term_col_ = col + 1;
  }
}

void Renderer::place_cursor(const ScreenBuffer& wanted, std::string& out) {
  int shape = wanted.cursor_shape == CursorShape::kInsert ? 1 : 0;
  if (shape != shape_ && options_.cursor_style != CursorStyle::kNone) {
    if (options_.cursor_style == CursorStyle::kLinuxConsole) {
      out += shape ? "\x1b[?6c" : "\x1b[?2c";
    } else {
      out += shape ? "\x1b[2 q" : "\x1b[4 q";
    }
    shape_ = shape;
  }
  if (wanted.cursor_visible) {
    int row = std::clamp(wanted.cursor_row, 0, kScreenRows - 1);
    int col = std::clamp(wanted.cursor_col, 0, kScreenCols - 1);
    if (term_row_ != row || term_col_ != col) move_to(row, col, out);
    if (visible_ != 1) {
      out += "\x1b[?25h";
      visible_ = 1;
    }
  } else if (visible_ != 0) {
    out += "\x1b[?25l";
    visible_ = 0;
  }
}

void Renderer::render(const ScreenBuffer& wanted, std::string& out) {
  if (!valid_) {
    // Default colours for the clear, so that the terminal beyond 80x25 is blank; the cursor is
    // hidden while the whole screen is painted.
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    style_ = options_.mono ? kMonoNormal : -1;
    visible_ = 0;
    term_row_ = -1;
    term_col_ = -1;
  }
  for (int row = 0; row < kScreenRows; ++row) {
    const Cell* want = &wanted.at(row, 0);
    Cell* shown = &shown_.at(row, 0);
    if (valid_ && std::memcmp(want, shown, sizeof(Cell) * kScreenCols) == 0) continue;
    paint_row(wanted, row, out);
    std::memcpy(shown, want, sizeof(Cell) * kScreenCols);
  }
  valid_ = true;
  place_cursor(wanted, out);
}

std::string Renderer::render(const ScreenBuffer& wanted) {
  std::string out;
  render(wanted, out);
  return out;
}
