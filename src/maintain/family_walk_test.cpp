/*
 * Builds small families through the fixture and drives both walks over sound, looped, overlong,
 * misdirected and unreadable chains. The helpers collect the visited numbers, so a test can check
 * the order and the WalkEnd together. A damaged walk waits for a key, so tests queue ENTER
 * beforehand, or leave it out to inspect the message on the screen.
 */
#include "maintain/family_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include <cerrno>

#include "platform/file.h"
#include "testing/maintain_test_fixture.h"

namespace {

using maintain_test::MaintainTest;
using maintain_test::Person;

class FamilyWalkTest : public MaintainTest {
 protected:
  // Returns the numbers in visiting order and the result through end. The walk must run to
  // completion, so a chain expected to fail needs its key queued first.
  std::vector<RecordNumber> children_of(RecordNumber youngest, WalkEnd* end) {
    std::vector<RecordNumber> seen;
    EXPECT_TRUE(runs([&] {
      *end = walk_children(youngest, [&](const IndividualBuffer& c) {
        seen.push_back(c.number);
        return true;
      });
    }));
    return seen;
  }
  std::vector<RecordNumber> marriages_of(RecordNumber person, WalkEnd* end) {
    std::vector<RecordNumber> seen;
    // Starts from the stored own_marriage link, as a real caller would.
    RecordNumber first = read_person(person).record.own_marriage();
    EXPECT_TRUE(runs([&] {
      *end = walk_marriages(person, first, [&](const MarriageBuffer& m) {
        seen.push_back(m.number);
        return true;
      });
    }));
    return seen;
  }
};

TEST_F(FamilyWalkTest, ChildrenYoungestFirstAndAStopOnRequest) {
  RecordNumber a = add_person({.surname = "A"});
  RecordNumber b = add_person({.surname = "B"});
  RecordNumber c = add_person({.surname = "C"});
  // The children are given oldest first, so c is the youngest and the walk returns them reversed.
  RecordNumber m = add_family(kNoRecord, kNoRecord, {a, b, c});
  WalkEnd end;
  EXPECT_EQ(children_of(read_marriage(m).record.youngest_child(), &end),
            (std::vector<RecordNumber>{c, b, a}));
  EXPECT_EQ(end, WalkEnd::kEnded);
  int visited = 0;
  EXPECT_EQ(walk_children(c,
                          [&](const IndividualBuffer&) {
                            ++visited;
                            // Stops at c although b and a follow, so exactly one visit is counted.
                            return false;
                          }),
            WalkEnd::kStopped);
  EXPECT_EQ(visited, 1);
  // An empty chain counts as a normal end, not as a failure.
  EXPECT_EQ(walk_children(kNoRecord, [](const IndividualBuffer&) { return true; }),
            WalkEnd::kEnded);
}

TEST_F(FamilyWalkTest, DamagedChildChainsEndWithTheMessage) {
  // A loop: the oldest child points back at the youngest.
  RecordNumber a = add_person({.surname = "A"});
  RecordNumber b = add_person({.surname = "B"});
  add_family(kNoRecord, kNoRecord, {a, b});
  IndividualBuffer oldest = read_person(a);
  // The chain now runs b, a, b.
  oldest.record.set_older_sibling(b);
  write_person(oldest);
  // No key is queued, so runs is false and the message stays on the screen for the next check.
  EXPECT_FALSE(runs([&] { (void)walk_children(b, [](const IndividualBuffer&) { return true; }); }));
  EXPECT_EQ(row(22), "Error on pointers for children. Press <Return>");
  con_.keys("ENTER");
  WalkEnd end;
  // Each child is visited once; the second arrival at b is refused before any visit.
  EXPECT_EQ(children_of(b, &end), (std::vector<RecordNumber>{b, a}));
  EXPECT_EQ(end, WalkEnd::kDamaged);

  // 31 children on one chain: 30 are read, the 31st is damage.
  std::vector<RecordNumber> kids;
  for (int i = 0; i < 31; ++i) kids.push_back(add_person({.surname = "K"}));
  // Each child points to the one before it, so kids[30] is the youngest and kids[0] the oldest.
  // The chain ends properly at kids[0], so its length alone is the damage.
  for (std::size_t i = 1; i < kids.size(); ++i) {
    IndividualBuffer k = read_person(kids[i]);
    k.record.set_older_sibling(kids[i - 1]);
    write_person(k);
  }
  con_.keys("ENTER");
  EXPECT_EQ(children_of(kids.back(), &end).size(), 30u);
  EXPECT_EQ(end, WalkEnd::kDamaged);
}

TEST_F(FamilyWalkTest, MarriagesFollowThePersonsSideWhateverTheSexByte) {
  // A husband whose sex byte is blank, married twice; his wives' chains run apart.
  RecordNumber h = add_person({.surname = "Smith", .sex = ' '});
  RecordNumber w1 = add_person({.surname = "Jones", .sex = 'F'});
  RecordNumber w2 = add_person({.surname = "Brown", .sex = 'F'});
  RecordNumber h2 = add_person({.surname = "Green", .sex = 'M'});
  // The order of these calls sets the chains: m1 then m2 for h, and m1 then m3 for w1.
  RecordNumber m1 = add_family(h, w1);
  RecordNumber m2 = add_family(h, w2);
  RecordNumber m3 = add_family(h2, w1);
  expect_sound();
  WalkEnd end;
  EXPECT_EQ(marriages_of(h, &end), (std::vector<RecordNumber>{m1, m2}));
  EXPECT_EQ(end, WalkEnd::kEnded);
  // The same marriage m1 leads to m3 from the wife's side and to m2 from the husband's.
  EXPECT_EQ(marriages_of(w1, &end), (std::vector<RecordNumber>{m1, m3}));
  MarriageRecord first = read_marriage(m1).record;
  EXPECT_EQ(marriage_side(first, h), MarriageSide::kHusband);
  EXPECT_EQ(marriage_side(first, w1), MarriageSide::kWife);
  // w2 is married to h only in m2, so in m1 she has no side and, below, no next marriage.
  EXPECT_EQ(marriage_side(first, w2), MarriageSide::kNone);
  EXPECT_EQ(marriage_spouse(first, h), w1);
  EXPECT_EQ(marriage_spouse(first, w1), h);
  EXPECT_EQ(marriage_next_for(first, h), m2);
  EXPECT_EQ(marriage_next_for(first, w1), m3);
  EXPECT_EQ(marriage_next_for(first, w2), kNoRecord);
}

TEST_F(FamilyWalkTest, DamagedMarriageChainsEndWithTheMessage) {
  RecordNumber h = add_person({.surname = "Smith", .sex = 'M'});
  RecordNumber w1 = add_person({.surname = "Jones", .sex = 'F'});
  RecordNumber w2 = add_person({.surname = "Brown", .sex = 'F'});
  RecordNumber m1 = add_family(h, w1);
  RecordNumber m2 = add_family(h, w2);
  // The second marriage leads back to the first.
  MarriageBuffer second = read_marriage(m2);
  // The chain now runs m1, m2, m1.
  second.record.set_husband_next_marriage(m1);
  write_marriage(second);
  EXPECT_FALSE(
      runs([&] { (void)walk_marriages(h, m1, [](const MarriageBuffer&) { return true; }); }));
  EXPECT_EQ(row(22), "Error on marriages. Press <Return>");
  con_.keys("ENTER");
  WalkEnd end;
  // Both marriages are visited before the repeat is found, so the list looks sound and only the
  // WalkEnd tells the damage.
  EXPECT_EQ(marriages_of(h, &end), (std::vector<RecordNumber>{m1, m2}));
  EXPECT_EQ(end, WalkEnd::kDamaged);

  // A chain that reaches a marriage the person is not in.
  RecordNumber other = add_family(add_person({.surname = "X", .sex = 'M'}), w2);
  // The husband's link of m2 now leads to a marriage between X and w2, in which h has no part.
  second.record.set_husband_next_marriage(other);
  write_marriage(second);
  con_.keys("ENTER");
  // The foreign marriage is missing from the list because its membership is checked before the
  // visitor is called.
  EXPECT_EQ(marriages_of(h, &end), (std::vector<RecordNumber>{m1, m2}));
  EXPECT_EQ(end, WalkEnd::kDamaged);
  // Each damaged walk took exactly one key, so neither reported twice.
  EXPECT_EQ(con_.keys_left(), 0u);
}

}  // namespace

TEST_F(FamilyWalkTest, ARecordThatCannotBeReadFailsTheWalk) {
  RecordNumber a = add_person({.surname = "A"});
  RecordNumber b = add_person({.surname = "B"});
  add_family(kNoRecord, kNoRecord, {a, b});
  // Closing makes the next read open the file again, which the count of reads below depends on.
  data_close_all();
  // Reads: the header when the file opens, the youngest child, then the oldest, which fails.
  file_fault_inject("indiv2.dat", FileOp::kRead, 3, EACCES);
  con_.keys("ENTER");
  WalkEnd end;
  // The child read before the fault has already been visited; a failed walk does not take back
  // earlier visits.
  EXPECT_EQ(children_of(b, &end), (std::vector<RecordNumber>{b}));
  EXPECT_EQ(end, WalkEnd::kFailed);
  // Removes the injected fault so that it cannot reach later file reads.
  file_faults_clear();
}
