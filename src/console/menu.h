// Menus and prompts: the numbered full-screen menu, the multi-column pick list, the message line
// (row 22) with its wait for Return, yes/no questions on that line, the single-character chooser
// and the function-key line (row 23).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/keys.h"

// Menus
using MenuHandler = void (*)();
struct MenuEntry {
  const char* title = nullptr;    // nullptr ends the table
  MenuHandler handler = nullptr;  // nullptr: the entry leaves the menu
};

// Shows the numbered menu until an entry without handler is chosen; returns that entry's number
// (1-based; the last entry, chosen with 0, returns the number of entries). Title and subtitle
// may be null.
int menu_run(const MenuEntry* table, const char* title, const char* subtitle, int topic);
// While it lives, menu_run clears only the rows outside keep_from..keep_to instead of the whole
// screen, so a header the caller drew there stays visible (the menu must fit above it).
class ScopedMenuKeepRows {
 public:
  ScopedMenuKeepRows(int keep_from, int keep_to);
  ~ScopedMenuKeepRows();
  ScopedMenuKeepRows(const ScopedMenuKeepRows&) = delete;
  ScopedMenuKeepRows& operator=(const ScopedMenuKeepRows&) = delete;

 private:
  int saved_from_, saved_to_;
};
// Called after every menu handler returns, before the menu is drawn again (the printing code
// ends an open print job there).
void menu_set_after_handler(void (*hook)());
// Multi-column pick list over a null-terminated array; returns k for item k (from 1) and 0 for
// the last item.
int menu_pick(const char* const* items, const char* title, const char* subtitle, int topic);

// The message line
void msg_set(int row, void (*attribute)());
int msg_row();
void msg_clear();
void msg_show(std::string_view text);
// Shows the text and " Press <Return>", waits for Return, clears the line.
void msg_wait(std::string_view text);

// Questions
bool ask_yes_no(std::string_view question);
bool ask_yes_no_keep(std::string_view question);
bool read_yes_no();
bool are_you_sure();
// Clears the message line, shows the prompt and lets the user type into `buffer` (capacity
// buffer.size() including the terminator) over the rest of the line; returns the KeyCode that
// ended the editing.
KeyCode ask_line(std::string_view prompt, std::span<char> buffer);
// Waits for one character of `allowed` (upper case); the answer starts as *answer and is
// echoed. Returns the KeyCode that ended the choice (KEY_ENTER when taken at once).
KeyCode pick_char(char* answer, std::string_view allowed);
// Clears the auto-accept flag of the next pick_char (the field editors do, so the user always
// leaves a field with an editing key).
void pick_char_no_auto_accept();
bool is_alnum_text(std::string_view text);

// The function-key line
void fkey_line(int row, std::string_view save_label, std::string_view quit_label);
void save_quit_line();
// Shows CONTINUE / QUIT and waits for F1 or F2; true for F1.
bool continue_or_quit();
