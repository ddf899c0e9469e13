/*
 * Writes a fixed pedigree in three passes: the people with their own events, then the families
 * with their marriage details, and last the ordinances of the root person. People must come before
 * families because a family is built from record numbers. Each later change reads the record
 * afresh and writes it back whole, so that links made in the meantime are kept. Dates are given as
 * text and packed by date_parse, and a text it rejects fails the test.
 */
#include "testing/pedigree_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "store/name_dictionary.h"
#include "testing/family_builder.h"
#include "values/date.h"

namespace {

// An event with its date and its places from the smallest to the largest. An empty place still
// takes up its level, with name number 0, so the larger places after it keep their positions.
EventData event(const char* date, std::initializer_list<const char*> places = {}) {
  EventData e;
  std::array<std::uint8_t, 4> packed{};
  EXPECT_EQ(date_parse(date, packed, kDateKindEvent), "") << date;
  std::copy_n(packed.begin(), 3, e.date.begin());
  e.alt_year_offset = packed[3];
  std::size_t level = 0;
  for (const char* p : places) e.place[level++] = *p != '\0' ? name_add(p) : 0;
  return e;
}

// Ordinances take a three-byte date, without the fourth byte an event has. `kind` tells date_parse
// which ordinance is meant; words such as "BIC" and "SUBMITTED" go through here as well as years.
PackedDateBytes ordinance(const char* text, int kind) {
  std::array<std::uint8_t, 3> packed{};
  EXPECT_EQ(date_parse(text, packed, kind), "") << text;
  return packed;
}

// An empty text means that the event is not recorded, so a caller names just the events a person
// has. The one place serves all of them.
struct Events {
  const char* birth = "";
  const char* christening = "";
  const char* death = "";
  const char* burial = "";
  const char* place = "";
};

// The record is read back after build_person so that only names and events are added to it. John's
// birth and death, for example, both get Ipswich, Essex, Massachusetts, USA, while his christening
// and burial stay unset.
RecordNumber person(const char* given, const char* surname, char sex, const Events& e) {
  const RecordNumber n = build_person(sex);
  IndividualBuffer p;
  EXPECT_TRUE(indiv_read(p, n));
  p.record.set_given1(name_add(given));
  p.record.set_surname(name_add(surname));
  const std::initializer_list<const char*> where = {e.place, "Essex", "Massachusetts", "USA"};
  if (*e.birth) p.record.set_birth(event(e.birth, where));
  if (*e.christening) p.record.set_christening(event(e.christening, where));
  if (*e.death) p.record.set_death(event(e.death, where));
  if (*e.burial) p.record.set_burial(event(e.burial, where));
  EXPECT_TRUE(indiv_write(p, n));
  return n;
}

void set_marriage(RecordNumber m, const char* date, const char* place, char divorced,
                  const char* sealing = "") {
  MarriageBuffer b;
  // The family is already linked when its marriage is filled in; reading it first keeps the
  // spouses and children that build_family stored.
  ASSERT_TRUE(marr_read(b, m));
  b.record.set_marriage(event(date, {place, "Essex", "Massachusetts", "USA"}));
  b.record.set_divorced(divorced);
  if (*sealing) b.record.set_sealing({ordinance(sealing, kDateKindSealSpouse), 0});
  ASSERT_TRUE(marr_write(b, m));
}

}  // namespace

PedigreeFixture build_pedigree_fixture() {
  PedigreeFixture f;
  f.peter = person("Peter", "Adams", 'M', {.birth = "1760", .place = "Ipswich"});
  f.ruth = person("Ruth", "Dean", 'F', {.birth = "ABT 1762", .place = "Ipswich"});
  f.john =
      person("John", "Adams", 'M', {.birth = "3 FEB 1790", .death = "1850", .place = "Ipswich"});
  f.mary = person("Mary", "Clark", 'F', {.birth = "1792", .place = "Rowley"});
  f.samuel = person("Samuel", "Adams", 'M',
                    {.birth = "14 JUN 1815", .death = "9 SEP 1880", .place = "Salem"});
  f.ellen = person("Ellen", "Adams", 'F', {.birth = "1818", .death = "1890", .place = "Salem"});
  f.william = person("William", "Brown", 'M', {.birth = "1788", .place = "Lynn"});
  f.jane = person("Jane", "Ford", 'F', {.birth = "1790", .place = "Lynn"});
  f.thomas =
      person("Thomas", "Brown", 'M', {.birth = "1812", .death = "AFT 1870", .place = "Lynn"});
  f.george =
      person("George", "Adams", 'M', {.birth = "2 JAN 1845", .death = "1920", .place = "Salem"});
  f.alice = person("Alice", "Brown", 'F',
                   {.christening = "4 MAY 1847", .burial = "1925", .place = "Lynn"});
  f.henry =
      person("Henry", "Adams", 'M', {.birth = "12 MAR 1870", .death = "1950", .place = "Boston"});
  f.clara = person("Clara", "Bell", 'F', {.birth = "1872", .place = "Boston"});

  set_marriage(build_family(f.peter, f.ruth, {f.john}), "1785", "Ipswich", 'N');
  set_marriage(build_family(f.john, f.mary, {f.samuel, f.ellen}), "1812", "Rowley", 'N');
  set_marriage(build_family(f.william, f.jane, {f.thomas}), "1810", "Lynn", 'N');
  set_marriage(build_family(f.samuel, kNoRecord, {f.george}), "1843", "Salem", 'N');
  set_marriage(build_family(f.thomas, f.ellen, {f.alice}), "1840", "Salem", 'Y');
  set_marriage(build_family(f.george, f.alice, {f.henry}), "1868", "Lynn", 'N', "SUBMITTED");
  f.marriage = build_family(f.henry, f.clara);
  set_marriage(f.marriage, "6 JUN 1895", "Boston", 'N', "1900");

  // Written last, so that the others keep their numbers: Peter's father, a sixth generation.
  f.isaac = person("Isaac", "Adams", 'M', {.birth = "1731", .place = "Ipswich"});
  set_marriage(build_family(f.isaac, kNoRecord, {f.peter}), "1758", "Ipswich", 'N');

  // Henry is read only now, after his parents' family and his own were built. A copy taken earlier
  // would wipe out those links when written back.
  IndividualBuffer h;
  EXPECT_TRUE(indiv_read(h, f.henry));
  h.record.set_baptism({ordinance("1878", kDateKindBaptism), 0});
  h.record.set_endowment({ordinance("SUBMITTED", kDateKindEndowment), 0});
  h.record.set_sealed_to_parents({ordinance("BIC", kDateKindSealParents), 0});
  EXPECT_TRUE(indiv_write(h, f.henry));
  data_close_all();
  return f;
}
