/*
 * Builds a fixed set of families for report tests out of small steps that each write a complete
 * record. People come first, then the marriages that link them, and then further events, which are
 * added by reading a stored record, changing it and writing it back so that its links survive.
 * FamilyPrintTest prepares the directory, settings and data files before it builds the families,
 * and closes the files again so that a test starts with none open.
 */
#include "testing/family_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/config_block.h"
#include "base/format.h"
#include "console/field_format.h"
#include "maintain/family_links.h"
#include "store/name_dictionary.h"
#include "store/name_dictionary_screen.h"
#include "store/patron_file.h"
#include "testing/family_builder.h"
#include "values/date.h"

// An empty date leaves the date fields as EventData sets them. An empty place still uses up its
// level: in "Bristol", "Gloucester", "", "England" the third level gets 0 and England stays at
// index 3.
EventData fixture_event(const char* date, std::initializer_list<const char*> places) {
  EventData e;
  if (*date != '\0') {
    std::array<std::uint8_t, 4> out{};
    EXPECT_EQ(date_parse(date, out, kDateKindEvent), "") << date;
    e.date = {out[0], out[1], out[2]};
    e.alt_year_offset = out[3];
  }
  std::size_t level = 0;
  for (const char* p : places) e.place[level++] = *p != '\0' ? name_add(p) : 0;
  return e;
}

// Unlike an event, an ordinance always has its date parsed, into three bytes with no alternate
// year offset. The kind goes to date_parse along with words such as "CLEARED" or "STILLBORN".
OrdinanceData fixture_ordinance(const char* date, const char* temple, int kind) {
  OrdinanceData o;
  std::array<std::uint8_t, 3> out{};
  EXPECT_EQ(date_parse(date, out, kind), "") << date;
  o.date = out;
  if (*temple != '\0') o.temple = name_add(temple);
  return o;
}

RecordNumber fixture_person(const char* given, const char* surname, char sex, const char* born,
                            std::initializer_list<const char*> place) {
  IndividualBuffer p;
  p.number = indiv_alloc();
  EXPECT_NE(p.number, kNoRecord);
  p.record.set_surname(name_add(surname));
  if (*given != '\0') p.record.set_given1(name_add(given));
  p.record.set_sex(sex);
  p.record.set_birth(fixture_event(born, place));
  EXPECT_TRUE(indiv_write(p, p.number));
  return p.number;
}

void fixture_change(RecordNumber n, const std::function<void(IndividualRecord&)>& how) {
  IndividualBuffer p;
  // A failed read returns here, before a blank record could be changed and written over individual
  // n.
  ASSERT_TRUE(indiv_read(p, n));
  how(p.record);
  ASSERT_TRUE(indiv_write(p, n));
}

RecordNumber fixture_family(RecordNumber husband, RecordNumber wife,
                            std::initializer_list<RecordNumber> children, const EventData& when) {
  const RecordNumber m = build_family(husband, wife, children);
  MarriageBuffer b;
  // build_family has already stored the spouse and child links in this record, so it is read back;
  // writing a fresh buffer would erase them.
  EXPECT_TRUE(marr_read(b, m));
  b.record.set_marriage(when);
  EXPECT_TRUE(marr_write(b, m));
  return m;
}

FixtureFamilies fixture_families() {
  FixtureFamilies out;
  // A function pointer carries no default arguments, which is why the calls below spell out even
  // an empty place list.
  const auto person = &fixture_person;
  const auto event = &fixture_event;
  const auto ordinance = &fixture_ordinance;
  // The order of creation decides the record numbers: in an empty data set Richard is 1, James 10,
  // William 11, Ruth 12 and the Brook children 13 to 26. A person inserted earlier would shift all
  // the later ones.
  const RecordNumber father = person("Richard", "Ashby", 'M', "1790", {});
  const RecordNumber mother = person("Mary", "Cole", 'F', "ABT 1795", {});
  const RecordNumber thomas =
      person("Thomas", "Ashby", 'M', "12 MAR 1820", {"Bristol", "Gloucester", "", "England"});
  const RecordNumber sarah = person("Sarah", "Lane", 'F', "ABT 1824", {"Bath", "Somerset"});
  const RecordNumber anna = person("Anna", "Ashby", 'F', "3 APR 1846", {"Bristol"});
  const RecordNumber henry = person("Henry", "Ashby", 'M', "", {});
  const RecordNumber infant = person("", "Ashby", 'M', "1850", {});
  const RecordNumber george = person("George", "Fox", 'M', "1840", {});
  const RecordNumber ellen = person("Ellen", "Price", 'F', "1830", {});
  const RecordNumber james = person("James", "Webb", 'M', "1838", {});
  (void)fixture_family(father, mother, {thomas});
  out.ashby = fixture_family(thomas, sarah, {anna, henry, infant},
                             event("5 JUN 1845", {"Bristol", "Gloucester", "", "England"}));
  (void)fixture_family(thomas, ellen, {}, event("1862", {}));
  (void)fixture_family(george, anna, {}, event("1866", {}));
  (void)fixture_family(james, anna, {}, event("1870", {}));
  fixture_change(thomas, [&](IndividualRecord& r) {
    r.set_christening(event("20 MAR 1820", {"Bristol"}));
    r.set_death(event("BEF 1880", {"Bath", "Somerset"}));
    r.set_burial(event("1880", {"Bath"}));
    r.set_baptism(ordinance("1 JAN 1900", "LOGAN", kDateKindBaptism));
    r.set_endowment(ordinance("CLEARED", "", kDateKindEndowment));
  });
  // Henry was created with an empty birth date, so these two events are the only dated ones he
  // has.
  fixture_change(henry, [&](IndividualRecord& r) {
    r.set_christening(event("9 SEP 1848", {"Bristol"}));
    r.set_burial(event("1849", {"Bristol"}));
  });
  fixture_change(infant, [&](IndividualRecord& r) {
    r.set_baptism(ordinance("STILLBORN", "", kDateKindBaptism));
  });
  MarriageBuffer m;
  EXPECT_TRUE(marr_read(m, out.ashby));
  m.record.set_sealing(ordinance("2 FEB 1902", "SLAKE", kDateKindSealSpouse));
  EXPECT_TRUE(marr_write(m, out.ashby));

  const RecordNumber brook = person("William", "Brook", 'M', "1750/51", {"Boston"});
  const RecordNumber ruth = person("Ruth", "Gray", 'F', "1755", {});
  constexpr const char* kGiven[] = {"Abel", "Bess",  "Cyrus", "Dora", "Eli",  "Faith", "Gideon",
                                    "Hope", "Isaac", "Joy",   "Kirk", "Leah", "Moses", "Nell"};
  std::vector<RecordNumber> kids;
  // Sexes alternate and births are a year apart, from Abel in 1776 to Nell in 1789. The limit must
  // match the number of names in kGiven.
  for (int i = 0; i < 14; ++i) {
    kids.push_back(person(kGiven[i], "Brook", i % 2 == 0 ? 'M' : 'F',
                          str_printf("%d", 1776 + i).c_str(), {"Concord", "Middlesex"}));
  }
  out.brook = fixture_family(brook, ruth, {}, event("1775", {"Boston"}));
  LinkChanges changes;
  // The family starts without children. Linking each one as the youngest, in birth order, and
  // committing before the next builds the chain through the link code rather than by hand.
  for (RecordNumber c : kids) {
    EXPECT_EQ(child_link_youngest(changes, out.brook, c), LinkResult::kDone);
    EXPECT_TRUE(changes.commit());
  }

  PatronRecord patron;
  patron.patron_name = "Margaret Ashby";
  patron.address1 = "12 Mill Lane";
  patron.address2 = "Bristol";
  patron.address3 = "England";
  patron.telephone = "0117 555 0101";
  patron.stake = "Bristol Stake";
  patron.stake_unit = "512";
  PatronBytes bytes{};
  patron_encode(patron, bytes);
  EXPECT_TRUE(patron_write(bytes));
  return out;
}

void FamilyPrintTest::SetUp() {
  PrintTest::SetUp();
  name_register_field_types();
  field_format_register_types();
  ::setenv("QLN_TODAY", "2026-01-02", 1);
  // The data files are created in the current directory, so this must come before
  // data_files_create and fixture_families.
  usetdir(dir_);
  ASSERT_TRUE(data_files_create());
  start_rin = 1;
  start_mrin = 1;
  config().set_flag(cfg::kPrintRins, true);
  config().set_flag(cfg::kPrintIdNumbers, false);
  config().set_flag(cfg::kUppercaseSurnames, false);
  config().set_flag(cfg::kShowOrdinanceFields, true);
  families_ = fixture_families();
  data_close_all();
}

void FamilyPrintTest::TearDown() {
  data_close_all();
  // The flags set in SetUp live in the shared configuration and would otherwise carry over into
  // the next test.
  config_reset();
  PrintTest::TearDown();
}
