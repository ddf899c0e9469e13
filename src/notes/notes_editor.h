// The notes editor: a full-screen editor for one individual's notes. Up to 20 text rows of 80
// columns show a window over the note's lines held in memory; typing goes in replace or insert
// mode with word wrap at the right margin, and marked lines can be copied, moved and deleted as
// a block. F1 hands the lines back for storing, F2 throws the changes away.
//
// Screen: rows 0-19 the text, rows 20-21 the notes header (drawn by the caller), row 22
// messages, row 23 the function-key line with "Insert " or "Replace" at column 72.
//
// The lines are held in memory as many as the note needs (a long note is never cut), each 80
// characters blank-filled with its mark flag. Line marks: a mark start and, once the block is
// closed, a mark end; every line between them is marked.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/keys.h"
#include "notes/note_store.h"
#include "store/records.h"

inline constexpr int kNotesWindowRows = 20;
inline constexpr int kNotesColumns = 80;

class NotesEditor {
 public:
  explicit NotesEditor(int height = kNotesWindowRows);

  // Loading and storing

  // Appends a stored line (paragraph flag and text) to the text; the end marker ends the load
  // (an empty note then holds one blank line). A text longer than 80 characters is cut at its
  // last blank within the first 80 (the blank dropped), or after 80, as often as needed.
  void notes_load_line(const NoteLine& line);
  // All of `lines` and the end marker.
  void load(std::span<const NoteLine> lines);
  // The lines for storing, ending with the end marker: blank lines dropped and turned into the
  // paragraph flag of the next line handed out, trailing blanks removed; the first line always
  // carries the flag.
  [[nodiscard]] std::vector<NoteLine> store() const;

  // The interactive loop over `height` rows: draws the window, then reads keys until F1 (true)
  // or F2 (false).
  [[nodiscard]] bool notes_edit_loop();
  // One key of the loop; true when it ended the edit (*saved tells which key).
  bool key(KeyCode k, bool* saved);
  // Draws the window rows from screen row `from` on.
  void draw_window(int from = 0);
  // What the loop does before each key: the mode at row 23, the message countdown, the cursor.
  void prepare_key();

  // State, for the key line and for tests
  [[nodiscard]] int line_count() const { return static_cast<int>(lines_.size()); }
  [[nodiscard]] std::string line_text(int i) const;  // without trailing blanks
  [[nodiscard]] bool marked(int i) const { return lines_[static_cast<std::size_t>(i)].marked; }
  [[nodiscard]] int current() const { return cur_; }
  [[nodiscard]] int column() const { return col_; }
  [[nodiscard]] int row() const { return row_; }

 private:
  struct Line {
    std::array<char, kNotesColumns> text;
    bool marked = false;
  };

  Line& line() { return lines_[static_cast<std::size_t>(cur_)]; }
  int top() const { return cur_ - row_; }
  bool has_marks() const { return mark_start_ >= 0; }
  int block_end() const { return mark_end_ >= 0 ? mark_end_ : mark_start_; }
  void append_text(std::string_view text);

  // Moving
  void move_lines(int delta);
  void set_current(int index, int row);
  void go_down_to(int index);

  // Changing the list; marks and the window follow.
  void insert_after(int at);
  void erase_lines(int from, int to);  // inclusive
  void delete_current_line();
  void clear_marks();

  // Keys
  void type(char c);
  void wrap(char c);
  void remove_chars(int at, int count);
  int word_right(int from) const;
  int word_left(int from) const;
  int text_end(int i) const;  // just after the last non-blank of line i
  void mark_line();
  void remove_marks();
  bool marks_or_message();  // false after "No lines marked."
  void copy_block();
  void move_block();
  void delete_block();
  void message(std::string_view text);

  // Drawing
  void draw_line(int index, int screen_row);
  void draw_from_column(int from);
  void draw_mode();

  int height_;
  std::vector<Line> lines_;
  int cur_ = 0;
  int col_ = 0;
  int row_ = 0;
  bool insert_ = false;
  int mark_start_ = -1;
  int mark_end_ = -1;
  int message_countdown_ = 0;
  bool load_ended_ = false;
};

// One whole edit of the notes of `person` (the buffer holds the record as read): loads the note
// as the configuration keeps it, runs the editor and, on F1, stores the lines (notes_save with
// write_back, or the separate note file). kFailed after a failure has been shown: a note that
// cannot be read whole is not opened, so a save can never cut it short.
enum class NotesEditResult { kSaved, kQuit, kFailed };
[[nodiscard]] NotesEditResult notes_edit(IndividualBuffer* person, bool write_back);
