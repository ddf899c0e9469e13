/*
 * Checks the listing's text helpers with tables of input and expected output: splitting a line,
 * writing out a date, naming the next file and describing a tag. The tests open no file and share
 * no state, so they can run in any order.
 */
#include "exchange/tavrin_listing.h"

#include <gtest/gtest.h>

namespace {

TEST(TavrinListingTest, LinesSplitIntoTheirParts) {
  struct Case {
    const char* line;
    long level;
    const char* xref;
    const char* tag;
    const char* value;
    const char* pointer;
  };
  const Case kCases[] = {
      {"0 @I1@ INDI", 0, "I1", "INDI", "", ""},
      {"1 NAME John /Smith/  ", 1, "", "NAME", "John /Smith/", ""},
      {"1 FAMC @F2@", 1, "", "FAMC", "", "F2"},
      {"1 NOTE mail me@@home", 1, "", "NOTE", "mail me@home", ""},
      {"12 DATE", 12, "", "DATE", "", ""},
      {"NAME no level", 0, "", "", "", ""},
      // A part longer than its limit ends the parsing; what came before it stays.
      {"0 @I12345678901234567@ INDI", 0, "", "", "", ""},
      {"1 ABCDEFGHIJKLMNOPQRSTU value", 1, "", "", "", ""},
      {"1 FAMC @F1234567890123456@", 1, "", "FAMC", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const TavrinLine got = tavrin_parse(c.line);
    EXPECT_EQ(got.level, c.level);
    EXPECT_EQ(got.xref, c.xref);
    EXPECT_EQ(got.tag, c.tag);
    EXPECT_EQ(got.value, c.value);
    EXPECT_EQ(got.pointer, c.pointer);
  }
  // An overlong value is cut, not dropped: 300 characters leave 256, whereas the overlong
  // identifier, tag and pointer in the table above come back empty.
  EXPECT_EQ(tavrin_parse("1 NOTE " + std::string(300, 'x')).value.size(), 256u);
}

TEST(TavrinListingTest, DatesWrittenOut) {
  struct Case {
    const char* value;
    const char* text;
  };
  // Eight digits are read as year, month and day, and a final A, B or F becomes ABOUT, BEFORE or
  // AFTER. In 18501312F the month is 13, which has no name, so just the two blanks around it stand
  // between 12 and 1850.
  const Case kCases[] = {
      {"18500112A", "ABOUT 12 JAN 1850"},
      {"18500100", "   JAN 1850"},
      {"18501312F", "AFTER 12  1850"},
      {"18500112", "12 JAN 1850"},
      {"D1875     0612B", "BEFORE 12 JUN 1875     "},
      {"NABT 1850", "ABT 1850"},
      {"ABT 1850", "ABT 1850"},
      // Short values: the parts they lack are empty, nothing is read past their end.
      {"D1875", "  1875"},
      {"D18", "  18"},
      {"D", "  "},
      {"1850011", "1850011"},
      {"12345678", "78  1234"},  // month 56: none
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(tavrin_date_text(c.value), c.text);
  }
}

TEST(TavrinListingTest, FollowOnNamesAndTags) {
  // The suffix counts in two decimal digits, so t09 carries to t10, and t99 has no successor.
  EXPECT_EQ(tavrin_follow_on("NAME.tvr"), "NAME.t00");
  EXPECT_EQ(tavrin_follow_on("NAME.t00"), "NAME.t01");
  EXPECT_EQ(tavrin_follow_on("NAME.t09"), "NAME.t10");
  EXPECT_EQ(tavrin_follow_on("NAME.t99"), "");
  EXPECT_EQ(tavrin_tag_description("INDI"), "Individual");
  EXPECT_EQ(tavrin_tag_description("SLGC"), "Child-Parent Sealing");
  EXPECT_EQ(tavrin_tag_description("indi"), "???????");
  EXPECT_EQ(tavrin_tag_description("ZZZZ"), "???????");
}

}  // namespace
