// A data set of many people made in one stroke, for the tests that need the most individuals a
// file or an index can hold: the people are written to indiv2.dat as one block of records, their
// names taken from a small dictionary (a surname for every letter of the alphabet and a few
// given names), with no dates and no families.
#pragma once

#include <cstdint>

// Appends `count` individuals to the empty indiv2.dat of the current data directory. Person k
// (from 1) has surname number (k - 1) mod 26 of the dictionary, "Aaron", ..., "Zachary" by
// initial, and a given name by k div 26; every seventh is a woman. The data files are closed on
// return. REQUIRES: an empty data set (data_files_create), count <= 65535.
void build_many_people(std::uint32_t count);

// The surname person k has, and the given name.
const char* many_people_surname(std::uint32_t k);
const char* many_people_given(std::uint32_t k);
