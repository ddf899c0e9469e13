// Tests whose record store works in a fresh directory of their own: the slot table as the program
// sizes it, the directory as the prefix, no injected faults, and the store's messages collected
// instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The lines the record store showed in this test, oldest first.
std::vector<std::string>& store_test_messages();

// The header of a record file as it stands on disk: the record count from byte 1 and the head of
// the free chain from byte 11, in decimal, blank-padded over `area` bytes (the header area is the
// larger of the record size and the 21 bytes of header text).
std::string test_record_header(int count, int free_head = 0, int area = 21);

class StoreDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The bytes of a file in the test's directory.
  std::string contents(const std::string& name) const;

  std::string dir_;  // ends with '/'
};
