/*
 * Draws text and reads keys through one shared state, g, whose tracked row and column serve both
 * the screen and a redirected page. Text output goes to the page if there is one; otherwise the
 * direct and BIOS methods write cells into g.video, and the ANSI method feeds an interpreter that
 * draws on the same buffer. The host is handed that buffer at each key read and by scr_flush,
 * scr_repaint and scr_close. scr_open must run first to take method and colours from the
 * configuration. Keys come from read_key, which handles mouse events and the shell chord, then
 * pass the help check.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "base/config_block.h"
#include "console/mouse.h"
#include "platform/ansi_interpreter.h"
#include "platform/device_error.h"
#include "platform/host.h"
#include "platform/input_event.h"

bool insert_mode = false;
bool scr_skip_empty = false;
bool shell_hotkey_enabled = false;
bool help_enabled = true;
int help_level = 0;
int help_topic = 0;

namespace {

enum : int { kModeDirect = 0, kModeBios = 1, kModeAnsi = 2 };
enum : int { kAnsiNormal = 0, kAnsiReverse = 1, kAnsiBold = 2 };

// A key read after the input has ended for good while the program is shutting down: every wait
// is answered with Return, and a program that keeps asking is stopped rather than left spinning.
constexpr int kMaxKeysAfterEnd = 2000;

struct Console {
  ScreenBuffer video;
  // Holds the address of `video` in this same object, so a Console must stay where it was built;
  // console_reset rebuilds it in place for that reason.
  AnsiInterpreter ansi{&video};
  int mode = kModeDirect;
  int row = 0;
  int col = 0;
  std::uint8_t attr = 0x07;
  AttrNames names{};
  // The attribute sequence sent last, which lets select_attribute leave out repeats.
  int ansi_last = kAnsiNormal;
  std::uint8_t fill = ' ';
  bool monochrome = false;

  // Page-image redirection.
  bool redirected = false;
  PageTarget page{};
  bool page_bold = false;

  // One level of saved screen.
  ScreenBuffer saved_video;
  int saved_row = 0;
  int saved_col = 0;
  std::uint8_t saved_attr = 0x07;
  AttrNames saved_names{};

  // Stays set after a mouse key until the next keyboard key is read.
  bool from_mouse = false;
  bool break_off = false;
  int keys_after_end = 0;

  HelpShowHook help_hook = nullptr;
  ShellHook shell_hook = nullptr;
  WaitHook wait_hook = nullptr;
  // Set while the wait hook runs, so that a key read made by the hook does not start the hook
  // again.
  bool in_wait_hook = false;
};

Console g;

bool redirected() { return g.redirected && g.page.cells != nullptr; }

// Characters and sequences for the ANSI console driver, sent like the DOS direct console output:
// they do not move the tracked cursor.
void ansi_send(std::string_view bytes) {
  for (char c : bytes) {
    // `put` reports whether the host should beep; the bytes themselves only change g.video.
    if (g.ansi.put(static_cast<std::uint8_t>(c)) && host_present()) host().beep();
  }
}

void ansi_send_field(ConfigField f) { ansi_send(config().text(f)); }

// Keeps the position inside the page, which the page_store functions rely on for their offsets.
// The page needs at least one row and one column, or the clamp range would be empty.
void page_goto(int row, int col) {
  g.row = std::clamp(row, 0, g.page.rows - 1);
  g.col = std::clamp(col, 0, g.page.cols - 1);
}

void page_store(std::uint8_t ch) {
  std::size_t at = static_cast<std::size_t>(g.row) * static_cast<std::size_t>(g.page.cols) +
                   static_cast<std::size_t>(g.col);
  g.page.cells[at] = ch;
  if (g.page.bold_plane != nullptr) g.page.bold_plane[at] = g.page_bold ? 1 : 0;
}

// Other control characters, such as tab and bell, are stored in the page as ordinary cells.
bool page_moves(char c) { return c == 8 || c == 10 || c == 13; }

// True when s holds a backspace, line feed or carriage return. Eight bytes at a time are
// tested for a byte below 14; only a word that has one is looked at byte by byte.
bool any_moves(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, sizeof w);
    // The word test also fires for bytes such as 9 or 0, which do not move the position, so a hit
    // still needs the loop below.
    if (bytes_below(w, 14) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k) {
      if (page_moves(s[k])) return true;
    }
  }
  for (; i < s.size(); ++i) {
    if (page_moves(s[i])) return true;
  }
  return false;
}

// Characters into the page from the position on, as scr_putc stores them one by one, in one
// copy per run of characters that do not move the position otherwise. The position stays on
// the page: characters past its last column all land in that column, the last one staying.
void page_store_run(std::string_view s) {
  // Most runs hold no character that moves: they go over in one copy.
  if (!any_moves(s)) {
    const std::size_t row_at =
        static_cast<std::size_t>(g.row) * static_cast<std::size_t>(g.page.cols);
    const std::size_t col = static_cast<std::size_t>(g.col);
    const std::size_t last = static_cast<std::size_t>(g.page.cols) - 1;
    // With 80 columns, column 78 and "abcd", fit is 2: a and b fill columns 78 and 79, then d
    // replaces b and the column stays at 79. g.col never exceeds `last`, so the subtraction cannot
    // wrap.
    const std::size_t fit = std::min(s.size(), last + 1 - col);
    std::memcpy(g.page.cells + row_at + col, s.data(), fit);
    if (s.size() > fit) g.page.cells[row_at + last] = static_cast<std::uint8_t>(s.back());
    if (g.page.bold_plane != nullptr) {
      std::memset(g.page.bold_plane + row_at + col, g.page_bold ? 1 : 0, fit);
    }
    g.col = static_cast<int>(std::min(col + s.size(), last));
    return;
  }
  std::size_t i = 0;
  while (i < s.size()) {
    if (page_moves(s[i])) {
      // scr_putc moves g.row and g.col, which is why the row offset is worked out anew for each
      // run below.
      scr_putc(static_cast<unsigned char>(s[i++]));
      continue;
    }
    // s[i] is known not to move the position, so the run holds at least one character and the
    // outer loop advances.
    std::size_t j = i;
    while (j < s.size() && !page_moves(s[j])) ++j;
    const std::size_t count = j - i;
    const std::size_t row_at =
        static_cast<std::size_t>(g.row) * static_cast<std::size_t>(g.page.cols);
    const std::size_t col = static_cast<std::size_t>(g.col);
    const std::size_t last = static_cast<std::size_t>(g.page.cols) - 1;
    const std::size_t fit = std::min(count, last + 1 - col);
    std::memcpy(g.page.cells + row_at + col, s.data() + i, fit);
    if (count > fit) g.page.cells[row_at + last] = static_cast<std::uint8_t>(s[j - 1]);
    if (g.page.bold_plane != nullptr) {
      std::memset(g.page.bold_plane + row_at + col, g.page_bold ? 1 : 0, fit);
    }
    g.col = static_cast<int>(std::min(col + count, last));
    i = j;
  }
}

// `count` copies of a character into the page, as scr_putc stores them one by one.
void page_store_repeat(std::uint8_t ch, int count) {
  if (page_moves(static_cast<char>(ch))) {
    for (int i = 0; i < count; ++i) scr_putc(ch);
    return;
  }
  const std::size_t row_at =
      static_cast<std::size_t>(g.row) * static_cast<std::size_t>(g.page.cols);
  const std::size_t col = static_cast<std::size_t>(g.col);
  const std::size_t last = static_cast<std::size_t>(g.page.cols) - 1;
  // Callers pass a positive count; a negative one would turn into a huge size here. What passes
  // the last column needs no extra store, since each copy is the same character.
  const std::size_t n = static_cast<std::size_t>(count);
  const std::size_t fit = std::min(n, last + 1 - col);
  std::memset(g.page.cells + row_at + col, ch, fit);
  if (g.page.bold_plane != nullptr) {
    std::memset(g.page.bold_plane + row_at + col, g.page_bold ? 1 : 0, fit);
  }
  g.col = static_cast<int>(std::min(col + n, last));
}

// A field into the page: its characters, then `rest` fill characters. A field of characters
// that do not move the position and that ends within the row goes in as one copy, one fill
// and one stretch of the bold plane; any other as page_store_run and page_store_repeat.
void page_store_field(std::string_view s, std::uint8_t fill, int rest) {
  const std::size_t row_at =
      static_cast<std::size_t>(g.row) * static_cast<std::size_t>(g.page.cols);
  const std::size_t col = static_cast<std::size_t>(g.col);
  const std::size_t cols = static_cast<std::size_t>(g.page.cols);
  const std::size_t fill_count = rest > 0 ? static_cast<std::size_t>(rest) : 0;
  // An end equal to the column count still fits: column 70 with 3 characters and 7 fills gives 80,
  // and the position then rests on column 79.
  const std::size_t end = col + s.size() + fill_count;
  if (end > cols || page_moves(static_cast<char>(fill)) || any_moves(s)) {
    page_store_run(s);
    if (rest > 0) page_store_repeat(fill, rest);
    return;
  }
  std::uint8_t* cells = g.page.cells + row_at + col;
  if (!s.empty()) std::memcpy(cells, s.data(), s.size());
  if (fill_count > 0) std::memset(cells + s.size(), fill, fill_count);
  if (g.page.bold_plane != nullptr) {
    std::memset(g.page.bold_plane + row_at + col, g.page_bold ? 1 : 0, end - col);
  }
  g.col = static_cast<int>(std::min(end, cols - 1));
}

// Video memory offset of the tracked cursor, in cells.
int cell_offset() { return g.row * kScreenCols + g.col; }

// Writes with the current attribute and clips to the screen at both ends. It neither scrolls nor
// moves the cursor; that is left to the caller.
void store_cells(int offset, std::uint8_t ch, int count) {
  for (int i = 0; i < count && offset + i < kScreenRows * kScreenCols; ++i) {
    if (offset + i < 0) continue;
    g.video.cells()[static_cast<std::size_t>(offset + i)] = Cell{ch, g.attr};
  }
}

// Moves the tracked cursor by a count of cells after a run was written at it, wrapping once to
// the next row when that passes column 79.
void advance_after_run(int count) {
  int row = g.row;
  int col = g.col + count;
  // From row 3, column 70, a run of 20 gives column 90, which becomes row 4, column 10.
  if (col > kScreenCols - 1) {
    row += 1;
    col -= kScreenCols;
    if (col > kScreenCols - 1) col = kScreenCols;  // scr_goto folds it to the next row again
  }
  scr_goto(row, col);
}

void set_named_attributes() {
  const ConfigBlock& c = config();
  if (g.monochrome) {
    g.names = AttrNames{0x07, 0x0F, 0x70, 0x20};
    return;
  }
  // Each pair of bytes is foreground, then background: 7 and 1 give 1 * 16 + 7 = 0x17. The
  // background mask of three bits keeps the top bit of the attribute clear.
  auto pair = [&c](int i) {
    int fg = c.byte(cfg::kScreenColours, 2 * i) & 0x0F;
    int bg = c.byte(cfg::kScreenColours, 2 * i + 1) & 0x07;
    return static_cast<std::uint8_t>(bg * 16 + fg);
  };
  g.names = AttrNames{pair(0), pair(1), pair(2), pair(3)};
}

// The key map has two halves: plain keys use 0 to 127 and extended keys start at 128, so extended
// code 59 looks up entry 187.
KeyCode translate_raw(const InputEvent& ev) {
  const ConfigBlock& c = config();
  if (ev.kind == InputKind::kExtended) return c.key_map(128 + ev.code);
  return c.key_map(ev.code & 0x7F);
}

// Reads one raw key (or a mouse KeyCode); returns nullopt only when the input has ended for good.
// A mouse KeyCode is returned with from_mouse set and is not translated.
std::optional<KeyCode> read_key(bool wait) {
  for (;;) {
    if (!host_present()) return std::nullopt;
    // The buffer is shown before the read, so whatever was drawn since the last one is on the
    // display while the program waits.
    if (wait) {
      host().present(g.video);
    } else {
      host().present_poll(g.video);
    }
    std::optional<InputEvent> ev = host().read_event(wait);
    // When polling, an empty result can also mean that no event is there; kbd_poll turns it into
    // -1.
    if (!ev) return std::nullopt;
    switch (ev->kind) {
      case InputKind::kRejected:
        continue;
      case InputKind::kMouse: {
        KeyCode k = mouse_event(ev->mouse);
        if (k >= 0) {
          g.from_mouse = true;
          return k;
        }
        // An event that yields no key ends a poll but not a wait. A poll therefore handles at most
        // one such event per call.
        if (!wait) return std::nullopt;
        continue;
      }
      case InputKind::kExtended:
        if (ev->code == scan::kF12) {
          // The shell chord.
          if (shell_hotkey_enabled && g.shell_hook != nullptr) g.shell_hook();
          // The chord is swallowed even when the hotkey is disabled or no hook is set; the caller
          // never gets it as a key.
          if (!wait) return std::nullopt;
          continue;
        }
        g.from_mouse = false;
        return translate_raw(*ev);
      case InputKind::kKey: {
        g.from_mouse = false;
        std::uint8_t prefix = config().key_prefix();
        if (prefix != 0 && ev->code == prefix) {
          // A configured prefix announces an extended key: the next raw key plus 128.
          std::optional<InputEvent> second = host().read_event(true);
          if (!second) return std::nullopt;
          return config().key_map(128 + (second->code & 0x7F));
        }
        return translate_raw(*ev);
      }
    }
  }
}

// The key that answers a wait after the input has ended: Abort unwinds to main's shut-down; when
// that is not allowed any more (shutting down, unwinding), every wait gets Return.
KeyCode key_after_end() {
  if (abort_allowed()) throw AbortProgram{.end_of_input = true};
  // The count is never set back between keys, only by console_reset, so it covers the whole
  // shut-down and not a single wait.
  if (++g.keys_after_end > kMaxKeysAfterEnd) std::_Exit(1);
  return KEY_ENTER;
}

// The help key: consumed here, never seen by the caller.
void serve_help() {
  bool hotkey = shell_hotkey_enabled;
  // Switched off so that the shell cannot be opened over the help text; the former value comes
  // back at the end.
  shell_hotkey_enabled = false;
  // Level 1 is reached when the help key is pressed in the kbd_getkey below: the hook is then
  // called with topic 0. At level 2 a further help key is swallowed without effect.
  if (help_level == 1) {
    help_level = 2;
    if (g.help_hook) g.help_hook(0);
    help_level = 1;
  } else if (help_level == 0) {
    scr_save();
    // While help is up, attr_normal paints in the help colours. scr_restore brings the real names
    // back, so the change must come after scr_save.
    g.names.normal = g.names.help;
    help_level = 1;
    if (g.help_hook) g.help_hook(help_topic);
    kbd_getkey();
    help_level = 0;
    scr_restore();
  }
  shell_hotkey_enabled = hotkey;
}

bool help_key_consumed(KeyCode key) {
  // In the ANSI method, or with help disabled, the help key goes to the caller like any other key.
  if (key != KEY_HELP || !help_enabled || g.mode >= kModeAnsi) return false;
  serve_help();
  return true;
}

}  // namespace

void scr_open() {
  int mode = config().screen_mode();
  g.mode = mode > 2 ? kModeAnsi : mode;
  const char* mono = std::getenv("QLN_MONO");
  g.monochrome = mono != nullptr && mono[0] == '1';
  // The names must be set before the host gets them and before attr_normal copies the normal one
  // into g.attr.
  set_named_attributes();
  if (g.mode == kModeAnsi) {
    shell_hotkey_enabled = false;
    g.ansi_last = kAnsiNormal;
    g.video.cursor_visible = true;
    scr_puts(config().text(cfg::kAnsiStartSeq));
  } else {
    shell_hotkey_enabled = true;
  }
  if (host_present()) host().set_attr_names(g.names);
  attr_normal();
  insert_mode = false;
}

void scr_close() {
  // Cleared before cursor_shape, which picks its shape from this flag.
  insert_mode = false;
  if (g.mode == kModeAnsi) scr_puts(config().text(cfg::kAnsiEndSeq));
  cursor_shape(true);
  scr_clear();
  if (host_present()) host().present(g.video);
}

int scr_mode() { return g.mode; }

// Moves the tracked cursor on the page or the screen. A column past the edge means the start of
// the next row; a row past the bottom scrolls the screen up by one line in the direct and BIOS
// methods, and is held at the last row in the ANSI method.
void scr_goto(int row, int col) {
  if (redirected()) {
    page_goto(row, col);
    return;
  }
  if (row < 0) row = 0;
  if (col < 0) col = 0;
  if (g.mode == kModeAnsi) {
    if (col >= kScreenCols) {
      row += 1;
      col = 0;
    }
    if (row > kScreenRows - 1) row = kScreenRows - 1;
    const ConfigBlock& c = config();
    std::string format = c.text(cfg::kGotoFormat);
    // The configured format is used only if it takes exactly the integers passed to it; otherwise
    // the standard ANSI cursor sequence stands in.
    if (!format_has_int_conversions(format, 2)) format = "\033[%d;%dH";
    // The configured base is added to a row counted from 0: with a base of 1, row 0 is sent as 1.
    int r = row + c.byte(cfg::kGotoRowBase);
    int k = col + c.byte(cfg::kGotoColBase);
    if (c.flag(cfg::kGotoRowFirst)) {
      scr_printf(format, r, k);
    } else {
      scr_printf(format, k, r);
    }
    // Stored after the sequence has gone out, because scr_putc counts its printable characters as
    // columns.
    g.row = row;
    g.col = col;
    return;
  }
  if (col > kScreenCols - 1) {
    row += 1;
    col = 0;
  }
  if (row > kScreenRows - 1) {
    g.video.scroll_up(1, 0, 0, kScreenRows - 1, kScreenCols - 1, g.attr);
    row = kScreenRows - 1;
  }
  g.row = row;
  g.col = col;
  g.video.cursor_row = row;
  g.video.cursor_col = col;
}

void scr_putc(int ch_in) {
  std::uint8_t ch = static_cast<std::uint8_t>(ch_in);
  if (redirected()) {
    switch (ch) {
      case 8:
        if (g.col > 0) --g.col;
        break;
      case 10:
        ++g.row;
        g.col = 0;
        break;
      case 13:
        g.col = 0;
        break;
      default:
        page_store(ch);
        ++g.col;
        break;
    }
    page_goto(g.row, g.col);
    return;
  }
  if (ch >= 32) {
    if (g.mode == kModeDirect) {
      store_cells(cell_offset(), ch, 1);
    } else if (g.mode == kModeBios) {
      // scr_repeat stores the cell and advances the cursor itself, so the steps below would move
      // it twice.
      scr_repeat(ch, 1);
      return;
    }
  }
  // A tab is not sent; it is carried out as a cursor move through scr_goto at the end.
  if (g.mode == kModeAnsi && ch != 9) {
    ansi_send(std::string_view(reinterpret_cast<const char*>(&ch), 1));
    // A line feed also returns to column 0 in the tracking below, so the terminal side gets the
    // carriage return too.
    if (ch == 10) ansi_send("\r");
  }
  switch (ch) {
    case 7:
      // In the ANSI method the bell has already gone out with the character.
      if (g.mode != kModeAnsi) scr_beep();
      break;
    case 8:
      if (g.col > 0) --g.col;
      break;
    case 9:
      g.col = (g.col + 8) & 0xF8;
      // Goes to the next multiple of 8: column 5 gives 13 & 0xF8 = 8. Column 72 gives 80, which
      // scr_goto folds to the next row.
      break;
    case 10:
      ++g.row;
      g.col = 0;
      break;
    case 13:
      g.col = 0;
      break;
    default:
      ++g.col;
      break;
  }
  // ANSI characters move the terminal's cursor by themselves. Calling scr_goto for each would also
  // recurse, since it prints its sequence through scr_putc.
  if (g.mode != kModeAnsi || ch == 9) scr_goto(g.row, g.col);
}

void scr_puts(std::string_view s) { scr_putn(s, 0); }

// Writes s up to its first NUL, cut or filled to `width` cells; width 0 means the whole text and
// no fill. With scr_skip_empty set, an empty text writes nothing, not even the fill.
void scr_putn(std::string_view s, int width) {
  std::size_t nul = s.find('\0');
  if (nul != std::string_view::npos) s = s.substr(0, nul);
  if (scr_skip_empty && s.empty()) return;
  if (width < 0) width = 0;
  if (redirected()) {
    const std::size_t shown =
        width != 0 ? std::min(s.size(), static_cast<std::size_t>(width)) : s.size();
    page_store_field(s.substr(0, shown), g.fill, width != 0 ? width - static_cast<int>(shown) : 0);
    return;
  }
  if (g.mode == kModeDirect) {
    // Only a leading bell sounds in the direct method. Later control characters other than tab are
    // stored as cells, whereas the other methods pass them through scr_putc.
    if (!s.empty() && s[0] == '\a') {
      scr_beep();
      s.remove_prefix(1);
    }
    int offset = cell_offset();
    int cells = 0;
    int col = g.col;
    for (char c : s) {
      if (width != 0 && cells >= width) break;
      if (c == '\t') {
        // From column 5 the next stop is 13 & ~7 = 8, so three blanks are written, or fewer if the
        // width runs out.
        int next = (col + 8) & ~7;
        while (col < next && (width == 0 || cells < width)) {
          store_cells(offset + cells, ' ', 1);
          ++cells;
          ++col;
        }
      } else {
        store_cells(offset + cells, static_cast<std::uint8_t>(c), 1);
        ++cells;
        ++col;
      }
    }
    if (width != 0 && cells < width) store_cells(offset + cells, g.fill, width - cells);
    // Text that reaches the last cell gives an end one past it, which is column 0 of a row below
    // the screen, and scr_goto scrolls.
    int end = std::min(offset + cells, kScreenRows * kScreenCols);
    scr_goto(end / kScreenCols, end % kScreenCols);
    return;
  }
  int written = 0;
  for (char c : s) {
    if (width != 0 && written >= width) break;
    scr_putc(static_cast<unsigned char>(c));
    ++written;
  }
  if (width != 0 && written < width) {
    // A full-width field is finished with the clear sequence, which leaves the cursor behind the
    // text; printing the blanks would push it past the edge.
    if (g.mode == kModeAnsi && !redirected() && width == kScreenCols) {
      ansi_send_field(cfg::kAnsiClearEolSeq);
    } else {
      scr_repeat(g.fill, width - written);
    }
  }
}

void scr_repeat(int ch, int count) {
  if (count <= 0) return;
  if (redirected()) {
    page_store_repeat(static_cast<std::uint8_t>(ch), count);
    return;
  }
  if (g.mode == kModeAnsi) {
    for (int i = 0; i < count; ++i) scr_putc(ch);
    return;
  }
  store_cells(cell_offset(), static_cast<std::uint8_t>(ch), count);
  // Runs in the direct and BIOS methods only: the ANSI loop above has already moved the cursor
  // through scr_putc.
  advance_after_run(count);
}

void scr_clear() {
  // Comes first, so that the screen is cleared in the normal attribute and a page starts without
  // bold.
  attr_normal();
  if (redirected()) {
    std::size_t n = static_cast<std::size_t>(g.page.rows) * static_cast<std::size_t>(g.page.cols);
    std::fill(g.page.cells, g.page.cells + n, ' ');
    if (g.page.bold_plane != nullptr) std::fill(g.page.bold_plane, g.page.bold_plane + n, 0);
    page_goto(0, 0);
    return;
  }
  if (g.mode == kModeAnsi) {
    ansi_send_field(cfg::kAnsiClearSeq);
    g.row = 0;
    g.col = 0;
    return;
  }
  g.video.clear(g.attr);
  scr_goto(0, 0);
}

void scr_clear_eol() {
  if (redirected()) {
    // The count reaches exactly the last column: on a page of 80 columns, column 70 needs 10
    // blanks.
    scr_repeat(' ', g.page.cols - g.col);
    return;
  }
  if (g.mode == kModeAnsi) {
    ansi_send_field(cfg::kAnsiClearEolSeq);
    return;
  }
  scr_repeat(' ', kScreenCols - g.col);
}

void scr_clear_line(int row) {
  scr_goto(row, 0);
  scr_clear_eol();
}

void scr_beep() {
  switch (g.mode) {
    case kModeDirect:
      if (host_present()) host().error_tone(1300, 1);  // a tenth of a second: one tick
      break;
    case kModeBios:
      if (host_present()) host().beep();
      break;
    default:
      ansi_send("\a");
      break;
  }
}

void scr_set_fill(int ch) { g.fill = static_cast<std::uint8_t>(ch); }
int scr_fill() { return g.fill; }

void scr_scroll_up(int lines, int top, int left, int bottom, int right) {
  if (redirected()) return;
  g.video.scroll_up(lines, top, left, bottom, right, g.attr);
}

int scr_vprintf(std::string_view format, std::span<const FmtArg> args) {
  std::string text = format_args(format, args);
  // Goes character by character, so line feeds and tabs in the text act as cursor moves. Unlike
  // scr_putn, it does not stop at a NUL.
  for (char c : text) scr_putc(static_cast<unsigned char>(c));
  return static_cast<int>(text.size());
}

namespace {

// Makes one of the three named attributes current: the page's bold flag while redirected, the
// configured sequence (sent only when it changes) in the ANSI method, the attribute byte else.
void select_attribute(int ansi_kind, ConfigField ansi_seq, std::uint8_t byte, bool page_bold) {
  if (redirected()) {
    // A page has only a bold flag, so reverse leaves it as it was.
    if (ansi_kind != kAnsiReverse) g.page_bold = page_bold;
    return;
  }
  if (g.mode == kModeAnsi) {
    if (g.ansi_last != ansi_kind) ansi_send_field(ansi_seq);
    g.ansi_last = ansi_kind;
    return;
  }
  g.attr = byte;
}

}  // namespace

void attr_normal() { select_attribute(kAnsiNormal, cfg::kAnsiNormalSeq, g.names.normal, false); }
void attr_bold() { select_attribute(kAnsiBold, cfg::kAnsiBoldSeq, g.names.bold, true); }
void attr_reverse() {
  select_attribute(kAnsiReverse, cfg::kAnsiReverseSeq, g.names.reverse, false);
}

void attr_help() {
  // Neither a page nor the ANSI method has a help attribute of its own, so both use normal.
  if (redirected() || g.mode == kModeAnsi) {
    attr_normal();
    return;
  }
  g.attr = g.names.help;
}

std::uint8_t attr_current() { return g.attr; }
void attr_set_current(std::uint8_t attr) { g.attr = attr; }
AttrNames attr_names() { return g.names; }

void cursor_shape(bool visible) {
  if (g.mode == kModeAnsi) {
    if (!visible) {
      ansi_send_field(cfg::kCursorSeqHide);
    } else if (insert_mode) {
      ansi_send_field(cfg::kCursorSeqInsert);
    } else {
      ansi_send_field(cfg::kCursorSeqNormal);
    }
    return;
  }
  g.video.cursor_visible = visible;
  g.video.cursor_shape = insert_mode ? CursorShape::kInsert : CursorShape::kOverstrike;
}

int scr_row() { return g.row; }
int scr_col() { return g.col; }

// Holds one level: a second save before the restore replaces the first copy. Mouse reporting goes
// off until scr_restore, so the overlay starts without the spots of the screen beneath it.
void scr_save() {
  g.saved_video = g.video;
  g.saved_row = g.row;
  g.saved_col = g.col;
  g.saved_attr = g.attr;
  g.saved_names = g.names;
  mouse_save();
}

// Needs an earlier scr_save; without one it would bring back the blank initial copy.
void scr_restore() {
  g.video = g.saved_video;
  g.attr = g.saved_attr;
  g.names = g.saved_names;
  g.row = g.saved_row;
  g.col = g.saved_col;
  // In the ANSI method the interpreter moves the buffer's cursor, so the copy that came with
  // saved_video is kept.
  if (g.mode != kModeAnsi) {
    g.video.cursor_row = g.row;
    g.video.cursor_col = g.col;
  }
  mouse_restore();
}

const ScreenBuffer& scr_buffer() { return g.video; }

void scr_flush() {
  if (host_present()) host().present(g.video);
}

void scr_repaint() {
  if (host_present()) host().repaint(g.video);
}

// Output goes to the caller's cells from here on, without a copy, so they must outlive the
// redirection. The position starts at the top left of the page.
void scr_redirect(const PageTarget& target) {
  g.redirected = true;
  g.page = target;
  g.page_bold = false;
  g.row = 0;
  g.col = 0;
}

void scr_redirect_off() {
  g.redirected = false;
  g.page = PageTarget{};
  // The tracked cursor was in use for the page; the screen's own position survives in the buffer.
  g.row = g.video.cursor_row;
  g.col = g.video.cursor_col;
}

bool scr_redirected() { return redirected(); }

// Lets output reach the screen for the life of this object, even in the middle of building a page.
// The page's target, position and bold flag are copied before the body switches over, and the
// destructor puts them back; without a redirection both do nothing.
ScopedScreenOutput::ScopedScreenOutput()
    : was_redirected_(g.redirected), target_(g.page), row_(g.row), col_(g.col), bold_(g.page_bold) {
  if (was_redirected_) {
    g.redirected = false;
    g.row = g.video.cursor_row;
    g.col = g.video.cursor_col;
  }
}

ScopedScreenOutput::~ScopedScreenOutput() {
  if (was_redirected_) {
    g.redirected = true;
    g.page = target_;
    g.row = row_;
    g.col = col_;
    g.page_bold = bold_;
  }
}

void spk_tone(int frequency_hz, int hundredths) {
  // Converts to timer ticks at 18 a second, rounding down: 100 hundredths give 18 ticks, 10 give
  // 1, and 5 or fewer give 0.
  std::uint32_t ticks = hundredths > 0 ? static_cast<std::uint32_t>(hundredths) * 18u / 100u : 0u;
  if (host_present()) host().tone(frequency_hz, ticks);
}

std::uint32_t bios_ticks() { return host_present() ? host().ticks() : 0; }

KeyCode kbd_getkey() {
  for (;;) {
    // The hook is left out while a page is being built, since its output would land in that page.
    if (g.wait_hook != nullptr && !g.in_wait_hook && !redirected()) {
      g.in_wait_hook = true;
      g.wait_hook();
      g.in_wait_hook = false;
    }
    // The cursor is visible only during the wait itself.
    cursor_shape(true);
    std::optional<KeyCode> key = read_key(true);
    cursor_shape(false);
    if (!key) return key_after_end();
    // After help has been served the wait starts over, so the caller gets the next real key.
    if (help_key_consumed(*key)) continue;
    return *key;
  }
}

KeyCode kbd_getkey_upper() {
  KeyCode k = kbd_getkey();
  if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
  return k;
}

// Returns -1 when there is no key, and also when the input has ended, a mouse event gave no key,
// or the help key was served.
KeyCode kbd_poll() {
  std::optional<KeyCode> key = read_key(false);
  if (!key) return -1;
  if (help_key_consumed(*key)) return -1;
  return *key;
}

// Takes the waiting key out of the input: one that is not Break is dropped.
bool kbd_break_pressed() { return kbd_poll() == KEY_BREAK; }

bool kbd_from_mouse() { return g.from_mouse; }

void break_off() { g.break_off = true; }
void break_restore() { g.break_off = false; }

void kbd_set_help_hook(HelpShowHook hook) { g.help_hook = hook; }
void kbd_set_shell_hook(ShellHook hook) { g.shell_hook = hook; }
void kbd_set_wait_hook(WaitHook hook) { g.wait_hook = hook; }

void console_reset() {
  // Destroyed and built anew at the same address; assigning a fresh Console could leave `ansi`
  // pointing at the temporary's buffer.
  g.~Console();
  new (&g) Console();
  insert_mode = false;
  scr_skip_empty = false;
  shell_hotkey_enabled = false;
  help_enabled = true;
  help_level = 0;
  help_topic = 0;
}
