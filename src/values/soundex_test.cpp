#include "values/soundex.h"

#include <gtest/gtest.h>

namespace {

TEST(Soundex, Codes) {
  struct Case {
    const char* text;
    const char* code;
  };
  constexpr Case kCases[] = {
      {"Robert", "R163"},
      {"Rupert", "R163"},
      {"Lee", "L000"},
      {"", "0000"},
      {"Pfister", "P236"},   // equal codes next to the first letter count
                             // once
      {"Ashcraft", "A226"},  // H separates: both S and C count
      {"Tymczak", "T522"},   // Y separates like a vowel
      {"smith", "S530"},
      {"Smyth", "S530"},
      {"Lloyd", "L300"},
      {"Washington", "W252"},  // stops after three digits
      {"O'Brien", "O165"},     // the apostrophe separates
      {"3rd", "3630"},         // a first character that is not a letter stays as it is
      {"(Jr)", "(260"},        // and its own code is none, so the next letter counts
      {"Bb", "B000"},
      {"B-B", "B100"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(soundex_code(c.text), c.code);
  }
}

}  // namespace
