// Pedigree Search as a person uses it, on a generated family tree of 300 people: the browser
// starts at the configured RIN and walks to father, mother, spouse and children, finds people by
// MRIN, RIN and search, edits in place, shows the information screens and leaves. What the
// screens show is checked against the data files' bytes; whole screens against golden files.
//
// The golden screens are tests/e2e/testdata/pedigree_*.txt. To write them again after an intended
// change of a screen (or of the sample generator), run the test with QLN_UPDATE_GOLDEN=1 in the
// environment and review the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "sample/sample_data.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The display name of individual n as the browser shows it with the delivered configuration:
// given names, the surname in capitals, the title, and "-RIN" (computed from the bytes alone).
std::string shown_name(const DataSetFiles& d, int n) {
  const IndividualRecord p = d.person(n);
  std::string text;
  for (std::uint16_t part : {p.given1(), p.given2(), p.given3()}) {
    if (part != 0) text += d.name(part) + " ";
  }
  text += upper(d.name(p.surname()));
  if (p.title() != 0) text += " " + d.name(p.title());
  return text + "-" + std::to_string(n);
}

std::string from(const std::string& row, std::size_t col) { return test_row_from(row, col); }

// True when the row shows `text` from column `col`.
bool shows(const std::string& row, std::size_t col, const std::string& text) {
  return from(row, col).compare(0, text.size(), text) == 0;
}

// A left click on a cell, while the program waits for input.
void click(ProgramSession& s, int row, int col) {
  s.host().queue_click(row, col, 0);
  s.keys("");
}

class PedigreeSession : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test_sample_data_dir(300, 11); }

  // A man with both parents, in one marriage with a wife and two to ten children.
  int family_man(const DataSetFiles& d) const {
    for (int n = 1; n <= d.people(); ++n) {
      const IndividualRecord p = d.person(n);
      if (p.sex() != 'M' || p.own_marriage() == 0 || p.parents_marriage() == 0) continue;
      const MarriageRecord parents = d.marriage(p.parents_marriage());
      const MarriageRecord m = d.marriage(p.own_marriage());
      const int kids = d.child_count(m);
      if (parents.husband() != 0 && parents.wife() != 0 && m.husband() == n && m.wife() != 0 &&
          m.husband_next_marriage() == 0 && kids >= 2 && kids <= 10) {
        return n;
      }
    }
    return 0;
  }

  // Starts QLN with the browser set to start at RIN `rin` and opens Pedigree Search.
  void start(ProgramSession& s, std::uint32_t rin) {
    config().set_u32(cfg::kPedigreeStartRin, rin);
    s.keys("ENTER \"4\"");
  }

  std::string dir_;
};

TEST_F(PedigreeSession, WalksToFatherMotherSpouseAndChildFromTheConfiguredRin) {
  DataSetFiles d(dir_);
  const int p = family_man(d);
  ASSERT_NE(p, 0);
  const IndividualRecord person = d.person(p);
  const MarriageRecord parents = d.marriage(person.parents_marriage());
  const MarriageRecord family = d.marriage(person.own_marriage());
  const std::vector<int> kids = d.children(person.own_marriage());

  ProgramSession s({"qln"}, dir_);
  start(s, static_cast<std::uint32_t>(p));
  EXPECT_TRUE(shows(s.row(2), 0, shown_name(d, p)));
  EXPECT_EQ(from(s.row(1), 44), shown_name(d, parents.husband()));
  EXPECT_EQ(from(s.row(5), 44), shown_name(d, parents.wife()));
  EXPECT_TRUE(shows(s.row(6), 0, shown_name(d, family.wife())));
  EXPECT_TRUE(shows(s.row(5), 7, "--SPOUSE--  MRIN:" + std::to_string(person.own_marriage())));
  EXPECT_EQ(from(s.row(4), 64), "MRIN:" + std::to_string(person.parents_marriage()));
  for (std::size_t i = 0; i < kids.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(from(s.row(11 + static_cast<int>(i)), 0),
              (i < 9 ? " " : "") + std::to_string(i + 1) + "-" + shown_name(d, kids[i]));
  }
  expect_test_golden(s.screen(), "pedigree_start.txt");

  struct Move {
    const char* keys;
    int person;  // expected at row 2
  };
  const Move moves[] = {
      {"\"F\"", parents.husband()},
      {"\"S\"", parents.wife()},  // the father's spouse is the mother
      {"\"C\"", 0},               // asks for the child number
      {"\"M\"", parents.wife()},
  };
  s.keys(moves[0].keys);
  EXPECT_TRUE(has(s.row(2), shown_name(d, moves[0].person)));
  s.keys(moves[1].keys);
  EXPECT_TRUE(has(s.row(2), shown_name(d, moves[1].person)));
  // Back to the person through the children of the parents.
  const std::vector<int> siblings = d.children(person.parents_marriage());
  const auto at = std::find(siblings.begin(), siblings.end(), p);
  ASSERT_NE(at, siblings.end());
  if (siblings.size() > 1) {
    s.keys(moves[2].keys);
    EXPECT_EQ(s.row(22), "Please input the child number:");
    s.keys(quoted(std::to_string(at - siblings.begin() + 1)) + " ENTER");
  } else {
    s.keys(moves[2].keys);
  }
  EXPECT_TRUE(has(s.row(2), shown_name(d, p)));
  s.keys(moves[3].keys);
  EXPECT_TRUE(has(s.row(2), shown_name(d, moves[3].person)));
  // A child of the person's own family, and a number past the children.
  s.keys("\"C\" " + quoted(std::to_string(at - siblings.begin() + 1)) + " ENTER");
  EXPECT_TRUE(has(s.row(2), shown_name(d, p)));
  s.keys("\"C\" \"99\" ENTER");
  EXPECT_EQ(s.row(22), "No such child. Press <Return>");
  s.keys("ENTER \"C\" \"2\" ENTER");
  EXPECT_TRUE(has(s.row(2), shown_name(d, kids[1])));
  // X leaves for the main menu.
  s.keys("\"X\"");
  EXPECT_TRUE(has(s.screen(), "MAIN MENU"));
}

TEST_F(PedigreeSession, FindsByMrinRinAndSearchAndEditsInPlace) {
  DataSetFiles d(dir_);
  const int p = family_man(d);
  ASSERT_NE(p, 0);
  const IndividualRecord person = d.person(p);
  const int mrin = person.parents_marriage();
  const MarriageRecord parents = d.marriage(mrin);

  ProgramSession s({"qln"}, dir_);
  start(s, 1);
  s.keys("\"N\"");
  s.keys(quoted(std::to_string(mrin)) + " ENTER");
  EXPECT_TRUE(has(s.screen(), "Is this the family you want?"));
  s.keys("\"Y\"");
  EXPECT_TRUE(has(s.row(2), shown_name(d, parents.husband())));
  // The family found is the one shown with him.
  EXPECT_TRUE(shows(s.row(5), 7, "--SPOUSE--  MRIN:" + std::to_string(mrin)));

  s.keys("\"R\"");
  EXPECT_EQ(s.row(22), "Which RIN?");
  s.keys(quoted(std::to_string(p)) + " ENTER \"Y\"");
  EXPECT_TRUE(has(s.row(2), shown_name(d, p)));

  // A search with no criteria finds record 1 first.
  s.keys("\"H\"");
  EXPECT_TRUE(has(s.screen(), "BEGIN SEARCH"));
  s.keys("F1 \"Y\"");
  EXPECT_TRUE(has(s.row(2), shown_name(d, 1)));

  // Editing the person shows the change at once: the married man's sex is kept, so the
  // cursor starts on the surname.
  s.keys("\"R\" " + quoted(std::to_string(p)) + " ENTER \"Y\" \"E\"");
  EXPECT_TRUE(has(s.screen(), "INDIVIDUAL DATA"));
  EXPECT_EQ(s.row(2).substr(0, 5), "Sex:M");
  s.keys("F10 \"Quillane\" ENTER");
  EXPECT_EQ(s.row(22), "Please verify name spelling:");
  s.keys("\"Quillane\" ENTER F1 \"N\"");  // no notes after the save
  EXPECT_TRUE(has(s.row(2), "QUILLANE-" + std::to_string(p)));
  d.reload();
  EXPECT_EQ(d.name(d.person(p).surname()), "Quillane");
  EXPECT_EQ(d.person(p).sex(), 'M');
}

TEST_F(PedigreeSession, InformationScreensFromTheKeysAndFromTheMouse) {
  DataSetFiles d(dir_);
  const int p = family_man(d);
  ASSERT_NE(p, 0);
  const IndividualRecord person = d.person(p);

  ProgramSession s({"qln"}, dir_);
  start(s, static_cast<std::uint32_t>(p));
  s.keys("\"I\"");
  EXPECT_EQ(s.row(22), "Select:  Individual    Marriage");
  s.keys("\"I\"");
  expect_test_golden(s.screen(), "pedigree_individual_info.txt");
  // Info-marriage: the family of the marriage shown.
  s.keys("\"I\"");
  expect_test_golden(s.screen(), "pedigree_family_info.txt");
  // X: back to the pedigree screen with the husband.
  s.keys("\"X\"");
  EXPECT_TRUE(has(s.row(2), shown_name(d, p)));
  // The same screens from clicks on the person and on the spouse's MRIN.
  click(s, 3, 5);
  EXPECT_EQ(s.screen(), test_file_bytes(test_golden_path("pedigree_individual_info.txt")));
  s.keys("\"X\"");
  click(s, 5, 25);
  EXPECT_EQ(s.screen(), test_file_bytes(test_golden_path("pedigree_family_info.txt")));
  // The parents' MRIN leads to the parents' family, whose husband is the father.
  s.keys("\"X\"");
  click(s, 4, 70);
  EXPECT_EQ(from(s.row(0), 70), "MRIN:" + std::to_string(person.parents_marriage()));
  EXPECT_TRUE(has(s.row(2), shown_name(d, d.marriage(person.parents_marriage()).husband())));
}

}  // namespace
