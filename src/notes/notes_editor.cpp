/*
 * Edits one note held as a list of 80-column, blank-filled lines. notes_edit loads the stored
 * lines, runs the loop and stores the result; the loop alternates prepare_key, which settles the
 * cursor and the message, with key, which applies one key. The window has no position of its own:
 * its top is cur_ - row_, so changing either one scrolls or moves the cursor. The marked block is
 * kept twice, as a range of line indexes and as a flag on the lines, and code that inserts,
 * deletes or moves lines must keep both in step.
 */
#include "notes/notes_editor.h"

#include <algorithm>
#include <cstring>

#include "base/config_block.h"
#include "console/menu.h"
#include "console/screen.h"

namespace {

constexpr int kLast = kNotesColumns - 1;  // column 79
constexpr int kModeRow = 23;
constexpr int kModeCol = 72;

std::array<char, kNotesColumns> blank_text() {
  std::array<char, kNotesColumns> t;
  t.fill(' ');
  return t;
}

}  // namespace

NotesEditor::NotesEditor(int height) : height_(height) {}

// ---- Loading and storing ----

void NotesEditor::append_text(std::string_view text) {
  Line l{blank_text(), false};
  std::copy_n(text.begin(), std::min(text.size(), l.text.size()), l.text.begin());
  lines_.push_back(l);
}

void NotesEditor::notes_load_line(const NoteLine& line) {
  if (load_ended_) return;
  if (line.paragraph && !lines_.empty()) append_text("");
  if (line.text.empty()) {
    if (lines_.empty()) append_text("");
    load_ended_ = true;
    return;
  }
  std::string_view rest = line.text;
  while (rest.size() > kNotesColumns) {
    std::size_t cut = rest.substr(0, kNotesColumns).rfind(' ');
    // A blank in column 0 is no place to cut: the empty piece would become a blank line, which
    // store reads as a paragraph break. A text of 70 letters, a blank and 25 more characters gives
    // a line of 70 and one of 25.
    if (cut == std::string_view::npos || cut == 0) {
      append_text(rest.substr(0, kNotesColumns));
      rest.remove_prefix(kNotesColumns);
    } else {
      append_text(rest.substr(0, cut));
      rest.remove_prefix(cut + 1);
    }
  }
  append_text(rest);
}

void NotesEditor::load(std::span<const NoteLine> lines) {
  lines_.clear();
  load_ended_ = false;
  for (const NoteLine& l : lines) {
    // The marker found in the list is replaced by one without the paragraph flag, so a blank line
    // stored at the end is not brought back. An empty list still gets its one blank line, which
    // line() needs.
    if (l.text.empty()) break;
    notes_load_line(l);
  }
  notes_load_line(NoteLine{.paragraph = false, .text = ""});
  cur_ = col_ = row_ = 0;
  clear_marks();
}

std::vector<NoteLine> NotesEditor::store() const {
  std::vector<NoteLine> out;
  bool paragraph = true;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const int end = text_end(static_cast<int>(i));
    if (end == 0) {
      // A run of blank lines collapses into this one flag: two blank lines between texts come back
      // as one after the next load. Blank lines at the end leave the flag on the end marker.
      paragraph = true;
      continue;
    }
    out.push_back({.paragraph = paragraph,
                   .text = std::string(lines_[i].text.data(), static_cast<std::size_t>(end))});
    paragraph = false;
  }
  out.push_back({.paragraph = paragraph, .text = ""});
  return out;
}

std::string NotesEditor::line_text(int i) const {
  return std::string(lines_[static_cast<std::size_t>(i)].text.data(),
                     static_cast<std::size_t>(text_end(i)));
}

int NotesEditor::text_end(int i) const {
  const auto& t = lines_[static_cast<std::size_t>(i)].text;
  // Gives 0 for a blank line, which store takes as a break, and 80 for a full one, which is one
  // past the last column the cursor may have.
  int e = kNotesColumns;
  while (e > 0 && t[static_cast<std::size_t>(e - 1)] == ' ') --e;
  return e;
}

// ---- Drawing ----

void NotesEditor::draw_line(int index, int screen_row) {
  if (index >= line_count()) {
    attr_normal();
    scr_clear_line(screen_row);
    return;
  }
  const Line& l = lines_[static_cast<std::size_t>(index)];
  if (l.marked) {
    attr_reverse();
  } else {
    attr_normal();
  }
  std::string_view text(l.text.data(), l.text.size());
  if (scr_mode() == 0) {
    scr_goto(screen_row, 0);
    scr_putn(text, kNotesColumns);
  } else {
    scr_clear_line(screen_row);
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      const std::size_t last = text.find_last_not_of(' ');
      scr_goto(screen_row, static_cast<int>(first));
      scr_putn(text.substr(first, last - first + 1), 0);
    }
  }
  attr_normal();
}

void NotesEditor::draw_window(int from) {
  for (int r = from; r < height_; ++r) draw_line(top() + r, r);
}

void NotesEditor::draw_from_column(int from) {
  const Line& l = line();
  if (l.marked) {
    attr_reverse();
  } else {
    attr_normal();
  }
  scr_goto(row_, from);
  scr_putn(std::string_view(l.text.data() + from, static_cast<std::size_t>(kNotesColumns - from)),
           kNotesColumns - from);
  attr_normal();
}

void NotesEditor::draw_mode() {
  insert_mode = insert_;
  attr_normal();
  scr_goto(kModeRow, kModeCol);
  scr_puts(insert_ ? "Insert " : "Replace");
}

void NotesEditor::message(std::string_view text) {
  msg_show(text);
  attr_normal();
  message_countdown_ = 2;
}

// ---- Moving ----

void NotesEditor::set_current(int index, int row) {
  // cur_ comes first because it limits row_: a row beyond cur_ would make top() negative.
  cur_ = std::clamp(index, 0, line_count() - 1);
  row_ = std::clamp(row, 0, std::min(height_ - 1, cur_));
}

// Up or down by `delta` lines, scrolling at the window's edges.
void NotesEditor::move_lines(int delta) {
  const int old_top = top();
  const int target = std::clamp(cur_ + delta, 0, line_count() - 1);
  set_current(target, row_ + (target - cur_));
  if (top() != old_top) draw_window();
}

void NotesEditor::go_down_to(int index) { move_lines(index - cur_); }

// ---- Changing the list ----

void NotesEditor::clear_marks() {
  if (mark_start_ >= 0) {
    for (int i = mark_start_; i <= block_end(); ++i)
      lines_[static_cast<std::size_t>(i)].marked = false;
  }
  mark_start_ = mark_end_ = -1;
}

void NotesEditor::insert_after(int at) {
  const bool inside = mark_end_ >= 0 && at >= mark_start_ && at < mark_end_;
  lines_.insert(lines_.begin() + at + 1, Line{blank_text(), inside});
  if (mark_start_ > at) ++mark_start_;
  if (mark_end_ > at) ++mark_end_;
}

void NotesEditor::erase_lines(int from, int to) {
  const int n = to - from + 1;
  lines_.erase(lines_.begin() + from, lines_.begin() + to + 1);
  auto shift = [&](int& mark) {
    if (mark > to) mark -= n;
  };
  shift(mark_start_);
  shift(mark_end_);
}

void NotesEditor::delete_current_line() {
  if (line_count() == 1) {
    line().text = blank_text();
    clear_marks();
    draw_window();
    return;
  }
  const int at = cur_;
  auto is_marked = [&](int i) {
    return i >= 0 && i < line_count() && lines_[static_cast<std::size_t>(i)].marked;
  };
  bool drop_marks = false;
  if (at == mark_start_ && !is_marked(at + 1)) drop_marks = true;
  if (at == mark_end_ && !is_marked(at - 1)) drop_marks = true;
  if (drop_marks) clear_marks();
  const bool start_here = at == mark_start_;
  const bool end_here = at == mark_end_;
  erase_lines(at, at);
  // A start on the deleted line moves to the next (now at the same index); an end to the
  // previous one.
  if (start_here) mark_start_ = at;
  if (end_here) mark_end_ = at - 1;
  if (at == line_count()) {
    set_current(at - 1, row_ - 1);
  } else {
    set_current(at, row_);
  }
  draw_window();
}

// ---- Typing ----

void NotesEditor::remove_chars(int at, int count) {
  count = std::min(count, kNotesColumns - at);
  if (count <= 0) return;
  auto& t = line().text;
  std::memmove(t.data() + at, t.data() + at + count,
               static_cast<std::size_t>(kNotesColumns - at - count));
  std::fill(t.end() - count, t.end(), ' ');
}

int NotesEditor::word_right(int from) const {
  const int end = text_end(cur_);
  const auto& t = lines_[static_cast<std::size_t>(cur_)].text;
  int p = from;
  while (p < end && t[static_cast<std::size_t>(p)] != ' ') ++p;
  while (p < end && t[static_cast<std::size_t>(p)] == ' ') ++p;
  // From column 0 of "abc defg hij" this gives 4, and from the last word 12, the end of the text.
  // Beyond the text it gives back the starting column, so F7 removes nothing there.
  return std::max(p, from);
}

int NotesEditor::word_left(int from) const {
  const auto& t = lines_[static_cast<std::size_t>(cur_)].text;
  int p = from;
  while (p > 0 && t[static_cast<std::size_t>(p - 1)] == ' ') --p;
  while (p > 0 && t[static_cast<std::size_t>(p - 1)] != ' ') --p;
  return p;
}

void NotesEditor::type(char c) {
  auto& t = line().text;
  const int k = col_;
  if (!insert_ && k < kLast) {
    t[static_cast<std::size_t>(k)] = c;
    ++col_;
    draw_from_column(k);
    return;
  }
  // Shifting right pushes column 79 out, so it is done only while that column is blank.
  if (insert_ && k < kLast && t[kLast] == ' ') {
    std::memmove(t.data() + k + 1, t.data() + k, static_cast<std::size_t>(kLast - k));
    t[static_cast<std::size_t>(k)] = c;
    ++col_;
    draw_from_column(k);
    return;
  }
  wrap(c);
}

// Typing at column 79, or into a full line in insert mode: the last word goes to the following
// line.
void NotesEditor::wrap(char c) {
  const int k = col_;
  // One place more than a line, for the character that inserting pushes past column 79. The work
  // is done on this copy so that a beep leaves the line unchanged.
  std::array<char, kNotesColumns + 1> formed;
  std::copy(line().text.begin(), line().text.end(), formed.begin());
  formed[kNotesColumns] = ' ';
  if (insert_) {
    std::memmove(formed.data() + k + 1, formed.data() + k,
                 static_cast<std::size_t>(kNotesColumns - k));
  }
  formed[static_cast<std::size_t>(k)] = c;
  int e = kNotesColumns;
  while (e >= 0 && formed[static_cast<std::size_t>(e)] == ' ') --e;

  if (e <= kLast - 1) {
    // A blank typed at column 79: on to the next line.
    std::copy_n(formed.begin(), kNotesColumns, line().text.begin());
    if (cur_ == line_count() - 1) insert_after(cur_);
    col_ = 0;
    move_lines(1);
    draw_window(row_);
    return;
  }
  int b = e - 1;
  while (b >= 1 && formed[static_cast<std::size_t>(b)] != ' ') --b;
  if (b < 1) {
    scr_beep();
    return;
  }
  const int w = e - b;
  bool use_next = false;
  if (insert_ && cur_ + 1 < line_count()) {
    // The free columns at the end of the next line. The word needs w of them and one for the blank
    // behind it: before "dd" a word of four needs 5 of 78.
    const int room = kLast - (text_end(cur_ + 1) - 1);
    use_next = room >= w + 1;
  }
  if (!use_next) insert_after(cur_);
  // Taken only now, since insert_after may reallocate the list and leave an earlier reference
  // dangling.
  auto& next = lines_[static_cast<std::size_t>(cur_ + 1)].text;
  std::memmove(next.data() + w + 1, next.data(), static_cast<std::size_t>(kNotesColumns - w - 1));
  std::copy_n(formed.begin() + b + 1, w, next.begin());
  next[static_cast<std::size_t>(w)] = ' ';
  std::fill(formed.begin() + b + 1, formed.begin() + e + 1, ' ');
  std::copy_n(formed.begin(), kNotesColumns, line().text.begin());
  const int from_row = row_;
  // The cursor goes along if the character was typed at or behind the break. With the blank in
  // column 74 and a letter typed in 79, it lands in column 5, just behind the five letters carried
  // down.
  if (k + 1 > b) {
    col_ = k + 1 - b - 1;
    const int old_top = top();
    set_current(cur_ + 1, row_ + 1);
    draw_window(top() != old_top ? 0 : from_row);
  } else {
    col_ = k + 1;
    draw_window(from_row);
  }
}

// ---- Marks and blocks ----

void NotesEditor::mark_line() {
  if (mark_start_ < 0) {
    mark_start_ = cur_;
    line().marked = true;
    draw_line(cur_, row_);
    return;
  }
  if (mark_end_ >= 0) {
    message("Line marks already exist.");
    return;
  }
  if (cur_ == mark_start_) {
    mark_end_ = cur_;
    return;
  }
  const int from = std::min(cur_, mark_start_);
  const int to = std::max(cur_, mark_start_);
  for (int i = from; i <= to; ++i) lines_[static_cast<std::size_t>(i)].marked = true;
  mark_start_ = from;
  mark_end_ = to;
  draw_window();
}

void NotesEditor::remove_marks() {
  if (!has_marks()) {
    message("No lines marked");
    return;
  }
  clear_marks();
  draw_window();
}

bool NotesEditor::marks_or_message() {
  if (has_marks()) return true;
  message("No lines marked.");
  return false;
}

void NotesEditor::copy_block() {
  if (!marks_or_message()) return;
  // Copying after a marked line whose next line is marked too would split the block. Its last line
  // is a valid target: the copy then follows the block.
  if (marked(cur_) && cur_ + 1 < line_count() && marked(cur_ + 1)) {
    message("Source and target conflict.");
    return;
  }
  const int s = mark_start_;
  const int e = block_end();
  // Copied out first because a vector cannot insert a range of its own elements.
  std::vector<Line> copies(lines_.begin() + s, lines_.begin() + e + 1);
  for (Line& l : copies) l.marked = false;
  lines_.insert(lines_.begin() + cur_ + 1, copies.begin(), copies.end());
  const int n = e - s + 1;
  if (s > cur_) {
    mark_start_ += n;
    if (mark_end_ >= 0) mark_end_ += n;
  }
  draw_window();
}

void NotesEditor::move_block() {
  if (!marks_or_message()) return;
  const int s = mark_start_;
  const int e = block_end();
  if (cur_ == e || cur_ + 1 == s) {
    clear_marks();
    draw_window();
    return;
  }
  if (marked(cur_) && cur_ + 1 < line_count() && marked(cur_ + 1)) {
    message("Source and target conflict.");
    return;
  }
  const int n = e - s + 1;
  int old_top = top();
  // A top line inside the block would travel with it and take the window along, so a neighbour
  // outside the block stands in for it. One exists, as a block covering the whole note has
  // returned above.
  if (old_top >= s && old_top <= e) old_top = e + 1 < line_count() ? e + 1 : s - 1;
  // Where a line of the old order ends up.
  auto moved = [&](int i) {
    if (cur_ > e) {
      if (i >= s && i <= e) return i + (cur_ - e);
      if (i > e && i <= cur_) return i - n;
      return i;
    }
    if (i >= s && i <= e) return i - (s - cur_ - 1);
    if (i > cur_ && i < s) return i + n;
    return i;
  };
  const int new_cur = moved(cur_);
  const int new_top = moved(old_top);
  if (cur_ > e) {
    std::rotate(lines_.begin() + s, lines_.begin() + e + 1, lines_.begin() + cur_ + 1);
  } else {
    std::rotate(lines_.begin() + cur_ + 1, lines_.begin() + s, lines_.begin() + e + 1);
  }
  // The block now follows the current line; its marks go.
  mark_start_ = new_cur + 1;
  // The flags travelled with the lines, so the range must point to the new place before
  // clear_marks can find them.
  mark_end_ = new_cur + n;
  clear_marks();
  set_current(new_cur, std::clamp(new_cur - new_top, 0, height_ - 1));
  draw_window();
}

void NotesEditor::delete_block() {
  if (!marks_or_message()) return;
  const int s = mark_start_;
  const int e = block_end();
  const int n = e - s + 1;
  auto after = [&](int i) {
    if (i < s) return i;
    if (i > e) return i - n;
    // Gives -1 only when the block is the whole note; the empty-list branch below then takes over.
    return e + 1 < line_count() ? s : s - 1;  // out of the block: the line after, else before
  };
  const int new_cur = after(cur_);
  const int new_top = after(top());
  mark_start_ = mark_end_ = -1;
  lines_.erase(lines_.begin() + s, lines_.begin() + e + 1);
  if (lines_.empty()) {
    append_text("");
    col_ = 0;
    set_current(0, 0);
  } else {
    set_current(std::max(new_cur, 0), std::clamp(new_cur - std::max(new_top, 0), 0, height_ - 1));
  }
  draw_window();
}

// ---- The loop ----

void NotesEditor::prepare_key() {
  draw_mode();
  // message sets the countdown to 2: the first pass here leaves the text up while a key is
  // awaited, the second clears it.
  if (message_countdown_ > 0 && --message_countdown_ == 0) msg_clear();
  col_ = std::clamp(col_, 0, kLast);
  row_ = std::clamp(row_, 0, std::min(height_ - 1, cur_));
  if (line().marked) {
    attr_reverse();
  } else {
    attr_normal();
  }
  scr_goto(row_, col_);
}

bool NotesEditor::key(KeyCode k, bool* saved) {
  switch (k) {
    case KEY_ENTER:
      insert_after(cur_);
      col_ = 0;
      move_lines(1);
      draw_window(row_);
      break;
    case KEY_UP:
      move_lines(-1);
      break;
    case KEY_DOWN:
      move_lines(1);
      break;
    case KEY_F3:
      move_lines(-4);
      break;
    case KEY_F4:
      move_lines(4);
      break;
    case KEY_PGUP: {
      const int step = std::min(kNotesWindowRows, top());
      if (step > 0) {
        cur_ -= step;
        draw_window();
      }
      break;
    }
    case KEY_PGDN: {
      const int step = std::min(kNotesWindowRows, line_count() - 1 - cur_);
      if (step > 0) {
        cur_ += step;
        draw_window();
      }
      break;
    }
    case KEY_FIRST:
      set_current(0, 0);
      draw_window();
      [[fallthrough]];
    case KEY_HOME: {
      col_ = 0;
      if (line().text[0] == ' ') {
        const int end = text_end(cur_);
        int p = 0;
        while (p < end && line().text[static_cast<std::size_t>(p)] == ' ') ++p;
        if (p < end) col_ = p;
      }
      break;
    }
    case KEY_LAST:
      go_down_to(line_count() - 1);
      break;
    case KEY_END:
      col_ = std::min(text_end(cur_), kLast);
      break;
    case KEY_LEFT:
      col_ = std::max(col_ - 1, 0);
      break;
    case KEY_RIGHT:
      col_ = std::min(col_ + 1, kLast);
      break;
    case KEY_LEFT8:
      col_ = std::max(col_ - 8, 0);
      break;
    case KEY_RIGHT8:
      col_ = std::min(col_ + 8, kLast);
      break;
    case KEY_WORD_RIGHT:
      col_ = std::min(word_right(col_), kLast);
      break;
    case KEY_WORD_LEFT:
      col_ = word_left(col_);
      break;
    case KEY_INS:
      insert_ = !insert_;
      break;
    case KEY_DEL:
      remove_chars(col_, 1);
      draw_from_column(col_);
      break;
    case KEY_BACKSPACE:
      if (col_ > 0) {
        --col_;
        remove_chars(col_, 1);
        draw_from_column(col_);
      }
      break;
    case KEY_F7:
      remove_chars(col_, word_right(col_) - col_);
      draw_from_column(col_);
      break;
    case KEY_F10:
      std::fill(line().text.begin() + col_, line().text.end(), ' ');
      draw_from_column(col_);
      break;
    case KEY_RUBOUT:
      delete_current_line();
      break;
    case KEY_ALT_L:
      mark_line();
      break;
    case KEY_ALT_R:
      remove_marks();
      break;
    case KEY_ALT_C:
      copy_block();
      break;
    case KEY_ALT_M:
      move_block();
      break;
    case KEY_ALT_D:
      delete_block();
      break;
    case KEY_SAVE:
    case KEY_QUIT:
      attr_normal();
      // Both go back to replace mode, since insert_mode outlives the editor.
      insert_ = false;
      insert_mode = false;
      *saved = k == KEY_SAVE;
      return true;
    default:
      if (k >= ' ' && k <= '~') type(static_cast<char>(k));
      break;
  }
  return false;
}

bool NotesEditor::notes_edit_loop() {
  draw_window();
  for (;;) {
    prepare_key();
    bool saved = false;
    if (key(kbd_getkey(), &saved)) return saved;
  }
}

NotesEditResult notes_edit(IndividualBuffer* person, bool write_back) {
  std::vector<NoteLine> lines;
  if (!notes_load(person->record, &lines)) return NotesEditResult::kFailed;
  NotesEditor editor;
  editor.load(lines);
  // Quitting returns before store, so the stored note is not touched.
  if (!editor.notes_edit_loop()) return NotesEditResult::kQuit;
  const std::vector<NoteLine> edited = editor.store();
  bool ok = false;
  if (config().flag(cfg::kSeparateNoteFiles)) {
    const std::string name = note_file_name(person->record.id_number());
    ok = !name.empty() && note_file_write(name, edited);
  } else {
    ok = notes_save(person, edited, write_back);
  }
  return ok ? NotesEditResult::kSaved : NotesEditResult::kFailed;
}
