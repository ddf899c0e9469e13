#include "platform/ansi_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The screen after `input`, fed byte by byte to a fresh interpreter.
ScreenBuffer after(const std::string& input) {
  ScreenBuffer screen;
  AnsiInterpreter ansi(&screen);
  for (char c : input) (void)ansi.put(static_cast<std::uint8_t>(c));
  return screen;
}

// Row 0 without its trailing blanks.
std::string row0(const ScreenBuffer& screen) {
  std::string text = screen.row_text(0);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The attribute bytes of row 0 from `from` for `count` cells.
std::vector<int> attrs(const ScreenBuffer& screen, int from, int count) {
  std::vector<int> out;
  for (int c = from; c < from + count; ++c) out.push_back(screen.at(0, c).attr);
  return out;
}

TEST(AnsiInterpreter, ClearToEndOfLineAndTheThreeRenditions) {
  struct Case {
    const char* what;
    std::string input;
    std::string row;         // row 0 without trailing blanks
    std::vector<int> attrs;  // of row 0's first cells
  };
  const std::string esc = "\x1b[";
  const std::vector<Case> cases = {
      {"SGR 1, 0 and 7 and an empty SGR",
       esc + "1mB" + esc + "0mN" + esc + "7mR" + esc + "mN",
       "BNRN",
       {0x0F, 0x07, 0x70, 0x07}},
      // Reverse swaps the colours and keeps intensity; a second reverse swaps them back.
      {"bold reverse, reversed twice",
       esc + "1;7mX" + esc + "7mY" + esc + "0;7mZ",
       "XYZ",
       {0x78, 0x0F, 0x70}},
      {"clear to end of line from the cursor, in the current rendition",
       "abcdef" + esc + "1;3H" + esc + "7m" + esc + "K",
       "ab",
       {0x07, 0x07, 0x70, 0x70}},
      {"clear to end of line at column 1 blanks the whole row",
       "abc" + esc + "H" + esc + "K",
       "",
       {0x07, 0x07}},
      {"an unknown sequence is swallowed whole",
       "a" + esc + "5n" + esc + "?1049hb",
       "ab",
       {0x07, 0x07}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenBuffer screen = after(c.input);
    EXPECT_EQ(row0(screen), c.row);
    EXPECT_EQ(attrs(screen, 0, static_cast<int>(c.attrs.size())), c.attrs);
  }
  // The rest of a cleared row takes the rendition too, up to the last column.
  const ScreenBuffer cleared = after("ab" + esc + "7m" + esc + "K");
  EXPECT_EQ(attrs(cleared, 78, 2), (std::vector<int>{0x70, 0x70}));
  EXPECT_EQ(cleared.cursor_col, 2);
}

TEST(AnsiInterpreter, CursorShapeAndVisibility) {
  struct Case {
    std::string input;
    CursorShape shape;
    bool visible;
  };
  const std::string esc = "\x1b[";
  const std::vector<Case> cases = {
      {esc + "1 q", CursorShape::kInsert, false},
      {esc + "2 q", CursorShape::kInsert, false},
      {esc + "1 q" + esc + "0 q", CursorShape::kOverstrike, false},
      {esc + "1 q" + esc + "4 q", CursorShape::kOverstrike, false},
      {esc + "1q", CursorShape::kOverstrike, false},  // without the space: not a shape
      {esc + "?25h", CursorShape::kOverstrike, true},
      {esc + "?25h" + esc + "?25l", CursorShape::kOverstrike, false},
      {esc + "25h", CursorShape::kOverstrike, false},  // not the private form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(1));
    const ScreenBuffer screen = after(c.input);
    EXPECT_EQ(screen.cursor_shape, c.shape);
    EXPECT_EQ(screen.cursor_visible, c.visible);
    EXPECT_EQ(row0(screen), "");
  }
}

}  // namespace
