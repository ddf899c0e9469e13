/*
 * Fills an empty data set with many individuals in a single write. The names go into the
 * dictionary first, then each record is laid out in memory with the numbers the dictionary
 * returned, and the whole block is written at once. The two name functions use the builder's own
 * arithmetic, so a test can tell person k's name without reading a record.
 */
#include "testing/many_people.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

constexpr std::array<const char*, 26> kSurnames = {
    "Abbott", "Brown",  "Carter",  "Dalton",  "Ellis",  "Fisher", "Grant",  "Hughes", "Irving",
    "Jensen", "Keller", "Lambert", "Morgan",  "Nash",   "Owens",  "Parker", "Quinn",  "Reed",
    "Sutton", "Turner", "Upton",   "Vaughan", "Walker", "Xavier", "Young",  "Zimmer"};
constexpr std::array<const char*, 8> kGiven = {"Anna", "Bert",  "Clara", "David",
                                               "Emma", "Franz", "Greta", "Hans"};

}  // namespace

const char* many_people_surname(std::uint32_t k) { return kSurnames[(k - 1) % kSurnames.size()]; }
// The given name moves on only after a full round of 26 surnames: person 27 is Bert Abbott, and
// person 209 is Anna Abbott again, since there are 26 * 8 = 208 pairs. k starts at 1; 0 would wrap
// round in the unsigned subtraction.
const char* many_people_given(std::uint32_t k) {
  return kGiven[((k - 1) / kSurnames.size()) % kGiven.size()];
}

void build_many_people(std::uint32_t count) {
  std::array<std::uint16_t, kSurnames.size()> surnames{};
  std::array<std::uint16_t, kGiven.size()> given{};
  for (std::size_t i = 0; i < kSurnames.size(); ++i) surnames[i] = name_add(kSurnames[i]);
  for (std::size_t i = 0; i < kGiven.size(); ++i) given[i] = name_add(kGiven[i]);
  std::vector<std::uint8_t> block;
  block.reserve(std::size_t{count} * indiv_layout::kSize);
  for (std::uint32_t k = 1; k <= count; ++k) {
    IndividualRecord r;
    r.set_surname(surnames[(k - 1) % kSurnames.size()]);
    r.set_given1(given[((k - 1) / kSurnames.size()) % kGiven.size()]);
    r.set_sex(k % 7 == 0 ? 'F' : 'M');
    block.insert(block.end(), r.bytes().begin(), r.bytes().end());
  }
  ASSERT_TRUE(indiv_open(false));
  ASSERT_TRUE(ubwrite_many(data_files.indiv, block, 1));
  data_close_all();
}
