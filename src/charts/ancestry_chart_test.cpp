#include "charts/ancestry_chart.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "console/field_format.h"
#include "store/journal.h"
#include "store/name_dictionary.h"
#include "store/name_dictionary_screen.h"
#include "store/records.h"
#include "testing/ancestry_fixture.h"
#include "testing/chart_test_fixture.h"
#include "testing/data_set_files.h"
#include "testing/golden.h"
#include "testing/named_people.h"

namespace {

using AncestryChartTest = ChartPrintTest;

// ---- The independent reading of the data set ----

// The name as the charts print it with the delivered settings: given name, the surname in
// capitals, "-" and the RIN.
std::string display_name(const DataSetFiles& files, int n) {
  const IndividualRecord r = files.person(n);
  std::string surname = files.name(r.surname());
  for (char& c : surname) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return files.name(r.given1()) + " " + surname + "-" + std::to_string(n);
}

int year_of(const PackedDateBytes& d) { return (d[0] << 4) | (d[1] >> 4); }

// One printed person: who, at which depth, and whether he was printed before.
struct Printed {
  int person;
  int depth;
  bool repeat;
};

// Fathers' lines above, mothers' below, each person once with his ancestry.
void ancestry_order(const DataSetFiles& files, int p, int depth, int limit, std::set<int>& seen,
                    std::vector<Printed>& out) {
  if (p == 0 || depth >= limit) return;
  const bool repeat = !seen.insert(p).second;
  const int parents = repeat ? 0 : files.person(p).parents_marriage();
  if (parents != 0)
    ancestry_order(files, files.marriage(parents).husband(), depth + 1, limit, seen, out);
  out.push_back({p, depth, repeat});
  if (parents != 0)
    ancestry_order(files, files.marriage(parents).wife(), depth + 1, limit, seen, out);
}

// The page row of line k of a chart without repeated headings: the first page has the title
// block on rows 0-4, the later pages are filled from the top.
std::size_t line_row(std::size_t k) { return k < 61 ? 5 + k : 66 + (k - 61); }
int line_page(std::size_t k) { return k < 61 ? 1 : 2 + static_cast<int>((k - 61) / 66); }

// Eight generations with gaps, and brothers 4 and 6 so that the couple above them (8 and 9)
// stands twice: at 8/9 and again at 12/13.
bool eight_generation_present(std::uint32_t n) {
  const int depth = std::bit_width(n) - 1;
  return depth <= 3 || n % 3 != 1 || n % 2 == 0;
}

TEST_F(AncestryChartTest, EightGenerationsMatchGoldenAndRecords) {
  const AncestryFixture f = build_ancestry_fixture(8, eight_generation_present, {{4, 6}});
  const RecordNumber root = f.at.at(1);
  const std::string file = print_file([&] { return ancestry_chart_print(root, 8, false); });
  test_expect_golden(file, "src/charts/testdata/ancestry_8.prn");

  const DataSetFiles files(dir_);
  std::set<int> seen;
  std::vector<Printed> order;
  ancestry_order(files, root, 0, 8, seen, order);
  ASSERT_GT(order.size(), 61u);  // more than one page
  const std::vector<std::string> rows = test_printed_rows(file, 0);
  EXPECT_EQ(test_cells(rows, 1, 0, 80), std::string(33, ' ') + "ANCESTRY CHART");
  std::map<int, int> first_page;
  int repeats = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Printed& p = order[k];
    SCOPED_TRACE(testing::Message() << "line " << k << " person " << p.person);
    std::string text = display_name(files, p.person);
    if (p.repeat) {
      text += " **PRINTED ON PAGE " + std::to_string(first_page.at(p.person)) + "**";
      ++repeats;
    } else {
      first_page[p.person] = line_page(k);
    }
    const std::size_t col = static_cast<std::size_t>(p.depth) * 4;  // 6-10 generations
    EXPECT_EQ(test_cells(rows, line_row(k), col, 80), text);
    if (p.depth > 0) {
      EXPECT_EQ(rows[line_row(k)].substr(col - 1, 1), "|");
    }
  }
  EXPECT_EQ(repeats, 2);  // 8 and 9 again under 6
  EXPECT_EQ(rows.size() % 66, 0u);
  EXPECT_EQ(test_cells(rows, line_row(order.size()), 0, 80), std::string(80, '#'));
}

// The shape spelled out: indent 8 for three generations, each couple joined by its bar.
TEST_F(AncestryChartTest, ThreeGenerationsLinesAndBars) {
  const AncestryFixture f = build_ancestry_fixture(3, [](std::uint32_t) { return true; });
  const std::string file = print_file([&] { return ancestry_chart_print(f.at.at(1), 3, true); });
  const std::vector<std::string> rows = test_printed_rows(file, 0);
  const std::vector<std::string> want = {
      "               |Samuel BAKER-4", "       |George BAKER-2",
      "       |       |Ellen FROST-5",  "Henry BAKER-1",
      "       |       |Thomas DAWES-6", "       |Alice DAWES-3",
      "               |Agnes HALE-7",
  };
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(rows[5 + k], want[k]) << k;
  EXPECT_EQ(rows[5 + want.size()].substr(0, 3), "###");  // the closing double rule
  // A limit of 1 prints only the person.
  const std::vector<std::string> one =
      test_printed_rows(print_file([&] { return ancestry_chart_print(f.at.at(1), 1, true); }), 0);
  EXPECT_EQ(one[5], "Henry BAKER-1");
  EXPECT_EQ(one[6].substr(0, 3), "###");
}

// A line of 85 fathers charted over 99 generations: one column a generation, bars only down to
// depth 49, and the fathers beyond column 79 print nothing.
TEST_F(AncestryChartTest, DeepLinesKeepToTheFlagsAndThePage) {
  DataChange change;
  std::vector<RecordNumber> line = {build_named_person('M', "Root", "Deep")};
  for (int k = 1; k < 85; ++k) {
    const RecordNumber father = build_named_person('M', "Father", "Deep");
    (void)build_family_of(father, kNoRecord, {line.back()});
    line.push_back(father);
  }
  ASSERT_TRUE(change.commit());
  ASSERT_TRUE(data_close_all());
  const std::vector<std::string> rows = test_printed_rows(
      print_file([&] { return ancestry_chart_print(line.front(), 99, false); }), 0);
  // The deepest father comes first; line k is the father at depth 84 - k.
  const auto at_depth = [&](int d) {
    return test_cells(rows, line_row(84 - static_cast<std::size_t>(d)), 0, 80);
  };
  EXPECT_EQ(at_depth(84), "");
  EXPECT_EQ(at_depth(80), "");
  EXPECT_EQ(at_depth(79), std::string(79, ' ') + "F");
  EXPECT_EQ(at_depth(60), std::string(60, ' ') + "Father DEEP-61");
  EXPECT_EQ(at_depth(50), std::string(50, ' ') + "Father DEEP-51");
  EXPECT_EQ(at_depth(49), std::string(48, ' ') + "|Father DEEP-50");
  EXPECT_EQ(at_depth(1), "|Father DEEP-2");
  EXPECT_EQ(at_depth(0), "Root DEEP-1");
}

// Fourteen complete generations (16,383 people) fill the printed-persons table at 12,000: the
// message line says so without waiting, and everybody is still printed, each once.
TEST_F(AncestryChartTest, FullPrintedPersonsTable) {
  const RecordNumber root = build_complete_pedigree(14);
  const std::string file = print_file([&] { return ancestry_chart_print(root, 14, false); });
  for (const std::string& wait : user_->waits) {
    EXPECT_EQ(wait.find("Not enough memory"), std::string::npos) << wait;
  }
  const std::vector<std::string> rows = test_printed_rows(file, 0);
  std::size_t people = 0;
  for (std::size_t r = 5; r < rows.size(); ++r) {
    if (rows[r].find("**PRINTED ON PAGE") != std::string::npos) ADD_FAILURE() << rows[r];
    people += rows[r].find("Kin-") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(people, 16383u);
}

// ---- The wall chart ----

// The strips of a wall chart, read from the page rows: each strip starts at page 1 with its
// subtitle, its lines follow on the rows below the rule.
std::vector<std::vector<std::string>> strips_of(const std::vector<std::string>& rows,
                                                std::size_t lines) {
  std::vector<std::vector<std::string>> strips;
  for (std::size_t at = 0; at + 4 <= rows.size();) {
    EXPECT_EQ(test_cells(rows, at + 1, 0, 80), std::string(30, ' ') + "ANCESTRY WALL CHART");
    std::vector<std::string> strip;
    for (std::size_t k = 0; k < lines; ++k) {
      const std::size_t r = at + (k < 62 ? 4 + k : 66 + (k - 62));
      strip.push_back(r < rows.size() ? rows[r] : "");
    }
    strips.push_back(strip);
    const std::size_t used = 4 + lines + 1;  // and the closing rule
    at += (used + 65) / 66 * 66;
  }
  return strips;
}

// The halves of a strip line as the records give them: name and birth year (the christening's
// when there is no birth), filled with '-'.
std::string wall_text(const DataSetFiles& files, const Printed& p) {
  const IndividualRecord r = files.person(p.person);
  std::string name = display_name(files, p.person);
  std::string text;
  if (p.repeat) {
    text = name.substr(0, 21) + "(ALREADY PRINTED)";
  } else {
    const int year =
        year_of(r.birth().date) != 0 ? year_of(r.birth().date) : year_of(r.christening().date);
    text = name + (year != 0 ? "-(" + std::to_string(year) + ")" : "");
  }
  text.resize(38, '-');
  return text;
}

// Each strip holds two generations, the deepest first; every strip has one row per person of
// the walk; the tree whose deepest generation is even (2, below a limit of 5) gets a strip of
// its own for it.
TEST_F(AncestryChartTest, WallChartStripsForOddAndEvenDeepestGenerations) {
  struct Case {
    const char* golden;
    int generations;          // of the fixture
    int limit;                // asked for
    std::vector<int> strips;  // the deeper depth of each strip, in print order
  };
  const Case cases[] = {
      // The fourth generation has parents: measured depth 4, strips 2-3 and 0-1.
      {"src/charts/testdata/ancestry_wall_odd.prn", 5, 4, {3, 1}},
      // Nobody above the grandparents: depth 2 alone in a strip, then 0-1.
      {"src/charts/testdata/ancestry_wall_even.prn", 3, 5, {3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    TearDown();
    SetUp();
    const AncestryFixture f =
        build_ancestry_fixture(c.generations, [](std::uint32_t n) { return n != 5; }, {{2, 3}});
    const RecordNumber root = f.at.at(1);
    const std::string file = print_file([&] { return ancestry_wall_chart_print(root, c.limit); });
    test_expect_golden(file, c.golden);

    const DataSetFiles files(dir_);
    std::set<int> seen;
    std::vector<Printed> order;
    ancestry_order(files, root, 0, c.limit, seen, order);
    const std::vector<std::vector<std::string>> strips =
        strips_of(test_printed_rows(file, 0), order.size());
    ASSERT_EQ(strips.size(), c.strips.size());
    std::set<int> depths_printed;
    for (std::size_t s = 0; s < strips.size(); ++s) {
      const int deep = c.strips[s];
      for (std::size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "strip " << deep << " line " << k);
        const Printed& p = order[k];
        const std::string& row = strips[s][k];
        if (p.depth == deep - 1) {
          EXPECT_EQ(test_cells({row}, 0, 1, 38), wall_text(files, p));
          depths_printed.insert(p.depth);
        } else if (p.depth == deep) {
          EXPECT_EQ(test_cells({row}, 0, 40, 38), wall_text(files, p));
          depths_printed.insert(p.depth);
        } else {
          EXPECT_EQ(row.find_first_not_of(" |"), std::string::npos) << row;
        }
      }
    }
    // Every generation that has people is in some strip.
    for (const Printed& p : order) EXPECT_TRUE(depths_printed.count(p.depth)) << p.depth;
  }
}

// On the printer with single sheets each strip after the first asks for a sheet; no asks the
// rest of the chart away.
TEST_F(AncestryChartTest, WallChartStripsEachOnANewSheet) {
  const AncestryFixture f = build_ancestry_fixture(5, [](std::uint32_t) { return true; });
  config().set_byte(cfg::kFormsType, 'S');
  const std::string ask = "Please insert next sheet.  Continue printing? (Y/N)";
  user_->answer({"\"Y\"", "\"Y\""});
  EXPECT_TRUE(ancestry_wall_chart_print(f.at.at(1), 5));  // strips 5, 3 and 1
  EXPECT_EQ(user_->waits, std::vector<std::string>(2, ask));
  user_->answer({"\"N\""});
  EXPECT_FALSE(ancestry_wall_chart_print(f.at.at(1), 5));
  EXPECT_EQ(user_->waits.size(), 3u);
}

}  // namespace
