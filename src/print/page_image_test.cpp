#include "print/page_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "console/screen.h"
#include "testing/print_test_fixture.h"

using PageImageTest = PrintTest;

TEST_F(PageImageTest, ConsoleOperationsComposeIntoThePage) {
  ASSERT_TRUE(pr_size(4, 10));
  const std::string screen_before = console_->screen();
  pr_compose_on();
  scr_goto(0, 2);
  scr_puts("ab");
  scr_putn("longer than six", 6);  // cut at the width
  scr_goto(1, 0);
  scr_putn("x", 4);  // padded to the width
  scr_puts("|");
  scr_goto(2, 7);
  scr_puts("wrapless");  // runs past the right edge: keeps overwriting the last column
  scr_goto(99, 99);      // clamped to the last row and column
  scr_putc('Z');
  scr_goto(3, 3);
  scr_puts("q\bQ\rR\nS");  // backspace, carriage return, line feed past the bottom
  pr_compose_off();
  EXPECT_EQ(page_image().to_text(),
            "  ablonger\n"
            "x   |\n"
            "       wrs\n"
            "S  Q     Z\n");
  EXPECT_EQ(console_->screen(), screen_before);
}

// Long runs go into the page whole; they keep the one-character rules of the edge and of the
// characters that move the position.
TEST_F(PageImageTest, LongRunsKeepTheRulesOfSingleCharacters) {
  ASSERT_TRUE(pr_size(3, 12));
  pr_compose_on();
  scr_puts("abcdefghijk\rXY");
  scr_goto(1, 0);
  scr_puts("0123456789ABCDEFG");
  scr_goto(2, 4);
  attr_bold();
  scr_putn("bold", 6);
  pr_compose_off();
  EXPECT_EQ(page_image().to_text(),
            "XYcdefghijk\n"
            "0123456789AG\n"
            "    bold\n");
  EXPECT_EQ(page_image().bold_text(), "\n\n    ******\n");
}

// A field (text padded to its width) lands in the page as its characters and fill put one by
// one would: within the row, ending at the last column, running past it, over bold cells, with
// a character that moves the position; the position after it is the same too.
TEST_F(PageImageTest, FieldsLandAsTheirCharactersOneByOne) {
  struct FieldCase {
    int col;
    const char* text;
    int width;
  };
  constexpr int kCols = 12;
  const FieldCase cases[] = {
      {0, "name", 7}, {5, "abc", 7},    {5, "abc", 8}, {9, "wxyz", 6},
      {3, "", 4},     {2, "tab\rX", 9}, {11, "q", 1},  {4, "longer than", 5},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.col));
    std::string pages[2];
    std::string bolds[2];
    for (int way = 0; way < 2; ++way) {
      ASSERT_TRUE(pr_size(1, kCols));
      pr_compose_on();
      attr_bold();
      scr_goto(0, 0);
      scr_puts("############");  // every cell bold first
      attr_normal();
      scr_goto(0, c.col);
      if (way == 0) {
        scr_putn(c.text, c.width);
      } else {
        const std::string_view text = std::string_view(c.text).substr(
            0, std::min(std::strlen(c.text), static_cast<std::size_t>(c.width)));
        for (char ch : text) scr_putc(static_cast<unsigned char>(ch));
        for (std::size_t k = text.size(); k < static_cast<std::size_t>(c.width); ++k) scr_putc(' ');
      }
      scr_putc('Z');
      pr_compose_off();
      pages[way] = page_image().to_text();
      bolds[way] = page_image().bold_text();
    }
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_EQ(bolds[0], bolds[1]);
  }
}

TEST_F(PageImageTest, BoldGoesIntoItsOwnPlaneAndTheCellKeepsTheCharacter) {
  ASSERT_TRUE(pr_size(2, 12));
  pr_compose_on();
  scr_puts("one ");
  attr_bold();
  scr_puts("two");
  scr_putc(0xFC);  // a line character above 127, bold
  attr_normal();
  scr_puts(" 3");
  pr_compose_off();
  EXPECT_EQ(page_image().row_text(0), "one two\xFC 3");
  EXPECT_EQ(page_image().bold_text(), "    ****\n\n");
  EXPECT_EQ(page_image().at(0, 4), 't');
  EXPECT_EQ(page_image().at(0, 7), 0xFC);
  // Clearing blanks both planes.
  pr_compose_on();
  scr_clear();
  pr_compose_off();
  EXPECT_EQ(page_image().to_text(), "\n\n");
  EXPECT_EQ(page_image().bold_text(), "\n\n");
}

TEST_F(PageImageTest, PositionSurvivesSwitchingCompositionOffAndOn) {
  ASSERT_TRUE(pr_size(3, 20));
  pr_compose_on();
  scr_goto(1, 4);
  scr_puts("left");
  pr_compose_off();
  scr_goto(5, 5);
  scr_puts("on the screen");
  pr_compose_on();
  scr_puts(" off");
  pr_compose_off();
  EXPECT_EQ(page_image().row_text(1), "    left off");
  EXPECT_EQ(console_->row(5), "     on the screen");
}

TEST_F(PageImageTest, SizesAndAMissingPageImage) {
  struct Case {
    int lines, columns;
    bool ok;
  };
  const Case cases[] = {{66, 80, true}, {51, 157, true}, {3, 80, true},    {66, 132, true},
                        {0, 80, false}, {66, 0, false},  {256, 80, false}, {66, 256, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + "x" + std::to_string(c.columns));
    EXPECT_EQ(pr_size(c.lines, c.columns), c.ok);
    EXPECT_EQ(page_image().empty(), !c.ok);
    if (c.ok) {
      EXPECT_EQ(page_image().length, c.lines);
      EXPECT_EQ(page_image().width, c.columns);
      EXPECT_EQ(page_image().to_text(), std::string(static_cast<std::size_t>(c.lines), '\n'));
    }
  }
  // Without a page image, composition goes nowhere: not onto the screen.
  ASSERT_FALSE(pr_size(0, 0));
  const std::string screen_before = console_->screen();
  pr_compose_on();
  scr_goto(2, 2);
  scr_puts("lost");
  pr_compose_off();
  EXPECT_EQ(console_->screen(), screen_before);
}
