#include "maintain/pedigree_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/maintain_test_fixture.h"

namespace {

using maintain_test::MaintainTest;

class PedigreeViewTest : public MaintainTest {
 protected:
  // Otto (1) married Anna (2), Berta (3) and Clara (4), in that order: marriages 1, 2 and 3;
  // with Anna three children (5, 6, 7, oldest first). Otto's parents Paul (8) and Paula (9),
  // family 4. Otto has no birth date but a christening.
  void SetUp() override {
    MaintainTest::SetUp();
    add_person({.surname = "Thrice", .given = "Otto", .sex = 'M', .christening = "3 MAR 1790"});
    add_person({.surname = "Ames", .given = "Anna", .sex = 'F', .birth = "1791"});
    add_person({.surname = "Bell", .given = "Berta", .sex = 'F'});
    add_person({.surname = "Cole", .given = "Clara", .sex = 'F'});
    for (const char* kid : {"Kim", "Lea", "Max"}) {
      add_person({.surname = "Thrice", .given = kid, .sex = 'M'});
    }
    add_person({.surname = "Thrice", .given = "Paul", .sex = 'M'});
    add_person({.surname = "Dorn", .given = "Paula", .sex = 'F'});
    add_family(1, 2, {5, 6, 7});
    add_family(1, 3);
    add_family(1, 4);
    add_family(8, 9, {1});
    browser_person = 1;
    browser_marriage = kNoRecord;
    marriage_choice = MarriageChoice::kFirst;
  }
  void TearDown() override {
    browser_person = kNoRecord;
    browser_marriage = kNoRecord;
    MaintainTest::TearDown();
  }

  PedigreeView gather(MarriageChoice choice, RecordNumber marriage,
                      const GatherOptions& options = {}) {
    marriage_choice = choice;
    browser_marriage = marriage;
    PedigreeView view;
    EXPECT_TRUE(runs([&] { EXPECT_TRUE(pedigree_gather(view, options)); }));
    EXPECT_EQ(marriage_choice, MarriageChoice::kFirst);
    return view;
  }
};

TEST_F(PedigreeViewTest, TheMarriageShownAndTheFurtherOnesRoundTheChain) {
  struct Case {
    const char* name;
    MarriageChoice choice;
    RecordNumber kept;
    RecordNumber shown;
    RecordNumber spouse;
    std::array<RecordNumber, 2> further;
  };
  const Case cases[] = {
      {"the first marriage", MarriageChoice::kFirst, 3, 1, 2, {2, 3}},
      {"a kept marriage", MarriageChoice::kKeep, 2, 2, 3, {3, 1}},
      {"the last kept: the first follows it", MarriageChoice::kKeep, 3, 3, 4, {1, 2}},
      {"a kept marriage the person is not in: the first", MarriageChoice::kKeep, 4, 1, 2, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PedigreeView v = gather(c.choice, c.kept);
    EXPECT_EQ(browser_marriage, c.shown);
    EXPECT_EQ(v.marriage.number, c.shown);
    EXPECT_EQ(v.spouse.number, c.spouse);
    EXPECT_TRUE(v.other_marriages);
    EXPECT_EQ(v.further[0].number, c.further[0]);
    EXPECT_EQ(v.further[1].number, c.further[1]);
    EXPECT_EQ(v.father.number, 8);
    EXPECT_EQ(v.mother.number, 9);
  }
  // From a wife with one marriage: no other marriages, no further ones.
  browser_person = 3;
  const PedigreeView berta = gather(MarriageChoice::kFirst, kNoRecord);
  EXPECT_EQ(berta.marriage.number, 2);
  EXPECT_EQ(berta.spouse.number, 1);
  EXPECT_FALSE(berta.other_marriages);
  EXPECT_EQ(berta.further[0].number, kNoRecord);
}

TEST_F(PedigreeViewTest, ChildrenInBirthOrderAndTheChristeningForAMissingBirth) {
  const PedigreeView v = gather(MarriageChoice::kFirst, kNoRecord);
  ASSERT_EQ(v.child_count, 3);
  EXPECT_EQ(v.children[0].number, 5);
  EXPECT_EQ(v.children[2].number, 7);
  // Otto's christening stands in his birth; Anna keeps her birth.
  EXPECT_EQ(v.person.record.birth(), v.person.record.christening());
  EXPECT_NE(v.spouse.record.birth(), v.spouse.record.christening());
  // The information screens show the birth as stored, and gather no children.
  const PedigreeView info = gather(MarriageChoice::kFirst, kNoRecord,
                                   {.children = false, .christening_for_birth = false});
  EXPECT_EQ(info.child_count, 0);
  EXPECT_NE(info.person.record.birth(), info.person.record.christening());
}

TEST_F(PedigreeViewTest, DamagedChainsEndTheGatheringWithTheirMessage) {
  // The oldest child points back at the youngest: a loop.
  IndividualBuffer oldest = read_person(5);
  oldest.record.set_older_sibling(7);
  write_person(oldest);
  // The last marriage leads back to the first.
  MarriageBuffer last = read_marriage(3);
  last.record.set_husband_next_marriage(1);
  write_marriage(last);
  data_close_all();
  // Each damage is shown with a wait for Return.
  con_.keys("ENTER ENTER");
  const PedigreeView v = gather(MarriageChoice::kFirst, kNoRecord);
  EXPECT_EQ(v.child_count, 3);  // the children read before the loop was seen
  EXPECT_EQ(v.further[0].number, 2);
  EXPECT_EQ(v.further[1].number, 3);
  EXPECT_EQ(con_.keys_left(), 0u);
}

TEST_F(PedigreeViewTest, AFamilyGatheredForTheFamilyScreen) {
  browser_marriage = 4;
  PedigreeView v;
  EXPECT_TRUE(family_gather(v));
  EXPECT_EQ(v.person.number, 8);
  EXPECT_EQ(v.spouse.number, 9);
  ASSERT_EQ(v.child_count, 1);
  EXPECT_EQ(v.children[0].number, 1);
  // A deleted family cannot be shown.
  ASSERT_TRUE(marr_delete(2));
  data_close_all();
  browser_marriage = 2;
  con_.keys("ENTER");  // "Marriage record 2 has been deleted."
  EXPECT_TRUE(runs([&] { EXPECT_FALSE(family_gather(v)); }));
  EXPECT_EQ(con_.keys_left(), 0u);
  EXPECT_EQ(v.marriage.number, kNoRecord);
}

}  // namespace
