// A pedigree laid out by ahnentafel numbers, written into the data files of the current
// directory for the tests of the ancestor charts: the person is number 1, the father of n is 2n
// and the mother 2n + 1. Each person has a given name and a surname of his own line (a father
// passes his surname on), a birth year (a christening instead for some), and a death or a
// burial for some, so that every fallback of the charts shows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "store/records.h"

struct AncestryFixture {
  std::map<std::uint32_t, RecordNumber> at;  // ahnentafel number -> record number
};

// Writes everybody of the first `generations` generations for whom `present` is true (number 1
// always; a parent only when the child is there). Each pair (a, b) of `siblings` makes b a
// brother or sister of a: b's parents are a's, so the couple above a stands twice in the
// pedigree and numbers 2b and 2b + 1 are not people of their own. The data files are closed on
// return. REQUIRES: the data files exist.
AncestryFixture build_ancestry_fixture(
    int generations, const std::function<bool(std::uint32_t)>& present,
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& siblings = {});

// A complete pedigree of `generations` generations of people called "Kin" (2^generations - 1
// of them, each couple married once with the one child), written as one change. Returns number 1.
// The data files are closed on return.
RecordNumber build_complete_pedigree(int generations);
