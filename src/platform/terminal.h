// The real terminal as a device: raw mode, the alternate screen, the window size and resize
// notices, the console speaker, and putting everything back on every way out.
//
// Taking the terminal saves its modes, switches it to raw mode (no signals from Ctrl-C, no flow
// control on Ctrl-S/Ctrl-Q, Return arrives as 13), enters the alternate screen and turns
// autowrap off (so the renderer may write the last column). Restoring leaves the alternate
// screen, shows the cursor with its default shape, switches mouse reporting off and puts the
// saved modes back. It happens in the destructor, at exit(), and from the SIGTERM handler (which
// then lets the signal end the program as usual). A hang-up (SIGHUP) restores what it can and
// marks the terminal gone: input then ends, so the program takes its orderly shut-down and
// closes its files instead of dying with them half written.
//
// One Terminal at a time owns the process's signal handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/renderer.h"

// What the environment says about the terminal.
struct TerminalTraits {
  bool utf8 = true;   // the locale is UTF-8: glyphs go out as UTF-8, else as ASCII stand-ins
  bool mono = false;  // QLN_MONO=1
  bool dumb = false;  // TERM unset, empty or "dumb": no mouse
  CursorStyle cursor_style = CursorStyle::kDecscusr;  // the Linux console has its own
  int escape_delay_ms = 25;                           // QLN_ESCDELAY, 0-1000
};

// `env` returns a variable's value or nullptr. Reads TERM, LC_ALL / LC_CTYPE / LANG (the first
// one set decides), QLN_MONO and QLN_ESCDELAY.
TerminalTraits terminal_traits(const std::function<const char*(const char*)>& env);
TerminalTraits terminal_traits_from_environment();

// The bytes that set up full-screen mode, and the ones that undo it (mouse reporting off,
// default colours, default cursor shape, autowrap on, cursor shown, alternate screen left).
std::string terminal_enter_bytes();
std::string terminal_leave_bytes(CursorStyle style);

// Mouse reporting switches (xterm SGR form).
std::string terminal_mouse_bytes(bool clicks, bool motion);

struct TerminalSize {
  int rows = 0;
  int cols = 0;
};

class Terminal {
 public:
  // Takes the terminal on `in_fd` (input, modes) and `out_fd` (output). ok() tells whether it
  // worked; when `in_fd` is not a terminal nothing is changed.
  Terminal(int in_fd, int out_fd, CursorStyle style);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool ok() const { return ok_; }
  int in_fd() const { return in_fd_; }
  int out_fd() const { return out_fd_; }
  // The terminal's erase character (the Backspace key's byte).
  std::uint8_t erase_byte() const { return erase_; }

  // Hands the terminal over in its saved modes (for a child program) and takes it back.
  void suspend();
  void resume();
  // Puts everything back for good (the destructor does it too).
  void restore();

  // Writes all of `bytes` to the terminal. False when the terminal failed or is gone.
  bool write_all(std::string_view bytes);

  // The window size, or nullopt when the terminal does not tell.
  std::optional<TerminalSize> size() const;
  // Readable when a resize (or a hang-up) was signalled.
  int notice_fd() const;
  // Drains the notices; true when a resize came since the last call.
  bool take_resize();
  // The terminal hung up: it is gone for good.
  bool hung_up() const;

  // Sounds the console speaker at `hz` (0: silence). False when the terminal has no speaker
  // (it is not a Linux virtual console).
  bool speaker(int hz);

 private:
  int in_fd_;
  int out_fd_;
  bool ok_ = false;
  std::uint8_t erase_ = 127;
};
