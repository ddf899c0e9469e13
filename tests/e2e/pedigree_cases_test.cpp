// The pedigree browser's cases that matter, on a small fixture of named people: a family of 25
// children, a man married three times, a person known only by the christening, a family with
// one child, and a family with children but no parents. Each case starts the browser at its
// person, types its keys and checks a cell of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/config_block.h"
#include "pedigree/pedigree_browser.h"
#include "store/records.h"
#include "testing/family_builder.h"
#include "testing/golden.h"
#include "testing/named_people.h"
#include "testing/program_session.h"
#include "testing/test_support.h"
#include "values/date.h"

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string from(const std::string& row, std::size_t col) { return test_row_from(row, col); }

class PedigreeCases : public FixtureDataSetTest {
 protected:
  void SetUp() override {
    FixtureDataSetTest::SetUp();
    // Adam Many and his 25 children.
    adam_ = build_named_person('M', "Adam", "Many");
    const RecordNumber eve = build_named_person('F', "Eve", "Many");
    std::vector<RecordNumber> kids;
    for (int i = 1; i <= 25; ++i) {
      kids.push_back(build_named_person(i % 2 ? 'M' : 'F', "Kid" + std::to_string(i), "Many"));
    }
    many_ = build_family(adam_, eve, {});
    for (RecordNumber k : kids) add_child(many_, k);
    kid21_ = kids[20];
    // Otto Thrice and his three wives.
    otto_ = build_named_person('M', "Otto", "Thrice");
    for (int i = 0; i < 3; ++i) {
      wives_[i] = build_named_person('F', "Wife" + std::to_string(i + 1), "Thrice");
      marriages_[i] = build_family(otto_, wives_[i]);
    }
    // Chris, christened but with no birth date.
    chris_ = build_named_person('M', "Chris", "Tening");
    IndividualBuffer c;
    ASSERT_TRUE(indiv_read(c, chris_));
    EventData christening;
    std::array<std::uint8_t, 4> date{};
    ASSERT_EQ(date_parse("3 MAR 1790", date, kDateKindEvent), "");
    christening.date = {date[0], date[1], date[2]};
    c.record.set_christening(christening);
    ASSERT_TRUE(indiv_write(c, chris_));
    // Una's only child.
    una_ = build_named_person('F', "Una", "Single");
    only_child_ = build_named_person('M', "Only", "Single");
    (void)build_family(kNoRecord, una_, {only_child_});
    // Two children whose family has neither husband nor wife.
    orphan1_ = build_named_person('F', "First", "Orphan");
    orphan2_ = build_named_person('M', "Second", "Orphan");
    orphans_ = build_family(kNoRecord, kNoRecord, {orphan1_, orphan2_});
    // Mona, married, and after her a deleted record.
    mona_ = build_named_person('F', "Mona", "Wed");
    (void)build_family(kNoRecord, mona_);
    const RecordNumber gone = build_named_person('M', "Gone", "Away");
    ASSERT_TRUE(indiv_delete(gone));
    last_ = build_named_person('M', "Last", "Person");
    close_files();
  }

  static void add_child(RecordNumber family, RecordNumber child) {
    // build_family links children at the young end one by one, as data entry does.
    MarriageBuffer m;
    ASSERT_TRUE(marr_read(m, family));
    IndividualBuffer c;
    ASSERT_TRUE(indiv_read(c, child));
    c.record.set_parents_marriage(family);
    c.record.set_older_sibling(m.record.youngest_child());
    ASSERT_TRUE(indiv_write(c, child));
    m.record.set_youngest_child(child);
    ASSERT_TRUE(marr_write(m, family));
  }

  RecordNumber adam_ = 0, many_ = 0, kid21_ = 0, otto_ = 0, chris_ = 0, una_ = 0;
  RecordNumber mona_ = 0;
  RecordNumber only_child_ = 0, orphan1_ = 0, orphan2_ = 0, orphans_ = 0, last_ = 0;
  std::array<RecordNumber, 3> wives_{}, marriages_{};
};

TEST_F(PedigreeCases, KeysAndLayouts) {
  struct Case {
    std::string name;
    RecordNumber start;
    std::string keys;  // typed after the first screen
    int row, col;
    std::string shows;
  };
  const std::vector<Case> cases = {
      {"25 children in three columns of 26", adam_, "", 11, 52,
       "21-Kid21 MANY-" + std::to_string(kid21_)},
      {"25 children: the 11th at column 26", adam_, "", 11, 26, "11-Kid11 MANY"},
      {"C with 25 children asks for the number", adam_, "\"C\" \"21\" ENTER", 2, 0,
       "Kid21 MANY-" + std::to_string(kid21_)},
      {"three marriages: the note", otto_, "", 9, 0, "(There are other marriages)"},
      {"O lists the three marriages", otto_, "\"O\"", 12, 0,
       " 3  " + std::to_string(marriages_[2])},
      {"O and the third marriage is shown", otto_, "\"O\" \"3\" ENTER", 6, 0,
       "Wife3 THRICE-" + std::to_string(wives_[2])},
      {"the next redisplay shows the first marriage again", otto_, "\"O\" \"3\" ENTER RIGHT LEFT",
       5, 24, std::to_string(marriages_[0])},
      {"the large pedigree gives back the marriage it was shown with", otto_,
       "\"O\" \"3\" ENTER \"L\" \"X\"", 5, 24, std::to_string(marriages_[2])},
      {"S then S keeps the marriage shown", otto_, "\"O\" \"2\" ENTER \"S\" \"S\"", 5, 24,
       std::to_string(marriages_[1])},
      {"S then S comes back to the person", otto_, "\"O\" \"2\" ENTER \"S\" \"S\"", 2, 0,
       "Otto THRICE"},
      {"the christening stands in for the birth", chris_, "", 3, 0, " 3 MAR 1790"},
      {"one child needs no question", una_, "\"C\"", 2, 0, "Only SINGLE"},
      {"Right onto a deleted record: the store's report, then empty fields", mona_, "RIGHT ENTER",
       5, 19, "MRIN:     "},
      {"Right on the last record stays there", last_, "RIGHT", 2, 0, "Last PERSON"},
      {"End goes to the last record", adam_, "END", 2, 0, "Last PERSON"},
      {"Up past the end in the individual menu stops at the last record", otto_, "\"I\" \"I\" UP",
       0, 75, std::to_string(last_)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config().set_u32(cfg::kPedigreeStartRin, c.start);
    ProgramSession s({"qln"}, dir_);
    s.keys("ENTER \"4\"");
    if (!c.keys.empty()) s.keys(c.keys);
    EXPECT_EQ(from(s.row(c.row), static_cast<std::size_t>(c.col)).substr(0, c.shows.size()),
              c.shows);
  }
}

// A left click on a cell, while the program waits for input.
void click(ProgramSession& s, int row, int col) {
  s.host().queue_click(row, col, 0);
  s.keys("");
}

TEST_F(PedigreeCases, LeavingAFamilyShowsOneOfItsPeople) {
  // From a child, the parents' family and back: the husband becomes the person.
  config().set_u32(cfg::kPedigreeStartRin, kid21_);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"4\"");
  click(s, 4, 70);
  EXPECT_EQ(from(s.row(0), 70), "MRIN:" + std::to_string(many_));
  s.keys("\"X\"");
  EXPECT_EQ(from(s.row(2), 0).substr(0, 9), "Adam MANY");

  // A family with children and no parents: its child stays the person, the family is shown as
  // the parents' family; the browser goes on.
  s.keys("\"R\" " + quoted(std::to_string(orphan2_)) + " ENTER \"Y\"");
  click(s, 4, 70);
  EXPECT_EQ(from(s.row(0), 70), "MRIN:" + std::to_string(orphans_));
  s.keys("\"X\"");
  EXPECT_EQ(from(s.row(2), 0).substr(0, 13), "Second ORPHAN");
  EXPECT_EQ(from(s.row(4), 64).substr(0, 7), "MRIN:" + std::to_string(orphans_));
  EXPECT_EQ(s.row(22).substr(0, 20), "Select:  Information");
  // Found by MRIN from somebody else, the same family stands for its oldest child.
  s.keys("\"R\" " + quoted(std::to_string(adam_)) + " ENTER \"Y\"");
  s.keys("\"N\" " + quoted(std::to_string(orphans_)) + " ENTER \"Y\"");
  EXPECT_EQ(from(s.row(2), 0).substr(0, 12), "First ORPHAN");
}

TEST_F(PedigreeCases, MouseAreasActAsTheirKeys) {
  config().set_u32(cfg::kPedigreeStartRin, adam_);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"4\"");
  const auto person = [&s] { return from(s.row(2), 0); };
  click(s, 11, 53);  // the child under the pointer: the 21st
  EXPECT_EQ(person().substr(0, 10), "Kid21 MANY");
  click(s, 2, 50);  // the father
  EXPECT_EQ(person().substr(0, 9), "Adam MANY");
  click(s, 24, 77);  // End on the scroll bar
  EXPECT_EQ(person().substr(0, 11), "Last PERSON");
  click(s, 24, 1);  // Home
  EXPECT_EQ(person().substr(0, 9), "Adam MANY");
  click(s, 24, 40);  // the middle of the bar: (40 - 1) x records div 77 + 2
  const int middle = 39 * last_ / 77 + 2;
  EXPECT_NE(person().find("-" + std::to_string(middle)), std::string::npos);
  click(s, 22, 19);  // "Information" on the menu line, then "Individual"
  EXPECT_EQ(s.row(22), "Select:  Individual    Marriage");
  click(s, 22, 12);
  EXPECT_EQ(from(s.row(0), 28).substr(0, 15), "INDIVIDUAL DATA");
  click(s, 23, 78);  // Right on the information screen's bar
  EXPECT_EQ(from(s.row(0), 75), std::to_string(middle + 1));
  click(s, 22, 75);  // eXit: back to the pedigree screen
  EXPECT_EQ(s.row(22).substr(0, 20), "Select:  Information");
}

TEST_F(PedigreeCases, TheBottomLinesInEachScreenMethod) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string keys;
    int row;
    std::string shows;
  };
  // Through an ANSI console the escape byte of the left arrow would start a sequence.
  const std::vector<Case> cases = {
      {"direct video, mouse: the scroll bar", {"qln"}, "", 24, "\u2190\u2591\u2592"},
      {"ANSI, mouse", {"qln", "2"}, "", 24, "<\u2591\u2592"},
      {"direct video, no mouse: the keys",
       {"qln", "0", "x"},
       "\"I\" \"I\"",
       23,
       "         <Home>   <End>   \u2191   \u2193   \u2190   \u2192"},
      {"ANSI, no mouse",
       {"qln", "2", "x"},
       "\"I\" \"I\"",
       23,
       "         <Home>   <End>   \u2191   \u2193   <   \u2192"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config().set_u32(cfg::kPedigreeStartRin, adam_);
    ProgramSession s(c.args, dir_);
    s.keys("ENTER \"4\"");
    if (!c.keys.empty()) s.keys(c.keys);
    EXPECT_EQ(s.row(c.row).substr(0, c.shows.size()), c.shows);
  }
}

TEST_F(PedigreeCases, GoldenScreensOfTheLayoutsThatMatter) {
  config().set_u32(cfg::kPedigreeStartRin, adam_);
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"4\"");
  test_expect_golden(s.screen(), "tests/e2e/testdata/pedigree_25_children.txt");
  s.keys("\"R\" " + quoted(std::to_string(otto_)) + " ENTER \"Y\"");
  test_expect_golden(s.screen(), "tests/e2e/testdata/pedigree_other_marriages.txt");
  s.keys("\"O\"");
  test_expect_golden(s.screen(), "tests/e2e/testdata/pedigree_marriage_list.txt");
}

}  // namespace
