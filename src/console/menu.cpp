/*
 * Draws full-screen menus and the message line, and reads the user's answers to both. Each chooser
 * draws first and then loops on the keyboard, with the mouse spots armed just around the read, so
 * a click arrives as an ordinary key. Whether a choice counts at once or needs Return is decided
 * by the configuration flag behind no_return(). The message-line functions share one row and
 * attribute, changed through msg_set. The yes/no questions build on msg_clear and read_yes_no,
 * which reads at the cursor and so needs its question written first. Rows and columns count from
 * 0.
 */
#include "console/menu.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/config_block.h"
#include "console/line_editor.h"
#include "console/mouse.h"
#include "console/screen.h"

namespace {

int g_msg_row = 22;
void (*g_msg_attr)() = attr_bold;
// One-shot flag: pick_char copies it and sets it back to true on entry, so a false value affects a
// single call.
bool g_auto_accept = true;
// A single slot: setting a hook replaces the previous one, and null means no hook.
void (*g_after_handler)() = nullptr;

// The last-entry key of every menu.
constexpr char kLastEntryKey = '0';
constexpr int kMenuErrorRow = 23;
constexpr int kMenuErrorCol = 27;
// menu_pick has keys for 1-9, A-Z and 0.
constexpr int kPickMaxItems = 36;

// The cast keeps the subtraction signed. A text wider than the span can then give a negative
// column, which the callers clamp to 0; in unsigned arithmetic it would become a huge one.
int centred(int span, std::size_t length) { return (span - static_cast<int>(length)) / 2; }

// Uses three rows, with both rules as long as the title. For "QUILLANE" over a span of 79 the
// column is (79 - 8) / 2 = 35. The title must not be null; heading_block checks that.
void title_block(int row, int span, const char* title) {
  std::size_t len = std::strlen(title);
  int col = std::max(0, centred(span, len));
  scr_goto(row, col);
  scr_repeat('-', static_cast<int>(len));
  scr_goto(row + 1, col);
  scr_puts(title);
  scr_goto(row + 2, col);
  scr_repeat('-', static_cast<int>(len));
}

// The title between two rules and the subtitle, centred over `span` from row r; returns the
// row after them.
int heading_block(int r, int span, const char* title, const char* subtitle) {
  if (title != nullptr) {
    title_block(r, span, title);
    // Three rows for the title block and one blank row below it.
    r += 4;
  }
  if (subtitle != nullptr) {
    scr_goto(r, std::max(0, centred(span, std::strlen(subtitle))));
    scr_puts(subtitle);
    r += 2;
  }
  return r;
}

// True when a valid key is taken at once, false when it must be confirmed with Return.
bool no_return() { return config().menu_no_return(); }

// Rows a menu leaves as they are (ScopedMenuKeepRows); from > to: none.
int g_keep_from = 1;
int g_keep_to = 0;

void clear_menu_screen() {
  // An empty range clears everything in one call; otherwise each row outside the inclusive range
  // is cleared by itself.
  if (g_keep_from > g_keep_to) {
    scr_clear();
    return;
  }
  // Row 24 is left alone: clearing its last cell would scroll the screen.
  for (int r = 0; r < kScreenRows - 1; ++r) {
    if (r < g_keep_from || r > g_keep_to) scr_clear_line(r);
  }
}

}  // namespace

// Saves the range in force before replacing it, so scopes can nest as long as they end in reverse
// order.
ScopedMenuKeepRows::ScopedMenuKeepRows(int keep_from, int keep_to)
    : saved_from_(g_keep_from), saved_to_(g_keep_to) {
  g_keep_from = keep_from;
  g_keep_to = keep_to;
}

ScopedMenuKeepRows::~ScopedMenuKeepRows() {
  g_keep_from = saved_from_;
  g_keep_to = saved_to_;
}

// Each pass of the outer loop draws the whole menu again, because a handler may have used the
// screen. The inner loop reads keys until one entry is chosen. The pass ends by returning the
// number of an entry without handler, or by running the handler and going round again.
int menu_run(const MenuEntry* table, const char* title, const char* subtitle, int topic) {
  for (;;) {
    // Set on every pass, since a handler can leave another topic behind, as are_you_sure does.
    help_topic = topic;
    attr_normal();
    clear_menu_screen();
    int n = 0;
    std::size_t w = 0;
    for (const MenuEntry* e = table; e->title != nullptr; ++e) {
      ++n;
      w = std::max(w, std::strlen(e->title));
    }
    // Digits 1-9 and 0 are the only keys a menu has.
    n = std::min(n, 10);
    // Centres the block vertically; a missing title gives back its 4 rows and a missing subtitle
    // its 2. Nine entries with both start at (23 - 9 - 10) / 2 = 2, so the title block takes rows
    // 2-4, the subtitle row 6 and the entries rows 8-16.
    int r = (23 + (title ? 0 : 4) + (subtitle ? 0 : 2) - n - 10) / 2;
    if (r < 0) r = 0;
    r = heading_block(r, 79, title, subtitle);
    int c = std::max(0, (77 - static_cast<int>(w)) / 2);
    HotSpotList spots;
    for (int i = 0; i < n; ++i) {
      char key = i == n - 1 ? kLastEntryKey : static_cast<char>('1' + i);
      scr_goto(r + i, c);
      scr_printf("%c. %s", key, table[i].title);
      // The last column is inclusive: key, dot and blank take three cells, so the title ends at c
      // + length + 2.
      spots.add(r + i, c, r + i, c + static_cast<int>(std::strlen(table[i].title)) + 2, key);
    }
    int prompt_row = std::min(r + n + 1, 24);
    constexpr int kPromptCol = (79 - 29) / 2;
    scr_goto(prompt_row, kPromptCol);
    scr_puts("Please enter your selection:  ");
    const int answer_col = kPromptCol + 29;
    // Holds a key character, not an entry number, so 0 can stand for "nothing chosen yet" even
    // though the key '0' is valid.
    int remembered = 0;
    int chosen = 0;
    while (chosen == 0) {
      scr_goto(prompt_row, answer_col);
      mouse_spots(spots.data());
      KeyCode k = kbd_getkey();
      mouse_off();
      // With n = 7 this accepts '1' to '6' and '0'. '7' is refused because the seventh entry
      // answers to '0' alone.
      bool valid = k == kLastEntryKey || (k >= '1' && k < '1' + (n - 1));
      if (valid) {
        scr_goto(prompt_row, answer_col);
        scr_putc(k);
        // Asked after every key rather than once per menu, so a change of the setting while the
        // menu is up takes effect at once.
        if (no_return()) {
          chosen = k;
        } else {
          remembered = k;
        }
      } else if (k == KEY_ENTER && remembered != 0) {
        chosen = remembered;
      } else if (k != KEY_NONE && k != KEY_ENTER) {
        scr_goto(kMenuErrorRow, kMenuErrorCol);
        if (n == 3) {
          scr_printf("You must enter 1, %d or %c\a", n - 1, kLastEntryKey);
        } else {
          scr_printf("You must enter 1 to %d or %c\a", n - 1, kLastEntryKey);
        }
      }
    }
    // Blanks columns 17 to 64, which covers the error text. This happens once an entry is chosen,
    // so until then an error stays visible.
    scr_goto(kMenuErrorRow, 17);
    scr_repeat(' ', 48);
    // Turns the key into a 1-based number: '3' gives 3, and '0' gives n.
    int number = chosen == kLastEntryKey ? n : chosen - '0';
    const MenuEntry& entry = table[number - 1];
    if (entry.handler == nullptr) return number;
    entry.handler();
    if (g_after_handler != nullptr) g_after_handler();
  }
}

void menu_set_after_handler(void (*hook)()) { g_after_handler = hook; }

// Draws once and returns, without handlers, and clears the whole screen whatever
// ScopedMenuKeepRows says. Items run down each column before the next one starts.
int menu_pick(const char* const* items, const char* title, const char* subtitle, int topic) {
  help_topic = topic;
  attr_normal();
  scr_clear();
  int n = 0;
  std::size_t w = 0;
  for (const char* const* it = items; *it != nullptr && n < kPickMaxItems; ++it) {
    ++n;
    w = std::max(w, std::strlen(*it));
  }
  // An empty list returns 0 without waiting for a key, the same value as choosing the last item.
  if (n == 0) return 0;
  // At most 16 items to a column. Twenty items give k = 35 / 16 = 2 columns, each 40 wide, with m
  // = 21 / 2 = 10 rows.
  int k = (n + 15) / 16;
  int width = 80 / k;
  int m = (n + k - 1) / k;
  int t = (18 - (subtitle ? 2 : 0) - m) >> 1;
  if (t < 0) t = 0;
  t = heading_block(t, 80, title, subtitle);
  int left = k == 1 ? std::max(0, (76 - static_cast<int>(w)) / 2) : 1;
  auto key_of = [n](int j) -> char {
    if (j == n - 1) return '0';
    return j < 9 ? static_cast<char>('1' + j) : static_cast<char>('A' + (j - 9));
  };
  HotSpotList spots;
  for (int j = 0; j < n; ++j) {
    int row = t + (j % m);
    int col = (j / m) * width + left;
    // Each row is cleared while the first column is drawn; doing it for later columns would wipe
    // the items already there.
    if (j < m) scr_clear_line(row);
    scr_goto(row, col);
    std::string text(items[j]);
    // Key, dot and blank add three cells, so a cut item fills width - 2 and leaves a gap before
    // the next column.
    if (static_cast<int>(text.size()) > width - 5)
      text.resize(static_cast<std::size_t>(std::max(0, width - 5)));
    scr_printf("%c. %s", key_of(j), text);
    spots.add(row, col, row, col + static_cast<int>(text.size()) + 2, key_of(j));
  }
  int prompt_row = std::min(t + m + 1, 24);
  scr_goto(prompt_row, 25);
  scr_puts("Please enter your selection:   ");
  int remembered = -1;
  for (;;) {
    scr_goto(prompt_row, 54);
    mouse_spots(spots.data());
    KeyCode key = kbd_getkey();
    mouse_off();
    if (key == KEY_ENTER && remembered >= 0) return remembered;
    if (key == KEY_ENTER || key == KEY_NONE) continue;
    int value = -1;
    // Letters are folded to upper case first, so 'j' becomes 'J' and gives 9 + 10 = 19.
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    if (key >= '0' && key <= '9') value = key - '0';
    if (key >= 'A' && key <= 'Z') value = key - 'A' + 10;
    // Values 1..n-1 pick items 1..n-1; 0 is the last item.
    if (value >= 0 && value <= n - 1) {
      scr_goto(prompt_row, 54);
      scr_putc(key);
      int result = value == 0 ? 0 : value;
      if (no_return()) return result;
      remembered = result;
    } else {
      scr_goto(kMenuErrorRow, kMenuErrorCol);
      scr_printf("\aYou must enter 1 to %c or 0", n >= 2 ? key_of(n - 2) : '0');
    }
  }
}

// An attribute function other than these three makes the whole call do nothing, so the row stays
// as it was too.
void msg_set(int row, void (*attribute)()) {
  if (attribute != attr_normal && attribute != attr_bold && attribute != attr_reverse) return;
  g_msg_row = row;
  g_msg_attr = attribute;
}

int msg_row() { return g_msg_row; }

// Leaves the message attribute in force and the cursor at column 0, ready for the caller to write
// its text.
void msg_clear() {
  g_msg_attr();
  scr_clear_line(g_msg_row);
  scr_goto(g_msg_row, 0);
}

namespace {

// Shows `text` on the message line the way msg_clear and scr_puts would, writing only the cells
// that differ from what the line shows now (the progress texts shown every few records differ in
// a digit or two). False, with nothing done, where the way the screen is written or the text
// needs the whole path: video services or ANSI, a tab, a NUL, a leading bell, a text that reaches
// the last column, or the last row (clearing it scrolls the screen).
bool msg_show_changed_cells(std::string_view text) {
  constexpr int kDirectVideo = 0;
  if (scr_mode() != kDirectVideo || g_msg_row < 0 || g_msg_row >= kScreenRows - 1) return false;
  if (text.size() >= static_cast<std::size_t>(kScreenCols)) return false;
  if (!text.empty() && text.front() == '\a') return false;
  for (const char c : text) {
    if (c == '\t' || c == '\0') return false;
  }
  // Must come before attr_current, as the comparison and the later scr_puts both rely on the
  // message attribute.
  g_msg_attr();
  const std::uint8_t attr = attr_current();
  // The line as the whole path leaves it, beside the line as it stands.
  std::array<Cell, kScreenCols> wanted;
  wanted.fill(Cell{' ', attr});
  for (std::size_t col = 0; col < text.size(); ++col) {
    wanted[col].ch = static_cast<std::uint8_t>(text[col]);
  }
  // Points into the live screen buffer, so all comparing is finished before anything is written.
  const Cell* now = &scr_buffer().cells()[static_cast<std::size_t>(g_msg_row * kScreenCols)];
  // Eight cells at a time where they agree (the cells are bytes: a character, then an attribute).
  constexpr int kRun = 8;
  static_assert(sizeof(Cell) == 2 && kScreenCols % kRun == 0);
  auto same = [&](int col, int count) {
    return std::memcmp(now + col, wanted.data() + col,
                       sizeof(Cell) * static_cast<std::size_t>(count)) == 0;
  };
  // Finds the first differing cell, by runs and then singly. Going from "Inputting records for
  // sort... 10" to "... 20", the runs stop at 24 and the single steps at 30.
  int first = 0;
  while (first < kScreenCols && same(first, kRun)) first += kRun;
  while (first < kScreenCols && same(first, 1)) ++first;
  if (first < kScreenCols) {
    int last = kScreenCols;
    while (last - kRun > first && same(last - kRun, kRun)) last -= kRun;
    // Needs no lower bound: the cell at `first` is known to differ, so the search stops there at
    // the latest. In the example above it ends at 30, and one character is written.
    --last;
    while (same(last, 1)) --last;
    std::array<char, kScreenCols> chars;
    for (int col = first; col <= last; ++col) {
      chars[static_cast<std::size_t>(col)] =
          static_cast<char>(wanted[static_cast<std::size_t>(col)].ch);
    }
    scr_goto(g_msg_row, first);
    scr_puts(std::string_view(chars.data() + first, static_cast<std::size_t>(last - first + 1)));
  }
  // Puts the cursor behind the text, where writing all of it would have left it, even if no cell
  // changed.
  scr_goto(g_msg_row, static_cast<int>(text.size()));
  return true;
}

}  // namespace

void msg_show(std::string_view text) {
  ScopedScreenOutput on_screen;
  if (msg_show_changed_cells(text)) return;
  msg_clear();
  scr_puts(text);
}

void msg_wait(std::string_view text) {
  ScopedScreenOutput on_screen;
  msg_clear();
  std::string prompt = str_printf(" Press <%s>", config().text(cfg::kKeyNameReturn));
  // Keeps the last column free. " Press <Return>" has 15 characters, so the text may have 80 - 16
  // = 64.
  std::size_t limit = 80 - (prompt.size() + 1);
  if (text.size() + prompt.size() + 1 > 80) text = text.substr(0, limit);
  scr_puts(std::string(text) + prompt);
  for (;;) {
    mouse_spots(kWholeScreenSpot);
    KeyCode k = kbd_getkey();
    mouse_off();
    if (k == KEY_ENTER) break;
  }
  scr_clear_line(g_msg_row);
  attr_normal();
}

// Takes the first Y or N, then, if Return is needed, lets further answers replace it until Return
// comes. Other keys are ignored.
bool read_yes_no() {
  ScopedScreenOutput on_screen;
  auto next_answer = []() -> int {
    mouse_spots(kWholeScreenSpot);
    KeyCode k = kbd_getkey_upper();
    mouse_off();
    // A click answers by button, not by position. Bit 0 is tested first, so it wins if both are
    // set; other buttons give 0 and the wait goes on.
    if (kbd_from_mouse()) {
      std::uint8_t buttons = mouse_click_buttons();
      if (buttons & 1) return 'Y';
      if (buttons & 2) return 'N';
      return 0;
    }
    return k;
  };
  int answer = 0;
  while (answer != 'Y' && answer != 'N') answer = next_answer();
  // The backspace returns the cursor to the answer, so a changed answer overwrites it.
  scr_printf("%c\b", answer);
  if (no_return()) return answer == 'Y';
  for (;;) {
    int k = next_answer();
    if (k == KEY_ENTER) return answer == 'Y';
    if (k == 'Y' || k == 'N') {
      answer = k;
      scr_printf("%c\b", answer);
    }
  }
}

// Leaves the question and the echoed answer on the line; ask_yes_no clears them.
bool ask_yes_no_keep(std::string_view question) {
  ScopedScreenOutput on_screen;
  msg_clear();
  scr_printf("%s (Y/N) ", question);
  return read_yes_no();
}

bool ask_yes_no(std::string_view question) {
  ScopedScreenOutput on_screen;
  bool yes = ask_yes_no_keep(question);
  msg_clear();
  return yes;
}

bool are_you_sure() {
  // The earlier topic is not put back; menu_run sets its own again when it redraws.
  help_topic = 67;
  return ask_yes_no("Are you sure?");
}

KeyCode ask_line(std::string_view prompt, std::span<char> buffer) {
  ScopedScreenOutput on_screen;
  msg_clear();
  scr_puts(prompt);
  // With no room even for a terminator, the prompt is shown and no key is read.
  if (buffer.empty()) return KEY_ENTER;
  std::fill(buffer.begin(), buffer.end(), '\0');
  // The rest of the line, and never more than the buffer holds with its terminator.
  int width = std::min<int>(static_cast<int>(buffer.size()), 79 - static_cast<int>(prompt.size()));
  if (width < 1) width = 1;
  return edit_line(buffer.data(), width);
}

// Typing an allowed character stores it and normally keeps waiting, so it can be changed until a
// key outside the printable range ends the choice. If no allowed character is typed, *answer keeps
// its starting value.
KeyCode pick_char(char* answer, std::string_view allowed) {
  bool auto_accept = g_auto_accept;
  g_auto_accept = true;
  for (;;) {
    KeyCode k = kbd_getkey_upper();
    if (k >= 32 && k <= 126) {
      if (allowed.find(static_cast<char>(k)) != std::string_view::npos) {
        scr_printf("%c\b", k);
        *answer = static_cast<char>(k);
        if (auto_accept && no_return()) return KEY_ENTER;
      } else {
        scr_beep();
      }
      continue;
    }
    if (k == KEY_NONE) continue;
    return k;
  }
}

void pick_char_no_auto_accept() { g_auto_accept = false; }

// Accepts ASCII letters and digits whatever the locale; an empty text counts as true.
bool is_alnum_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// Switches to reverse for the labels alone and ends in the normal attribute, so later output is
// not reversed.
void fkey_line(int row, std::string_view save_label, std::string_view quit_label) {
  const ConfigBlock& c = config();
  attr_normal();
  scr_clear_line(row);
  scr_goto(row, 0);
  scr_printf("%s ", c.text(cfg::kKeyNameF1));
  attr_reverse();
  scr_puts(save_label);
  attr_normal();
  scr_printf("     %s ", c.text(cfg::kKeyNameF2));
  attr_reverse();
  scr_puts(quit_label);
  attr_normal();
}

void save_quit_line() { fkey_line(23, "SAVE CHANGES AND EXIT", "QUIT WITHOUT SAVING CHANGES"); }

bool continue_or_quit() {
  fkey_line(23, "CONTINUE", "QUIT");
  KeyCode k;
  do {
    k = kbd_getkey();
  } while (k != KEY_SAVE && k != KEY_QUIT);
  scr_clear_line(23);
  attr_normal();
  return k == KEY_SAVE;
}
