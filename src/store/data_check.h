// The data-set checker: reads a data directory on its own (straight from the bytes, not through
// the record layer it is meant to judge) and lists every broken invariant of the family links:
// children chains and their parents_marriage, both spouses' marriage chains, own_marriage
// pointing at a marriage the person is in, links to deleted or out-of-range records, cycles,
// free chains, and header counts against file sizes. An empty list means a sound data set.
#pragma once

#include <string>
#include <vector>

struct DataCheckReport {
  // Problems found, one line each ("indiv2.dat record 12: ...").
  std::vector<std::string> problems;
  // The files could not be read at all (missing indiv2.dat or marr2.dat, unreadable header).
  bool unreadable = false;
  int individuals = 0;  // live records
  int marriages = 0;
  bool sound() const { return !unreadable && problems.empty(); }
};

// Checks the data set in `dir` (a directory path; "" is the current directory).
DataCheckReport data_check(const std::string& dir);
