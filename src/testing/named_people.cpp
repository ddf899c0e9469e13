/*
 * Builds people and families for tests: records are created through the family builder and, where
 * names, dates or a long chain of children are wanted, read back, changed and written again. The
 * two fixture classes create the empty data files that the builders write into, so their SetUp has
 * to come first. A store call that fails inside a builder is reported as a test failure, but the
 * builder runs on.
 */
#include "testing/named_people.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "testing/family_builder.h"
#include "testing/test_support.h"
#include "values/date.h"

RecordNumber build_named_person(char sex, std::string_view given, std::string_view surname,
                                int birth_year) {
  const RecordNumber n = build_person(sex);
  IndividualBuffer b;
  EXPECT_TRUE(indiv_read(b, n));
  if (!given.empty()) b.record.set_given1(name_add(given));
  if (!surname.empty()) b.record.set_surname(name_add(surname));
  if (birth_year != 0) {
    std::array<std::uint8_t, 4> date{};
    EXPECT_EQ(date_parse(std::to_string(birth_year), date, kDateKindEvent), "");
    EventData birth;
    // date_parse fills four bytes: the first three are the date proper, and the fourth goes to
    // alt_year_offset, which EventData keeps apart.
    birth.date = {date[0], date[1], date[2]};
    birth.alt_year_offset = date[3];
    b.record.set_birth(birth);
  }
  EXPECT_TRUE(indiv_write(b, n));
  return n;
}

void FixtureDataSetTest::SetUp() {
  dir_ = test_make_temp_dir();
  uinit(kRecordSlots);
  usetdir(dir_ + "/");
  ASSERT_TRUE(data_files_create());
}

void FixtureDataSetTest::close_files() {
  data_close_all();
  ucloseall();
}

CousinMarriage build_cousin_marriage() {
  CousinMarriage f{};
  f.grandfather = build_person('M');
  f.grandmother = build_person('F');
  f.son = build_person('M');
  f.daughter = build_person('F');
  build_family(f.grandfather, f.grandmother, {f.son, f.daughter});
  f.son_wife = build_person('F');
  f.daughter_husband = build_person('M');
  f.son_son = build_person('M');
  f.daughter_daughter = build_person('F');
  build_family(f.son, f.son_wife, {f.son_son});
  build_family(f.daughter_husband, f.daughter, {f.daughter_daughter});
  f.child = build_person('F');
  build_family(f.son_son, f.daughter_daughter, {f.child});
  return f;
}

void EmptyDataSetTest::SetUp() {
  StoreDirTest::SetUp();
  ASSERT_TRUE(data_files_create());
}

void EmptyDataSetTest::TearDown() {
  data_close_all();
  StoreDirTest::TearDown();
}

RecordNumber build_family_of(RecordNumber husband, RecordNumber wife,
                             const std::vector<RecordNumber>& children) {
  // The family is made without children and the loop links them itself: each child points to the
  // one before it, and the marriage to the last. For children 5, 6, 7 the chain runs from 7 to 6
  // to 5 to kNoRecord. Each child is read and written just once.
  const RecordNumber m = build_family(husband, wife, {});
  MarriageBuffer family;
  EXPECT_TRUE(marr_read(family, m));
  for (std::size_t k = 0; k < children.size(); ++k) {
    IndividualBuffer child;
    EXPECT_TRUE(indiv_read(child, children[k]));
    child.record.set_parents_marriage(m);
    child.record.set_older_sibling(k == 0 ? kNoRecord : children[k - 1]);
    EXPECT_TRUE(indiv_write(child, children[k]));
  }
  family.record.set_youngest_child(children.empty() ? kNoRecord : children.back());
  EXPECT_TRUE(marr_write(family, m));
  return m;
}

RecordNumber build_crowded_line(int generations, int children) {
  RecordNumber parent = build_person('M');
  const RecordNumber root = parent;
  for (int g = 0; g < generations; ++g) {
    std::vector<RecordNumber> kids;
    for (int k = 0; k < children; ++k) kids.push_back(build_person(k == 0 ? 'M' : 'F'));
    build_family_of(parent, kNoRecord, kids);
    // The first child is the only 'M' and becomes the next father, so `children` must be at least
    // 1 unless `generations` is 0. Three generations of 4 children make 13 people and 3 families.
    parent = kids[0];
  }
  return root;
}
