/*
 * Edits one field in place: the caller's bytes are the text being edited, and the screen is
 * redrawn from them as they change. A session first blanks everything behind the text, so that
 * moving and deleting work on a fixed row of cells, and at the end turns trailing blanks back into
 * zero bytes unless the whole width is in use. The exit-key list and the record-screen mode are
 * globals that have to be set before the session starts. The ditto table ties screen positions to
 * offsets in the last stored records.
 */
#include "console/line_editor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "base/bytes.h"
#include "console/form_hooks.h"
#include "console/screen.h"
#include "store/records.h"

namespace {

const KeyCode* g_exit_keys = nullptr;
int g_record_mode = kRecordScreenNone;

// Puts `text` into the first `length` bytes of field, cut to fit and blank-padded.
void put_padded(char* field, int length, std::string_view text) {
  for (int i = 0; i < length; ++i) {
    field[i] = i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
  }
}

// One editing session over one buffer. Positions count from the start of the buffer; the
// cursor may stand on any position from 0 to the limit (the cell just after the last one that
// takes a character).
class LineEditor {
 public:
  // The session begins where the screen cursor stands, so callers must put it on the field's first
  // cell beforehand. A width of 10 gives a limit of 9, or 10 with `full`; a width of 1 without
  // `full` gives 0, and typing then just beeps.
  LineEditor(char* buffer, int width, bool full, bool digits)
      : buf_(buffer),
        width_(std::max(width, 0)),
        limit_(full ? width_ : std::max(width_ - 1, 0)),
        full_(full),
        digits_(digits),
        row_(scr_row()),
        col_(scr_col()) {}

  KeyCode run();

 private:
  // Control bytes become spaces, as does everything after the end; true when a byte that
  // showed on the screen changed.
  bool normalise();
  int text_end() const;  // just after the last non-blank before the limit
  int word_right(int from) const;
  int word_left(int from) const;
  void remove(int at, int count);
  void redraw_from(int at);
  void finish();
  void type(KeyCode key);
  void lookup_name(bool* done);

  char* buf_;
  int width_;
  int limit_;
  bool full_;
  bool digits_;
  int row_;
  int col_;
  int pos_ = 0;
  std::string saved_;
};

bool LineEditor::normalise() {
  bool ended = false;
  bool shown_changed = false;
  for (int i = 0; i < width_; ++i) {
    if (buf_[i] == '\0') ended = true;
    // Tested before the byte is blanked. Bytes from the first zero on do not count, as they were
    // not part of the shown text. The cast keeps characters above 127 from comparing as negative
    // where char is signed.
    if (!ended && static_cast<unsigned char>(buf_[i]) < 32) shown_changed = true;
    if (ended || static_cast<unsigned char>(buf_[i]) < 32) buf_[i] = ' ';
  }
  return shown_changed;
}

int LineEditor::text_end() const {
  int end = limit_;
  while (end > 0 && buf_[end - 1] == ' ') --end;
  return end;
}

int LineEditor::word_right(int from) const {
  // From 0 in "one two  three" the first loop stops at 3 and the second at 4; from 4 they stop at
  // 7 and 9. At or past the end of the text neither loop moves, so the result is never less than
  // `from`, which F7 relies on for its count.
  const int end = text_end();
  int p = from;
  while (p < end && buf_[p] != ' ') ++p;
  while (p < end && buf_[p] == ' ') ++p;
  return std::max(p, from);
}

int LineEditor::word_left(int from) const {
  // Blanks are skipped first, so from the start of a word the cursor goes to the word before, but
  // from inside a word to that word's start: in "one   two", 6 gives 0 and 8 gives 6.
  int p = from;
  while (p > 0 && buf_[p - 1] == ' ') --p;
  while (p > 0 && buf_[p - 1] != ' ') --p;
  return p;
}

// Removes `count` characters at `at`; the rest of the editable text moves left and blanks
// enter before the limit.
void LineEditor::remove(int at, int count) {
  // The clamp keeps both memory calls inside the editable part. At the limit the count becomes 0
  // and nothing happens.
  count = std::min(count, limit_ - at);
  if (count <= 0) return;
  std::memmove(buf_ + at, buf_ + at + count, static_cast<std::size_t>(limit_ - at - count));
  std::memset(buf_ + limit_ - count, ' ', static_cast<std::size_t>(count));
}

void LineEditor::redraw_from(int at) {
  if (at >= limit_) return;
  scr_goto(row_, col_ + at);
  scr_putn(std::string_view(buf_ + at, static_cast<std::size_t>(limit_ - at)), limit_ - at);
}

void LineEditor::finish() {
  insert_mode = false;
  if (full_ || width_ == 0) return;
  // Trailing blanks become zero bytes, so stored texts stay zero-padded.
  int end = width_;
  while (end > 0 && buf_[end - 1] == ' ') --end;
  // A buffer that arrived full has a character in its last byte, which typing never reaches. This
  // cut makes room for the terminator, so "abcd" in width 4 ends as "abc" and a zero byte.
  end = std::min(end, width_ - 1);
  std::memset(buf_ + end, 0, static_cast<std::size_t>(width_ - end));
}

void LineEditor::type(KeyCode key) {
  if (pos_ >= limit_ || (digits_ && (key < '0' || key > '9'))) {
    scr_beep();
    return;
  }
  const char ch = static_cast<char>(key);
  // With a limit of 5, inserting "X" at 0 into "abcde" shifts four characters and gives "Xabcd".
  // On the last cell there is nothing to shift, so insert mode overwrites there.
  if (insert_mode && pos_ < limit_ - 1) {
    // The character at the limit drops off.
    std::memmove(buf_ + pos_ + 1, buf_ + pos_, static_cast<std::size_t>(limit_ - pos_ - 1));
    buf_[pos_] = ch;
    redraw_from(pos_);
  } else {
    buf_[pos_] = ch;
    scr_goto(row_, col_ + pos_);
    scr_putc(static_cast<unsigned char>(ch));
  }
  ++pos_;
}

// Ctrl-N: a field that begins with a digit is a name number and becomes its text (the field
// then ends); any other text becomes its name number when the dictionary has it.
void LineEditor::lookup_name(bool* done) {
  pos_ = 0;
  const NameLookup& names = form_name_lookup();
  if (buf_[0] >= '0' && buf_[0] <= '9') {
    long number = 0;
    // The test on `number` stops the loop once the value passes 65535, so a long run of digits
    // cannot overflow. Reading ends at the first other character, so "12ab" counts as 12.
    for (int i = 0; i < limit_ && buf_[i] >= '0' && buf_[i] <= '9' && number <= 65535; ++i) {
      number = number * 10 + (buf_[i] - '0');
    }
    std::string text;
    if (number > 65535 || names.text_of == nullptr ||
        !names.text_of(static_cast<std::uint16_t>(number), &text)) {
      return;  // not a name number: the field stays as typed
    }
    put_padded(buf_, limit_, text);
    redraw_from(0);
    *done = true;
    return;
  }
  if (names.find == nullptr) return;
  const std::uint16_t number =
      names.find(std::string_view(buf_, static_cast<std::size_t>(text_end())));
  // 0 is the answer for an unknown text, which stays as typed. `done` is not set on this path, so
  // editing continues whether or not a number was found.
  if (number == 0) return;
  put_padded(buf_, limit_, str_printf("%u", number));
  redraw_from(0);
}

KeyCode LineEditor::run() {
  // The screen shows what the field holds, and so what a save writes.
  if (normalise()) redraw_from(0);
  // Taken after normalise(), so Esc restores the blank-padded text, not the zero or control bytes
  // that came in.
  saved_.assign(buf_, static_cast<std::size_t>(width_));
  insert_mode = false;
  // The topic belongs to the field's first cell, which row_ and col_ keep while the cursor moves.
  // A field without an entry leaves help_topic as it was.
  if (g_record_mode != kRecordScreenNone) {
    if (const DittoEntry* entry = ditto_find(row_, col_)) help_topic = entry->topic;
  }
  for (;;) {
    scr_goto(row_, col_ + pos_);
    const KeyCode key = kbd_getkey();
    // This must come before the test for printable keys: a hot spot's value such as 123 is also
    // the code of a brace and would otherwise be typed as a character.
    if (kbd_from_mouse()) {
      // A hot spot's value goes in as digits, never past the field.
      put_padded(buf_, limit_, str_printf("%d", key));
      redraw_from(0);
      finish();
      return KEY_ENTER;
    }
    if (key >= 32 && key <= 126) {
      type(key);
      continue;
    }
    switch (key) {
      case KEY_ESC:
        std::memcpy(buf_, saved_.data(), saved_.size());
        pos_ = 0;
        redraw_from(0);
        continue;
      case KEY_HOME:
        pos_ = 0;
        continue;
      case KEY_END:
        pos_ = text_end();
        continue;
      case KEY_LEFT:
        if (pos_ > 0) --pos_;
        continue;
      case KEY_RIGHT:
        if (pos_ < limit_) ++pos_;
        continue;
      case KEY_LEFT8:
        pos_ = std::max(pos_ - 8, 0);
        continue;
      case KEY_RIGHT8:
        pos_ = std::min(pos_ + 8, limit_);
        continue;
      case KEY_WORD_RIGHT:
        pos_ = word_right(pos_);
        continue;
      case KEY_WORD_LEFT:
        pos_ = word_left(pos_);
        continue;
      case KEY_INS:
        insert_mode = !insert_mode;
        continue;
      case KEY_DEL:
        if (pos_ < limit_) {
          remove(pos_, 1);
          redraw_from(pos_);
        }
        continue;
      case KEY_BACKSPACE:
        if (pos_ > 0) {
          --pos_;
          remove(pos_, 1);
          redraw_from(pos_);
        }
        continue;
      case KEY_F7:
        remove(pos_, word_right(pos_) - pos_);
        redraw_from(pos_);
        continue;
      case KEY_F10:
        if (pos_ < limit_) std::memset(buf_ + pos_, ' ', static_cast<std::size_t>(limit_ - pos_));
        redraw_from(pos_);
        continue;
      default:
        break;
    }
    // F8 ends the field with KEY_ENTER even when there is no entry here or no stored record; the
    // field then keeps its text. Outside the record screens it goes on to the exit-key test.
    if (g_record_mode != kRecordScreenNone && key == KEY_F8) {
      const DittoEntry* entry = ditto_find(row_, col_);
      const DittoSource& source = ditto_source();
      const std::uint8_t* record = entry == nullptr                            ? nullptr
                                   : entry->record == DittoRecord::kIndividual ? source.individual
                                                                               : source.marriage;
      if (record != nullptr) {
        entry->copy(buf_, limit_, record + entry->offset);
        (void)normalise();
        redraw_from(0);
      }
      finish();
      return KEY_ENTER;
    }
    if (g_record_mode != kRecordScreenNone && key == KEY_LOOKUP) {
      bool done = false;
      lookup_name(&done);
      if (done) {
        finish();
        return KEY_ENTER;
      }
      continue;
    }
    if (is_exit_key(key)) {
      finish();
      return key;
    }
  }
}

}  // namespace

KeyCode edit_line(char* buffer, int width) { return LineEditor(buffer, width, false, false).run(); }

KeyCode edit_line_full(char* buffer, int width) {
  return LineEditor(buffer, width, true, false).run();
}

KeyCode edit_digits(char* buffer, int width) {
  return LineEditor(buffer, width, false, true).run();
}

void set_exit_keys(const KeyCode* list) { g_exit_keys = list; }

const KeyCode* exit_keys() { return g_exit_keys; }

bool is_exit_key(KeyCode key) {
  if (g_exit_keys == nullptr) return true;
  for (const KeyCode* k = g_exit_keys; *k != 0; ++k) {
    if (*k == key) return true;
  }
  return false;
}

void set_record_screen_mode(int mode) { g_record_mode = mode; }

int record_screen_mode() { return g_record_mode; }

void ditto_copy_name(char* field, int length, const std::uint8_t* source) {
  const NameLookup& names = form_name_lookup();
  std::string text;
  // An unknown name number leaves the field untouched instead of blanking it.
  if (names.text_of == nullptr || !names.text_of(get_u16le(bytes_at(source, 2), 0), &text)) return;
  put_padded(field, length, text);
}

void ditto_copy_date_alt(char* field, int length, const std::uint8_t* source) {
  // The size passed on counts a terminator, hence one more than the characters that fit.
  put_padded(field, length, form_date_text(source, length + 1, true));
}

void ditto_copy_date(char* field, int length, const std::uint8_t* source) {
  put_padded(field, length, form_date_text(source, length + 1, false));
}

void ditto_copy_id(char* field, int length, const std::uint8_t* source) {
  const char* id = reinterpret_cast<const char*>(source);
  // An ID that fills its whole width has no zero byte of its own, so the search for its end must
  // be bounded.
  put_padded(field, length, std::string_view(id, strnlen(id, indiv_layout::kIdNumberWidth)));
}

namespace {

constexpr DittoEntry name_at(int row, int col, std::size_t offset, int topic,
                             DittoRecord record = DittoRecord::kIndividual) {
  return {.row = static_cast<std::uint8_t>(row),
          .col = static_cast<std::uint8_t>(col),
          .record = record,
          .offset = static_cast<std::uint8_t>(offset),
          .copy = &ditto_copy_name,
          .topic = static_cast<std::uint8_t>(topic)};
}

constexpr DittoEntry with_copy(DittoEntry entry, DittoCopy copy) {
  entry.copy = copy;
  return entry;
}

constexpr DittoRecord kMarr = DittoRecord::kMarriage;
namespace ev = event_layout;
namespace il = indiv_layout;
namespace ml = marr_layout;
namespace ol = ordinance_layout;

// The entries in screen order. Offsets are those of the individual and marriage records whose
// fields the record screens show at these places.
constexpr std::array<DittoEntry, kDittoEntries> ditto_table() {
  std::array<DittoEntry, kDittoEntries> table{};
  std::size_t n = 0;
  auto add = [&](DittoEntry entry) { table[n++] = entry; };
  // An event from `row`: its date, then its four place levels over two rows.
  auto event = [&](int row, int col, int col2, std::size_t at, DittoRecord record) {
    // event(5, 17, 47, ...) yields the positions (5,17), (6,17), (6,47), (7,17) and (7,47). The
    // place levels are 2-byte name numbers side by side, hence the steps of 2.
    add(with_copy(name_at(row, col, at + ev::kDate, 56, record), &ditto_copy_date_alt));
    add(name_at(row + 1, col, at + ev::kPlace, 57, record));
    add(name_at(row + 1, col2, at + ev::kPlace + 2, 58, record));
    add(name_at(row + 2, col, at + ev::kPlace + 4, 59, record));
    add(name_at(row + 2, col2, at + ev::kPlace + 6, 60, record));
  };
  // An ordinance on `row`: its date and its temple code.
  auto ordinance = [&](int row, int col, int col2, std::size_t at, int topic, DittoRecord record) {
    add(with_copy(name_at(row, col, at + ol::kDate, topic, record), &ditto_copy_date));
    add(name_at(row, col2, at + ol::kTemple, 62, record));
  };
  constexpr DittoRecord kIndiv = DittoRecord::kIndividual;
  add(name_at(2, 17, il::kSurname, 53));
  add(name_at(2, 40, il::kGiven1, 54));
  add(name_at(3, 17, il::kGiven2, 54));
  add(name_at(3, 40, il::kGiven3, 54));
  add(name_at(3, 62, il::kTitle, 55));
  event(5, 17, 47, il::kBirth, kIndiv);
  event(8, 17, 47, il::kChristening, kIndiv);
  event(11, 17, 47, il::kDeath, kIndiv);
  event(14, 17, 47, il::kBurial, kIndiv);
  ordinance(18, 17, 51, il::kBaptism, 61, kIndiv);
  ordinance(19, 17, 51, il::kEndowment, 70, kIndiv);
  ordinance(20, 17, 51, il::kSealedToParents, 69, kIndiv);
  add(with_copy(name_at(20, 65, il::kIdNumber, 63), &ditto_copy_id));
  // The marriage screen.
  event(11, 27, 57, ml::kMarriage, kMarr);
  ordinance(15, 27, 71, ml::kSealing, 68, kMarr);
  // Five names, four events of five, three ordinances of two and the ID make 32 entries; the
  // marriage adds 5 + 2, so n is 39. The table is built during compilation, where reaching this
  // throw or writing past the array is a compile error.
  if (n != kDittoEntries) throw "the ditto table has another number of entries";
  return table;
}

}  // namespace

constinit const std::array<DittoEntry, kDittoEntries> kDittoTable = ditto_table();

const DittoEntry* ditto_find(int row, int col) {
  if (g_record_mode == kRecordScreenNone) return nullptr;
  const DittoRecord wanted =
      g_record_mode == kRecordScreenMarriage ? DittoRecord::kMarriage : DittoRecord::kIndividual;
  for (const DittoEntry& entry : kDittoTable) {
    if (entry.record == wanted && entry.row == row && entry.col == col) return &entry;
  }
  return nullptr;
}

long edit_number_at_cursor(int digits) {
  std::array<char, 11> text{};
  // One byte more than the digits, for the terminator that also ends the loop below. Nine digits
  // reach 999999999, which fits a 32-bit long.
  int width = std::clamp(digits, 1, 9) + 1;
  (void)edit_digits(text.data(), width);
  long n = 0;
  for (int i = 0;
       text[static_cast<std::size_t>(i)] >= '0' && text[static_cast<std::size_t>(i)] <= '9'; ++i) {
    n = n * 10 + (text[static_cast<std::size_t>(i)] - '0');
  }
  return n;
}
