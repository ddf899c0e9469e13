/*
 * Checks the console by driving it through a ScriptedConsole, which is built for one screen method
 * and stands in for the terminal and keyboard. A test positions and writes, or queues keys by name
 * and reads them, then compares cells, cursor, attribute bytes or key codes with literal values.
 * Screen text is read back through cells(), which keeps trailing blanks, or through con.row(),
 * whose expected texts have none. Where methods share a rule or differ in it, the test loops and
 * builds a new console for each pass.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include "base/config_block.h"
#include "console/menu.h"
#include "platform/device_error.h"
#include "testing/scripted_console.h"

namespace {

// Takes the characters straight from the screen buffer and keeps blanks, so a fill or its end can
// be seen. Nothing here checks that col + count stays within the row.
std::string cells(int row, int col, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(scr_buffer().at(row, col + i).ch);
  return out;
}

}  // namespace

TEST(Screen, FieldFillAndCursorPerMethod) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ScriptedConsole con(mode);
    scr_set_fill('.');
    scr_goto(3, 10);
    scr_putn("ab", 5);
    // The field covers columns 10 to 14. The sixth cell read lies just past it, and its blank
    // shows that the fill stops at the width.
    EXPECT_EQ(cells(3, 10, 6), "ab... ");
    // Direct video leaves the cursor after the text, the video services after the fill.
    EXPECT_EQ(con.cursor_col(), mode == 0 ? 12 : 15);
  }
}

TEST(Screen, AnsiMethodDrawsThroughTheInterpreter) {
  ScriptedConsole con(2);
  scr_goto(4, 7);
  scr_puts("hello");
  EXPECT_EQ(con.row(4), "       hello");
  EXPECT_EQ(scr_row(), 4);
  EXPECT_EQ(scr_col(), 12);
  // A row past 24 is clamped, never scrolled.
  scr_goto(30, 10);
  EXPECT_EQ(scr_row(), 24);
  // A scroll by one line would have moved this text to row 3.
  EXPECT_EQ(con.row(4), "       hello");
  // An 80-cell field is finished with the clear-to-end-of-line sequence.
  scr_goto(5, 0);
  scr_puts("xxxxxxxxxx");
  scr_goto(5, 0);
  // The ten x's are there to be erased: "ab" covers two of them, and the other eight must go
  // although no fill is written.
  scr_putn("ab", 80);
  EXPECT_EQ(con.row(5), "ab");
}

TEST(Screen, AnsiGotoColumnFirst) {
  ScriptedConsole con(2);
  config().set_byte(cfg::kGotoRowFirst, 0);
  // With the column first the driver sees (col, row): 3;6 H lands on row 2, column 5.
  scr_goto(5, 2);
  scr_puts("X");
  EXPECT_EQ(con.row(2), "     X");
}

TEST(Screen, BadGotoFormatFallsBack) {
  ScriptedConsole con(2);
  // %s does not fit a numeric row, so this format must not be used as it stands; the text still
  // has to land on row 1, column 1.
  config().set_text(cfg::kGotoFormat, "\033[%s;%dH");
  scr_goto(1, 1);
  scr_puts("Y");
  EXPECT_EQ(con.row(1), " Y");
}

TEST(Screen, ClearEolOnLastRowScrolls) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ScriptedConsole con(mode);
    scr_goto(0, 0);
    scr_puts("top");
    scr_goto(24, 0);
    scr_puts("bottom");
    scr_goto(24, 3);
    scr_clear_eol();
    // Clearing from column 3 leaves "bot", and the scroll that follows carries it from row 24 to
    // 23 and pushes "top" off row 0.
    EXPECT_EQ(con.row(23), "bot");
    EXPECT_EQ(con.row(0), "");
    EXPECT_EQ(scr_row(), 24);
    EXPECT_EQ(scr_col(), 0);
  }
}

TEST(Screen, TabsAndControlCharacters) {
  ScriptedConsole con(0);
  scr_goto(0, 5);
  // Tab stops lie at multiples of 8: from column 5 to 8, then from 8 to 16.
  scr_putc('\t');
  EXPECT_EQ(scr_col(), 8);
  scr_putc('\t');
  EXPECT_EQ(scr_col(), 16);
  scr_putc('\b');
  EXPECT_EQ(scr_col(), 15);
  scr_putc('\r');
  EXPECT_EQ(scr_col(), 0);
  scr_goto(2, 79);
  scr_putc('z');
  EXPECT_EQ(scr_row(), 3);
  EXPECT_EQ(scr_col(), 0);
  // Past the last row the direct method scrolls.
  scr_goto(30, 10);
  EXPECT_EQ(scr_row(), 24);
  // The 'z' was written at row 2, column 79; finding it on row 1 proves a scroll of exactly one
  // line.
  EXPECT_EQ(con.row(1), std::string(79, ' ') + "z");
}

TEST(Screen, AttributesAndColoursAreMasked) {
  ScriptedConsole con(0);
  config().set_byte(cfg::kScreenColours, 0x1F, 0);  // characters beyond 4 bits
  config().set_byte(cfg::kScreenColours, 0x09, 1);  // background beyond 3 bits
  // scr_open reads the colours, so it comes after the changes. Masked, 0x1F gives 0x0F and 0x09
  // gives 1, which makes the normal byte 0x1F.
  scr_open();
  attr_normal();
  EXPECT_EQ(attr_current(), 0x1F);
  attr_bold();
  EXPECT_EQ(attr_current(), 0x0F);
  attr_reverse();
  EXPECT_EQ(attr_current(), 0x70);
  attr_help();
  EXPECT_EQ(attr_current(), 0x02);
}

TEST(Screen, PageRedirectionClampsAndMarksBold) {
  ScriptedConsole con(0);
  // Both planes start with values the console would not write here, so a cell that was skipped
  // shows up.
  std::vector<std::uint8_t> page(3 * 10, '?');
  std::vector<std::uint8_t> bold(3 * 10, 9);
  scr_redirect({page.data(), bold.data(), 3, 10});
  scr_clear();
  scr_goto(1, 8);
  attr_bold();
  scr_puts("abc");  // the column stays on the last cell
  attr_normal();
  scr_goto(7, 0);
  scr_puts("z");
  scr_redirect_off();
  // 'a' goes to column 8, 'b' to 9, and 'c' overwrites 'b' because the column stops there. Index
  // 18 below is row 1 times 10 plus 8; row 7 is clamped to 2, hence index 20.
  EXPECT_EQ(std::string(page.begin() + 10, page.begin() + 20), "        ac");
  EXPECT_EQ(bold[18], 1);
  EXPECT_EQ(page[20], 'z');
  EXPECT_EQ(bold[20], 0);
  // The screen itself was not touched.
  EXPECT_EQ(con.row(1), "");
}

TEST(Screen, MessagesReachTheScreenWhileRedirected) {
  ScriptedConsole con(0);
  std::vector<std::uint8_t> page(66 * 80, ' ');
  scr_redirect({page.data(), nullptr, 66, 80});
  con.keys("ENTER");
  msg_wait("Printer check");
  EXPECT_TRUE(scr_redirected());
  scr_redirect_off();
  EXPECT_EQ(std::string(page.begin(), page.begin() + 5), "     ");
  EXPECT_EQ(con.keys_left(), 0u);
}

TEST(Keyboard, KeysGoThroughTheKeyMap) {
  ScriptedConsole con(0);
  con.keys("F1 F2 TAB ^C ENTER \"a\" F5 ALT-H");
  EXPECT_EQ(kbd_getkey(), KEY_SAVE);
  EXPECT_EQ(kbd_getkey(), KEY_QUIT);
  EXPECT_EQ(kbd_getkey(), KEY_UP);
  EXPECT_EQ(kbd_getkey(), KEY_BREAK);
  EXPECT_EQ(kbd_getkey(), KEY_ENTER);
  EXPECT_EQ(kbd_getkey_upper(), 'A');
  EXPECT_EQ(kbd_getkey(), KEY_NONE);
  // The help key is consumed; help then waits for a key that never comes.
  EXPECT_THROW(kbd_getkey(), AbortProgram);
}

TEST(Keyboard, HelpKeyIsConsumedAndRestoresTheScreen) {
  ScriptedConsole con(0);
  scr_goto(5, 5);
  scr_puts("under help");
  con.keys("ALT-H ALT-H \"x\" \"y\"");
  // Help uses up the first three keys, so 'y' is the first one the caller sees.
  EXPECT_EQ(kbd_getkey(), 'y');
  EXPECT_EQ(con.row(5), "     under help");
  EXPECT_EQ(con.row(22), "");
}

TEST(Keyboard, HelpKeyPassesThroughInAnsiMethod) {
  ScriptedConsole con(2);
  con.keys("ALT-H");
  EXPECT_EQ(kbd_getkey(), KEY_HELP);
}

TEST(Keyboard, BreakPolling) {
  ScriptedConsole con(0);
  EXPECT_FALSE(kbd_break_pressed());
  con.keys("\"a\" ^C");
  // Polling takes the key off the queue even when it is not Break: the 'a' is gone afterwards.
  EXPECT_FALSE(kbd_break_pressed());
  EXPECT_TRUE(kbd_break_pressed());
  EXPECT_EQ(kbd_poll(), -1);
}

TEST(Keyboard, ShellChordOnlyInVideoMethods) {
  // The hook is a plain function pointer, so its lambda cannot capture; a static counter is
  // reachable without that. It is set to 0 again because it outlives one run of the test.
  static int shells = 0;
  shells = 0;
  for (int mode : {0, 2}) {
    ScriptedConsole con(mode);
    kbd_set_shell_hook([] { ++shells; });
    con.keys("F12 \"k\"");
    EXPECT_EQ(kbd_getkey(), 'k');
  }
  EXPECT_EQ(shells, 1);
}

TEST(Keyboard, BeepUsesTheSpeakerInDirectMethod) {
  ScriptedConsole con(0);
  scr_beep();
  // back() on an empty log would be undefined, so the test stops here instead.
  ASSERT_FALSE(con.log().empty());
  EXPECT_EQ(con.log().back(), "TONE 1300 1");
}
