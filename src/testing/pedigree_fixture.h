// A small pedigree written into the data files of the current directory, for the chart and
// large pedigree tests. Henry Adams (the root) married Clara Bell; his parents George Adams and
// Alice Brown are first cousins, both grandchildren of John Adams and Mary Clark, so that couple
// stands twice in Henry's pedigree. George's mother is not known; Alice has a christening and a
// burial but no birth or death; her parents' marriage is a divorce. Henry and his marriage carry
// ordinances (baptism, sealing to parents by BIC, an endowment only SUBMITTED, a sealing).
//
//   Henry Adams (1) = Clara Bell
//   2 George Adams            3 Alice Brown
//   4 Samuel Adams  5 -       6 Thomas Brown   7 Ellen Adams
//   8 John Adams  9 Mary Clark       12 William Brown 13 Jane Ford  14/15 = 8/9 again
//   16 Peter Adams 17 Ruth Dean (parents of John)
//   32 Isaac Adams (Peter's father, written last; his wife is not known)
#pragma once

#include "store/records.h"

struct PedigreeFixture {
  RecordNumber henry = kNoRecord;
  RecordNumber clara = kNoRecord;
  RecordNumber george = kNoRecord;
  RecordNumber alice = kNoRecord;
  RecordNumber samuel = kNoRecord;
  RecordNumber thomas = kNoRecord;
  RecordNumber ellen = kNoRecord;
  RecordNumber john = kNoRecord;
  RecordNumber mary = kNoRecord;
  RecordNumber william = kNoRecord;
  RecordNumber jane = kNoRecord;
  RecordNumber peter = kNoRecord;
  RecordNumber ruth = kNoRecord;
  RecordNumber isaac = kNoRecord;
  RecordNumber marriage = kNoRecord;  // Henry and Clara
};

// Writes the people and families (the data files must exist) and closes the data files.
PedigreeFixture build_pedigree_fixture();
