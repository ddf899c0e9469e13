// Facts and Fun > "Find Relationship" through the whole program, on a fixture family of four
// generations with in-laws, and a line of 115 fathers and sons with a side line for the
// ordinals and the cousins removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/record_file.h"
#include "store/records.h"
#include "testing/family_builder.h"
#include "testing/named_people.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

// Who is who (record numbers, which are also the RINs).
struct Family {
  RecordNumber a1, a2, b1, b2;            // the great-grandparents
  RecordNumber grandfather, grandmother;  // children of a1 + a2 and of b1 + b2
  RecordNumber father, mother, uncle, aunt, uncle_wife;
  RecordNumber son, brother, sister, cousin, cousin_son;
  std::vector<RecordNumber> line;  // line[0] is the oldest; line[k + 1] is the son of line[k]
  std::vector<RecordNumber> side;  // side[0] is a younger son of line[0], side[k + 1] his son
  RecordNumber line_daughter;      // a daughter of line[4]
};

// The tests share the people built here and drive the program from its menus. The helpers build on
// one another: find opens the search and calls choose twice, said reads the screen that results,
// and all_said presses on from there. They keep no position of their own, so a test has to leave
// the session at the Facts and Fun menu before it calls find.
class RelationshipSession : public FixtureDataSetTest {
 protected:
  void SetUp() override {
    FixtureDataSetTest::SetUp();
    Family& f = f_;
    // The order of these calls fixes the record numbers that ResultScreenLayout spells out: Frank
    // is built seventh and Sam twelfth, hence "Frank QUILL-7" and "of Sam QUILL-12". A person
    // inserted before them would change both texts.
    f.a1 = build_named_person('M', "Abel", "Quill");
    f.a2 = build_named_person('F', "Ada", "Quill");
    f.b1 = build_named_person('M', "Bert", "Marsh");
    f.b2 = build_named_person('F', "Bea", "Marsh");
    f.grandfather = build_named_person('M', "George", "Quill");
    f.grandmother = build_named_person('F', "Grace", "Quill");
    f.father = build_named_person('M', "Frank", "Quill");
    f.mother = build_named_person('F', "Mary", "Quill");
    f.uncle = build_named_person('M', "Uriah", "Quill");
    f.aunt = build_named_person('F', "Alice", "Quill");
    f.uncle_wife = build_named_person('F', "Wendy", "Quill");
    f.son = build_named_person('M', "Sam", "Quill");
    f.brother = build_named_person('M', "Ben", "Quill");
    f.sister = build_named_person('F', "Sara", "Quill");
    f.cousin = build_named_person('M', "Carl", "Quill");
    f.cousin_son = build_named_person('M', "Chad", "Quill");
    build_family(f.a1, f.a2, {f.grandfather});
    build_family(f.b1, f.b2, {f.grandmother});
    // This family gives the father's children and the uncle's children two shared grandparents,
    // and through them four shared great-grandparents. The repeated answers in
    // EveryRelationshipInTurn come from those pairs.
    build_family(f.grandfather, f.grandmother, {f.father, f.uncle, f.aunt});
    build_family(f.father, f.mother, {f.son, f.brother, f.sister});
    build_family(f.uncle, f.uncle_wife, {f.cousin});
    build_family(f.cousin, kNoRecord, {f.cousin_son});
    // The 115 men run from line[0] to line[114], 114 generations apart, which is as far as the
    // "112th great grandson" case needs. The son must be built before the family that links him to
    // his father, so k = 0 makes a person and no family.
    for (int k = 0; k < 115; ++k) {
      f.line.push_back(build_named_person('M', "L" + std::to_string(k), "Line"));
      if (k > 0) build_family(f.line[k - 1], kNoRecord, {f.line[k]});
    }
    for (int k = 0; k < 5; ++k) {
      f.side.push_back(build_named_person('M', "S" + std::to_string(k + 1), "Line"));
    }
    f.line_daughter = build_named_person('F', "Dora", "Line");
    // line[0] already has line[1]: his second family holds the side line's first son.
    build_family(f.line[0], kNoRecord, {f.side[0]});
    for (int k = 1; k < 5; ++k) build_family(f.side[k - 1], kNoRecord, {f.side[k]});
    // line[4] already has a family with line[5], so his daughter comes from a second one. She is
    // five generations below line[0].
    build_family(f.line[4], kNoRecord, {f.line_daughter});
    close_files();
  }

  // One of the two people by RIN on the choice menu.
  static void choose(ProgramSession& s, RecordNumber rin, const char* which) {
    // A failed ASSERT leaves only this function, not the test that called it, so the caller goes
    // on typing keys. The heading is checked first so that a RIN is not entered for the wrong one
    // of the two people.
    ASSERT_EQ(s.row(9).find(which) != std::string::npos, true) << s.screen();
    s.keys("\"1\" \"" + std::to_string(rin) + "\" ENTER \"Y\"");
  }

  // From the Facts and Fun menu to the first result screen of `first` and `second`.
  static void find(ProgramSession& s, RecordNumber first, RecordNumber second) {
    s.keys("\"1\"");
    choose(s, first, "FIRST INDIVIDUAL");
    choose(s, second, "SECOND INDIVIDUAL");
  }

  // What the screen says: the word of a relationship, or the statement of the last screen.
  static std::string said(const ProgramSession& s) {
    // A relationship is told by "of " at column 23 of row 11. Row 9 then has "is the " at columns
    // 23 to 29, and the word starts at 30: "is the father" gives "father". Without the "of ", the
    // whole statement from column 23 is returned. Row 11 must reach column 23, because substr
    // throws when it starts past the end.
    const std::string row = s.row(9);
    if (s.row(11).substr(23, 3) == "of ") return row.substr(30);
    return row.size() > 23 ? row.substr(23) : row;
  }

  // Every screen of a search from the first to "is not related to" (at most `limit` of them).
  static std::vector<std::string> all_said(ProgramSession& s, std::size_t limit = 40) {
    // The first screen counts towards the limit. Two statements end a search, and F1 is not
    // pressed after either. A search that reaches neither stops at the limit, and its list then
    // fails the comparison instead of looping for ever.
    std::vector<std::string> out{said(s)};
    while (out.back() != "is not related to" && out.back() != "is the same person as" &&
           out.size() < limit) {
      s.keys("F1");
      out.push_back(said(s));
    }
    return out;
  }

  // gtest makes a new fixture object for each test, so line and side are empty when SetUp appends
  // to them.
  Family f_;
};

TEST_F(RelationshipSession, ResultScreenLayout) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"7\" \"1\"");
  EXPECT_EQ(s.row(6), std::string(30, ' ') + "FIND A RELATIONSHIP");
  EXPECT_EQ(s.row(9), std::string(31, ' ') + "FIRST INDIVIDUAL");
  // "Y" is held back here and for the second person, so that the screen asking for confirmation
  // can be checked for "(First)" and "(Second)".
  s.keys("\"1\" \"" + std::to_string(f_.father) + "\" ENTER");
  EXPECT_NE(s.screen().find("(First)"), std::string::npos) << s.screen();
  s.keys("\"Y\" \"1\" \"" + std::to_string(f_.son) + "\" ENTER");
  EXPECT_NE(s.screen().find("(Second)"), std::string::npos) << s.screen();
  s.keys("\"Y\"");
  EXPECT_EQ(s.row(7), std::string(23, ' ') + "Frank QUILL-7");
  EXPECT_EQ(s.row(9), std::string(23, ' ') + "is the father");
  EXPECT_EQ(s.row(11), std::string(23, ' ') + "of Sam QUILL-12");
  EXPECT_NE(s.row(23).find("FIND NEXT RELATIONSHIP"), std::string::npos) << s.row(23);
  EXPECT_NE(s.row(23).find("QUIT"), std::string::npos) << s.row(23);
  s.keys("\"x\" ENTER");  // other keys are ignored
  EXPECT_EQ(said(s), "father");
  s.keys("F2");
  EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos) << s.screen();
}

TEST_F(RelationshipSession, EveryRelationshipInTurn) {
  const Family& f = f_;
  const std::string cousin_1r = "1st cousin 1 generation(s) removed";
  struct Case {
    const char* name;
    RecordNumber first, second;
    std::vector<std::string> said;
  };
  // The answer says what the first person is to the second, so swapping the two turns "father"
  // into "son". Nearer links come first, one screen for each shared ancestor. Frank and Sam give
  // "father", then "uncle" twice, as George and Grace are parents of one and grandparents of the
  // other, then four cousin screens for the four great-grandparents. A marriage counts only
  // between the couple: the uncle's wife is not related to his niece.
  const Case kCases[] = {
      {"father first",
       f.father,
       f.son,
       {"father", "uncle", "uncle", cousin_1r, cousin_1r, cousin_1r, cousin_1r,
        "is not related to"}},
      {"son first",
       f.son,
       f.father,
       {"son", "nephew", "nephew", cousin_1r, cousin_1r, cousin_1r, cousin_1r,
        "is not related to"}},
      {"full siblings",
       f.son,
       f.brother,
       {"brother", "brother", "1st cousin", "1st cousin", "2nd cousin", "2nd cousin", "2nd cousin",
        "2nd cousin", "is not related to"}},
      {"uncle",
       f.uncle,
       f.son,
       {"uncle", "uncle", cousin_1r, cousin_1r, cousin_1r, cousin_1r, "is not related to"}},
      {"niece",
       f.sister,
       f.uncle,
       {"neice", "neice", "1st cousin 1 generation(s) removed",
        "1st cousin 1 generation(s) removed", "1st cousin 1 generation(s) removed",
        "1st cousin 1 generation(s) removed", "is not related to"}},
      {"aunt",
       f.aunt,
       f.son,
       {"aunt", "aunt", cousin_1r, cousin_1r, cousin_1r, cousin_1r, "is not related to"}},
      {"great-grandmother", f.a2, f.son, {"1st great grandmother", "is not related to"}},
      {"cousin",
       f.cousin,
       f.son,
       {"1st cousin", "1st cousin", "2nd cousin", "2nd cousin", "2nd cousin", "2nd cousin",
        "is not related to"}},
      {"cousin's son",
       f.cousin_son,
       f.son,
       {cousin_1r, cousin_1r, "2nd cousin 1 generation(s) removed",
        "2nd cousin 1 generation(s) removed", "2nd cousin 1 generation(s) removed",
        "2nd cousin 1 generation(s) removed", "is not related to"}},
      {"husband", f.uncle, f.uncle_wife, {"husband", "is not related to"}},
      {"wife", f.uncle_wife, f.uncle, {"wife", "is not related to"}},
      {"husband's niece", f.uncle_wife, f.sister, {"is not related to"}},
      {"same person", f.son, f.son, {"is the same person as"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh session starts each case from the opening screen, so a case that fails halfway
    // cannot leave the next one in the wrong menu.
    ProgramSession s({"qln"}, dir_);
    s.keys("ENTER \"7\"");
    find(s, c.first, c.second);
    EXPECT_EQ(all_said(s), c.said);
    s.keys("ENTER");
    EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos) << s.screen();
  }
}

// The first answer of pairs on the long line: generations far apart and the ordinals.
TEST_F(RelationshipSession, LongLineOrdinalsAndCousinsRemoved) {
  const Family& f = f_;
  struct Case {
    RecordNumber first, second;
    const char* said;
  };
  // A descendant k generations down is the (k - 2)th great grandson: line[23] gives "21st", while
  // 11 to 13, 111 and 112 take "th". For cousins, count down from line[0]: line[2] is 2 below and
  // side[4] is 5 below, so the smaller less one gives "1st cousin" and the difference gives 3
  // removed.
  const Case kCases[] = {
      {f.line[4], f.line[0], "2nd great grandson"},
      {f.line[0], f.line[4], "2nd great grandfather"},
      {f.line[13], f.line[0], "11th great grandson"},
      {f.line[14], f.line[0], "12th great grandson"},
      {f.line[15], f.line[0], "13th great grandson"},
      {f.line[23], f.line[0], "21st great grandson"},
      {f.line[113], f.line[0], "111th great grandson"},
      {f.line[114], f.line[0], "112th great grandson"},
      {f.line[0], f.line[114], "112th great grandfather"},
      {f.line_daughter, f.side[0], "2nd great grandneice"},
      {f.side[0], f.line_daughter, "2nd great granduncle"},
      {f.line[3], f.side[2], "2nd cousin"},
      {f.line[2], f.side[4], "1st cousin 3 generation(s) removed"},
      {f.line[1], f.side[0], "brother"},
      {f.line[1], f.side[1], "uncle"},
      {f.line[1], f.side[2], "granduncle"},
      {f.line[1], f.side[3], "1st great granduncle"},
      {f.side[3], f.line[1], "1st great grandnephew"},
  };
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"7\"");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.said);
    find(s, c.first, c.second);
    EXPECT_EQ(said(s), c.said);
    // F2 quits after the first answer and returns to the menu where the next find begins, so one
    // session serves all the pairs.
    s.keys("F2");
  }
}

TEST_F(RelationshipSession, ReturnAtEitherChoiceEnds) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"7\" \"1\" \"0\"");
  EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos) << s.screen();
  // The search is opened again after being left at the first choice. choose then checks that it
  // asks for the first individual, and the next "0" is typed at the second choice with one person
  // already picked.
  s.keys("\"1\"");
  choose(s, f_.son, "FIRST INDIVIDUAL");
  s.keys("\"0\"");
  EXPECT_NE(s.screen().find("FACTS AND FUN MENU"), std::string::npos) << s.screen();
}

}  // namespace
