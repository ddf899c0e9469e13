#include "charts/ahnentafel_chart.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <map>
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

class AhnentafelChartTest : public ChartPrintTest {
 protected:
  // The chart's page rows (the heading block takes rows 0-8 of each page).
  std::vector<std::string> print(RecordNumber person, int generations) {
    file_ = print_file([&] { return ahnentafel_chart_print(person, generations); });
    return test_printed_rows(file_, 0);
  }

  // The rows of the pages below their heading blocks (rows 0-7 of each page left empty).
  static std::vector<std::string> bodies(std::vector<std::string> rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r % 66 < 8) rows[r].clear();
    }
    return rows;
  }

  std::string file_;
};

std::string display_name(const DataSetFiles& files, int n) {
  const IndividualRecord r = files.person(n);
  std::string surname = files.name(r.surname());
  for (char& c : surname) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return files.name(r.given1()) + " " + surname + "-" + std::to_string(n);
}

int year_of(const PackedDateBytes& d) { return (d[0] << 4) | (d[1] >> 4); }

std::string padded(std::string text, std::size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

using Block = std::vector<std::string>;

// The chart worked out from the data files: generation by generation, in the order the
// ancestors are found, a person met again as a reference to his first number. Blocks of lines:
// each generation's heading (two lines), each person's line, the rule between generations.
std::vector<Block> expected_blocks(const DataSetFiles& files, int root, int generations) {
  std::vector<Block> out;
  std::map<int, std::uint32_t> first;
  std::vector<std::pair<std::uint32_t, int>> generation = {{1, root}};
  first[root] = 1;
  for (int g = 1; g <= generations && !generation.empty(); ++g) {
    std::string heading = std::to_string(g);
    const int last = g % 100 >= 11 && g % 100 <= 13 ? 0 : g % 10;
    heading += last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    out.push_back({std::string(30 - heading.size(), ' ') + heading + " GENERATION", ""});
    std::vector<std::pair<std::uint32_t, int>> next;
    for (const auto& [n, p] : generation) {
      if (first[p] < n) {
        out.push_back({padded(std::to_string(n), 10) + "==" + std::to_string(first[p])});
        continue;
      }
      const IndividualRecord r = files.person(p);
      const int born =
          year_of(r.birth().date) ? year_of(r.birth().date) : year_of(r.christening().date);
      const int died = year_of(r.death().date) ? year_of(r.death().date) : year_of(r.burial().date);
      // The dates have years only: the year stands in the year's place of the date, 7
      // columns into its field.
      std::string line = padded(std::to_string(n), 11) + display_name(files, p);
      if (born || died) line = padded(line, 45 + 7) + (born ? std::to_string(born) : "");
      if (died) line = padded(line, 63 + 7) + std::to_string(died);
      out.push_back({line});
      if (r.parents_marriage() == 0 || g == generations) continue;
      const MarriageRecord m = files.marriage(r.parents_marriage());
      for (const auto& [k, who] : {std::pair{2 * n, m.husband()}, std::pair{2 * n + 1, m.wife()}}) {
        if (who == 0) continue;
        if (!first.count(who)) first[who] = k;
        next.push_back({k, who});
      }
    }
    if (g < generations && !next.empty()) out.push_back({std::string(80, '#')});
    generation = next;
  }
  return out;
}

// The blocks laid out on 66-line pages as a list report lays them: from row 8 below the
// heading, a block that would reach past row 60 going to the next page after a rule, the rule
// closing the last page below its last line.
std::vector<std::string> paginate(const std::vector<Block>& blocks) {
  std::vector<std::string> rows(66);
  std::size_t page = 0;
  int line = 9;  // 1-based, of the next block
  const auto at = [&](int row) -> std::string& {
    return rows[page * 66 + static_cast<std::size_t>(row)];
  };
  for (const Block& b : blocks) {
    const int n = static_cast<int>(b.size());
    if (62 < n + line) {
      if (line < 62) at(line - 1) = std::string(80, '#');
      ++page;
      rows.resize(rows.size() + 66);
      line = 9;
    }
    for (int k = 0; k < n; ++k) at(line - 1 + k) = b[static_cast<std::size_t>(k)];
    line += n;
  }
  if (line < 62) at(line - 1) = std::string(80, '#');
  return rows;
}

// Seven generations in which brothers 4 and 6 share their parents: 8 and 9 come again as 12 and
// 13, and their ancestors only once.
TEST_F(AhnentafelChartTest, PedigreeCollapseMatchesGoldenAndRecords) {
  const AncestryFixture f = build_ancestry_fixture(
      7, [](std::uint32_t n) { return n != 5 && n != 22 && !(n >= 64 && n % 3 == 0); }, {{4, 6}});
  const std::vector<std::string> rows = print(f.at.at(1), 7);
  test_expect_golden(file_, "src/charts/testdata/ahnentafel_collapse.prn");
  EXPECT_EQ(rows[1], std::string(32, ' ') + "AHNENTAFEL CHART");
  EXPECT_EQ(rows[5], std::string(45, ' ') + "Birth or          Death or");
  EXPECT_EQ(rows[6], " Number      Name                            Christening       Burial");
  const std::vector<Block> want = expected_blocks(DataSetFiles(dir_), f.at.at(1), 7);
  EXPECT_EQ(bodies(rows), paginate(want));
  EXPECT_GT(rows.size(), 66u);
  const auto has = [&](const std::string& line) {
    return std::find(rows.begin(), rows.end(), line) != rows.end();
  };
  EXPECT_TRUE(has("12        ==8"));
  EXPECT_TRUE(has("13        ==9"));
}

// The small cases: nobody above the person; a limit of 2; a mother without a father.
TEST_F(AhnentafelChartTest, GenerationLimitsAndMissingParents) {
  const AncestryFixture f = build_ancestry_fixture(4, [](std::uint32_t n) { return n != 2; });
  const DataSetFiles files(dir_);
  struct Case {
    std::uint32_t root;  // ahnentafel number in the fixture
    int generations;
    std::size_t blocks;
  };
  // 14 has no parents: the first generation's heading and his line. Number 1 without a
  // father: 3 alone in the second generation, then 6 and 7, then 12 to 15.
  for (const Case& c : {Case{14, 5, 2}, Case{1, 2, 5}, Case{1, 4, 15}}) {
    SCOPED_TRACE(testing::Message() << c.root << " over " << c.generations);
    const std::vector<std::string> rows = print(f.at.at(c.root), c.generations);
    const std::vector<Block> want = expected_blocks(files, f.at.at(c.root), c.generations);
    EXPECT_EQ(want.size(), c.blocks);
    EXPECT_EQ(bodies(rows), paginate(want));
  }
  const std::vector<std::string> rows = print(f.at.at(1), 2);
  EXPECT_EQ(rows[12], "                           2nd GENERATION");
  EXPECT_EQ(rows[14].substr(0, 11), "3          ");
}

// A line of 33 mothers: the 32nd generation is number 2^32 - 1, printed unsigned, and nobody
// is numbered beyond it; the ordinals of the headings.
TEST_F(AhnentafelChartTest, ThirtyTwoGenerationsOfMothers) {
  DataChange change;
  std::vector<RecordNumber> line = {build_named_person('F', "Eve", "Line")};
  for (int k = 1; k <= 33; ++k) {
    const RecordNumber mother = build_named_person('F', "Mother", "Line");
    (void)build_family_of(kNoRecord, mother, {line.back()});
    line.push_back(mother);
  }
  ASSERT_TRUE(change.commit());
  ASSERT_TRUE(data_close_all());
  const std::vector<std::string> rows = print(line.front(), 32);
  EXPECT_EQ(bodies(rows), paginate(expected_blocks(DataSetFiles(dir_), line.front(), 32)));
  const auto has = [&](const std::string& text) {
    return std::find(rows.begin(), rows.end(), text) != rows.end();
  };
  EXPECT_TRUE(has("4294967295 Mother LINE-32"));
  EXPECT_EQ(
      std::find_if(rows.begin(), rows.end(),
                   [](const std::string& r) { return r.find("LINE-33") != std::string::npos; }),
      rows.end());
  for (const char* heading : {"11th", "12th", "13th", "21st", "22nd", "23rd", "32nd"}) {
    EXPECT_TRUE(has(std::string(30 - std::strlen(heading), ' ') + heading + " GENERATION"))
        << heading;
  }
}

}  // namespace
