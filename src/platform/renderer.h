// The renderer: turns the wanted screen into the escape bytes that make a terminal show it. It
// remembers the last frame it sent and sends only what changed: a cursor move to the first of a
// run of changed cells, their glyphs, SGR colours when the attribute changes, then the cursor's
// shape, position and visibility. It knows no file descriptor; the host writes its output.
//
// Every cell goes out as the glyph of its PC character code (UTF-8, or a plain ASCII stand-in
// for terminals without UTF-8), so no data byte can reach the terminal as a control. Attributes
// are the PC's: the low nibble is the foreground (bit 3 bright), bits 4-6 the background, in CGA
// colour order; monochrome shows them as normal, bold or reverse only. The terminal is expected
// to have autowrap off (the host sends that), so writing the last column never scrolls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen_buffer.h"

// How the terminal is told the cursor's shape.
enum class CursorStyle : std::uint8_t {
  kDecscusr,      // ESC [ n SP q (xterm and most emulators)
  kLinuxConsole,  // ESC [ ? n c (the Linux virtual console, which prints DECSCUSR as text)
  kNone,          // shape not sent
};

struct RendererOptions {
  bool utf8 = true;   // false: ASCII stand-ins for every glyph
  bool mono = false;  // normal / bold / reverse only, no colour
  CursorStyle cursor_style = CursorStyle::kDecscusr;
};

class Renderer {
 public:
  explicit Renderer(RendererOptions options = {});

  // The bytes that bring the terminal from the last frame to `wanted`; empty when nothing
  // changed. The first frame, and the first after invalidate(), clears the terminal and paints
  // every cell.
  std::string render(const ScreenBuffer& wanted);
  // The same, appended to `out`.
  void render(const ScreenBuffer& wanted, std::string& out);

  // Forgets what the terminal shows: the next render repaints it all (after a resize, a child
  // program, or anything else that wrote to the terminal).
  void invalidate();

  const RendererOptions& options() const { return options_; }

 private:
  // The attribute as this renderer distinguishes it: colour ignores the blink bit, monochrome
  // keeps only normal, bold or reverse.
  int style_of(std::uint8_t attr) const;
  void move_to(int row, int col, std::string& out);
  void set_style(int style, std::string& out);
  void put_glyph(std::uint8_t ch, std::string& out) const;
  std::size_t glyph_size(std::uint8_t ch) const;
  void paint_row(const ScreenBuffer& wanted, int row, std::string& out);
  void place_cursor(const ScreenBuffer& wanted, std::string& out);

  RendererOptions options_;
  ScreenBuffer shown_;  // the cells the terminal shows (when valid_)
  bool valid_ = false;
  // The terminal's own state as the bytes sent so far left it; -1 is not known.
  int term_row_ = -1;
  int term_col_ = -1;
  int style_ = -1;
  int visible_ = -1;
  int shape_ = -1;
};
