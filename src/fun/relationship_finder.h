// The relationship finder of the Facts and Fun menu: how is the first of two people related to
// the second? First any marriage between them ("husband", "wife"), then every blood relationship
// through a shared ancestor, named in words ("father", "neice", "2nd great grandson", "1st
// cousin 2 generation(s) removed"), one at a time, until none is left.
//
// Each person's ancestors are gathered into an AncestorList: the person, 0, the parents, 0, the
// grandparents, 0, and so on; within a generation the parents of each member of the previous
// one in that order, father before mother, a missing parent left out. An ancestor reached by
// two paths (cousins who married) is listed twice, so every path gives its own relationship:
// full siblings are brothers twice, once through each parent. A list ends with two zeros, or
// where its 10,000 entries run out (that generation is cut short). A person who is met again
// among the ancestors of his own line (a loop only damaged data can hold) is not listed again
// along that line, so a loop never fills the list with one family.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "store/records.h"

// The entries of one AncestorList.
inline constexpr std::size_t kAncestorListSize = 10000;

// "Find Relationship": the two people (by RIN or by a search), then each relationship on its
// own screen with FIND NEXT RELATIONSHIP (F1) and QUIT (F2), and last "is not related to".
// The data files are closed on return.
void find_relationship();

// Builds the AncestorList of `individual` into `list` (REQUIRES: 3 to 65,535 entries); returns
// the number of entries written, the closing zeros included (a list that fills `list` ends
// with its last ancestor). A person that cannot be read adds
// no parents (the record layer has said why).
std::size_t ancestor_list(RecordNumber individual, std::span<RecordNumber> list);

// The word for a relationship through an ancestor i generations above the first person and j
// above the second, in the female words when `sex` is 'F', else the male ones.
[[nodiscard]] std::string relation_text(int i, int j, char sex);

// n with its ordinal suffix: "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st".
[[nodiscard]] std::string ordinal(int n);
