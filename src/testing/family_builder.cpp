/*
 * Creates individuals and families for fixtures. The spouses are linked to a new marriage through
 * one LinkChanges, which is committed before the children are added, because the child loop reads
 * the marriage back from its file.
 */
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
  // Children are chained by hand, so a fixture can also build the damage the links refuse (a
  // man his own grandfather).
  for (RecordNumber child : children) {
    // The marriage is read again for each child, as its youngest child so far becomes the older
    // sibling of the next. Children 5, 6, 7 leave 7 as the youngest, pointing to 6, and 6 to 5.
    MarriageBuffer family;
    IndividualBuffer kid;
    EXPECT_TRUE(marr_read(family, m.number) && indiv_read(kid, child));
    kid.record.set_parents_marriage(m.number);
    kid.record.set_older_sibling(family.record.youngest_child());
    family.record.set_youngest_child(child);
    EXPECT_TRUE(indiv_write(kid, child) && marr_write(family, m.number));
  }
  return m.number;
}
