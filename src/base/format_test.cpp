/*
 * Checks the formatter by its results: a table of format and argument pairs compared with the
 * expected text, then the cut-off of buf_printf, then the vetting of configured formats.
 */
#include "base/format.h"

#include <gtest/gtest.h>

TEST(Format, ConversionsWidthsAndPrecision) {
  struct Case {
    std::string got;
    std::string want;
  };
  // Without 'l' an integer is cut to 16 bits for %u, so -1 gives 65535; with 'l' it is cut to 32
  // bits and gives 4294967295.
  const Case cases[] = {
      {str_printf("%-5u|", 42), "42   |"},
      {str_printf("%5u|", 42), "   42|"},
      // The zero fill goes before the sign.
      {str_printf("%05d", -12), "00-12"},
      {str_printf("%5d", -12), "  -12"},
      {str_printf("%-5d|", -12), "-12  |"},
      // The precision caps every conversion, numbers included.
      {str_printf("%.2s", "abc"), "ab"},
      {str_printf("%.2d", 12345), "12"},
      {str_printf("%*d", 4, 7), "   7"},
      {str_printf("%-*s|", 4, "ab"), "ab  |"},
      {str_printf("%.*s", 1, "xyz"), "x"},
      {str_printf("%c%c", 'O', 'K'), "OK"},
      {str_printf("%x %o", 255, 8), "ff 10"},
      {str_printf("%ld", 99999L), "99999"},
      {str_printf("%u", -1), "65535"},
      {str_printf("%lu", -1L), "4294967295"},
      {str_printf("100%%"), "100%"},
      {str_printf("%q"), "q"},
      // A missing argument formats as nothing rather than reading stray memory.
      {str_printf("%d-%s!"), "0-!"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, BufPrintfCutsAtCapacity) {
  char buf[6];
  EXPECT_EQ(buf_printf(buf, "%s", "abcdefgh"), 5);
  EXPECT_STREQ(buf, "abcde");
  // Six characters hold five and the NUL, so the result is 5, not the full length of 8.
  EXPECT_EQ(buf_printf(buf, "(Disk %ld)", 7L), 5);
  EXPECT_STREQ(buf, "(Disk");
}

TEST(Format, VetsConfiguredFormats) {
  EXPECT_TRUE(format_has_int_conversions("\033[%d;%dH", 2));
  EXPECT_TRUE(format_has_int_conversions("\033=%c%c", 2));
  EXPECT_FALSE(format_has_int_conversions("\033[%dH", 2));
  EXPECT_FALSE(format_has_int_conversions("\033[%s;%dH", 2));
  EXPECT_FALSE(format_has_int_conversions("%d%d%d", 2));
  // The '*' takes an argument of its own, so this format needs three and is refused.
  EXPECT_FALSE(format_has_int_conversions("%*d%d", 2));
}
