/*
 * Checks the ordinal suffixes, the relationship words and the ancestor lists. The first two are
 * fed from tables of cases. The list tests build small families through the helpers and compare
 * the whole returned sequence, zeros included, since the zeros mark where one generation ends and
 * the next begins.
 */
#include "fun/relationship_finder.h"

#include <gtest/gtest.h>

#include <vector>

#include "store/records.h"
#include "testing/family_builder.h"
#include "testing/named_people.h"
#include "testing/store_dir.h"

namespace {

// The numbers 11 to 13 take "th" in the later hundreds too, which is why 111 to 113 stand beside
// 101.
TEST(Ordinal, Suffixes) {
  struct Case {
    int n;
    const char* text;
  };
  constexpr Case kCases[] = {
      {1, "1st"},   {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {10, "10th"},
      {11, "11th"}, {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},
      {23, "23rd"}, {101, "101st"}, {111, "111th"}, {112, "112th"}, {113, "113th"},
  };
  for (const Case& c : kCases) EXPECT_EQ(ordinal(c.n), c.text) << c.n;
}

// The cases lie on both sides of where the word tables end: (2, 0) is a table word, while (3, 0)
// is counted as 3 - 2 = 1st great. For cousins the smaller distance less one is the degree and the
// difference the removal, so (6, 3) is a 2nd cousin, 3 removed.
TEST(RelationText, TableAndRules) {
  struct Case {
    int i, j;
    char sex;
    const char* text;
  };
  constexpr Case kCases[] = {
      {1, 0, 'M', "son"},
      {1, 0, 'F', "daughter"},
      {2, 0, ' ', "grandson"},  // any sex but 'F' takes the male words
      {3, 0, 'M', "1st great grandson"},
      {4, 0, 'M', "2nd great grandson"},
      {3, 0, 'F', "1st great granddaughter"},
      {0, 1, 'M', "father"},
      {0, 2, 'F', "grandmother"},
      {0, 3, 'M', "1st great grandfather"},
      {1, 1, 'F', "sister"},
      {2, 1, 'F', "neice"},
      {3, 1, 'M', "grandnephew"},
      {4, 1, 'M', "1st great grandnephew"},
      {5, 1, 'F', "2nd great grandneice"},
      {1, 2, 'M', "uncle"},
      {1, 3, 'F', "grandaunt"},
      {1, 4, 'M', "1st great granduncle"},
      {2, 2, 'M', "1st cousin"},
      {3, 3, 'M', "2nd cousin"},
      {2, 3, 'M', "1st cousin 1 generation(s) removed"},
      {2, 5, 'F', "1st cousin 3 generation(s) removed"},
      {6, 3, 'M', "2nd cousin 3 generation(s) removed"},
      {13, 0, 'M', "11th great grandson"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(relation_text(c.i, c.j, c.sex), c.text);
  }
}

class AncestorLists : public EmptyDataSetTest {
 protected:
  static std::vector<RecordNumber> list_of(RecordNumber n, std::size_t size = kAncestorListSize) {
    // The filler is not zero, so a separator that was never written would show up as a mismatch.
    std::vector<RecordNumber> list(size, 0xEEEE);
    list.resize(ancestor_list(n, list));
    return list;
  }
};

TEST_F(AncestorLists, GenerationsFatherFirstAndPedigreeCollapse) {
  // Cousins who married: their child has the shared grandparents twice.
  const CousinMarriage f = build_cousin_marriage();
  const RecordNumber lone = build_person('M');
  EXPECT_EQ(list_of(f.child),
            (std::vector<RecordNumber>{f.child, 0, f.son_son, f.daughter_daughter, 0, f.son,
                                       f.son_wife, f.daughter_husband, f.daughter, 0, f.grandfather,
                                       f.grandmother, f.grandfather, f.grandmother, 0, 0}));
  EXPECT_EQ(list_of(lone), (std::vector<RecordNumber>{lone, 0, 0}));
}

TEST_F(AncestorLists, LoopInTheLinksEndsThatLine) {
  // A damaged set where a man is his own grandfather.
  const RecordNumber a = build_person('M'), b = build_person('M'), m = build_person('F');
  build_family(a, kNoRecord, {b});
  build_family(b, m, {a});
  // b is not listed again among the parents of his son a; a's mother m is.
  EXPECT_EQ(list_of(b), (std::vector<RecordNumber>{b, 0, a, 0, m, 0, 0}));
  // Starting from a, the loop closes one generation sooner: b's only parent is a, already on the
  // line, so the generation after b and m is empty.
  EXPECT_EQ(list_of(a), (std::vector<RecordNumber>{a, 0, b, m, 0, 0}));
}

TEST_F(AncestorLists, FullListIsCutShort) {
  // Parents, grandparents: 1 + 2 + 4 entries and the zeros; a list of 7 holds a, 0, the two
  // parents, 0 and two of the four grandparents.
  const RecordNumber p = build_person('M');
  const RecordNumber f = build_person('M'), m = build_person('F');
  build_family(f, m, {p});
  RecordNumber gp[4];
  // Grandfathers come first, then grandmothers, so each couple is gp[k] with gp[k + 2].
  for (RecordNumber& g : gp) g = build_person(&g - gp < 2 ? 'M' : 'F');
  build_family(gp[0], gp[2], {f});
  build_family(gp[1], gp[3], {m});
  EXPECT_EQ(list_of(p, 7), (std::vector<RecordNumber>{p, 0, f, m, 0, gp[0], gp[2]}));
  // With 5 entries the zero closing the parents takes the last place; with 4 the parents fill the
  // list and no zero follows.
  EXPECT_EQ(list_of(p, 5), (std::vector<RecordNumber>{p, 0, f, m, 0}));
  EXPECT_EQ(list_of(p, 4), (std::vector<RecordNumber>{p, 0, f, m}));
}

}  // namespace
