#include "store/alpha_index_screen.h"

#include <algorithm>

#include "base/config_block.h"
#include "console/field_format.h"
#include "console/menu.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "store/alpha_index.h"

namespace {

constexpr int kHelpTopic = 109;
constexpr int kFirstRow = 2;
constexpr int kLastRow = 20;
constexpr int kStartRow = 11;
constexpr int kListCol = 1;
constexpr int kListWidth = 38;
constexpr int kPageStep = 18;
constexpr int kPromptRow = 22;
constexpr int kBottomRow = 23;
constexpr int kBarRow = 24;
constexpr int kBarCells = 77;
constexpr int kBarCell = 177;
constexpr int kBarMarker = 0xB0;

constexpr std::string_view kPrompt = "Select:  <PgUp>   <PgDn>   ABCDEFGHIJKLMNOPQRSTUVWXYZ   eXit";
// A click on the prompt line types the character code column + 38: the letters select letters.
constexpr int kPromptCodeOffset = 38;

// Private codes of the mouse areas of the list and the scroll bar.
constexpr KeyCode kKeyListRow = 210;
constexpr KeyCode kKeyScrollBar = 211;
// The letter X of the prompt: typed, X leaves the browse, so a click on it jumps to the letter.
constexpr KeyCode kKeyLetterX = 212;

struct Browse {
  std::uint32_t count = 0;  // N
  std::int64_t pos = 1;     // the highlighted entry
  int highlight = kStartRow;
};

// The individual of the entry at `pos` when that individual is live, else kNoRecord.
RecordNumber live_person(std::int64_t pos, std::uint32_t count) {
  if (pos < 1 || pos > count) return kNoRecord;
  AlphaEntry entry{};
  if (!alpha_read(entry, static_cast<std::uint32_t>(pos))) return kNoRecord;
  const RecordNumber n = alpha_entry_person(entry);
  const std::uint32_t end = ubeof(data_files.indiv);
  if (n == kNoRecord || n >= end) return kNoRecord;
  IndividualBuffer person;
  if (!indiv_read(person, n) || person.record.deleted()) return kNoRecord;
  return n;
}

void draw_list(const Browse& b) {
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const std::int64_t i = b.pos + (row - b.highlight);
    std::string text;
    AlphaEntry entry{};
    if (i >= 1 && i <= b.count && alpha_read(entry, static_cast<std::uint32_t>(i))) {
      text = list_name_of_entry(entry, kListWidth);
    }
    if (row == b.highlight) {
      attr_reverse();
    } else {
      attr_normal();
    }
    scr_goto(row, kListCol);
    scr_putn(text, kListWidth);
  }
  attr_normal();
}

void draw_bottom(const Browse& b) {
  attr_normal();
  if (!mouse_present()) {
    scr_clear_line(kBottomRow);
    scr_goto(kBottomRow, 0);
    scr_puts("Select:  <Home>   <End>   ");
    scr_repeat(24, 1);  // the arrows are stored as they are: scr_putc takes them as controls
    scr_puts("   ");
    scr_repeat(25, 1);
    scr_puts("   <PgUp>   <PgDn>   letter   eXit");
    return;
  }
  // Never the last cell of the screen: writing it would scroll the screen.
  scr_goto(kBarRow, 0);
  scr_repeat(' ', 79);
  scr_goto(kBarRow, 1);
  scr_repeat(kBarCell, kBarCells);
  const std::int64_t n = std::max<std::int64_t>(b.count, 1);
  const std::int64_t pos = std::clamp<std::int64_t>(b.pos, 1, n);
  scr_goto(kBarRow, static_cast<int>(1 + (pos * kBarCells - kBarCells) / n));
  scr_putc(kBarMarker);
}

HotSpotList browse_spots() {
  HotSpotList spots;
  for (int c = 0; c < 26; ++c) {
    const int col = static_cast<int>(kPrompt.find('A')) + c;
    const KeyCode code = col + kPromptCodeOffset;
    spots.add(kPromptRow, col, kPromptRow, col, code == 'X' ? kKeyLetterX : code);
  }
  const auto word = [&spots](std::string_view text, KeyCode key) {
    const int col = static_cast<int>(kPrompt.find(text));
    spots.add(kPromptRow, col, kPromptRow, col + static_cast<int>(text.size()) - 1, key);
  };
  word("<PgUp>", KEY_PGUP);
  word("<PgDn>", KEY_PGDN);
  word("eXit", 'X');
  spots.add(kFirstRow, kListCol, kLastRow, kListCol + kListWidth - 1, kKeyListRow);
  spots.add(kBarRow, 1, kBarRow, kBarCells, kKeyScrollBar);
  return spots;
}

// The letter (0 for A) a key jumps to, or -1. X typed leaves the browse instead.
int letter_of_key(KeyCode key) {
  if (key == kKeyLetterX) return 'X' - 'A';
  if (key >= 'A' && key <= 'Z' && key != 'X') return key - 'A';
  return -1;
}

// Acts on one key; false when it leaves the browse.
bool browse_key(Browse& b, KeyCode key) {
  const std::int64_t n = b.count;
  const int letter = letter_of_key(key);
  if (letter >= 0) {
    const std::uint32_t first = alpha_letter(letter);
    if (first != 0) b.pos = first;
    return true;
  }
  switch (key) {
    case 'X':
    case '0':
      return false;
    case KEY_HOME:
      b.pos = 1;
      b.highlight = kFirstRow;
      break;
    case KEY_END:
      b.pos = std::max<std::int64_t>(n, 1);
      b.highlight = kLastRow;
      break;
    case KEY_UP:
      if (b.pos >= 2) {
        --b.pos;
        if (b.highlight != kFirstRow) --b.highlight;
      }
      break;
    case KEY_DOWN:
      if (b.pos < n) {
        ++b.pos;
        if (b.highlight != kLastRow) ++b.highlight;
      }
      break;
    case KEY_PGUP:
      b.pos = b.pos < 21 ? 1 : b.pos - kPageStep;
      break;
    case KEY_PGDN:
      b.pos = std::max<std::int64_t>(std::min(b.pos + kPageStep, n), 1);
      break;
    case kKeyScrollBar: {
      const std::int64_t col = std::clamp(mouse_col(), 1, kBarCells);
      b.pos =
          std::clamp<std::int64_t>((col - 1) * n / kBarCells + 1, 1, std::max<std::int64_t>(n, 1));
      break;
    }
    case kKeyListRow: {
      const int row = std::clamp(mouse_row(), kFirstRow, kLastRow);
      b.pos =
          std::clamp<std::int64_t>(b.pos + (row - b.highlight), 1, std::max<std::int64_t>(n, 1));
      b.highlight = row;
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace

RecordNumber alpha_browse(RecordNumber current, AlphaPanelDraw panel) {
  if (count_individuals() == 0 || !indiv_open(false)) return kNoRecord;
  ScopedDeletedCheckOff unchecked;
  help_topic = kHelpTopic;
  attr_normal();
  scr_clear();
  scr_goto(0, 31);
  scr_puts("ALPHABETIC BROWSE");
  msg_show("Please wait...");
  // alpha.dat and the data files are closed on every way out, an abandoned run included.
  struct Closer {
    ~Closer() {
      alpha_close();
      data_close_all();
    }
  } closer;
  if (!alpha_open(true)) return kNoRecord;
  if (alpha_needs_rebuild(config().flag(cfg::kRebuildAlphaIndex)) &&
      !alpha_rebuild(config().text(cfg::kScratchPath), false)) {
    return kNoRecord;
  }
  msg_clear();
  attr_normal();
  Browse b;
  b.count = alpha_count();
  const std::uint32_t found = current != kNoRecord ? alpha_find(current) : 0;
  b.pos = found != 0 ? found : 1;
  draw_frame(1, 1, 0, 21, 39, false);
  scr_goto(kPromptRow, 0);
  scr_puts(kPrompt);
  HotSpotList spots = browse_spots();
  RecordNumber person = kNoRecord;
  for (;;) {
    draw_list(b);
    person = live_person(b.pos, b.count);
    if (panel != nullptr) panel(person);
    draw_bottom(b);
    scr_goto(b.highlight, kListCol);
    mouse_spots(spots.data());
    const KeyCode key = kbd_getkey_upper();
    mouse_off();
    if (!browse_key(b, key)) break;
  }
  return person;
}
