// The data-set checker: reads a data directory on its own (straight from the bytes, not through
// the record layer it is meant to judge) and lists every broken invariant, one part per file:
//
//   indiv2.dat, marr2.dat  the family links: children chains and their parents_marriage, both
//                          spouses' marriage chains, own_marriage pointing at a marriage the
//                          person is in, links to deleted or out-of-range records, cycles, free
//                          chains, name, place and temple numbers within name2.dat
//   name2.dat              the name tree: the root "NAME", every link in range, no loop, the
//                          texts in order, its free chain apart from the tree
//   reptitl2.dat           one title record with starting numbers the RINs and MRINs fit
//   namadd2.dat, alpha.dat sound headers
//   qln.jnl                a journal left by an interrupted change
//
// and every header against its file's length. indiv2.dat, marr2.dat and name2.dat must be there;
// reptitl2.dat, namadd2.dat, notes2.dat and alpha.dat are checked when present, and a missing
// one is a note, not a problem. Files are found whatever the case of their letters. The checker
// never throws: a file that is a directory, cannot be read or is too large for a data file is a
// line of its own and makes the set one that cannot be checked.
//
// Other modules add the parts of their own files (the notes file) through data_check_add_part.
#pragma once

#include <string>
#include <vector>

struct DataCheckReport {
  // Problems found, one line each ("indiv2.dat record 12: ...").
  std::vector<std::string> problems;
  // Things worth knowing that are no damage ("reptitl2.dat: not present").
  std::vector<std::string> notes;
  // A file could not be used at all (a required file missing, an unreadable header).
  bool unreadable = false;
  // A file could not even be read (a directory, a read error, too large for a data file).
  bool cannot_check = false;
  int individuals = 0;  // live records
  int marriages = 0;
  int names = 0;
  bool sound() const { return !unreadable && problems.empty(); }
};

// Checks the data set in `dir` (a directory path; "" is the current directory).
DataCheckReport data_check(const std::string& dir);

// One more part of the check, run after the built-in ones on the same directory.
using DataCheckPart = void (*)(const std::string& dir, DataCheckReport* report);
void data_check_add_part(DataCheckPart part);

// The path of `name` in `dir` as the program finds it: the exact name, else the one entry that
// differs only in letter case; the exact path when there is neither.
std::string data_check_find(const std::string& dir, const std::string& name);
