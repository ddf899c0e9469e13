#include "values/date.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Field = std::array<std::uint8_t, 4>;  // packed date + second-year byte

constexpr std::uint8_t kUntouched = 0xEE;

std::string hex(std::span<const std::uint8_t> bytes) {
  std::string s;
  char buf[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, s.empty() ? "%02X" : " %02X", b);
    s += buf;
  }
  return s;
}

// Parses into a field pre-filled with kUntouched and returns the message.
std::string parse(std::string_view text, int kind, Field& field) {
  field.fill(kUntouched);
  return date_parse(text, field, kind);
}

// The packed bytes of an accepted text (3 bytes, or 4 for kind 5), or the message.
std::string parsed(std::string_view text, int kind) {
  Field f;
  std::string message = parse(text, kind, f);
  if (!message.empty()) return message;
  return hex(std::span<const std::uint8_t>(f).first(kind == kDateKindEvent ? 4 : 3));
}

Field field_of(std::string_view text, int kind = kDateKindEvent) {
  Field f;
  std::string message = parse(text, kind, f);
  EXPECT_EQ(message, "") << text;
  if (kind != kDateKindEvent) f[3] = 0;
  return f;
}

const std::string kInvalid = "\aInvalid date.";
std::string unrecognized(std::string_view word) {
  return "\aUnrecognized or ambiguous entry: " + std::string(word);
}

// ---- Packing ----

TEST(DatePack, LayoutAndRoundTrip) {
  struct Case {
    DateParts parts;
    const char* bytes;
  };
  const Case cases[] = {
      {{.year = 1850, .month = 1, .day = 12}, "73 A0 B2"},
      {{.year = 1850, .month = 12, .day = 1}, "73 A6 06"},
      {{.year = 1850, .qualifier = kQualifierBefore}, "73 A0 00"},
      {{.year = 1850, .qualifier = kQualifierAbout}, "73 A0 01"},
      {{.year = 1850}, "73 A0 02"},
      {{.year = 1850, .qualifier = kQualifierAfter}, "73 A0 03"},
      {{.year = 1850, .month = 1, .day = 31, .qualifier = kQualifierAfter}, "73 A0 FF"},
      {{.month = kStatusSubmitted}, "00 07 02"},
      {{.year = 4095, .month = 31, .day = 31, .qualifier = kQualifierAfter}, "FF FF FF"},
      {{}, "00 00 02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    PackedDate packed = date_pack(c.parts);
    EXPECT_EQ(hex(packed), c.bytes);
    EXPECT_EQ(date_unpack(packed), c.parts);
  }
  // The all-zero field unpacks as a BEFORE with nothing to qualify, and is no date.
  PackedDate zero{};
  EXPECT_EQ(date_unpack(zero), (DateParts{.qualifier = kQualifierBefore}));
  EXPECT_TRUE(date_is_empty(zero));
}

TEST(DatePack, EmptyAndStatus) {
  EXPECT_TRUE(date_is_empty(PackedDate{0, 0, 3}));
  EXPECT_FALSE(date_is_empty(PackedDate{0, 0, 4}));     // a day
  EXPECT_FALSE(date_is_empty(PackedDate{0, 0, 0x82}));  // a month
  EXPECT_FALSE(date_is_empty(PackedDate{0, 1, 0}));
  EXPECT_EQ(date_status(PackedDate{0x00, 0x07, 0x02}), kStatusSubmitted);
  EXPECT_EQ(date_status(PackedDate{0x73, 0xA6, 0x06}), 0);
  Field f{0x6D, 0x60, 0x02, 0x01};
  EXPECT_EQ(date_alt_year_offset(f), 1);
  EXPECT_EQ(date_alt_year_offset(std::span<const std::uint8_t>(f).first(3)), 0);
  EXPECT_EQ(hex(date_get(f)), "6D 60 02");
}

// ---- Parsing ----

TEST(DateParse, AcceptedTexts) {
  struct Case {
    const char* text;
    int kind;
    const char* bytes;
  };
  const Case cases[] = {
      // Day, month and year in the orders people type them.
      {"12 jan 1850", 5, "73 A0 B2 00"},
      {"JAN 12 1850", 5, "73 A0 B2 00"},
      {"12-Jan-1850", 5, "73 A0 B2 00"},
      {"12/1/1850", 5, "73 A6 06 00"},  // month first: 1 December
      {"JAN 1850", 5, "73 A0 82 00"},
      {"1/1850", 5, "73 A0 82 00"},
      {"JAN 31", 5, "00 00 FE 00"},  // month first, 31 is a day
      {"JAN", 5, "00 00 82 00"},
      {"12 JAN", 5, "00 00 B2 00"},
      {"1850", 5, "73 A0 02 00"},
      {"100", 5, "06 40 02 00"},
      {"2100", 5, "83 40 02 00"},
      {"29 FEB 1851", 5, "73 B1 76 00"},  // February always has 29 days
      {"31 JAN 1850", 5, "73 A0 FE 00"},
      {"0/31/1850", 5, "73 A0 7E 00"},  // a day without a month
      {"JUN 1850", 5, "73 A3 02 00"},
      {"MAY 1850", 5, "73 A2 82 00"},  // the equal entry wins over MARCH's prefix
      {"", 5, "00 00 02 00"},
      {"  ,. ", 5, "00 00 02 00"},
      {"0", 5, "00 00 02 00"},
      // Qualifiers; only the first counts.
      {"ABT 1850", 5, "73 A0 01 00"},
      {"about 1850", 5, "73 A0 01 00"},
      {"ABO 1850", 5, "73 A0 01 00"},
      {"BEF 1850", 5, "73 A0 00 00"},
      {"aft 12 jan 1850", 5, "73 A0 B3 00"},
      {"ABT BEF 1850", 5, "73 A0 01 00"},
      // Only the first month word counts; later numbers past the fifth are ignored.
      {"12 JAN FEB 1850", 5, "73 A0 B2 00"},
      {"12 JAN 1850 1851 5 9999", 5, "73 A0 B2 01"},
      {"1 12 1850 1851 5 9999", 5, "73 A0 B2 01"},
      // Double-dated years (kind 5 only).
      {"1750/51", 5, "6D 60 02 01"},
      {"1750/5", 5, "6D 60 02 05"},
      {"1750/1751", 5, "6D 60 02 01"},
      {"1750-2005", 5, "6D 60 02 FF"},  // 255 years apart
      {"JAN 1750 51", 5, "6D 60 82 01"},
      {"12 JAN 1750/51", 5, "6D 60 B2 01"},
      {"1/12/1750/51", 5, "6D 60 B2 01"},
      {"ABT 1750/51", 5, "6D 60 01 01"},
      {"1850/0", 5, "73 A0 02 00"},  // a second year of 0 is none
      // Ordinance fields take no fourth byte.
      {"12 JAN 1850", 7, "73 A0 B2"},
      {"1850", 31, "73 A0 02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" kind " + std::to_string(c.kind));
    EXPECT_EQ(parsed(c.text, c.kind), c.bytes);
  }
}

TEST(DateParse, OrdinanceFieldsLeaveFourthByteAlone) {
  Field f;
  ASSERT_EQ(parse("12 JAN 1850", kDateKindBaptism, f), "");
  EXPECT_EQ(f[3], kUntouched);
}

TEST(DateParse, StatusWordsByKind) {
  // Every status word, the packed bytes it gives, and the kinds that accept it.
  struct Case {
    const char* text;
    const char* bytes;
    const char* kinds;  // the accepting kinds among 5 6 7 8 9 31 and 12 (any other)
  };
  const Case cases[] = {
      {"SEENOTES", "00 06 82", "5 6 7 8 9 31 12"},
      {"SUBMITTED", "00 07 02", "6 7 8 9 31"},
      {"CLEARED", "00 07 82", "6 7 8 9 31"},
      {"UNCLEARED", "00 08 02", "6 7 8 9 31"},
      {"COMPLETED", "00 08 82", "6 7 8 9 31"},
      {"CANCELLED", "00 09 02", "6 9"},
      {"STILLBORN", "00 09 82", "7 8 31"},
      {"INFANT", "00 0A 02", "7 31"},
      {"DNS/CAN", "00 0A 82", "9"},
      {"DNS", "00 0B 02", "8 9"},
      {"BIC", "00 0B 82", "8"},
      {"CHILD", "00 0C 02", "6 7 31"},
  };
  const int kinds[] = {5, 6, 7, 8, 9, 31, 12};
  int code = kStatusSeeNotes;
  for (const Case& c : cases) {
    for (int kind : kinds) {
      SCOPED_TRACE(std::string(c.text) + " kind " + std::to_string(kind));
      std::string accepting = std::string(" ") + c.kinds + " ";
      bool accepted = accepting.find(" " + std::to_string(kind) + " ") != std::string::npos;
      std::string expected = kind == kDateKindEvent ? std::string(c.bytes) + " 00" : c.bytes;
      EXPECT_EQ(parsed(c.text, kind), accepted ? expected : kInvalid);
      EXPECT_EQ(date_kind_accepts_status(kind, code), accepted);
    }
    EXPECT_EQ(date_status_word(code), c.text);
    ++code;
  }
}

TEST(DateParse, StatusWordSpellings) {
  struct Case {
    const char* text;
    int kind;
    std::string result;
  };
  const Case cases[] = {
      {"sub", 7, "00 07 02"},              // a unique beginning
      {"dns/can", 9, "00 0A 82"},          // the '/' after DNS keeps the word whole
      {"DNS/", 9, "00 0A 82"},             // the beginning of DNS/CAN only
      {"DNS", 9, "00 0B 02"},              // equal to an entry, although DNS/CAN begins with it
      {"BIC 12 JAN 1850", 8, "00 0B 82"},  // the status word decides alone
      {"JAN SUBMITTED 1850", 7, "00 07 02"},
      {"SUBMITTED CLEARED", 7, "00 07 02"},  // the first one counts
      {"BIC", 7, kInvalid},
      {"ABT SUBMITTED", 7, kInvalid},  // a qualifier needs a year
      {"SUBMITTED XYZ", 7, unrecognized("XYZ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parsed(c.text, c.kind), c.result);
  }
}

TEST(DateParse, RejectedTexts) {
  struct Case {
    const char* text;
    int kind;
    std::string message;
  };
  const Case cases[] = {
      {"1850 JAN", 5, kInvalid},  // 1850 taken as the day
      {"ABT", 5, kInvalid},
      {"ABT JAN", 5, kInvalid},
      {"99", 5, kInvalid},  // two-digit years are refused
      {"2101", 5, kInvalid},
      {"31 APR 1850", 5, kInvalid},
      {"30 FEB 1850", 5, kInvalid},
      {"32 JAN 1850", 5, kInvalid},
      {"13/1/1850", 5, kInvalid},
      {"0/32/1850", 5, kInvalid},  // the day field holds at most 31, month known or not
      {"0/45/1850", 5, kInvalid},
      {"1750/51", 7, kInvalid},  // second year outside event fields
      {"1750/51", 6, kInvalid},
      {"1751/50", 5, kInvalid},  // second year not later
      {"1750/1750", 5, kInvalid},
      {"1750/2006", 5, kInvalid},          // 256 years apart
      {"JU 1850", 5, unrecognized("JU")},  // JUNE, JULY
      {"ma 1850", 5, unrecognized("MA")},  // MARCH, MAY
      {"DN", 9, unrecognized("DN")},
      {"A 1850", 5, unrecognized("A")},
      {"xyz 1850", 5, unrecognized("XYZ")},
      {"JAN12 1850", 5, unrecognized("JAN12")},
      {"12 JAN 1850 FOO", 5, unrecognized("FOO")},
      {"DNS/XX", 9, unrecognized("DNS/XX")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" kind " + std::to_string(c.kind));
    Field f;
    EXPECT_EQ(parse(c.text, c.kind, f), c.message);
    EXPECT_EQ(f, (Field{kUntouched, kUntouched, kUntouched, kUntouched}));  // left unchanged
  }
}

TEST(DateParse, NumbersDoNotWrap) {
  // Each of these would become a valid date if the number kept only its low 8 or 16 bits.
  struct Case {
    const char* text;
    std::string result;
  };
  const Case cases[] = {
      {"31 JAN 1850", "73 A0 FE 00"},
      {"255 JAN 1850", kInvalid},
      {"256 JAN 1850", kInvalid},  // day 0
      {"268 JAN 1850", kInvalid},  // day 12
      {"12/31/1850", "73 A6 7E 00"},
      {"255/1/1850", kInvalid},
      {"256/1/1850", kInvalid},  // month 0
      {"268/1/1850", kInvalid},  // month 12
      {"1/268/1850", kInvalid},  // day 12
      {"65535", kInvalid},
      {"65536", kInvalid},
      {"67386", kInvalid},       // 1850 + 65536
      {"4294969146", kInvalid},  // 1850 + 2^32
      {"99999999999999999999999999999999", kInvalid},
      {"1750/65537", kInvalid},       // second year 1 in 16 bits
      {"1750/4294967297", kInvalid},  // second year 1 in 32 bits
      {"1750/99999999999999999999", kInvalid},
      {"JAN 1750 4294967297", kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parsed(c.text, kDateKindEvent), c.result);
  }
}

TEST(DateParse, ReadsAtMostFortyCharactersAndStopsAtNul) {
  std::string padded = "1850" + std::string(36, ' ') + "XYZ";  // XYZ starts at character 40
  EXPECT_EQ(parsed(padded, kDateKindEvent), "73 A0 02 00");
  EXPECT_EQ(parsed(padded.substr(0, 39) + "XYZ", kDateKindEvent), unrecognized("X"));
  EXPECT_EQ(parsed(std::string_view("1850\0XYZ", 8), kDateKindEvent), "73 A0 02 00");
  // A long word is reported as far as it was read.
  std::string long_word(60, 'Q');
  EXPECT_EQ(parsed(long_word, kDateKindEvent), unrecognized(std::string(40, 'Q')));
}

// ---- Formatting ----

TEST(DateFormat, Widths) {
  struct Case {
    const char* text;  // parsed with kind 5
    int size;
    bool alt;
    const char* shown;
  };
  const Case cases[] = {
      {"12 JAN 1850", 4, false, ""},
      {"12 JAN 1850", 5, false, "1850"},
      {"12 JAN 1850", 9, false, "1850"},
      {"12 JAN 1850", 10, false, "JAN 1850"},
      {"12 JAN 1850", 11, false, "JAN 1850"},
      {"12 JAN 1850", 12, false, "12 JAN 1850"},
      {"12 JAN 1850", 26, true, "12 JAN 1850"},
      {" 1 DEC 1850", 12, false, " 1 DEC 1850"},
      {"1850", 12, false, "       1850"},
      {"1850", 10, false, "    1850"},
      {"JAN", 12, false, "   JAN     "},
      {"12 JAN", 12, false, "12 JAN     "},
      {"0/15/1850", 12, false, "15     1850"},
      {"ABT 1850", 5, false, "1850"},
      {"ABT 1850", 10, false, "ABT 1850"},
      {"ABT 1850", 12, false, "ABT    1850"},
      {"ABT 1850", 16, false, "ABT    1850"},
      {"BEF 12 JAN 1850", 10, false, "BEF 1850"},
      {"BEF 12 JAN 1850", 12, false, "12 JAN 1850"},  // the qualifier does not fit
      {"BEF 12 JAN 1850", 15, false, "12 JAN 1850"},
      {"BEF 12 JAN 1850", 16, false, "BEF 12 JAN 1850"},
      {"AFT JAN 1850", 16, false, "AFT    JAN 1850"},
      // The second year shows only from size 16, when the text and 5 more are shorter.
      {"1750/51", 25, true, "       1750/1751"},
      {"1750/51", 25, false, "       1750"},
      {"1750/51", 16, true, "       1750"},
      {"1750/51", 17, true, "       1750/1751"},
      {"1750/51", 15, true, "       1750"},
      {"12 JAN 1750/51", 17, true, "12 JAN 1750/1751"},
      {"ABT 12 JAN 1750/51", 20, true, "ABT 12 JAN 1750"},
      {"ABT 12 JAN 1750/51", 21, true, "ABT 12 JAN 1750/1751"},
      {"1750/51", 10, true, "    1750"},
      {"", 26, true, ""},
      {"", 5, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" size " + std::to_string(c.size));
    Field f = field_of(c.text);
    EXPECT_EQ(date_format(f, c.size, c.alt), c.shown);
    // The buffer form writes the same text, terminated, and nothing past the buffer.
    std::vector<char> buf(static_cast<std::size_t>(c.size) + 1, '#');
    date_format(f, std::span<char>(buf.data(), static_cast<std::size_t>(c.size)), c.alt);
    EXPECT_EQ(std::string(buf.data()), c.shown);
    EXPECT_EQ(buf.back(), '#');
  }
}

TEST(DateFormat, StatusWords) {
  struct Case {
    PackedDate packed;
    int size;
    const char* shown;
  };
  const Case cases[] = {
      {date_pack({.month = kStatusSubmitted}), 12, "SUBMITTED"},
      {date_pack({.month = kStatusSubmitted}), 10, "SUBMITTED"},
      {date_pack({.month = kStatusSubmitted}), 9, "SUBMITTE"},
      {date_pack({.month = kStatusSubmitted}), 5, "SUBM"},
      {date_pack({.month = kStatusSubmitted}), 4, ""},
      {date_pack({.month = kStatusDnsCan}), 26, "DNS/CAN"},
      {date_pack({.month = kStatusChild}), 26, "CHILD"},
      {date_pack({.month = 25}), 26, "???"},  // damaged field
      {date_pack({.month = 31}), 12, "???"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.packed) + " size " + std::to_string(c.size));
    EXPECT_EQ(date_format(c.packed, c.size, false), c.shown);
  }
}

TEST(DateFormat, ParsesBackToTheSameDate) {
  const char* texts[] = {"12 JAN 1850", "ABT 1850", "BEF 3 MAR 1700", "AFT DEC 2100",
                         "1750/51",     "SEENOTES", "29 FEB 1851",    ""};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Field f = field_of(text);
    Field again = field_of(date_format(f, 26, true));
    EXPECT_EQ(hex(again), hex(f));
  }
}

TEST(DateFormat, DamagedFieldsStayInsideTheBuffer) {
  // Every byte pattern a damaged file may hold formats within the requested size.
  for (int b0 : {0x00, 0x73, 0xFF}) {
    for (int b1 = 0; b1 < 256; b1 += 15) {
      for (int b2 = 0; b2 < 256; ++b2) {
        Field f{static_cast<std::uint8_t>(b0), static_cast<std::uint8_t>(b1),
                static_cast<std::uint8_t>(b2), 0xFF};
        for (int size : {5, 10, 12, 16, 26}) {
          std::string text = date_format(f, size, true);
          ASSERT_LT(text.size(), static_cast<std::size_t>(size)) << hex(f);
        }
      }
    }
  }
}

// ---- Order ----

TEST(DateOrder, PackedBytesOrderChronologically) {
  const char* ascending[] = {"",
                             "SEENOTES",
                             "SUBMITTED",
                             "CHILD",
                             "BEF 1849",
                             "1849",
                             "BEF 1850",
                             "ABT 1850",
                             "1850",
                             "AFT 1850",
                             "BEF 1 JAN 1850",
                             "1 JAN 1850",
                             "AFT 1 JAN 1850",
                             "31 JAN 1850",
                             "FEB 1850",
                             "1 DEC 1850",
                             "31 DEC 1850",
                             "1851",
                             "2100"};
  std::vector<Field> fields;
  for (const char* text : ascending) fields.push_back(field_of(text, kDateKindEndowment));
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    SCOPED_TRACE(std::string(ascending[i]) + " < " + ascending[i + 1]);
    EXPECT_LT(date_compare(fields[i], fields[i + 1]), 0);
    EXPECT_GT(date_compare(fields[i + 1], fields[i]), 0);
    EXPECT_LT(date_get(fields[i]), date_get(fields[i + 1]));
  }
  EXPECT_EQ(date_compare(field_of("12 jan 1850"), field_of("JAN 12 1850")), 0);
  // The second-year byte is not part of the order.
  EXPECT_EQ(date_compare(field_of("1750/51"), field_of("1750")), 0);
}

// ---- Searching ----

TEST(DateMatches, SearchCriteria) {
  struct Case {
    const char* stored;
    const char* wanted;
    bool match;
  };
  const Case cases[] = {
      {"12 MAR 1850", "1850", true},
      {"ABT 1852", "1850", true},
      {"ABT 1856", "1850", false},
      {"1849", "BEF 1850", true},
      {"1850", "BEF 1850", false},
      {"1851", "AFT 1850", true},
      {"1850", "AFT 1850", false},
      {"1846", "ABT 1850", true},  // 4 years off
      {"1845", "ABT 1850", true},
      {"1844", "ABT 1850", false},  // 6 years off
      {"1854", "ABT 1850", true},
      {"1856", "ABT 1850", false},
      // Parts missing on either side are not compared.
      {"1850", "12 MAR 1850", true},
      {"MAR 1850", "12 MAR 1850", true},
      {"APR 1850", "12 MAR 1850", false},
      {"12 MAR 1850", "MAR 1850", true},
      {"13 MAR 1850", "12 MAR 1850", false},
      {"12 MAR 1851", "12 MAR 1850", false},
      // Steps by the precision of the date.
      {"13 MAR 1850", "AFT 12 MAR 1850", true},
      {"12 MAR 1850", "AFT 12 MAR 1850", false},
      {"1 MAR 1850", "AFT 29 FEB 1850", true},
      {"1 JAN 1851", "AFT 31 DEC 1850", true},
      {"31 DEC 1850", "AFT 31 DEC 1850", false},
      {"APR 1850", "AFT MAR 1850", true},
      {"MAR 1850", "AFT MAR 1850", false},
      {"JAN 1851", "AFT DEC 1850", true},
      {"28 FEB 1850", "BEF 1 MAR 1850", true},
      {"29 FEB 1850", "BEF 1 MAR 1850", true},
      {"1 MAR 1850", "BEF 1 MAR 1850", false},
      {"31 DEC 1849", "BEF 1 JAN 1850", true},
      {"1 JAN 1850", "BEF 1 JAN 1850", false},
      {"DEC 1849", "BEF JAN 1850", true},
      {"JAN 1850", "BEF JAN 1850", false},
      {"5 MAR 1850", "ABT 15 MAR 1850", true},
      {"4 MAR 1850", "ABT 15 MAR 1850", false},
      {"25 MAR 1850", "ABT 15 MAR 1850", true},
      {"26 MAR 1850", "ABT 15 MAR 1850", false},
      {"9 MAR 1850", "ABT 10 MAR 1850", false},  // the low day goes down only from above 10
      {"20 MAR 1850", "ABT 10 MAR 1850", true},
      {"15 MAR 1850", "ABT 25 MAR 1850", true},
      {"26 MAR 1850", "ABT 25 MAR 1850", false},  // 35 is past March: no widening upward
      {"JAN 1850", "ABT MAY 1850", true},
      {"SEP 1850", "ABT MAY 1850", true},
      {"OCT 1850", "ABT MAY 1850", false},
      {"DEC 1850", "ABT SEP 1850", false},  // 13 is past December: no widening upward
      {"MAY 1850", "ABT SEP 1850", true},
      // Both sides are spans.
      {"AFT 1850", "1900", true},
      {"AFT 1850", "1850", false},
      {"BEF 1850", "1700", true},
      {"BEF 1850", "1850", false},
      {"ABT 12 MAR 1850", "20 MAR 1850", true},
      // A double-dated year reaches to the end of its second year.
      {"1750/51", "JUN 1751", true},
      {"1750/51", "1752", false},
      {"1751", "1750/52", true},
      {"1753", "1750/52", false},
      // Empty search dates match everything; an empty stored date matches no search date.
      {"", "", true},
      {"12 MAR 1850", "", true},
      {"SEENOTES", "JAN", true},
      {"", "1850", false},
      {"SEENOTES", "1850", false},
      {"JAN", "1850", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\" wanted \"" + c.wanted + "\"");
    EXPECT_EQ(date_matches(field_of(c.stored), field_of(c.wanted)), c.match);
  }
}

TEST(DateMatches, OrdinanceFieldsHaveNoSecondYear) {
  // A 3-byte span does not read the byte after it.
  Field stored = field_of("1750");
  stored[3] = 5;
  Field wanted = field_of("1754");
  EXPECT_TRUE(date_matches(stored, wanted));
  EXPECT_FALSE(date_matches(std::span<const std::uint8_t>(stored).first(3), wanted));
}

TEST(DateMatches, DamagedFieldsDoNotCrash) {
  // Days and months outside the calendar (from damaged files) still give an answer.
  for (int b1 = 0; b1 < 256; b1 += 3) {
    for (int b2 = 0; b2 < 256; ++b2) {
      Field f{0x73, static_cast<std::uint8_t>(b1), static_cast<std::uint8_t>(b2), 0xFF};
      (void)date_matches(f, field_of("ABT 12 MAR 1850"));
      (void)date_matches(field_of("1850"), f);
      (void)date_matches(f, f);
    }
  }
}

// ---- Tables ----

TEST(DateTables, Words) {
  EXPECT_EQ(date_month_word(1), "JANUARY");
  EXPECT_EQ(date_month_word(12), "DECEMBER");
  EXPECT_EQ(date_month_word(0), "");
  EXPECT_EQ(date_month_word(13), "");
  EXPECT_EQ(date_status_word(kStatusSeeNotes), "SEENOTES");
  EXPECT_EQ(date_status_word(kStatusChild), "CHILD");
  EXPECT_EQ(date_status_word(12), "???");
  EXPECT_EQ(date_status_word(25), "???");
  EXPECT_EQ(date_days_in_month(0), 99);
  EXPECT_EQ(date_days_in_month(2), 29);
  EXPECT_EQ(date_days_in_month(4), 30);
  EXPECT_EQ(date_days_in_month(13), 99);
}

}  // namespace
