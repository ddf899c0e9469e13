#include "testing/family_builder.h"

#include <gtest/gtest.h>

#include "maintain/family_links.h"

RecordNumber build_person(char sex) {
  RecordNumber n = indiv_alloc();
  IndividualBuffer b;
  b.number = n;
  b.record.set_sex(sex);
  EXPECT_TRUE(indiv_write(b, n));
  return n;
}

RecordNumber build_family(RecordNumber husband, RecordNumber wife,
                          std::initializer_list<RecordNumber> children) {
  MarriageBuffer m;
  m.number = marr_alloc();
  EXPECT_NE(m.number, kNoRecord);
  LinkChanges c;
  c.put(m);
  if (husband != kNoRecord) {
    EXPECT_EQ(spouse_link(c, m.number, husband, Spouse::kHusband), LinkResult::kDone);
  }
  if (wife != kNoRecord) {
    EXPECT_EQ(spouse_link(c, m.number, wife, Spouse::kWife), LinkResult::kDone);
  }
  EXPECT_TRUE(c.commit());
  for (RecordNumber child : children) {
    EXPECT_EQ(child_link_youngest(c, m.number, child), LinkResult::kDone);
    EXPECT_TRUE(c.commit());
  }
  return m.number;
}
