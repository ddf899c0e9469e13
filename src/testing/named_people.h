// People with names, dates and families, written straight into the data files of the current
// directory (testing/family_builder.h links them): fixtures whose screens and pages show who is
// who.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "store/records.h"

// Session tests on a fixture data set: SetUp makes an empty data set in a fresh directory and
// makes it the record layer's directory; the test's own SetUp then adds its people and calls
// close_files before a session opens them.
class FixtureDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void close_files();
  std::string dir_;  // without the closing '/'
};

// A new unattached individual of `sex` with a given name and a surname (empty: none) and, when
// `birth_year` is not 0, that year as the birth date.
RecordNumber build_named_person(char sex, std::string_view given, std::string_view surname,
                                int birth_year = 0);
