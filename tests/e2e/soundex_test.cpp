// Facts and Fun > "SOUNDEX" through the whole program, on a name dictionary of names, places
// and a temple code.
#include <gtest/gtest.h>

#include <string>

#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/named_people.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

// Types names into the SOUNDEX screen and compares its rows with a dictionary of known contents.
// SetUp fills the name file through the store's own calls and closes it, so each test's
// ProgramSession opens finished files in dir_. The tests then go through search, which needs a
// session still at its opening screen.
class SoundexSession : public FixtureDataSetTest {
 protected:
  void SetUp() override {
    FixtureDataSetTest::SetUp();
    // Robert goes in first: the loop test loads record 2 and expects him there. Leigh (L200) and
    // Rubin (R150) are near misses that must stay out of the L000 and R163 lists.
    for (const char* text : {"Robert", "Smith", "Lee", "Boston", "Rupert", "Leigh", "SLC", "Smyth",
                             "lea", "Rubin", "3 Rivers", "3Rivers"}) {
      ASSERT_NE(name_add(text), kNoRecord) << text;
    }
    close_files();
  }

  // The SOUNDEX screen after typing `name` and Return.
  void search(ProgramSession& s, const std::string& name) {
    s.keys("ENTER \"7\" \"2\"");
    ASSERT_EQ(s.row(0), "Enter name to search for or press <Return> for all names:");
    // The prompt fills columns 0 to 56 and a blank follows, so typing starts at 58.
    ASSERT_EQ(s.cursor_col(), 58);
    s.keys(name.empty() ? "ENTER" : "\"" + name + "\" ENTER");
  }
};

TEST_F(SoundexSession, SoundsAlikeNamesListEachOther) {
  struct Case {
    const char* typed;
    const char* header;
    const char* listed;
  };
  // Robert keeps its R, then b gives 1, r 6 and t 3; the p of Rupert also gives 1, so both are
  // R163.
  constexpr Case kCases[] = {
      {"Robert",
       "SOUNDEX code is R163 and matches with the following names:", "Robert            Rupert"},
      {"rupert",
       "SOUNDEX code is R163 and matches with the following names:", "Robert            Rupert"},
      {"Lee",
       "SOUNDEX code is L000 and matches with the following names:", "lea               Lee"},
      {"Smithe",
       "SOUNDEX code is S530 and matches with the following names:", "Smith             Smyth"},
      // A first character that is not a letter matches only texts that begin with it.
      {"3 rivers",
       "SOUNDEX code is 3616 and matches with the following names:", "3 Rivers          3Rivers"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    ProgramSession s({"qln"}, dir_);
    search(s, c.typed);
    EXPECT_EQ(s.row(2), c.header);
    EXPECT_EQ(s.row(3), c.listed);
    EXPECT_EQ(s.row(4), "");
    EXPECT_EQ(s.row(22), " Press <Return>");
    s.keys("ENTER");
    EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos) << s.screen();
  }
}

// Texts run across, four to a row in columns 18 wide, and case does not count in the order: lea
// comes before Lee. NAME is not among the texts SetUp adds.
TEST_F(SoundexSession, NothingTypedListsEveryTextInOrder) {
  ProgramSession s({"qln"}, dir_);
  search(s, "");
  EXPECT_EQ(s.row(2), "Names in file:");
  EXPECT_EQ(s.row(3), "3 Rivers          3Rivers           Boston            lea");
  EXPECT_EQ(s.row(4), "Lee               Leigh             NAME              Robert");
  EXPECT_EQ(s.row(5), "Rubin             Rupert            SLC               Smith");
  EXPECT_EQ(s.row(6), "Smyth");
  EXPECT_EQ(s.row(22), " Press <Return>");
}

TEST_F(SoundexSession, NoMatchAndQuit) {
  ProgramSession s({"qln"}, dir_);
  search(s, "Xavier");
  EXPECT_EQ(s.row(2), "SOUNDEX code is X160 and matches with the following names:");
  EXPECT_EQ(s.row(3), "");
  EXPECT_EQ(s.row(22), "No matches found. Press <Return>");
  // ENTER answers the message, 2 opens the screen again and F2 leaves it with nothing typed.
  s.keys("ENTER \"2\" F2");
  EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos) << s.screen();
}

// A name tree whose link points back at the root is damage: reported once, never a hang.
TEST_F(SoundexSession, LoopInTheNameTreeIsReported) {
  usetdir(dir_ + "/");
  ASSERT_TRUE(name_load(2));  // Robert, the root's right child
  // Going left from Robert now leads to the root, whose right link leads to Robert again.
  put_u16le(name_current().bytes, name_layout::kLeft, kNameRoot);
  ASSERT_TRUE(name_save(2));
  data_close_all();
  ucloseall();
  ProgramSession s({"qln"}, dir_);
  search(s, "");
  EXPECT_NE(s.screen().find("Name records damaged (1)"), std::string::npos) << s.screen();
}

}  // namespace
