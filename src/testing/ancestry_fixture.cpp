/*
 * Writes pedigrees into the data files, where the parents of number n are 2n and 2n + 1. One
 * builder picks who exists, lets person_for write a varied record for each, then joins couples to
 * children in a second pass. The other works out all record numbers and links beforehand and
 * writes finished records directly. Both gather their writes under one DataChange, commit it, and
 * only then close the data files.
 */
#include "testing/ancestry_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>

#include "store/journal.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "testing/family_builder.h"
#include "testing/named_people.h"
#include "values/date.h"

namespace {

constexpr std::array<const char*, 8> kMen = {"Henry", "George", "Samuel", "Thomas",
                                             "Peter", "Isaac",  "Walter", "Hugh"};
constexpr std::array<const char*, 8> kWomen = {"Clara", "Alice", "Ellen", "Agnes",
                                               "Ruth",  "Jane",  "Maud",  "Edith"};
constexpr std::array<const char*, 16> kSurnames = {
    "Abbot", "Baker", "Carter", "Dawes", "Ellis", "Frost", "Gray",  "Hale",
    "Irwin", "Judd",  "Keene",  "Lowe",  "Mason", "Noble", "Olney", "Pratt"};

EventData event_in(int year) {
  EventData e;
  std::array<std::uint8_t, 4> packed{};
  EXPECT_EQ(date_parse(std::to_string(year), packed, kDateKindEvent), "");
  e.date = {packed[0], packed[1], packed[2]};
  e.alt_year_offset = packed[3];
  return e;
}

RecordNumber person_for(std::uint32_t n) {
  const int depth = std::bit_width(n) - 1;
  // Dropping the trailing zero bits follows the father links down to where the line starts: 12, 6
  // and 3 all give 3, hence "Dawes".
  const std::uint32_t line = n >> std::countr_zero(n);  // fathers pass the surname on
  const bool man = n % 2 == 0 || n == 1;
  const RecordNumber r = build_person(man ? 'M' : 'F');
  IndividualBuffer b;
  EXPECT_TRUE(indiv_read(b, r));
  b.record.set_given1(name_add((man ? kMen : kWomen)[(n / 2) % kMen.size()]));
  b.record.set_surname(name_add(kSurnames[line % kSurnames.size()]));
  // Each generation lies 27 years back and n % 4 spreads the years within it: 6 has depth 2 and is
  // born in 1990 - 54 - 2 = 1934. A parent comes out 25 to 29 years older than the child.
  const int born = 1990 - 27 * depth - static_cast<int>(n % 4);
  if (n % 5 == 3) {
    b.record.set_christening(event_in(born));
  } else {
    b.record.set_birth(event_in(born));
  }
  // The two tests overlap: 9, born in 1908, gets a death in 1968 and a burial in 1978, while 7
  // gets neither.
  if (n % 3 == 0) b.record.set_death(event_in(born + 60));
  if (n % 4 == 1 && n != 1) b.record.set_burial(event_in(born + 70));
  EXPECT_TRUE(indiv_write(b, r));
  return r;
}

}  // namespace

AncestryFixture build_ancestry_fixture(
    int generations, const std::function<bool(std::uint32_t)>& present,
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& siblings) {
  AncestryFixture f;
  DataChange change;                                  // one journal sync for the whole pedigree
  std::map<std::uint32_t, std::uint32_t> sibling_of;  // b -> a
  std::map<std::uint32_t, std::vector<std::uint32_t>> brothers;
  for (const auto& [a, b] : siblings) {
    sibling_of[b] = a;
    brothers[a].push_back(b);
  }
  // Who stands in the pedigree: number 1, then each parent of somebody there whose parents are
  // his own.
  const std::uint32_t end = std::uint32_t{1} << generations;
  // Rising order settles n / 2 before n is looked at. A number in sibling_of may be present
  // itself, but nobody above it is created.
  for (std::uint32_t n = 1; n < end; ++n) {
    const bool child_there = n == 1 || (f.at.count(n / 2) && !sibling_of.count(n / 2));
    if (child_there && (n == 1 || present(n))) f.at[n] = person_for(n);
  }
  // Only numbers below end / 2 have parents within range: 1 to 3 of the 7 in three generations. A
  // sibling number is skipped because it joins the family of the number it is paired with.
  for (std::uint32_t n = 1; n < end / 2; ++n) {
    if (!f.at.count(n) || sibling_of.count(n)) continue;
    const bool father = f.at.count(2 * n) != 0;
    const bool mother = f.at.count(2 * n + 1) != 0;
    if (!father && !mother) continue;
    std::vector<RecordNumber> children = {f.at[n]};
    for (std::uint32_t b : brothers[n]) {
      if (f.at.count(b)) children.push_back(f.at[b]);
    }
    (void)build_family_of(father ? f.at[2 * n] : kNoRecord, mother ? f.at[2 * n + 1] : kNoRecord,
                          children);
  }
  EXPECT_TRUE(change.commit());
  EXPECT_TRUE(data_close_all());
  return f;
}

RecordNumber build_complete_pedigree(int generations) {
  EXPECT_TRUE(indiv_open(false) && marr_open(false));
  // Base plus k gives the record of person k, and of the family whose child is k, so links can be
  // set before their targets are written.
  const auto people = static_cast<RecordNumber>(ubeof(data_files.indiv) - 1);
  const auto families = static_cast<RecordNumber>(ubeof(data_files.marr) - 1);
  const std::uint32_t count = (std::uint32_t{1} << generations) - 1;
  journal_set_durable(false);  // thousands of records: no sync is worth waiting for here
  DataChange change;
  const std::uint16_t given = name_add("Kin");
  for (std::uint32_t k = 1; k <= count; ++k) {
    IndividualBuffer p;
    p.record.set_given1(given);
    p.record.set_sex(k == 1 || k % 2 == 0 ? 'M' : 'F');
    // In three generations, 5 is a spouse in family 2 and has no parents, as 5 is above count / 2
    // = 3.
    if (k > 1) p.record.set_own_marriage(static_cast<RecordNumber>(families + k / 2));
    if (k <= count / 2) p.record.set_parents_marriage(static_cast<RecordNumber>(families + k));
    EXPECT_TRUE(indiv_write(p, static_cast<RecordNumber>(people + k)));
  }
  for (std::uint32_t k = 1; k <= count / 2; ++k) {
    MarriageBuffer m;
    m.record.set_husband(static_cast<RecordNumber>(people + 2 * k));
    m.record.set_wife(static_cast<RecordNumber>(people + 2 * k + 1));
    m.record.set_youngest_child(static_cast<RecordNumber>(people + k));
    EXPECT_TRUE(marr_write(m, static_cast<RecordNumber>(families + k)));
  }
  EXPECT_TRUE(change.commit());
  journal_set_durable(true);
  EXPECT_TRUE(data_close_all());
  return static_cast<RecordNumber>(people + 1);
}
