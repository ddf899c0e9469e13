// Screen and keyboard: the only way the program writes to the screen or reads the keyboard.
//
// The screen is 80x25 cells drawn in one of three methods: 0 straight into video memory, 1
// through the video services, 2 through an ANSI console whose sequences come from the
// configuration. Each keeps its own cursor, wrap, scroll and fill rules; all of them end up in
// the one ScreenBuffer that the host shows. The console tracks the cursor, paints in four named
// attributes (normal, bold, reverse, help) and turns every key press into a KeyCode through the
// configuration's key map. While it waits for a key it serves the mouse, the help key and the
// shell hot key. Output can be redirected into a page image while a report is composed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/format.h"
#include "base/keys.h"
#include "platform/screen_buffer.h"

// Opening and closing
// Starts the console from the configuration (screen method, colours, ANSI start sequence).
void scr_open();
// Ends it: ANSI end sequence, overstrike cursor shown, screen cleared.
void scr_close();
// 0 direct video, 1 video services, 2 ANSI (anything above 2 counts as 2).
int scr_mode();

// Output at the tracked cursor in the current attribute
void scr_goto(int row, int col);
void scr_putc(int ch);
void scr_puts(std::string_view s);
// Writes s into a field of `width` cells (0: no limit, no fill); stops at a NUL.
void scr_putn(std::string_view s, int width);
void scr_repeat(int ch, int count);
void scr_clear();
void scr_clear_eol();
void scr_clear_line(int row);
void scr_beep();
void scr_set_fill(int ch);
// The character scr_putn fills the rest of a field with.
int scr_fill();
// Blank-line scroll of a window in the current attribute; lines 0 clears it.
void scr_scroll_up(int lines, int top, int left, int bottom, int right);

// Formatted output through scr_putc; returns the number of characters written.
int scr_vprintf(std::string_view format, std::span<const FmtArg> args);
template <typename... Args>
int scr_printf(std::string_view format, const Args&... args) {
  const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
  return scr_vprintf(format, std::span<const FmtArg>(list, sizeof...(Args)));
}

// Attributes
void attr_normal();
void attr_bold();
void attr_reverse();
void attr_help();
// The attribute byte new characters get, and the four named bytes.
std::uint8_t attr_current();
void attr_set_current(std::uint8_t attr);
AttrNames attr_names();

// Cursor
void cursor_shape(bool visible);
int scr_row();
int scr_col();
// Insert mode, shared with the line editor and the notes editor; only the cursor shape reads it.
extern bool insert_mode;
// When set, scr_putn and scr_puts do nothing at all for an empty string.
extern bool scr_skip_empty;

// One level of saved screen (help and the shell use it).
void scr_save();
void scr_restore();

// The screen as it stands (what video memory would hold).
const ScreenBuffer& scr_buffer();
// Shows the screen now.
void scr_flush();
// Repaints the whole terminal from the buffer (after a child program).
void scr_repaint();

// Page-image redirection. While a target is set, every positioning and character call works on
// the page's cells instead of the screen: positions are clamped to the page, bold goes into
// the separate bold plane.
struct PageTarget {
  std::uint8_t* cells = nullptr;       // rows x cols characters, row after row
  std::uint8_t* bold_plane = nullptr;  // rows x cols flags (1 = bold), may be nullptr
  int rows = 0;
  int cols = 0;
};
void scr_redirect(const PageTarget& target);
void scr_redirect_off();
bool scr_redirected();
// Suspends the redirection for its lifetime, so a question or message reaches the screen.
class ScopedScreenOutput {
 public:
  ScopedScreenOutput();
  ~ScopedScreenOutput();
  ScopedScreenOutput(const ScopedScreenOutput&) = delete;
  ScopedScreenOutput& operator=(const ScopedScreenOutput&) = delete;

 private:
  bool was_redirected_;
  PageTarget target_;
  int row_, col_;
  bool bold_;
};

// Speaker and clock
void spk_tone(int frequency_hz, int hundredths);
std::uint32_t bios_ticks();

// Input
KeyCode kbd_getkey();
KeyCode kbd_getkey_upper();
// The next KeyCode if a key is waiting, else -1 (never waits).
KeyCode kbd_poll();
// kbd_poll returned KEY_BREAK.
bool kbd_break_pressed();
// The last KeyCode came from a mouse click.
bool kbd_from_mouse();

// Ctrl-C arrives as KEY_BREAK and never ends the program; these bracket the program's run.
void break_off();
void break_restore();

// Hooks the higher layers fill in at start-up. Help: draws the screen of a topic (the caller
// waits for the key that closes it). Shell: runs the command interpreter. Mouse: turns a
// mouse event into a KeyCode, or -1.
using HelpShowHook = void (*)(int topic);
using ShellHook = void (*)();
void kbd_set_help_hook(HelpShowHook hook);
void kbd_set_shell_hook(ShellHook hook);
// Called before every wait for a key (not from within itself): news a lower layer cannot show
// at once, such as a print spooler that failed, is shown there.
using WaitHook = void (*)();
void kbd_set_wait_hook(WaitHook hook);

// Back to the state before scr_open (tests).
void console_reset();

// Keyboard state shared with help, mouse and the device-error prompt.
extern bool shell_hotkey_enabled;
extern bool help_enabled;
extern int help_level;
extern int help_topic;
