// People with names, dates and families, written straight into the data files of the current
// directory (testing/family_builder.h links them): fixtures whose screens and pages show who is
// who.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "testing/store_dir.h"

// Session tests on a fixture data set: SetUp makes an empty data set in a fresh directory and
// makes it the record layer's directory; the test's own SetUp then adds its people and calls
// close_files before a session opens them.
class FixtureDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void close_files();
  std::string dir_;  // without the closing '/'
};

// Unit tests on an empty data set of their own (StoreDirTest), closed again at the end.
class EmptyDataSetTest : public StoreDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A new unattached individual of `sex` with a given name and a surname (empty: none) and, when
// `birth_year` is not 0, that year as the birth date.
RecordNumber build_named_person(char sex, std::string_view given, std::string_view surname,
                                int birth_year = 0);

// A new family of the spouses (kNoRecord: none) and `children` (unattached people) in birth
// order, the children chained straight into the records: for families built by the dozen.
RecordNumber build_family_of(RecordNumber husband, RecordNumber wife,
                             const std::vector<RecordNumber>& children);

// A line of `generations` families of `children` unnamed children each, the oldest child of
// each family the father of the next: a descendant walk has all the younger siblings of every
// generation waiting at once. Returns the first father.
RecordNumber build_crowded_line(int generations, int children);

// A family whose lines meet again: two grandchildren of a couple, first cousins, marry and have
// a child. Unnamed people, linked as data entry links them.
struct CousinMarriage {
  RecordNumber grandfather, grandmother;
  RecordNumber son, daughter;  // their children, in birth order
  RecordNumber son_wife, daughter_husband;
  RecordNumber son_son, daughter_daughter;  // the cousins, husband and wife
  RecordNumber child;                       // of the cousins
};
CousinMarriage build_cousin_marriage();
