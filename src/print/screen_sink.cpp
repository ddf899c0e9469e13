#include "print/screen_sink.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "console/menu.h"
#include "console/mouse.h"
#include "console/screen.h"

namespace {

constexpr int kViewRows = 22;  // rows 0-21 show the pages
constexpr int kColumns = kScreenCols;
constexpr int kSideStep = 40;
constexpr int kTabWidth = 8;
// The widest line kept; anything further right is dropped.
constexpr int kMaxColumns = 1024;
// A sequence longer than this is no printer command: the filter goes back to text.
constexpr int kLongestSequence = 32;
constexpr std::uint8_t kScreenDoubleRule = 0xCD;
constexpr std::uint8_t kScreenSingleRule = 0xC4;

enum class Filter : std::uint8_t {
  kText,
  kEscape,     // after ESC
  kCsi,        // ESC [ parameters, ended by 0x40-0x7E
  kParameter,  // ESC followed by 0x21-0x2F: values and lower-case letters, ended by 0x40-0x5E
};

// One screenful: lines [top, bottom) of the job's text.
struct View {
  std::size_t top = 0;
  std::size_t bottom = 0;
  int width = 0;  // the widest of its lines
};

struct Sink {
  bool used = false;
  bool stopped = false;
  std::vector<std::string> lines;  // the job's text, page after page
  std::string line;                // the line being received
  int col = 0;
  std::size_t page_start = 0;  // first line of the page being received
  Filter filter = Filter::kText;
  int sequence_length = 0;
  std::vector<View> views;  // every screenful of the pages ended so far
  std::size_t pos = 0;      // the screenful shown
  bool shown = false;       // views[pos] is on the screen and not yet passed
  int left = 0;             // first column shown
};

Sink g_sink;

void end_line() {
  g_sink.lines.push_back(std::move(g_sink.line));
  g_sink.line.clear();
  g_sink.col = 0;
}

void show(std::uint8_t ch) {
  if (g_sink.col >= kMaxColumns) return;
  if (ch >= 0x80 && ch == line_chars.double_line) ch = kScreenDoubleRule;
  if (ch >= 0x80 && ch == line_chars.single_line) ch = kScreenSingleRule;
  const auto at = static_cast<std::size_t>(g_sink.col);
  if (g_sink.line.size() <= at) g_sink.line.resize(at + 1, ' ');
  g_sink.line[at] = static_cast<char>(ch);
  ++g_sink.col;
}

// Closes the page being received: its lines without the trailing blank ones become
// screenfuls.
void close_page() {
  if (!g_sink.line.empty()) end_line();
  std::size_t end = g_sink.lines.size();
  auto blank = [](const std::string& l) { return l.find_first_not_of(' ') == std::string::npos; };
  while (end > g_sink.page_start && blank(g_sink.lines[end - 1])) --end;
  // A page of blank rows still shows as one (blank) screenful.
  if (end == g_sink.page_start && g_sink.lines.size() > g_sink.page_start) ++end;
  for (std::size_t top = g_sink.page_start; top < end; top += kViewRows) {
    View v{.top = top, .bottom = std::min(end, top + kViewRows)};
    for (std::size_t i = v.top; i < v.bottom; ++i) {
      v.width = std::max(v.width, static_cast<int>(g_sink.lines[i].size()));
    }
    g_sink.views.push_back(v);
  }
  g_sink.page_start = g_sink.lines.size();
}

void text_byte(std::uint8_t b) {
  switch (b) {
    case '\r':
      g_sink.col = 0;
      return;
    case '\n':
      end_line();
      return;
    case '\f':
      close_page();
      return;
    case '\b':
      if (g_sink.col > 0) --g_sink.col;
      return;
    case '\t':
      g_sink.col = std::min(kMaxColumns, (g_sink.col / kTabWidth + 1) * kTabWidth);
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

void draw(const View& v) {
  attr_normal();
  for (int r = 0; r < kViewRows; ++r) {
    scr_goto(r, 0);
    const std::size_t i = v.top + static_cast<std::size_t>(r);
    std::string cells(kColumns, ' ');
    if (i < v.bottom) {
      const std::string& l = g_sink.lines[i];
      const auto left = static_cast<std::size_t>(g_sink.left);
      if (left < l.size())
        l.copy(cells.data(), std::min<std::size_t>(kColumns, l.size() - left), left);
    }
    for (char c : cells) scr_putc(static_cast<unsigned char>(c));
  }
  msg_show(str_printf(" Press <%s>", config().text(cfg::kKeyNameReturn)));
}

// Shows screenfuls from the current one on, until the user steps past the last one (true) or
// ends the report (false). Unless wait_at_last, the last screenful is left showing at once.
bool browse(bool wait_at_last) {
  ScopedScreenOutput on_screen;
  const std::uint8_t attr = attr_current();
  bool result = true;
  for (;;) {
    const View& v = g_sink.views[g_sink.pos];
    g_sink.left = std::max(0, g_sink.left);
    draw(v);
    const bool last = g_sink.pos + 1 == g_sink.views.size();
    if (last && !wait_at_last) {
      g_sink.shown = true;
      break;
    }
    mouse_spots(kWholeScreenSpot);
    const KeyCode key = kbd_getkey();
    mouse_off();
    if (key == KEY_ENTER || key == KEY_PGDN) {
      if (last) {
        g_sink.shown = false;
        break;
      }
      ++g_sink.pos;
      g_sink.left = 0;
    } else if (key == KEY_PGUP) {
      if (g_sink.pos > 0) --g_sink.pos;
    } else if (key == KEY_LEFT) {
      g_sink.left -= kSideStep;
    } else if (key == KEY_RIGHT) {
      if (g_sink.left + kColumns < v.width) g_sink.left += kSideStep;
    } else if (key == KEY_ESC || key == KEY_QUIT || key == KEY_BREAK) {
      g_sink.stopped = true;
      g_sink.shown = false;
      result = false;
      break;
    }
  }
  msg_clear();
  attr_set_current(attr);
  return result;
}

}  // namespace

void screen_sink_write(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || g_sink.stopped) return;
  g_sink.used = true;
  for (std::uint8_t b : bytes) put(b);
}

bool screen_sink_page_end() {
  if (g_sink.stopped) return false;
  const std::size_t first_new = g_sink.views.size();
  close_page();
  if (g_sink.views.size() == first_new) return true;
  if (g_sink.shown && !browse(true)) return false;
  g_sink.pos = first_new;
  g_sink.left = 0;
  return browse(false);
}

bool screen_sink_stopped() { return g_sink.stopped; }

bool screen_sink_used() { return g_sink.used; }

void screen_sink_end() {
  if (!g_sink.used) return;
  if (!g_sink.stopped) {
    const std::size_t first_new = g_sink.views.size();
    close_page();
    if (g_sink.views.size() > first_new) {
      if (!g_sink.shown || browse(true)) {
        g_sink.pos = first_new;
        g_sink.left = 0;
        (void)browse(true);
      }
    } else if (g_sink.shown) {
      (void)browse(true);
    }
  }
  g_sink = Sink{};
}

void screen_sink_reset() { g_sink = Sink{}; }
