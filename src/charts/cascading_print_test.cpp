#include "charts/cascading_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "charts/pedigree_chart.h"
#include "charts/pedigree_gather.h"
#include "print/page_control.h"
#include "store/records.h"
#include "testing/ancestry_fixture.h"
#include "testing/chart_test_fixture.h"
#include "testing/data_set_files.h"
#include "testing/golden.h"
#include "testing/pedigree_fixture.h"

namespace {

RecordNumber g_root = kNoRecord;
RecordNumber pick_root(char, std::string_view) { return g_root; }

constexpr int kLetterForms = 2;

class CascadingPrintTest : public ChartPrintTest {
 protected:
  void SetUp() override {
    ChartPrintTest::SetUp();
    config().set_byte(cfg::kLetterPedigreeGenerations, 4);
  }
  void TearDown() override {
    chart_print_end();
    ChartPrintTest::TearDown();
  }

  // A cascade of `root` over `limit` generations of four-generation letter charts.
  // `answers` are typed at the questions of the print.
  std::string cascade(RecordNumber root, int limit, int forms,
                      std::vector<std::string> answers = {}) {
    g_root = root;
    return print_file([&] {
      user_->answer(answers);
      if (!chart_print_start(4, 4)) return false;
      chart_print_set_start(1, 0, 0, limit);
      CascadeChoice choice;
      choice.forms = forms;
      choice.forms_type = kLetterForms;
      const bool printed = cascade_print(&pick_root, choice);
      chart_print_end();
      return printed;
    });
  }
};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
int year_of(const PackedDateBytes& d) { return (d[0] << 4) | (d[1] >> 4); }

TEST(CascadeFillLimit, WholeChartsOfFourAndFiveGenerations) {
  struct Case {
    int limit, g, want;
  };
  for (const Case& c :
       {Case{5, 4, 7}, Case{7, 4, 7}, Case{8, 4, 10}, Case{4, 4, 4}, Case{2, 4, 4}, Case{1, 4, 4},
        Case{6, 5, 9}, Case{9, 5, 9}, Case{10, 5, 13}, Case{3, 5, 5}}) {
    EXPECT_EQ(cascade_fill_limit(c.limit, c.g), c.want) << c.limit << " " << c.g;
  }
}

// The box origins of positions 1-15 on the four-generation letter chart; the name starts 3
// columns in (at the origin for number 1).
constexpr int kBoxes[16][2] = {{0, 0},   {31, 2},  {19, 2},  {47, 2},  {12, 44}, {26, 44},
                               {40, 44}, {54, 44}, {8, 86},  {16, 86}, {22, 86}, {30, 86},
                               {36, 86}, {44, 86}, {50, 86}, {58, 86}};

// Ten generations, thinned out beyond the fourth along every line but the father's father's,
// with brothers 4 and 6 sharing their parents: charts 1 (generations 1-4), the continuations of
// the fourth generation (4-7) and of the seventh (7-10), then the index of names. Each index
// line is checked against the records and against the chart and box it names.
TEST_F(CascadingPrintTest, TenGenerationCascadeWithItsIndex) {
  const AncestryFixture f =
      build_ancestry_fixture(10,
                             [](std::uint32_t n) {
                               const int depth = std::bit_width(n) - 1;
                               return depth <= 3 || (n >> (depth - 3)) == 8 || n % 4 == 0;
                             },
                             {{4, 6}});
  const std::string file = cascade(f.at.at(1), 10, kCascadeCharts, {"\"Y\""});  // the index
  test_expect_golden(file, "src/charts/testdata/cascade_10.prn");
  EXPECT_EQ(user_->waits.back().rfind("Would you like to print an index of names", 0), 0u);

  const DataSetFiles files(dir_);
  // Everybody within ten generations, once.
  std::set<int> ancestors;
  std::vector<std::pair<int, int>> todo = {{f.at.at(1), 1}};
  while (!todo.empty()) {
    const auto [p, generation] = todo.back();
    todo.pop_back();
    if (!ancestors.insert(p).second || generation == 10) continue;
    const int parents = files.person(p).parents_marriage();
    if (parents == 0) continue;
    const MarriageRecord m = files.marriage(parents);
    if (m.husband()) todo.push_back({m.husband(), generation + 1});
    if (m.wife()) todo.push_back({m.wife(), generation + 1});
  }

  const std::vector<std::string> chart_rows = test_printed_rows(file, 11);
  const std::vector<std::string> rows = test_printed_rows(file, 0);
  std::size_t charts = 0;
  while (charts * 66 < rows.size() &&
         test_cells(chart_rows, charts * 66 + 1, 57, 20) == "PEDIGREE CHART") {
    EXPECT_EQ(test_cells(chart_rows, charts * 66 + 3, 116, 16),
              "Chart No. " + std::to_string(charts + 1));
    ++charts;
  }
  EXPECT_GE(charts, 5u);
  std::set<int> indexed;
  std::string last_name;
  for (std::size_t r = charts * 66; r < rows.size(); ++r) {
    const std::size_t row = r % 66;
    if (row == 2) {
      EXPECT_EQ(test_cells(rows, r, 0, 80),
                std::string(24, ' ') + "NAME SORTED PEDIGREE CHART INDEX");
    }
    if (row < 9 || row > 60 || rows[r].empty() || rows[r][0] == '#') continue;
    SCOPED_TRACE(rows[r]);
    const int rin = std::stoi(test_cells(rows, r, 33, 5));
    EXPECT_TRUE(indexed.insert(rin).second);
    const IndividualRecord p = files.person(rin);
    const std::string name = upper(files.name(p.surname())) + "," + files.name(p.given1());
    EXPECT_EQ(test_cells(rows, r, 0, 32), name);
    EXPECT_LE(upper(last_name), upper(name));
    last_name = name;
    const int born =
        year_of(p.birth().date) ? year_of(p.birth().date) : year_of(p.christening().date);
    EXPECT_EQ(test_cells(rows, r, 39, 4), std::to_string(born));
    EXPECT_EQ(test_cells(rows, r, 66, 5),
              p.parents_marriage() ? std::to_string(p.parents_marriage()) : "");
    // The chart and the box the line names hold this person.
    const std::size_t chart = static_cast<std::size_t>(std::stoi(test_cells(rows, r, 51, 4)));
    const int position = std::stoi(test_cells(rows, r, 60, 2));
    ASSERT_GE(chart, 1u);
    ASSERT_LE(chart, charts);
    ASSERT_TRUE(position >= 1 && position <= 15);
    const std::string shown =
        files.name(p.given1()) + " " + upper(files.name(p.surname())) + "-" + std::to_string(rin);
    EXPECT_EQ(test_cells(chart_rows, (chart - 1) * 66 + kBoxes[position][0],
                         static_cast<std::size_t>(kBoxes[position][1] + (position == 1 ? 0 : 3)),
                         shown.size()),
              shown);
  }
  EXPECT_EQ(indexed, ancestors);
}

// Family group records alone: no chart is printed, the index is not offered, and every couple
// of every chart the limit reaches gets its form, each family once, in MRIN order.
TEST_F(CascadingPrintTest, FamilyGroupRecordsOnly) {
  const PedigreeFixture family = build_pedigree_fixture();
  const std::string file = cascade(family.henry, 7, kCascadeFamilies);
  EXPECT_EQ(file.find("PEDIGREE CHART"), std::string::npos);
  EXPECT_TRUE(user_->waits.empty() ||
              user_->waits.back().find("index of names") == std::string::npos);

  // The couples from the records: Henry's marriage, and the parents' marriage of everybody
  // within the seven generations.
  const DataSetFiles files(dir_);
  std::set<int> want = {family.marriage};
  std::vector<std::pair<int, int>> todo = {{family.henry, 1}};
  while (!todo.empty()) {
    const auto [p, generation] = todo.back();
    todo.pop_back();
    const int parents = files.person(p).parents_marriage();
    if (parents == 0 || generation == 7) continue;
    want.insert(parents);
    const MarriageRecord m = files.marriage(parents);
    if (m.husband()) todo.push_back({m.husband(), generation + 1});
    if (m.wife()) todo.push_back({m.wife(), generation + 1});
  }
  std::vector<int> printed;
  for (std::size_t at = file.find("FAMILY GROUP RECORD-"); at != std::string::npos;
       at = file.find("FAMILY GROUP RECORD-", at + 1)) {
    const int mrin = std::stoi(file.substr(at + 20, 5));
    if (printed.empty() || printed.back() != mrin) printed.push_back(mrin);
  }
  EXPECT_EQ(printed, std::vector<int>(want.begin(), want.end()));
}

// The typed lists: "5-3 7 7" prints 3, 5 and 7 once each in ascending order; 0, numbers
// beyond the last record and numbers below the disk's first number are passed over.
TEST_F(CascadingPrintTest, TypedListsPrintEachNumberOnceInOrder) {
  (void)build_pedigree_fixture();
  std::vector<std::uint32_t> numbers(10);
  numbers.resize(pr_number_list("5-3 7 7 0 999", numbers.data(), numbers.size()));
  ASSERT_EQ(numbers, (std::vector<std::uint32_t>{5, 3, 7, 7, 0, 999}));

  std::vector<std::string> rows =
      test_printed_rows(print_file([&] { return print_entry_form_list(numbers, false); }), 0);
  ASSERT_EQ(rows.size(), 3u * 66u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(
        test_cells(rows, static_cast<std::size_t>(k) * 66 + 26, 65, 15),
        "RIN:      " + std::to_string(std::vector<int>{3, 5, 7}[static_cast<std::size_t>(k)]));
  }

  start_mrin = 5;  // MRINs 5 and 6 are records 1 and 2; 3 is not on this disk
  rows = test_printed_rows(print_file([&] { return print_entry_form_list({6, 3, 5}, true); }), 0);
  ASSERT_EQ(rows.size(), 2u * 66u);
  EXPECT_EQ(test_cells(rows, 22, 66, 14), "MRIN:    5");
  EXPECT_EQ(test_cells(rows, 66 + 22, 66, 14), "MRIN:    6");

  start_mrin = 1;
  const std::string fgr = print_file([&] {
    return print_family_group_list({2, 1, 2}, kLetterForms, FgrNotesChoice{});
  });
  const std::size_t first = fgr.find("FAMILY GROUP RECORD-1");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(first, fgr.find("FAMILY GROUP RECORD-2"));
}

// A cascade that continues an earlier one: the first chart carries the number typed and says
// where its number 1 was charted before; its continuations are numbered from there on.
TEST_F(CascadingPrintTest, StartingChartNumberAndEarlierPlace) {
  const PedigreeFixture family = build_pedigree_fixture();
  g_root = family.henry;
  const std::string file = print_file([&] {
    if (!chart_print_start(4, 4)) return false;
    chart_print_set_start(5, 8, 2, 7);
    user_->answer({"\"N\""});  // no index
    CascadeChoice choice;
    choice.forms = kCascadeCharts;
    choice.forms_type = kLetterForms;
    return cascade_print(&pick_root, choice);
  });
  const std::vector<std::string> rows = test_printed_rows(file, 11);
  ASSERT_EQ(rows.size(), 2u * 66u);  // John's parents go on: one continuation
  EXPECT_EQ(test_cells(rows, 3, 116, 16), "Chart No. 5");
  EXPECT_EQ(test_cells(rows, 5, 0, 70),
            "Number 1 on this chart is the same as no. 8  on chart no. 2");
  EXPECT_EQ(test_cells(rows, 9, 128, 4), "  6");  // John (position 8) continues on chart 6
  EXPECT_EQ(test_cells(rows, 66 + 3, 116, 16), "Chart No. 6");
  EXPECT_EQ(test_cells(rows, 66 + 5, 0, 70),
            "Number 1 on this chart is the same as no. 8  on chart no. 5");
}

// Thirteen complete generations (8,191 people) cascade into 585 charts: the cross-reference
// table fills at its 8,177th person; the user is told once, from then on no continuation is
// given, and nothing is written past the table.
TEST_F(CascadingPrintTest, FullCrossReferenceTableStopsTheContinuations) {
  g_root = build_complete_pedigree(13);
  ASSERT_TRUE(chart_print_start(4, 13));
  user_->answer({"ENTER", "ENTER"});
  ASSERT_TRUE(chart_gather_first(&pick_root));
  std::uint32_t charts = 1;
  std::uint32_t given_after = 0;
  while (!chart_queue_empty()) {
    const bool full = chart_out_of_room();
    const std::uint32_t next = chart_state().next_chart;
    ASSERT_TRUE(chart_gather_next());
    if (full && chart_state().next_chart != next) ++given_after;
    ++charts;
  }
  EXPECT_TRUE(chart_out_of_room());
  EXPECT_EQ(chart_xref_count(), kChartXrefRoom);
  EXPECT_EQ(given_after, 0u);
  EXPECT_EQ(charts, 585u);  // 1 + 8 + 64 + 512: the last ones give no continuations anyway
  EXPECT_EQ(std::count(user_->waits.begin(), user_->waits.end(),
                       "Out of room on pedigree chart work space. Press <Return>"),
            1);
  chart_print_end();
}

}  // namespace
