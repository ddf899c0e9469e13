// Modify Individual Information and Modify Marriage Information as a person uses them, on a
// generated family tree: people found by RIN and by a search, families by MRIN, through a
// parent and through a child, edited and saved. The files are read straight from their bytes
// after each save and must hold exactly what was typed, with the data set still sound.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "sample/sample_data.h"
#include "store/data_check.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/expect_sound.h"
#include "testing/program_session.h"
#include "testing/test_support.h"
#include "values/date.h"

namespace {

namespace il = indiv_layout;
namespace ml = marr_layout;

class MaintainSession : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test_sample_data_dir(300, 11); }

  void expect_sound() const { ::expect_sound(dir_); }

  // A married man, husband of one family of one to ten children, born on a known date.
  int family_man(const DataSetFiles& d) const {
    for (int n = 1; n <= d.people(); ++n) {
      IndividualRecord p = d.person(n);
      if (p.sex() != 'M' || p.own_marriage() == 0 ||
          date_is_empty(p.bytes().subspan(il::kBirth, 3)))
        continue;
      MarriageRecord m = d.marriage(p.own_marriage());
      int kids = d.child_count(m);
      if (m.husband() == n && m.wife() != 0 && m.husband_next_marriage() == 0 && kids >= 1 &&
          kids <= 10) {
        return n;
      }
    }
    return 0;
  }

  std::string dir_;
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

// The text of a screen row from column `col`, trailing blanks removed.
std::string from(const std::string& row, std::size_t col) {
  return row.size() > col ? row.substr(col) : std::string();
}

std::array<std::uint8_t, 4> packed_event(const char* text) {
  std::array<std::uint8_t, 4> out{};
  EXPECT_EQ(date_parse(text, out, kDateKindEvent), "");
  return out;
}

TEST_F(MaintainSession, ModifyIndividualByRinWithNewNamesDatesAndPlaces) {
  DataSetFiles d(dir_);
  const int p = family_man(d);
  ASSERT_NE(p, 0);
  const IndividualRecord before = d.person(p);
  const MarriageRecord family = d.marriage(before.own_marriage());
  const int names_before = d.names();

  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"2\" \"1\"");
  EXPECT_TRUE(has(s.screen(), "MODIFY INDIVIDUAL"));
  EXPECT_TRUE(has(s.screen(), "1. Know RIN"));
  EXPECT_TRUE(has(s.screen(), "2. Do not know RIN"));
  EXPECT_TRUE(has(s.screen(), "0. Return to Modify Data Menu"));
  s.keys("\"1\"");
  EXPECT_EQ(s.row(22), "Which RIN?");
  s.keys(quoted(std::to_string(p)) + " ENTER");
  EXPECT_EQ(from(s.row(2), 71), "RIN:" + std::to_string(p));
  EXPECT_EQ(from(s.row(0), 65), "(Modify)");
  // Surnames are shown in capitals, names carry their RIN.
  std::string wife_surname = d.name(d.person(family.wife()).surname());
  for (char& c : wife_surname) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(s.row(21).substr(0, 12), "Spouse name:");
  EXPECT_TRUE(has(s.row(21), wife_surname));
  EXPECT_EQ(s.row(22), "Is this the individual you want? (Y/N)");

  // A married man's sex is fixed: the first field is the surname.
  s.keys("\"Y\"");
  EXPECT_EQ(from(s.row(0), 65), "Husband");
  EXPECT_EQ(s.row(2).substr(0, 5), "Sex:M");
  EXPECT_EQ(s.cursor_row(), 2);
  EXPECT_EQ(s.cursor_col(), 17);

  // Given name 2: a new name, verified.
  s.keys("ENTER ENTER F10 \"Quillon\" ENTER");
  EXPECT_EQ(s.row(22), "Please verify name spelling:");
  s.keys("\"Quillon\" ENTER");
  // On through given 3 and the title to the birth date and its first place level.
  s.keys("ENTER ENTER F10 \"3 feb 1791\" ENTER F10 \"Quillhaven\" ENTER");
  s.keys("\"Quillhaven\" ENTER");
  EXPECT_EQ(s.row(5).substr(12, 16), "Date: 3 FEB 1791");
  s.keys("F1");
  EXPECT_EQ(s.row(22), "Would you like to create notes? (Y/N)");
  s.keys("\"N\"");
  EXPECT_TRUE(has(s.screen(), "MODIFY DATA MENU"));

  d.reload();
  ASSERT_EQ(d.names(), names_before + 2);
  EXPECT_EQ(d.name(names_before + 1), "Quillon");
  EXPECT_EQ(d.name(names_before + 2), "Quillhaven");
  IndividualRecord want = before;
  want.set_given2(static_cast<std::uint16_t>(names_before + 1));
  EventData birth = want.birth();
  std::array<std::uint8_t, 4> date = packed_event("3 FEB 1791");
  birth.date = {date[0], date[1], date[2]};
  birth.alt_year_offset = date[3];
  birth.place[0] = static_cast<std::uint16_t>(names_before + 2);
  want.set_birth(birth);
  EXPECT_EQ(d.person(p), want);
  EXPECT_EQ(d.people(), 300);
  s.end_input();
  expect_sound();
}

TEST_F(MaintainSession, ModifyIndividualFoundByASearch) {
  DataSetFiles d(dir_);
  const int p = family_man(d);
  ASSERT_NE(p, 0);
  const IndividualRecord before = d.person(p);
  // The people the search shows before him: every live record with both of his names among
  // its five (names match at any position unless exact matching is configured).
  auto holds = [](const IndividualRecord& r, std::uint16_t n) {
    return r.surname() == n || r.given1() == n || r.given2() == n || r.given3() == n ||
           r.title() == n;
  };
  int earlier = 0;
  for (int n = 1; n < p; ++n) {
    IndividualRecord r = d.person(n);
    if (!r.deleted() && holds(r, before.surname()) && holds(r, before.given1())) ++earlier;
  }

  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"2\" \"1\" \"2\"");
  EXPECT_EQ(from(s.row(0), 65), "(Search)");
  EXPECT_EQ(s.row(22), "Please input fields you wish to search on.");
  EXPECT_EQ(s.row(23), "F1 BEGIN SEARCH     F2 QUIT WITHOUT SEARCHING");
  s.keys("ENTER " + quoted(d.name(before.surname())) + " ENTER " + quoted(d.name(before.given1())) +
         " F1");
  for (int i = 0; i < earlier; ++i) {
    EXPECT_EQ(s.row(22), "Is this the individual you want? (Y/N)");
    s.keys("\"N\"");
    EXPECT_EQ(s.row(22), "Continue searching? (Y/N)");
    s.keys("\"Y\"");
  }
  EXPECT_EQ(from(s.row(2), 71), "RIN:" + std::to_string(p));
  s.keys("\"Y\"");
  EXPECT_EQ(from(s.row(0), 65), "Husband");
  // The ID number is the last field.
  s.keys("CTRL-END F10 \"Q-77\" F1 \"N\"");
  EXPECT_TRUE(has(s.screen(), "MODIFY DATA MENU"));
  d.reload();
  IndividualRecord want = before;
  want.set_id_number("Q-77");
  EXPECT_EQ(d.person(p), want);
  s.end_input();
  expect_sound();
}

TEST_F(MaintainSession, ModifyMarriageFoundByMrinParentAndChild) {
  DataSetFiles d(dir_);
  const int p = family_man(d);
  ASSERT_NE(p, 0);
  const int m = d.person(p).own_marriage();
  const MarriageRecord before = d.marriage(m);
  const int child = before.youngest_child();

  // The marriage screen visits the marriage date and the sealing date; a date left empty is
  // stored as the empty date the date parser gives (00 00 02).
  auto visited = [](MarriageRecord r) {
    for (std::size_t at : {ml::kMarriage, ml::kSealing}) {
      if (r.bytes()[at] == 0 && r.bytes()[at + 1] == 0 && r.bytes()[at + 2] < 2)
        r.bytes()[at + 2] = 2;
    }
    return r;
  };

  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"2\" \"2\"");
  EXPECT_TRUE(has(s.screen(), "MODIFY MARRIAGE INFORMATION"));
  EXPECT_TRUE(has(s.screen(), "SEARCH FOR FAMILY"));
  EXPECT_TRUE(has(s.screen(), "0. Return to Modify Data Menu"));

  // By MRIN: the divorce flag (after the date, four levels, the sealing date and temple).
  s.keys("\"1\"");
  EXPECT_EQ(s.row(22), "Which MRIN?");
  s.keys(quoted(std::to_string(m)) + " ENTER");
  EXPECT_EQ(s.row(0).substr(26), "FAMILY NUMBER:" + std::to_string(m));
  EXPECT_EQ(s.row(22), "Is this the family you want? (Y/N)");
  s.keys("\"Y\"");
  EXPECT_EQ(s.row(7), "MRIN:" + std::to_string(m));
  s.keys("ENTER ENTER ENTER ENTER ENTER ENTER ENTER \"Y\" F1");
  EXPECT_TRUE(has(s.screen(), "MODIFY DATA MENU"));
  d.reload();
  MarriageRecord want = visited(before);
  want.set_divorced('Y');
  EXPECT_EQ(d.marriage(m), want);
  expect_sound();

  // Through the husband: his one marriage, no list; the divorce flag back to N.
  s.keys("\"2\" \"2\"");
  s.keys(quoted(std::to_string(p)) + " ENTER \"Y\"");
  EXPECT_EQ(s.row(0).substr(26), "FAMILY NUMBER:" + std::to_string(m));
  s.keys("\"Y\" ENTER ENTER ENTER ENTER ENTER ENTER ENTER \"N\" F1");
  d.reload();
  want.set_divorced('N');
  EXPECT_EQ(d.marriage(m), want);
  expect_sound();

  // Through a child: a new marriage place, verified into the dictionary.
  const int names_before = d.names();
  s.keys("\"2\" \"4\"");
  s.keys(quoted(std::to_string(child)) + " ENTER \"Y\"");
  EXPECT_EQ(s.row(0).substr(26), "FAMILY NUMBER:" + std::to_string(m));
  s.keys("\"Y\" ENTER F10 \"Quillbury\" ENTER \"Quillbury\" ENTER F1");
  EXPECT_TRUE(has(s.screen(), "MODIFY DATA MENU"));
  d.reload();
  ASSERT_EQ(d.names(), names_before + 1);
  EventData place = want.marriage();
  place.place[0] = static_cast<std::uint16_t>(names_before + 1);
  want.set_marriage(place);
  EXPECT_EQ(d.marriage(m), want);
  EXPECT_EQ(d.marriages(), 64);
  s.end_input();
  expect_sound();
}

}  // namespace

namespace {

// The first live person from record 1 on whose birth date matches the typed year.
int first_born_in(const DataSetFiles& d, const std::string& year) {
  std::array<std::uint8_t, 4> wanted = packed_event(year.c_str());
  for (int n = 1; n <= d.people(); ++n) {
    IndividualRecord r = d.person(n);
    if (!r.deleted() && date_matches(r.bytes().subspan(il::kBirth, 4), wanted)) return n;
  }
  return 0;
}

}  // namespace

TEST_F(MaintainSession, SearchBySurnameAloneAndByBirthYearAlone) {
  DataSetFiles d(dir_);
  const int p = family_man(d);
  ASSERT_NE(p, 0);
  const IndividualRecord man = d.person(p);
  // By surname alone: the first person holding that name anywhere among the five is shown.
  int first_named = 0;
  for (int n = 1; n <= d.people() && first_named == 0; ++n) {
    IndividualRecord r = d.person(n);
    std::uint16_t s = man.surname();
    if (!r.deleted() && (r.surname() == s || r.given1() == s || r.given2() == s ||
                         r.given3() == s || r.title() == s)) {
      first_named = n;
    }
  }
  // By birth year alone: the year of his birth, typed as a year.
  const std::string year = date_format(man.bytes().subspan(il::kBirth, 3), 4, false);
  const int first_born = first_born_in(d, year);
  ASSERT_NE(first_born, 0);

  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"2\" \"1\" \"2\"");
  s.keys("ENTER " + quoted(d.name(man.surname())) + " F1");
  EXPECT_EQ(s.row(22), "Is this the individual you want? (Y/N)");
  EXPECT_EQ(from(s.row(2), 71), "RIN:" + std::to_string(first_named));
  s.keys("\"N\"");
  EXPECT_EQ(s.row(22), "Continue searching? (Y/N)");
  s.keys("\"N\"");
  s.keys("\"2\"");
  // Sex, surname, three given names and the title come before the birth date.
  s.keys("ENTER ENTER ENTER ENTER ENTER ENTER " + quoted(year) + " F1");
  EXPECT_EQ(s.row(22), "Is this the individual you want? (Y/N)");
  EXPECT_EQ(from(s.row(2), 71), "RIN:" + std::to_string(first_born));
  s.keys("\"N\"");
  s.keys("\"N\"");
  s.end_input();
  expect_sound();
}
