// The notes part of the data-set checker: reads notes2.dat and indiv2.dat of a data directory
// straight from their bytes (not through the note store it judges) and lists every broken
// invariant of the notes: each individual's chain stays inside the file, never loops, holds
// well-formed lines up to its end marker and ends in the record holding it; no record belongs to
// two chains or to a chain and the free chain; the free chain stays inside the file and never
// loops. Records that belong to nothing (left by a save that was cut short) waste space but harm
// no note: they are counted, not listed as problems.
#pragma once

#include <string>
#include <vector>

struct NotesCheckReport {
  std::vector<std::string> problems;  // one line each ("notes2.dat record 7: ...")
  int notes = 0;                      // individuals with a chain
  int records = 0;                    // note records in the file (the anchor not counted)
  int free_records = 0;               // on the free chain
  int unused_records = 0;             // in no chain
  bool sound() const { return problems.empty(); }
};

// Checks the notes of the data set in `dir` ("" is the current directory). A missing notes2.dat
// is sound while no individual names a note record. Files are found whatever their letter case.
NotesCheckReport notes_check(const std::string& dir);

struct DataCheckReport;
// The notes part of the data-set checker (data_check_add_part): the problems found, and a note
// of the records that belong to nothing.
void notes_check_part(const std::string& dir, DataCheckReport* report);
