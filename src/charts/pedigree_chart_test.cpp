#include "charts/pedigree_chart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "charts/pedigree_gather.h"
#include "console/field_format.h"
#include "print/page_control.h"
#include "store/name_dictionary.h"
#include "store/name_dictionary_screen.h"
#include "store/records.h"
#include "testing/chart_test_fixture.h"
#include "testing/data_set_files.h"
#include "testing/family_builder.h"
#include "testing/golden.h"
#include "testing/pedigree_fixture.h"
#include "values/date.h"

namespace {

RecordNumber g_number1 = kNoRecord;
RecordNumber pick_number1(char, std::string_view) { return g_number1; }

// The fixture pedigree in a fresh data set, printed into disk files of the same directory.
class PedigreeChartTest : public ChartPrintTest {
 protected:
  void SetUp() override {
    ChartPrintTest::SetUp();
    family_ = build_pedigree_fixture();
  }
  void TearDown() override {
    chart_print_end();
    ChartPrintTest::TearDown();
  }

  // Prints the chart of `number1` on forms of `type` into a fresh disk file; its bytes.
  std::string print(RecordNumber number1, int type, int generation_limit = 0) {
    std::filesystem::remove(dir_ + "chart.prn");
    print_to_disk("chart.prn");
    g_number1 = number1;
    const int generations = chart_generations(type);
    EXPECT_TRUE(chart_print_start(generations, generation_limit ? generation_limit : generations));
    EXPECT_TRUE(chart_print_sequence(&pick_number1, type));
    pr_close_file();
    return read_file(dir_ + "chart.prn");
  }

  // The page rows of a printed chart: the margin and the control strings around the page
  // taken off (row 0 of every chart is blank and holds the control string that starts it).
  static std::vector<std::string> page_rows(const std::string& file, int margin) {
    std::vector<std::string> rows;
    std::size_t at = 0;
    for (;;) {
      const std::size_t end = file.find("\r\n", at);
      if (end == std::string::npos) break;
      std::string line = file.substr(at, end - at);
      rows.push_back(rows.empty() ? "" : line.substr(std::min<std::size_t>(margin, line.size())));
      at = end + 2;
    }
    return rows;
  }

  static std::string cell(const std::vector<std::string>& rows, int row, int col, int width) {
    if (row >= static_cast<int>(rows.size())) return {};
    const std::string& r = rows[static_cast<std::size_t>(row)];
    if (col >= static_cast<int>(r.size())) return {};
    std::string text = r.substr(static_cast<std::size_t>(col), static_cast<std::size_t>(width));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  PedigreeFixture family_;
};

// ---- The independent reading of the data set ----

// Position -> record number of the ahnentafel pedigree of `root`, read from the files' bytes.
std::map<int, int> ancestors(const DataSetFiles& files, int root, int positions) {
  std::map<int, int> at;
  at[1] = root;
  for (int p = 1; p < positions / 2; ++p) {
    if (!at.count(p)) continue;
    const int parents = files.person(at[p]).parents_marriage();
    if (parents == 0) continue;
    const MarriageRecord m = files.marriage(parents);
    if (m.husband() != 0) at[2 * p] = m.husband();
    if (m.wife() != 0) at[2 * p + 1] = m.wife();
  }
  return at;
}

// The name as a chart prints it with the delivered settings: given name, the surname in
// capitals, "-" and the RIN, padded with '-'.
std::string chart_name(const DataSetFiles& files, int n, std::size_t width) {
  const IndividualRecord r = files.person(n);
  std::string surname = files.name(r.surname());
  for (char& c : surname) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string text = files.name(r.given1()) + " " + surname + "-" + std::to_string(n);
  text.resize(width, '-');
  return text;
}

int year_of(const PackedDateBytes& d) { return (d[0] << 4) | (d[1] >> 4); }

struct BoxPlace {
  int row, col;
};
// Box origins of positions 1-15 and the name column and width, as the layouts are tabled.
struct LayoutCheck {
  const char* golden;
  int type;
  int generations;
  BoxPlace boxes[15];
  int name_col_number1, name_col, name_width, date_col, label_col, margin;
};
const LayoutCheck kLayouts[] = {
    {"src/charts/testdata/pedigree_letter4.prn",
     2,
     4,
     {{31, 2},
      {19, 2},
      {47, 2},
      {12, 44},
      {26, 44},
      {40, 44},
      {54, 44},
      {8, 86},
      {16, 86},
      {22, 86},
      {30, 86},
      {36, 86},
      {44, 86},
      {50, 86},
      {58, 86}},
     0,
     3,
     41,
     11,
     4,
     11},
    {"src/charts/testdata/pedigree_letter5.prn",
     2,
     5,
     {{31, 0},
      {19, 0},
      {47, 0},
      {12, 35},
      {26, 35},
      {40, 35},
      {54, 35},
      {8, 70},
      {16, 70},
      {22, 70},
      {30, 70},
      {36, 70},
      {44, 70},
      {50, 70},
      {58, 70}},
     2,
     3,
     34,
     7,
     4,
     11},
    {"src/charts/testdata/pedigree_legal.prn",
     1,
     4,
     {{24, 2},
      {11, 41},
      {35, 41},
      {5, 80},
      {17, 80},
      {29, 80},
      {41, 80},
      {2, 119},
      {8, 119},
      {14, 119},
      {20, 119},
      {26, 119},
      {32, 119},
      {38, 119},
      {44, 119}},
     0,
     0,
     38,
     7,
     0,
     11},
};

// Every layout against its golden file, and the golden page against the records themselves:
// each position's name where the layout puts it, the birth or christening year in its date
// field, the label that says which of the two, the cousin marriage's repeats as references to
// their first places, the empty positions with their default labels.
TEST_F(PedigreeChartTest, EachLayoutMatchesItsGoldenPageAndTheRecords) {
  const DataSetFiles files(dir_);
  for (const LayoutCheck& l : kLayouts) {
    SCOPED_TRACE(l.golden);
    config().set_byte(cfg::kLetterPedigreeGenerations, static_cast<std::uint8_t>(l.generations));
    const std::string file = print(family_.henry, l.type);
    test_expect_golden(file, l.golden);
    const std::vector<std::string> rows = page_rows(file, l.margin);
    ASSERT_EQ(rows.size(), l.type == 1 ? 51u : 66u);

    const std::map<int, int> at = ancestors(files, family_.henry, 16);
    std::map<int, int> first_place;
    for (int p = 1; p < 16; ++p) {
      SCOPED_TRACE(p);
      const BoxPlace b = l.boxes[p - 1];
      const int name_col = b.col + (p == 1 ? l.name_col_number1 : l.name_col);
      const bool five = l.generations == 5;
      // On the five-generation chart the line that joins 16 and 17 (and so on) takes the last
      // column of each name of 8-15.
      const int shown = five && p >= 8 ? l.name_width - 1 : l.name_width;
      if (!at.count(p)) {
        EXPECT_EQ(cell(rows, b.row, name_col, shown),
                  std::string(static_cast<std::size_t>(shown), '-'));
        EXPECT_EQ(cell(rows, b.row + 1, b.col + l.label_col, five ? 2 : 6), five ? "B:" : "BORN:");
        continue;
      }
      const int n = at.at(p);
      EXPECT_EQ(cell(rows, b.row, name_col, shown),
                chart_name(files, n, static_cast<std::size_t>(l.name_width))
                    .substr(0, static_cast<std::size_t>(shown)));
      if (first_place.count(n)) {
        const std::string text = cell(rows, b.row + 3, b.col + (l.type == 1 ? 0 : 3), 38);
        EXPECT_NE(cell(rows, b.row + 2, b.col, 50).find("This person is the same person"),
                  std::string::npos);
        EXPECT_NE(text.find(std::to_string(first_place[n])), std::string::npos) << text;
        continue;
      }
      first_place[n] = p;
      const IndividualRecord r = files.person(n);
      const bool born = r.birth().date[0] != 0 || r.christening().date[0] == 0;
      const PackedDateBytes date = born ? r.birth().date : r.christening().date;
      EXPECT_EQ(cell(rows, b.row + 1, b.col + l.label_col, five ? 2 : 6),
                born ? (five ? "B:" : "BORN:") : (five ? "C:" : "CHR.:"));
      const std::string date_text = cell(rows, b.row + 1, b.col + l.date_col, 20);
      EXPECT_NE(date_text.find(std::to_string(year_of(date))), std::string::npos) << date_text;
      const std::string town = files.name((born ? r.birth() : r.christening()).place[0]) + ",";
      EXPECT_EQ(cell(rows, b.row + 2, b.col + l.date_col, static_cast<int>(town.size())), town);
    }
    // The cousin marriage repeats John and Mary; nothing else repeats on a single chart.
    EXPECT_EQ(first_place[family_.john], 8);
    EXPECT_EQ(first_place[family_.mary], 9);
    EXPECT_EQ(file.find("Number 1 on this chart"), std::string::npos);
  }
}

// The texts the three layouts share, spelled out once on the four-generation letter page.
TEST_F(PedigreeChartTest, LetterPageHeadingSpouseMarriageAndRepeats) {
  PatronBytes patron;
  patron_encode({.patron_name = "Ann Archer", .address1 = "1 Elm St", .telephone = "555-0100"},
                patron);
  ASSERT_TRUE(patron_write(patron));
  const std::vector<std::string> rows = page_rows(print(family_.henry, 2), 11);
  EXPECT_EQ(cell(rows, 1, 57, 20), "PEDIGREE CHART");
  EXPECT_EQ(cell(rows, 3, 59, 20), "2 JAN 2026");
  EXPECT_EQ(cell(rows, 3, 116, 16), "Chart No. 1");
  EXPECT_EQ(cell(rows, 38, 5, 38), "Clara BELL-13" + std::string(25, '-'));
  EXPECT_EQ(cell(rows, 39, 6, 10), "Spouse");
  // Henry's box: B and P done, E only submitted; his marriage sealed, no children: S and C.
  EXPECT_EQ(rows[32].substr(2, 42), "  | BORN:  12 MAR 1870               B PSC");
  EXPECT_EQ(cell(rows, 34, 6, 40), "MARR:   6 JUN 1895   --7");
  EXPECT_EQ(cell(rows, 37, 6, 40), "PLACE: Boston,Essex,Massachusetts,USA");
  // Alice was christened and buried: CHR. and BUR. instead of BORN and DIED.
  EXPECT_EQ(cell(rows, 48, 6, 30), "CHR.:   4 MAY 1847");
  EXPECT_EQ(cell(rows, 50, 6, 30), "BUR.:         1925");
  // Her parents were divorced: the marriage in Thomas's box says so.
  EXPECT_EQ(cell(rows, 43, 48, 40), "MARR:         1840(div)   --5");
  // John and Mary again at 14 and 15: the name stays, the details give way to the reference.
  EXPECT_EQ(cell(rows, 50, 86, 46), "14 John ADAMS-3-----------------------------");
  EXPECT_EQ(cell(rows, 52, 86, 46), "  | This person is the same person");
  EXPECT_EQ(cell(rows, 53, 86, 46), "  | as no.  8 on chart no.   1");
  EXPECT_EQ(cell(rows, 54, 86, 46), "--|");  // the line of 6 and 7 comes in beside it
  EXPECT_EQ(cell(rows, 56, 86, 46), "  |");
  EXPECT_EQ(cell(rows, 61, 86, 46), "    as no.  9 on chart no.   1");
  EXPECT_EQ(cell(rows, 57, 0, 40), "Name and address of submitter:");
  EXPECT_EQ(cell(rows, 58, 0, 40), "Ann Archer");
  EXPECT_EQ(cell(rows, 59, 0, 40), "1 Elm St");
  EXPECT_EQ(cell(rows, 62, 0, 40), "Phone: 555-0100");
  // A single chart has no continuations.
  for (int r = 9; r < 60; r += 2) EXPECT_EQ(cell(rows, r, 128, 4), "") << r;
}

// Clara has no recorded parents: only she and her husband are filled in, every other box shows
// its labels.
TEST_F(PedigreeChartTest, APersonWithoutParents) {
  const std::vector<std::string> rows = page_rows(print(family_.clara, 2), 11);
  EXPECT_EQ(cell(rows, 31, 0, 43), "1 Clara BELL-13" + std::string(28, '-'));
  EXPECT_EQ(cell(rows, 38, 5, 38), "Henry ADAMS-12" + std::string(24, '-'));
  EXPECT_EQ(cell(rows, 19, 3, 43), "2 " + std::string(41, '-'));
  EXPECT_EQ(cell(rows, 20, 6, 10), "BORN:");
  EXPECT_EQ(cell(rows, 24, 6, 10), "DIED:");
  EXPECT_EQ(cell(rows, 59, 90, 10), "BORN:");
  EXPECT_EQ(cell(rows, 61, 90, 10), "DIED:");
}

// Letters and legend by forms type: the letters follow the two settings alone, the legend is
// printed on letter forms of type 2 and on legal forms of both types.
TEST_F(PedigreeChartTest, LettersAndLegendByFormsType) {
  struct Case {
    int type;
    bool bepsc;
    bool letters;
    bool legend;
  };
  const Case cases[] = {
      {2, true, true, true}, {4, true, true, false},   {1, true, true, true},
      {3, true, true, true}, {2, false, false, false}, {1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << (c.bepsc ? " bepsc" : ""));
    config().set_flag(cfg::kShowBepsc, c.bepsc);
    const std::vector<std::string> rows = page_rows(print(family_.henry, c.type), 11);
    const bool legal = forms_legal(c.type);
    const int row = legal ? 25 : 32;
    const int col = legal ? 2 + 29 : 2 + 37;
    EXPECT_EQ(rows[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(col), 5),
              c.letters ? "B PSC" : "     ");
    EXPECT_EQ(cell(rows, legal ? 43 : 7, 0, 30), c.legend ? "Completed Ordinances:" : "");
    EXPECT_EQ(cell(rows, legal ? 48 : 12, 0, 30), c.legend ? "C=children's ordinances" : "");
  }
}

// Damaged links that make George his own grandfather: he is placed again on his own line, and
// his branch ends there instead of repeating for ever.
TEST_F(PedigreeChartTest, ALoopInThePedigreeEndsItsBranch) {
  MarriageBuffer m;
  IndividualBuffer samuel;
  ASSERT_TRUE(indiv_read(samuel, family_.samuel));
  ASSERT_TRUE(marr_read(m, samuel.record.parents_marriage()));
  m.record.set_husband(family_.george);
  ASSERT_TRUE(marr_write(m, m.number));
  data_close_all();
  ASSERT_TRUE(chart_print_start(5, 5));
  g_number1 = family_.henry;
  ASSERT_TRUE(chart_gather_first(&pick_number1));
  const PedigreeChart& chart = pedigree_chart();
  EXPECT_EQ(chart.boxes[2].person.number, family_.george);
  EXPECT_EQ(chart.boxes[8].person.number, family_.george);
  EXPECT_EQ(chart.parents[8], kNoRecord);
  EXPECT_EQ(chart.boxes[16].person.number, kNoRecord);
  EXPECT_EQ(chart.boxes[17].person.number, kNoRecord);
  std::uint32_t first_chart = 0;
  int first_position = 0;
  EXPECT_TRUE(chart_is_repeat(8, &first_chart, &first_position));
  EXPECT_EQ(first_position, 2);

  // The large pedigree's gathering has no cross-references, and ends the branch the same way.
  ASSERT_TRUE(chart_gather_single(family_.george, kNoRecord));
  EXPECT_EQ(pedigree_chart().boxes[4].person.number, family_.george);
  EXPECT_EQ(pedigree_chart().parents[4], kNoRecord);
  EXPECT_EQ(pedigree_chart().boxes[8].person.number, kNoRecord);
  EXPECT_FALSE(chart_is_repeat(4, &first_chart, &first_position));
}

// Beyond the chart's own generations the last generation gets continuation charts, numbered and
// printed in breadth-first order; a repeat gets none.
TEST_F(PedigreeChartTest, ContinuationsWhenTheLimitReachesFurther) {
  ASSERT_TRUE(chart_print_start(4, 8));
  g_number1 = family_.henry;
  ASSERT_TRUE(chart_gather_first(&pick_number1));
  const PedigreeChart& chart = pedigree_chart();
  EXPECT_EQ(chart.boxes[8].person.number, family_.john);
  EXPECT_EQ(chart.continuation[8], 2u);  // John's parents are known
  EXPECT_EQ(chart.continuation[9], 0u);  // Mary's are not
  EXPECT_EQ(chart.boxes[14].person.number, family_.john);
  EXPECT_EQ(chart.continuation[14], 0u);  // the repeat
  EXPECT_EQ(chart_state().next_chart, 3u);
  ASSERT_FALSE(chart_queue_empty());
  ASSERT_TRUE(chart_gather_next());
  EXPECT_EQ(chart_state().chart_number, 2u);
  EXPECT_EQ(chart_state().previous_chart, 1u);
  EXPECT_EQ(chart_state().previous_position, 8);
  EXPECT_EQ(chart_state().first_generation, 4);
  EXPECT_EQ(pedigree_chart().boxes[1].person.number, family_.john);
  EXPECT_EQ(pedigree_chart().boxes[0].person.number, family_.mary);
  EXPECT_EQ(pedigree_chart().boxes[2].person.number, family_.peter);
  EXPECT_TRUE(chart_queue_empty());
  // Couples 0-7 of chart 1 but the unknown parents of position 5, then couples 0, 1 and 2.
  EXPECT_EQ(chart_family_list().size(), 10u);

  // The second chart prints its "Number 1 ... same as" line and its place in the queue.
  print_to_disk("cascade.prn");
  ASSERT_TRUE(chart_print_page(2));
  pr_close_file();
  const std::vector<std::string> rows = page_rows(read_file(dir_ + "cascade.prn"), 11);
  EXPECT_EQ(cell(rows, 5, 0, 70), "Number 1 on this chart is the same as no. 8  on chart no. 1");
  EXPECT_EQ(cell(rows, 3, 116, 16), "Chart No. 2");
}
}  // namespace

namespace {

// The UTF-8 text form of a disk file: the same page rows with the binding margin, no printer
// strings, blank rows empty.
TEST_F(PedigreeChartTest, TextFileHoldsThePageRows) {
  const std::vector<std::string> printer_rows = page_rows(print(family_.henry, 2), 11);
  ::setenv("QLN_PRINT_CHARSET", "utf-8", 1);
  const std::string text = print(family_.henry, 2);
  ::setenv("QLN_PRINT_CHARSET", "cp437", 1);
  test_expect_golden(text, "src/charts/testdata/pedigree_letter4.txt");
  std::istringstream in(text);
  std::size_t r = 0;
  for (std::string line; std::getline(in, line); ++r) {
    SCOPED_TRACE(r);
    ASSERT_LT(r, printer_rows.size());
    std::string want = printer_rows[r];
    while (!want.empty() && want.back() == ' ') want.pop_back();
    EXPECT_EQ(line.empty() ? line : line.substr(11), want);
  }
  EXPECT_EQ(r, printer_rows.size());
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

// A man with two marriages is asked which one the chart shows; the wife of the one chosen is
// the spouse, and that marriage couple 0.
TEST_F(PedigreeChartTest, ChoosingAmongTheMarriages) {
  const RecordNumber second_wife = build_person('F');
  const RecordNumber second = build_family(family_.henry, second_wife);
  data_close_all();
  user_->answer({"\"2\" ENTER"});
  ASSERT_TRUE(chart_print_start(4, 4));
  g_number1 = family_.henry;
  ASSERT_TRUE(chart_gather_first(&pick_number1));
  EXPECT_EQ(pedigree_chart().couples[0].marriage(), second);
  EXPECT_EQ(pedigree_chart().boxes[0].person.number, second_wife);
  EXPECT_EQ(user_->answers_left(), 0u);  // the question was asked
}

}  // namespace

namespace {

// A record that cannot be read on the way (George deleted, his son's family still naming him)
// ends the print after the record store's report, with nothing printed.
TEST_F(PedigreeChartTest, AnUnreadableAncestorEndsThePrint) {
  ASSERT_TRUE(indiv_delete(family_.george));
  data_close_all();
  print_to_disk("chart.prn");
  g_number1 = family_.henry;
  ASSERT_TRUE(chart_print_start(4, 4));
  EXPECT_FALSE(chart_print_sequence(&pick_number1, 2));
  pr_close_file();
  ASSERT_FALSE(store_messages().empty());
  EXPECT_NE(store_messages().back().find("has been deleted"), std::string::npos)
      << store_messages().back();
  EXPECT_EQ(read_file(dir_ + "chart.prn"), "");
}

}  // namespace

namespace {

// Each layout on the printer (its bytes are the golden page's, after the printer's
// initialisation) and on the screen (the page from its top, a screenful at a time, without
// the binding margin).
TEST_F(PedigreeChartTest, EachLayoutOnThePrinterAndTheScreen) {
  for (const LayoutCheck& l : kLayouts) {
    SCOPED_TRACE(l.golden);
    config().set_byte(cfg::kLetterPedigreeGenerations, static_cast<std::uint8_t>(l.generations));
    const std::string golden = read_file(test_source_dir() + "/" + l.golden);
    ASSERT_FALSE(golden.empty());

    pr_close_file();  // the printer
    std::ofstream(printer_, std::ios::trunc).flush();
    user_->answer({"\"C\"", "ENTER"});  // continuous forms; the paper is adjusted
    g_number1 = family_.henry;
    const int generations = chart_generations(l.type);
    ASSERT_TRUE(chart_print_start(generations, generations));
    EXPECT_TRUE(chart_print_sequence(&pick_number1, l.type));
    pr_end_job();
    const std::string printed = read_file(printer_);
    ASSERT_GE(printed.size(), golden.size());
    EXPECT_TRUE(printed.compare(printed.size() - golden.size(), golden.size(), golden) == 0);

    user_->answer({"\"3\""});
    set_print_destination();
    ASSERT_EQ(pr_destination(), PrintDestinationKind::kScreen);
    std::vector<std::string> shown;
    user_->on_answer = [&](std::size_t) {
      if (shown.empty()) {
        for (int r = 0; r < 22; ++r) shown.push_back(console_->row(r));
      }
    };
    user_->answer({"ESC"});
    ASSERT_TRUE(chart_print_start(generations, generations));
    (void)chart_print_sequence(&pick_number1, l.type);
    pr_end_job();
    user_->on_answer = nullptr;
    const std::vector<std::string> rows = page_rows(golden, l.margin);
    ASSERT_EQ(shown.size(), 22u);
    for (int r = 1; r < 22; ++r) {
      std::string want = rows[static_cast<std::size_t>(r)].substr(0, 80);
      while (!want.empty() && want.back() == ' ') want.pop_back();
      EXPECT_EQ(shown[static_cast<std::size_t>(r)], want) << "screen row " << r;
    }
  }
}

}  // namespace
