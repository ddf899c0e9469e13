/*
 * Checks the renderer by comparing its escape bytes with literal strings and by replaying them on
 * a fake terminal. FakeTerminal::feed walks the bytes, keeping a cursor, a pen and a grid of cells
 * between calls, so successive frames build on each other as on a real screen. expected_cell works
 * out from a cell's code and attribute what should appear, and expect_shows compares that with the
 * grid and the cursor. The exact-string tests render a first frame to get the full repaint out of
 * the way, then change the screen and look at the difference. The last test mixes random edits,
 * cursor changes and invalidations.
 */
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

// A small terminal that understands exactly the sequences the renderer may send (with autowrap
// off). Anything else, and any control byte from cell data, fails the test.
class FakeTerminal {
 public:
  // Serves both as a cell of the grid and as the pen, whose glyph is replaced at each write.
  // Monochrome output sends no colour codes, so fg and bg stay at -1 there.
  struct Shown {
    std::string glyph = " ";
    int fg = -1;  // SGR code, -1 the default
    int bg = -1;
    bool bold = false;
    bool reverse = false;
  };

  // The ASSERT macros return from feed alone, not from the test that called it, so callers check
  // HasFailure before they trust the grid.
  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b) {
        i = escape(bytes, i);
      } else {
        ASSERT_GE(c, 0x20) << "control byte " << int(c) << " at " << i;
        ASSERT_NE(c, 0x7f) << "DEL at " << i;
        // The lead byte gives the length of the UTF-8 sequence, so a glyph fills one cell whatever
        // its size: 0xE2 starts the three bytes of a double-line corner.
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ASSERT_LE(i + len, bytes.size());
        Shown& cell = cells_[static_cast<std::size_t>(row * kScreenCols + col)];
        cell = pen_;
        cell.glyph = std::string(bytes.substr(i, len));
        // Models autowrap off: after a write in column 79 the cursor stays there. A renderer that
        // counted on wrapping to the next row would overwrite the last cell and fail the
        // comparison.
        col = std::min(col + 1, kScreenCols - 1);
        i += len;
      }
    }
  }

  const Shown& at(int r, int c) const {
    return cells_[static_cast<std::size_t>(r * kScreenCols + c)];
  }

  int row = 0;
  int col = 0;
  bool visible = true;
  std::string shape;  // the last shape sequence's parameter and final byte

 private:
  // Carries out the sequence starting at i and returns the index just past its final byte. It
  // returns a value, so it can use only the EXPECT macros, which do not stop it.
  std::size_t escape(std::string_view bytes, std::size_t i) {
    EXPECT_LT(i + 1, bytes.size());
    EXPECT_EQ(bytes[i + 1], '[') << "ESC not followed by [ at " << i;
    std::size_t j = i + 2;
    std::string params;
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';' ||
                                bytes[j] == '?' || bytes[j] == ' ')) {
      params += bytes[j++];
    }
    EXPECT_LT(j, bytes.size()) << "cut-off sequence";
    // The failed check above does not leave the function, so this return prevents a read past the
    // end; it also ends the loop in feed.
    if (j >= bytes.size()) return j;
    char final_byte = bytes[j];
    std::vector<int> p;
    bool priv = !params.empty() && params[0] == '?';
    {
      int v = -1;
      for (char ch : params) {
        if (ch >= '0' && ch <= '9') {
          // -1 marks a parameter without digits, which differs from an explicit 0. For "41" the
          // value goes from -1 to 4 to 41.
          v = (v < 0 ? 0 : v * 10) + (ch - '0');
        } else if (ch == ';') {
          p.push_back(v);
          v = -1;
        }
      }
      // The last parameter has no semicolon after it. With no parameters at all this still adds
      // one -1, so a bare reset or home sequence works.
      p.push_back(v);
    }
    if (final_byte == 'H' && !priv) {
      // Terminal positions count from 1 and the grid from 0; a missing or zero parameter means 1.
      // "6;11" becomes row 5, column 10.
      row = (p.size() > 0 && p[0] > 0 ? p[0] : 1) - 1;
      col = (p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1;
      EXPECT_LT(row, kScreenRows);
      EXPECT_LT(col, kScreenCols);
    } else if (final_byte == 'J' && params == "2") {
      // Erasing fills with the pen's current colours, so a clear sent without a reset before it
      // would leave coloured blanks.
      for (Shown& cell : cells_) cell = Shown{" ", pen_.fg, pen_.bg, false, false};
    } else if (final_byte == 'm' && !priv) {
      // Parameters apply in order, which "0;7" relies on: the reset comes first, then reverse. The
      // other way round the reset would undo it.
      for (int v : p) {
        if (v <= 0) {
          pen_ = Shown{};
        } else if (v == 1) {
          pen_.bold = true;
        } else if (v == 7) {
          pen_.reverse = true;
        } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
          pen_.fg = v;
        } else if (v >= 40 && v <= 47) {
          pen_.bg = v;
        } else {
          ADD_FAILURE() << "unexpected SGR " << v;
        }
      }
    } else if (final_byte == 'h' && params == "?25") {
      visible = true;
    } else if (final_byte == 'l' && params == "?25") {
      visible = false;
    } else if (final_byte == 'q' || (final_byte == 'c' && priv)) {
      shape = params + final_byte;
    } else {
      ADD_FAILURE() << "unexpected sequence " << params << final_byte;
    }
    return j + 1;
  }

  std::array<Shown, kScreenRows * kScreenCols> cells_;
  Shown pen_;
};

// CGA and ANSI swap the red and blue bits, so 1 and 4 change places, as do 3 and 6. The table is
// repeated here so that a mistake in the renderer's own table shows up.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What the terminal must show for a cell, in the fake terminal's terms.
FakeTerminal::Shown expected_cell(const Cell& w, const RendererOptions& o) {
  FakeTerminal::Shown e;
  e.glyph = o.utf8 ? std::string(cp437_utf8(w.ch)) : std::string(1, cp437_ascii(w.ch));
  int fg = w.attr & 15;
  int bg = (w.attr >> 4) & 7;
  if (o.mono) {
    // Reverse wins over bold, and the bright bit is left out of the comparison: 0x4E has
    // background 4 against foreground 6, so it is bold, while 0x20 has 2 against 0 and is reverse.
    e.reverse = bg > (fg & 7);
    e.bold = !e.reverse && (fg & 8) != 0;
  } else {
    // For 0x1E the foreground is 14, giving 90 + 3 = 93, and the background is 1, giving 40 + 4 =
    // 44. The blink bit was masked off above.
    e.fg = (fg & 8 ? 90 : 30) + kAnsi[fg & 7];
    e.bg = 40 + kAnsi[bg];
  }
  return e;
}

// The terminal shows `wanted` as the renderer promises.
void expect_shows(const FakeTerminal& t, const ScreenBuffer& wanted, const RendererOptions& o) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      FakeTerminal::Shown e = expected_cell(wanted.at(r, c), o);
      const FakeTerminal::Shown& s = t.at(r, c);
      if (s.glyph != e.glyph || s.fg != e.fg || s.bg != e.bg || s.bold != e.bold ||
          s.reverse != e.reverse) {
        ADD_FAILURE() << "cell " << r << "," << c << " shows '" << s.glyph << "' " << s.fg << "/"
                      << s.bg << " bold " << s.bold << " reverse " << s.reverse << ", wanted '"
                      << e.glyph << "' " << e.fg << "/" << e.bg << " bold " << e.bold << " reverse "
                      << e.reverse;
        // Stops at the first wrong cell, since one misplaced move could otherwise report a whole
        // screen of failures.
        return;
      }
    }
  }
  ASSERT_EQ(t.visible, wanted.cursor_visible);
  // A hidden cursor may be anywhere, because the renderer does not move it to the wanted position
  // until it is shown.
  if (wanted.cursor_visible) {
    EXPECT_EQ(t.row, wanted.cursor_row);
    EXPECT_EQ(t.col, wanted.cursor_col);
  }
}

// A screen of varied text, line drawing and attributes.
ScreenBuffer varied_screen(std::mt19937& rng) {
  ScreenBuffer s;
  for (int r = 0; r < kScreenRows; ++r) {
    std::uint8_t attr = static_cast<std::uint8_t>(rng() % 256);
    for (int c = 0; c < kScreenCols; ++c) {
      // The attribute changes about once in eight cells, giving short runs in which the renderer
      // must both keep a style and switch it. Character codes cover the whole byte range, control
      // codes included.
      if (rng() % 8 == 0) attr = static_cast<std::uint8_t>(rng() % 256);
      s.at(r, c) = {static_cast<std::uint8_t>(rng() % 256), attr};
    }
  }
  return s;
}

int count(const std::string& s, std::string_view what) {
  int n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// Counts colour and style sequences only: a move ends in H, and the scan stops at the '?' of a
// private sequence, so neither is counted.
int count_sgr(const std::string& s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\x1b') continue;
    std::size_t j = i + 2;
    while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
    if (j < s.size() && s[j] == 'm') ++n;
  }
  return n;
}

TEST(RendererTest, OneChangedCellIsAMoveAndItsGlyph) {
  Renderer r;
  ScreenBuffer s;
  r.render(s);
  s.at(5, 10).ch = 'X';
  EXPECT_EQ(r.render(s), "\x1b[6;11HX");
  s.at(5, 10).ch = 0xC9;  // a double-line corner
  // After the X the cursor is at column 11, past the changed cell. Bridging only goes forward, so
  // a move is needed.
  EXPECT_EQ(r.render(s), "\x1b[6;11H\xe2\x95\x94");
}

TEST(RendererTest, UnchangedFrameSendsNothingButTheCursor) {
  Renderer r;
  ScreenBuffer s;
  s.cursor_visible = true;
  s.cursor_row = 3;
  s.cursor_col = 4;
  r.render(s);
  EXPECT_EQ(r.render(s), "");
  s.cursor_col = 5;
  EXPECT_EQ(r.render(s), "\x1b[4;6H");
  s.cursor_visible = false;
  EXPECT_EQ(r.render(s), "\x1b[?25l");
  s.cursor_visible = true;
  // Hiding did not disturb the known position, so showing the cursor again needs no move.
  EXPECT_EQ(r.render(s), "\x1b[?25h");
  s.cursor_shape = CursorShape::kInsert;
  EXPECT_EQ(r.render(s), "\x1b[2 q");
  s.cursor_shape = CursorShape::kOverstrike;
  EXPECT_EQ(r.render(s), "\x1b[4 q");
  EXPECT_EQ(r.render(s), "");
}

TEST(RendererTest, KeystrokeRedrawIsTheCellAndTheCursor) {
  Renderer r;
  ScreenBuffer s;
  s.cursor_visible = true;
  s.cursor_row = 2;
  s.cursor_col = 10;
  r.render(s);
  s.at(2, 10).ch = 'a';
  s.cursor_col = 11;
  // The terminal's cursor already sits on the cell, and the glyph leaves it where the screen's
  // cursor goes: no move at all.
  EXPECT_EQ(r.render(s), "a");
  s.at(2, 11).ch = 'b';
  s.cursor_col = 12;
  EXPECT_EQ(r.render(s), "b");
  // From column 12 to 20 there are eight unchanged blanks, more than the six bytes allowed for
  // bridging, so a move is sent.
  s.at(2, 20).ch = 'c';
  s.cursor_col = 21;
  EXPECT_EQ(r.render(s), "\x1b[3;21Hc");
}

TEST(RendererTest, NearbyChangesAreBridgedFarOnesMoved) {
  Renderer r;
  ScreenBuffer s;
  r.render(s);
  s.at(7, 0).ch = 'A';
  s.at(7, 3).ch = 'B';   // two unchanged blanks between: sent again
  s.at(7, 40).ch = 'C';  // far away: a move
  EXPECT_EQ(r.render(s), "\x1b[8;1HA  B\x1b[8;41HC");
}

TEST(RendererTest, AttributeChangesSendSgrOncePerRun) {
  Renderer r;
  ScreenBuffer s;
  r.render(s);
  for (int c = 0; c < 30; ++c)
    s.at(3, c) = {'x', static_cast<std::uint8_t>(c / 10 == 1 ? 0x07 : 0x1E)};
  std::string out = r.render(s);
  EXPECT_EQ(count_sgr(out), 3) << out;
  EXPECT_EQ(count(out, "H"), 1) << out;
  EXPECT_EQ(out, "\x1b[4;1H\x1b[93;44mxxxxxxxxxx\x1b[37;40mxxxxxxxxxx\x1b[93;44mxxxxxxxxxx");
}

TEST(RendererTest, ColoursFollowTheCgaOrder) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[37;40m"},  // light grey on black
      {0x0F, "\x1b[97;40m"},  // white
      {0x70, "\x1b[30;47m"},  // reverse
      {0x02, "\x1b[32;40m"},  // green
      {0x1E, "\x1b[93;44m"},  // yellow on blue
      {0x4F, "\x1b[97;41m"},  // white on red
      {0x36, "\x1b[33;46m"},  // brown on cyan
      {0x59, "\x1b[94;45m"},  // bright blue on magenta
      {0x8C, "\x1b[91;40m"},  // blink bit ignored: bright red on black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.attr));
    Renderer r;
    ScreenBuffer s;
    s.clear(c.attr);
    std::string out = r.render(s);
    // The first H ends the move to the top left, so the cut keeps the clear, that move and the
    // first colour sequence, and drops the glyphs. Both colour halves are expected because the
    // style is unknown after a clear.
    EXPECT_EQ(out.substr(0, out.find('H') + 1 + std::string(c.sgr).size()),
              std::string("\x1b[0m\x1b[?25l\x1b[2J\x1b[1;1H") + c.sgr);
  }
}

TEST(RendererTest, OnlyTheChangedHalfOfAnAttributeIsSent) {
  Renderer r;
  ScreenBuffer s;
  r.render(s);
  s.at(0, 0) = {'a', 0x0F};  // foreground only
  // From 0x0F to 0x1F the foreground stays 15, so the sequence carries just the background code.
  s.at(0, 1) = {'b', 0x1F};  // background only
  EXPECT_EQ(r.render(s), "\x1b[1;1H\x1b[97ma\x1b[44mb");
}

TEST(RendererTest, NoCellByteReachesTheTerminalRaw) {
  for (bool utf8 : {true, false}) {
    for (bool mono : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "utf8 " << utf8 << " mono " << mono);
      RendererOptions o{.utf8 = utf8, .mono = mono};
      Renderer r(o);
      ScreenBuffer s;
      for (int i = 0; i < kScreenRows * kScreenCols; ++i) {
        // The screen has 2000 cells, so all 256 codes occur. As 7 is odd, multiplying by it also
        // runs through all 256 attributes, and neighbouring cells differ in style.
        s.cells()[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % 256),
                                                  static_cast<std::uint8_t>((i * 7) % 256)};
      }
      s.cursor_visible = true;
      std::string out = r.render(s);
      if (!utf8) {
        for (unsigned char c : out) ASSERT_LT(c, 0x80);
      }
      FakeTerminal t;
      t.feed(out);
      ASSERT_FALSE(HasFailure());
      expect_shows(t, s, o);
    }
  }
}

TEST(RendererTest, MonochromeShowsNormalBoldReverse) {
  RendererOptions o{.mono = true};
  Renderer r(o);
  ScreenBuffer s;
  const std::uint8_t attrs[] = {0x07, 0x0F, 0x70, 0x02, 0x1F, 0x20, 0x4E, 0x00};
  for (int i = 0; i < 8; ++i) s.at(0, i) = {'m', attrs[i]};
  FakeTerminal t;
  t.feed(r.render(s));
  expect_shows(t, s, o);
  EXPECT_FALSE(t.at(0, 0).bold || t.at(0, 0).reverse);
  EXPECT_TRUE(t.at(0, 1).bold);
  EXPECT_TRUE(t.at(0, 2).reverse);
  EXPECT_FALSE(t.at(0, 3).bold || t.at(0, 3).reverse);  // help green: normal
  EXPECT_TRUE(t.at(0, 5).reverse);
}

TEST(RendererTest, LinuxConsoleCursorShapes) {
  Renderer r({.cursor_style = CursorStyle::kLinuxConsole});
  ScreenBuffer s;
  // The first frame sends the shape because none is known yet. It sits among the bytes of a full
  // repaint, so the test searches for it; the later change of shape alone can be compared exactly.
  EXPECT_NE(r.render(s).find("\x1b[?2c"), std::string::npos);
  s.cursor_shape = CursorShape::kInsert;
  EXPECT_EQ(r.render(s), "\x1b[?6c");
  Renderer none({.cursor_style = CursorStyle::kNone});
  EXPECT_EQ(none.render(s).find(" q"), std::string::npos);
}

TEST(RendererTest, InvalidateRepaintsEverything) {
  // No shape is sent here because the usual shape sequence contains a space, which would upset the
  // count of blanks below.
  Renderer r({.cursor_style = CursorStyle::kNone});
  ScreenBuffer s;
  r.render(s);
  EXPECT_EQ(r.render(s), "");
  r.invalidate();
  std::string out = r.render(s);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[?25l\x1b[2J", 0), 0u);
  // One move per row: with autowrap off, going on to the next row always needs one. The cursor is
  // hidden, so no further move follows.
  EXPECT_EQ(count(out, "H"), kScreenRows);
  EXPECT_EQ(count(out, " "), kScreenRows * kScreenCols);
}

// Random frame sequences: after every render the terminal shows exactly the wanted screen.
TEST(RendererTest, RandomFramesAlwaysLandExactly) {
  for (bool mono : {false, true}) {
    for (unsigned seed = 0; seed < 10; ++seed) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " mono " << mono);
      std::mt19937 rng(seed);
      // Seeds 0, 3, 6 and 9 run with ASCII glyphs and the others with UTF-8, in both colour modes.
      RendererOptions o{.utf8 = seed % 3 != 0, .mono = mono};
      // Renderer and terminal live through all 60 frames, so a wrong idea of the cursor, style or
      // shown cells in one frame can surface in a later one.
      Renderer r(o);
      FakeTerminal t;
      ScreenBuffer s = varied_screen(rng);
      for (int frame = 0; frame < 60; ++frame) {
        switch (rng() % 6) {
          case 0:  // scattered cells
            for (int n = static_cast<int>(rng() % 20); n > 0; --n) {
              s.at(static_cast<int>(rng() % kScreenRows), static_cast<int>(rng() % kScreenCols)) = {
                  static_cast<std::uint8_t>(rng() % 256), static_cast<std::uint8_t>(rng() % 256)};
            }
            break;
          case 1: {  // a field repainted in one attribute
            int row = static_cast<int>(rng() % kScreenRows);
            int col = static_cast<int>(rng() % kScreenCols);
            auto attr = static_cast<std::uint8_t>(rng() % 256);
            for (int c = col; c < kScreenCols && c < col + 30; ++c) {
              s.at(row, c) = {static_cast<std::uint8_t>('a' + rng() % 26), attr};
            }
            break;
          }
          case 2:
            s.scroll_up(1, 2, 0, 20, 79, 0x07);
            break;
          case 3:
            s.cursor_visible = !s.cursor_visible;
            s.cursor_shape = rng() % 2 ? CursorShape::kInsert : CursorShape::kOverstrike;
            break;
          case 4:
            // Only the renderer forgets; the fake terminal keeps its old cells and pen, so the
            // next frame must bring it right from a stale state. Otherwise this case repeats the
            // last screen unchanged.
            if (rng() % 4 == 0) r.invalidate();
            break;
          default:
            s.cursor_row = static_cast<int>(rng() % kScreenRows);
            s.cursor_col = static_cast<int>(rng() % kScreenCols);
            break;
        }
        t.feed(r.render(s));
        ASSERT_FALSE(HasFailure());
        expect_shows(t, s, o);
        // Ends the run at the first bad frame, as the differences sent later build on it.
        ASSERT_FALSE(HasFailure());
      }
    }
  }
}

}  // namespace
