// A console for tests: installs the headless host with the delivered configuration, opens the
// console in the given screen method, and lets a test type keys and read the 80x25 screen as
// text. When the code under test waits for a key and none is left, the wait throws
// AbortProgram{.end_of_input = true}, so a test that runs out of keys fails instead of hanging.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ScriptedConsole {
 public:
  explicit ScriptedConsole(int screen_mode = 0);
  ~ScriptedConsole();
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  // Queues keys, written as the headless KEYS tokens: "text" (quoted, typed as it stands),
  // ENTER, ESC, TAB, BKSP, DEL, INS, HOME, END, UP, DOWN, LEFT, RIGHT, PGUP, PGDN, F1..F12,
  // CTRL-HOME, CTRL-END, CTRL-LEFT, CTRL-RIGHT, SHIFT-TAB, ^C (any ^letter), ALT-H (any
  // ALT-letter); tokens are separated by blanks.
  void keys(std::string_view script);
  // Queues terminal bytes that go through the real key decoder.
  void tty(std::string_view bytes);
  // Queues a mouse click at a cell: button 0 left, 1 right.
  void click(int row, int col, int button = 0);
  // Queues a move of the mouse pointer to a cell, no button held.
  void move(int row, int col);
  // Keys not yet read.
  std::size_t keys_left() const;

  // The screen as it stands: 25 lines of text, each ending in '\n'.
  std::string screen() const;
  // One row without its trailing blanks.
  std::string row(int r) const;
  // 25 lines of attribute letters (n normal, b bold, r reverse, h help, else two hex digits).
  std::string attrs() const;
  int cursor_row() const;
  int cursor_col() const;
  bool cursor_visible() const;

  // Log lines of the headless host: "BEEP", "TONE hz ticks", "EXEC argv", ...
  const std::vector<std::string>& log() const;
  int beeps() const;
};
