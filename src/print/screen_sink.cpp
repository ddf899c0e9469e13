#include "print/screen_sink.h"

#include <algorithm>

#include "console/menu.h"
#include "console/screen.h"

namespace {

constexpr int kLastRow = 21;  // rows 0-21 show the pages
constexpr int kColumns = kScreenCols;
constexpr int kTabWidth = 8;
// A sequence longer than this is no printer command: the filter goes back to text.
constexpr int kLongestSequence = 32;

enum class Filter : std::uint8_t {
  kText,
  kEscape,     // after ESC
  kCsi,        // ESC [ parameters, ended by 0x40-0x7E
  kParameter,  // ESC followed by 0x21-0x2F: values and lower-case letters, ended by 0x40-0x5E
};

struct Sink {
  bool used = false;
  int row = 0;
  int col = 0;
  Filter filter = Filter::kText;
  int sequence_length = 0;
};

Sink g_sink;

void new_line() {
  g_sink.col = 0;
  if (g_sink.row < kLastRow) {
    ++g_sink.row;
    return;
  }
  scr_scroll_up(1, 0, 0, kLastRow, kColumns - 1);
}

void show(std::uint8_t ch) {
  if (g_sink.col >= kColumns) new_line();
  scr_goto(g_sink.row, g_sink.col);
  scr_putc(ch);
  ++g_sink.col;
}

void text_byte(std::uint8_t b) {
  switch (b) {
    case '\r':
      g_sink.col = 0;
      return;
    case '\n':
    case '\f':
      new_line();
      return;
    case '\b':
      if (g_sink.col > 0) --g_sink.col;
      return;
    case '\t':
      g_sink.col = std::min(kColumns, (g_sink.col / kTabWidth + 1) * kTabWidth);
      return;
    case 0x1B:
      g_sink.filter = Filter::kEscape;
      g_sink.sequence_length = 0;
      return;
    default:
      // Other control bytes are printer commands (pitch, form length, ...) and 127 is none.
      if (b < 0x20 || b == 0x7F) return;
      show(b);
  }
}

void put(std::uint8_t b) {
  if (g_sink.filter != Filter::kText && ++g_sink.sequence_length > kLongestSequence) {
    g_sink.filter = Filter::kText;
  }
  switch (g_sink.filter) {
    case Filter::kText:
      text_byte(b);
      return;
    case Filter::kEscape:
      if (b == '[') {
        g_sink.filter = Filter::kCsi;
      } else if (b >= 0x21 && b <= 0x2F) {
        g_sink.filter = Filter::kParameter;
      } else {
        g_sink.filter = Filter::kText;  // a two-byte command (or a stray ESC)
      }
      return;
    case Filter::kCsi:
      if (b >= 0x40 && b <= 0x7E) g_sink.filter = Filter::kText;
      return;
    case Filter::kParameter:
      if ((b >= 0x40 && b <= 0x5E) || b < 0x20 || b == 0x7F) g_sink.filter = Filter::kText;
      return;
  }
}

}  // namespace

void screen_sink_write(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  ScopedScreenOutput on_screen;
  std::uint8_t attr = attr_current();
  if (!g_sink.used) {
    g_sink = Sink{};
    g_sink.used = true;
    attr_normal();
    scr_scroll_up(0, 0, 0, kLastRow, kColumns - 1);
  }
  attr_normal();
  for (std::uint8_t b : bytes) put(b);
  attr_set_current(attr);
  scr_goto(g_sink.row, std::min(g_sink.col, kColumns - 1));
}

bool screen_sink_used() { return g_sink.used; }

void screen_sink_end() {
  if (!g_sink.used) return;
  g_sink = Sink{};
  msg_wait("");
}

void screen_sink_reset() { g_sink = Sink{}; }
