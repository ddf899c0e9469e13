#include "fun/count_descendants.h"

#include <gtest/gtest.h>

#include <vector>

#include "store/records.h"
#include "testing/family_builder.h"
#include "testing/named_people.h"
#include "testing/scripted_console.h"
#include "testing/store_dir.h"

namespace {

class CountDescendants : public EmptyDataSetTest {
 protected:
  static void expect_count(RecordNumber person, int limit, std::uint32_t descendants,
                           std::uint32_t with_spouses, int deepest) {
    SCOPED_TRACE(testing::Message() << "limit " << limit);
    const DescendantCount c = descendant_count(person, limit);
    EXPECT_EQ(c.descendants, descendants);
    EXPECT_EQ(c.with_spouses, with_spouses);
    EXPECT_EQ(c.deepest, deepest);
    EXPECT_FALSE(c.out_of_room);
  }
};

TEST_F(CountDescendants, GenerationLimitsAndSpouses) {
  // A man with two wives; three children, one married with a child of her own.
  const RecordNumber man = build_person('M');
  const RecordNumber w1 = build_person('F'), w2 = build_person('F');
  const RecordNumber c1 = build_person('F'), c2 = build_person('M'), c3 = build_person('M');
  build_family(man, w1, {c1, c2});
  build_family(man, w2, {c3});
  const RecordNumber h = build_person('M'), g = build_person('M');
  build_family(h, c1, {g});
  expect_count(man, 1, 0, 2, 0);  // the wives only; no generation reached
  expect_count(man, 2, 3, 6, 2);  // the children and the daughter's husband
  expect_count(man, 3, 4, 7, 3);
  expect_count(man, 99, 4, 7, 3);
  expect_count(c2, 5, 0, 0, 0);  // a person without marriages
  expect_count(w2, 5, 1, 2, 2);  // a woman: her husband is her spouse
}

TEST_F(CountDescendants, LinesThatMeetAgainCountOnce) {
  // Two grandchildren of the couple, first cousins, marry; their child is reached through
  // both lines but counted once, and each cousin is a descendant and the other's spouse.
  const CousinMarriage f = build_cousin_marriage();
  // Descendants: son, daughter, both cousins and their child. Spouses: the grandmother, the
  // son's wife, the daughter's husband, and each cousin as the other's spouse.
  expect_count(f.grandfather, 4, 5, 10, 4);
  expect_count(f.grandfather, 3, 4, 9, 3);
}

TEST_F(CountDescendants, LoopInTheLinksEnds) {
  // Damaged links: a man is the son of his own son.
  const RecordNumber a = build_person('M'), b = build_person('M'), w = build_person('F');
  build_family(a, w, {b});
  const RecordNumber m = build_family(b, kNoRecord, {});
  // Make a a child of b's family by hand (linking refuses it).
  MarriageBuffer family;
  ASSERT_TRUE(marr_read(family, m));
  family.record.set_youngest_child(a);
  ASSERT_TRUE(marr_write(family, m));
  expect_count(a, 99, 1, 2, 3);  // b; the spouse w; a met again below b ends that line
}

TEST_F(CountDescendants, FullWorkStackKeepsWhatWasCounted) {
  // 35 generations of 30 children, the oldest of each carrying the line on: the siblings
  // waiting on the stack fill its 999 entries.
  ScriptedConsole con;
  const RecordNumber root = build_crowded_line(35, 30);
  con.keys("ENTER");
  const DescendantCount c = descendant_count(root, 99);
  EXPECT_TRUE(c.out_of_room);
  EXPECT_EQ(con.keys_left(), 0u);
  EXPECT_GT(c.descendants, 0u);
  EXPECT_LT(c.descendants, 35u * 30u);
}

}  // namespace
