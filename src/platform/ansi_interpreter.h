// The ANSI console driver the third screen method talks to: characters and escape sequences go
// in, the screen buffer changes. It understands what the configured sequences use: cursor
// position (CSI r;c H or f), clear screen (CSI 2J), clear to end of line (CSI K), SGR 0, 1 and 7,
// cursor visibility (CSI ?25 h/l) and cursor shape (CSI n SP q); BS, CR, LF and BEL. Anything
// else is swallowed whole, so nothing raw ever reaches the real terminal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen_buffer.h"

class AnsiInterpreter {
 public:
  explicit AnsiInterpreter(ScreenBuffer* screen) : screen_(screen) {}

  // Feeds one byte. Returns true when the byte was a bell (the caller sounds it).
  bool put(std::uint8_t byte);
  void reset();

 private:
  void execute(std::uint8_t final_byte);
  void write_char(std::uint8_t ch);
  void line_feed();

  ScreenBuffer* screen_;
  enum class State : std::uint8_t { kText, kEscape, kCsi } state_ = State::kText;
  std::string params_;
  std::uint8_t attr_ = 0x07;
};
