// A data set as its files hold it, read straight from the bytes between two steps of a test.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

class DataSetFiles {
 public:
  explicit DataSetFiles(std::string dir) : dir_(std::move(dir)) { reload(); }

  void reload();
  int people() const;
  int marriages() const;
  int names() const;
  IndividualRecord person(int n) const;
  MarriageRecord marriage(int n) const;
  // The text of name record n.
  std::string name(int n) const;
  // The children of marriage m, the oldest first (a damaged chain stops after 31).
  std::vector<int> children(int m) const;
  int child_count(const MarriageRecord& m) const;
  // Both data files' bytes, to compare a data set before and after a step.
  std::string files() const { return indiv_ + "|" + marr_; }

 private:
  std::string dir_;
  std::string indiv_, marr_, names_;
};
