// Facts and Fun > "Count Descendants" through the whole program.
#include <gtest/gtest.h>

#include <string>

#include "testing/family_builder.h"
#include "testing/named_people.h"
#include "testing/program_session.h"

namespace {

class CountDescendantsSession : public FixtureDataSetTest {
 protected:
  // Adam has two wives, three children and, through his daughter Cara and her husband Hugh, one
  // grandchild. He is built first, so he is record 1, the number the result screen shows after his
  // name.
  void SetUp() override {
    FixtureDataSetTest::SetUp();
    man_ = build_named_person('M', "Adam", "Stone");
    const RecordNumber w1 = build_named_person('F', "Eve", "Stone");
    const RecordNumber w2 = build_named_person('F', "Lilith", "Stone");
    const RecordNumber c1 = build_named_person('F', "Cara", "Stone");
    const RecordNumber c2 = build_named_person('M', "Abel", "Stone");
    const RecordNumber c3 = build_named_person('M', "Seth", "Stone");
    build_family(man_, w1, {c1, c2});
    build_family(man_, w2, {c3});
    const RecordNumber h = build_named_person('M', "Hugh", "Flint");
    build_family(h, c1, {build_named_person('M', "Enos", "Flint")});
    close_files();
  }
  RecordNumber man_ = kNoRecord;
};

// Puts the text at a screen column. Tests compare it with the whole row, so anything else on that
// row fails them.
std::string at(int col, const std::string& text) { return std::string(col, ' ') + text; }

TEST_F(CountDescendantsSession, CountsShownForEachLimit) {
  struct Case {
    const char* limit;
    const char* generations;
    const char* has;
    const char* with_spouses;
  };
  // Spouses are added to the descendants, Adam himself is not. Limit 1 finds no descendants and
  // the 2 wives; limit 2 finds 3 children, and with the wives and Hugh 6; limit 10 adds the
  // grandchild, 4 and 7. The generations shown are those found, so 10 gives 3.
  constexpr Case kCases[] = {
      {"1", "In 0   generations", "has 0     descendants.", "then there are 2     descendants."},
      {"2", "In 2   generations", "has 3     descendants.", "then there are 6     descendants."},
      {"10", "In 3   generations", "has 4     descendants.", "then there are 7     descendants."},
  };
  // One session serves all the cases: each must end at the Facts and Fun menu, where the next one
  // begins.
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"7\"");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.limit);
    s.keys("\"3\"");
    EXPECT_EQ(s.row(22), "How many generations?");
    EXPECT_EQ(s.cursor_col(), 22);
    s.keys(std::string("\"") + c.limit + "\" ENTER");
    EXPECT_EQ(s.row(6), at(31, "COUNT DESCENDANTS")) << s.screen();
    EXPECT_EQ(s.row(9), at(31, "SELECT INDIVIDUAL")) << s.screen();
    s.keys("\"1\" \"" + std::to_string(man_) + "\" ENTER");
    EXPECT_NE(s.screen().find("(Descend)"), std::string::npos) << s.screen();
    s.keys("\"Y\"");
    EXPECT_EQ(s.row(5), at(23, c.generations));
    EXPECT_EQ(s.row(7), at(23, "Adam STONE-1"));
    EXPECT_EQ(s.row(9), at(23, c.has));
    EXPECT_EQ(s.row(11), at(23, "If you count spouses, too,"));
    EXPECT_EQ(s.row(13), at(23, c.with_spouses));
    EXPECT_EQ(s.row(22), " Press <Return>");
    s.keys("ENTER");
    EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos) << s.screen();
  }
  // No answer, and the way back from the choice, end at once.
  s.keys("\"3\" ENTER");
  EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos) << s.screen();
  // Here a limit is given, but 0 at the selection of the person leaves without counting.
  s.keys("\"3\" \"2\" ENTER \"0\"");
  EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos) << s.screen();
}

}  // namespace
