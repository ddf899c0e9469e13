// Facts and Fun > "Date Calculator", "Birth Date Graph" and "Name Frequency" through the whole
// program, on small fixture data sets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "store/name_dictionary.h"
#include "store/records.h"
#include "testing/named_people.h"
#include "testing/program_session.h"

namespace {

class FactsFunSession : public FixtureDataSetTest {
 protected:
  void SetUp() override {
    ::setenv("QLN_TODAY", "1990-06-01", 1);
    FixtureDataSetTest::SetUp();
  }
};

TEST_F(FactsFunSession, DateCalculatorFillsInTheMissingField) {
  close_files();
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"7\" \"7\"");
  EXPECT_EQ(s.row(0).substr(27, 25), "GREGORIAN DATE CALCULATOR");
  // Two dates: the time between; the later date typed first is put last.
  s.keys("\"1 MAR 1850\" ENTER \"31 JAN 1850\" F1");
  EXPECT_NE(s.row(9).find("First Date: 31 JAN 1850 "), std::string::npos) << s.row(9);
  EXPECT_NE(s.row(10).find("Last Date:   1 MAR 1850 "), std::string::npos) << s.row(10);
  EXPECT_NE(s.row(14).find("Years:      Months: 1  Days: 1  "), std::string::npos);
  EXPECT_NE(s.row(5).find("JANUARY    1850"), std::string::npos) << s.screen();
  EXPECT_NE(s.row(5).find("MARCH      1850"), std::string::npos) << s.screen();
  // The first day of March 1850 was a Friday, highlighted as the date's own day.
  EXPECT_NE(s.row(7).find("\u2551                1  2\u2551"), std::string::npos) << s.row(7);
  EXPECT_EQ(s.attrs().substr(7 * 81 + 72, 4), "nrrn");
  s.keys("F2");
  EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos);

  // One date and a span give the other; a year of 1752 or earlier warns; a year beyond the
  // dates' range is refused and nothing is stored.
  s.keys("\"7\" \"1 JAN 1752\" ENTER ENTER ENTER ENTER \"1\" F1");
  EXPECT_NE(s.row(10).find("Last Date:   2 JAN 1752 "), std::string::npos) << s.row(10);
  EXPECT_EQ(s.row(22),
            "Possible inaccuracy due to change to Gregorian calendar in 1752 or before!");
  s.keys("F2 \"7\" \"1 JAN 2090\" ENTER ENTER \"20\" F1");
  EXPECT_EQ(s.row(22), "Invalid date. Press <Return>");
  s.keys("ENTER");
  EXPECT_NE(s.row(10).find("Last Date:                       \u2551"), std::string::npos)
      << s.screen();
}

TEST_F(FactsFunSession, BirthDateGraphBarsCountBackFromThisYear) {
  // Ages 0 to 40: a bar is two years wide. Five people born in 1990 fill the bottom bar.
  for (int i = 0; i < 5; ++i) build_named_person('M', "Al", "Ash", 1990);
  build_named_person('F', "Bo", "Bay", 1989);
  build_named_person('F', "Cy", "Cox", 1950);
  build_named_person('F', "Di", "Dee", 1995);  // born after this year: not counted
  build_named_person('F', "Ed", "Eck");        // no birth year: not counted
  close_files();
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"7\" \"6\"");
  EXPECT_EQ(s.row(0).substr(25), "BIRTH DATE DISTRIBUTION GRAPH");
  EXPECT_EQ(s.row(21), "1989-1990 " + std::string(69, 'X'));
  EXPECT_EQ(s.row(20), "1987-1988");
  EXPECT_EQ(s.row(1), "1949-1950 " + std::string(11, 'X'));
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos);
}

TEST_F(FactsFunSession, NameFrequencyListsTheMostUsedTextsFirst) {
  for (int i = 0; i < 3; ++i) build_named_person('M', "Al", "Ash", 1900);
  const RecordNumber gone = build_named_person('M', "Al", "Bay", 1901);
  build_named_person('F', "Di", "Ash", 1902);
  ASSERT_TRUE(indiv_delete(gone));
  close_files();
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"7\" \"5\"");
  const std::string screen = s.screen();
  const std::size_t ash = screen.find("             Ash  4");
  const std::size_t al = screen.find("              Al  3");
  const std::size_t di = screen.find("              Di  1");
  const std::size_t bay = screen.find("             Bay  0");
  ASSERT_NE(ash, std::string::npos) << screen;
  EXPECT_LT(ash, al);
  EXPECT_LT(al, di);
  EXPECT_LT(di, bay);
  EXPECT_EQ(screen.find("NAME"), std::string::npos);
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos);
}

TEST_F(FactsFunSession, SongsAreShownAndPlayed) {
  close_files();
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"7\" \"9\"");
  EXPECT_NE(s.screen().find("PLAY GENEALOGY SONGS"), std::string::npos) << s.screen();
  EXPECT_NE(s.screen().find("Which song do you wish to hear?"), std::string::npos);
  EXPECT_NE(s.screen().find("0. Return to Facts and Fun Menu"), std::string::npos);
  s.keys("\"2\"");
  EXPECT_NE(s.screen().find("Grandmother's Trunk"), std::string::npos) << s.screen();
  EXPECT_EQ(s.row(22), " Press <Return>");
  int tones = 0;
  for (const std::string& line : s.log()) tones += line.rfind("TONE ", 0) == 0 ? 1 : 0;
  EXPECT_GT(tones, 20);
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("PLAY GENEALOGY SONGS"), std::string::npos);
  s.keys("\"0\"");
  EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos);
}

}  // namespace
