// Charts and Forms > "Descendancy Chart" through the whole program, printed into a disk file:
// a line of 22 generations whose fifth generation is a marriage of first cousins (the family is
// met again through the wife's line and points back with "SEE PAGE"), a man with two wives, and
// a limit of 1. Each chart matches its golden file, and every line of it, page by page, matches
// a chart worked out here from the data files' bytes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/family_builder.h"
#include "testing/golden.h"
#include "testing/named_people.h"
#include "testing/program_session.h"
#include "testing/test_support.h"
#include "values/date.h"

namespace {

constexpr int kGenerations = 22;
constexpr int kPageLines = 66;
constexpr int kFirstEntryRow = 5;  // below the title, the date and page line and the rule
constexpr int kEntriesPerPage = 56;

class DescendancySession : public FixtureDataSetTest {
 protected:
  void SetUp() override {
    FixtureDataSetTest::SetUp();
    ::setenv("QLN_TODAY", "2026-01-02", 1);
    std::vector<RecordNumber> line(kGenerations + 1);
    std::vector<RecordNumber> wife(kGenerations + 1);
    for (int k = 1; k <= kGenerations; ++k) {
      line[k] = build_named_person('M', "P" + std::to_string(k), "Root", 1600 + 20 * (k - 1));
    }
    auto extras = [](int k, int count) {
      std::vector<RecordNumber> out;
      for (int e = 0; e < count; ++e) {
        out.push_back(build_named_person(e % 2 == 0 ? 'F' : 'M',
                                         "E" + std::to_string(k) + static_cast<char>('a' + e),
                                         "Root", 1605 + 20 * (k - 1) + e));
      }
      return out;
    };
    // The cousins: P5 and Q5, grandchildren of P3 through P4 and through Q4.
    const RecordNumber q4 = build_named_person('M', "Q4", "Root", 1662);
    const RecordNumber q5 = build_named_person('F', "Q5", "Root", 1684);
    for (int k = 1; k < kGenerations; ++k) {
      if (k != 5) wife[k] = build_named_person('F', "W" + std::to_string(k), "Wed");
      std::vector<RecordNumber> kids{line[k + 1]};
      if (k == 3) kids.push_back(q4);
      for (RecordNumber e : extras(k, k <= 11 ? 4 : 0)) kids.push_back(e);
      if (k == 1) unmarried_ = kids.back();
      build_family_of(k == 5 ? line[5] : line[k], k == 5 ? q5 : wife[k], kids);
    }
    const RecordNumber wq = build_named_person('F', "Wq", "Wed", 1664);
    build_family_of(q4, wq, {q5});
    // P2's second wife (no birth date) and her two children.
    const RecordNumber second = build_named_person('F', "Second", "Wife");
    const RecordNumber t1 = build_named_person('M', "T1", "Root", 1645);
    t2_ = build_named_person('F', "T2", "Root", 1647);
    build_family_of(line[2], second, {t1, t2_});
    root_ = line[1];
    two_wives_ = line[2];
    close_files();
  }

  // The chart of `rin` with `limit` generations into a fresh print.dat; its bytes.
  std::string print_chart(RecordNumber rin, const std::string& limit) {
    std::filesystem::remove(dir_ + "/print.dat");
    ProgramSession s({"qln"}, dir_);
    s.keys("ENTER \"6\" \"1\" \"2\" F1 \"2\" \"6\"");
    EXPECT_NE(s.screen().find("PRINT DESCENDANTS CHART"), std::string::npos) << s.screen();
    s.keys("\"1\" \"" + std::to_string(rin) + "\" ENTER \"Y\"");
    EXPECT_EQ(s.row(22), "How many generations?");
    EXPECT_EQ(s.cursor_col(), 22);
    s.keys("\"" + limit + "\" ENTER");
    EXPECT_NE(s.screen().find("PRINT DESCENDANTS CHART"), std::string::npos) << s.screen();
    s.keys("\"0\"");
    EXPECT_NE(s.screen().find("CHARTS AND FORMS MENU"), std::string::npos) << s.screen();
    return test_file_bytes(dir_ + "/print.dat");
  }

  RecordNumber root_ = kNoRecord, two_wives_ = kNoRecord, unmarried_ = kNoRecord;
  RecordNumber t2_ = kNoRecord;
};

// ---- The chart worked out from the files ----

class ExpectedChart {
 public:
  ExpectedChart(const DataSetFiles& files, int limit)
      : files_(files), limit_(limit), q_(limit <= 10 ? 10 : 20) {}

  std::vector<std::string> lines(RecordNumber person) {
    walk(person, 1);
    return lines_;
  }

 private:
  std::string name(int n) const {
    const IndividualRecord p = files_.person(n);
    std::string surname = files_.name(p.surname());
    for (char& c : surname) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string text = files_.name(p.given1());
    if (!surname.empty()) text += (text.empty() ? "" : " ") + surname;
    return text + "-" + std::to_string(n);
  }

  void add(int col, const std::string& text) {
    lines_.push_back(std::string(static_cast<std::size_t>(col), ' ') + text);
  }

  void person_line(int n, int gen, bool spouse) {
    if ((gen - 1) / q_ != band_) {
      band_ = (gen - 1) / q_;
      add(0, "");
    }
    std::string text = spouse ? " sp-" : std::to_string(gen) + "-- ";
    text = text.substr(0, 4) + name(n);
    const int year = date_unpack(files_.person(n).birth().date).year;
    if (year != 0) text += " (" + std::to_string(year) + ")";
    add(((gen - 1) % q_) * 4, text);
  }

  int page() const { return static_cast<int>(lines_.size() - 1) / kEntriesPerPage + 1; }

  void walk(int n, int gen) {
    person_line(n, gen, false);
    const IndividualRecord p = files_.person(n);
    for (int m = p.own_marriage(); m != 0;) {
      const MarriageRecord family = files_.marriage(m);
      const int spouse = p.sex() == 'M' ? family.wife() : family.husband();
      if (spouse != 0) person_line(spouse, gen, true);
      if (seen_.count(m) != 0) {
        add((gen % q_) * 4, "*** SEE PAGE " + std::to_string(seen_[m]) + " FOR CHILDREN ***");
      } else {
        seen_[m] = page();
        if (gen < limit_) {
          for (int child : files_.children(m)) walk(child, gen + 1);
        }
      }
      m = p.sex() == 'M' ? family.husband_next_marriage() : family.wife_next_marriage();
    }
  }

  const DataSetFiles& files_;
  int limit_;
  int q_;
  int band_ = 0;
  std::map<int, int> seen_;
  std::vector<std::string> lines_;
};

// The rows of a print file: printer escape sequences removed, split at the line ends, each row
// without its left margin and its trailing blanks.
std::vector<std::string> printed_rows(const std::string& bytes, std::size_t margin) {
  std::string plain;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      plain += bytes[i];
      continue;
    }
    // ESC and its parameters, up to the capital letter or '@' that ends the sequence.
    while (i + 1 < bytes.size() && !(bytes[i + 1] >= '@' && bytes[i + 1] <= 'Z')) ++i;
    ++i;
  }
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < plain.size();) {
    const std::size_t end = plain.find("\r\n", at);
    if (end == std::string::npos) break;
    std::string row = plain.substr(at, end - at);
    row = row.size() > margin ? row.substr(margin) : std::string();
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(row);
    at = end + 2;
  }
  return rows;
}

// Every page of the printed chart holds, below its heading, the expected lines of that page.
void expect_pages(const std::string& printed, const std::vector<std::string>& expected, int limit) {
  const bool wide = limit > 10;
  const int width = wide ? 128 : 80;
  const std::vector<std::string> rows =
      printed_rows(printed, static_cast<std::size_t>(config().bind_width(wide ? 2 : 0)));
  const std::size_t pages = (expected.size() + kEntriesPerPage - 1) / kEntriesPerPage;
  ASSERT_EQ(rows.size(), pages * kPageLines);
  for (std::size_t p = 0; p < pages; ++p) {
    SCOPED_TRACE(testing::Message() << "page " << p + 1);
    const std::size_t top = p * kPageLines;
    EXPECT_EQ(rows[top + 1],
              std::string(static_cast<std::size_t>(width - 17) / 2, ' ') + "DESCENDANCY CHART");
    EXPECT_EQ(rows[top + 3].substr(0, 10), "2 JAN 2026");
    EXPECT_EQ(rows[top + 3].substr(static_cast<std::size_t>(width) - 8),
              "Page " + std::to_string(p + 1));
    for (std::size_t k = 0; k < kEntriesPerPage; ++k) {
      const std::size_t e = p * kEntriesPerPage + k;
      if (e >= expected.size()) break;
      EXPECT_EQ(rows[top + kFirstEntryRow + k], expected[e]) << "line " << e;
    }
  }
}

TEST_F(DescendancySession, ChartsMatchTheirGoldenFilesAndTheDataFiles) {
  struct Case {
    const char* golden;
    RecordNumber* person;
    const char* limit;
  };
  const Case kCases[] = {
      {"descendancy_12.prn", &root_, "12"},
      {"descendancy_two_wives.prn", &two_wives_, "2"},
      {"descendancy_limit_1.prn", &two_wives_, "1"},
  };
  const DataSetFiles files(dir_);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden);
    const std::string printed = print_chart(*c.person, c.limit);
    test_expect_golden(printed, std::string("tests/e2e/testdata/") + c.golden);
    const int limit = std::stoi(c.limit);
    const std::vector<std::string> expected = ExpectedChart(files, limit).lines(*c.person);
    expect_pages(printed, expected, limit);
  }
}

TEST_F(DescendancySession, WhatTheChartsShow) {
  const DataSetFiles files(dir_);
  const std::vector<std::string> twelve = ExpectedChart(files, 12).lines(root_);
  // The cousins' family, met again through the wife's line, on a later page than its first
  // meeting.
  std::size_t see = 0;
  for (std::size_t k = 0; k < twelve.size(); ++k) {
    if (twelve[k].find("*** SEE PAGE 1 FOR CHILDREN ***") != std::string::npos) see = k;
  }
  EXPECT_GE(see, static_cast<std::size_t>(kEntriesPerPage)) << "the SEE PAGE line is on page 1";
  EXPECT_EQ(twelve[see], std::string(20, ' ') + "*** SEE PAGE 1 FOR CHILDREN ***");
  EXPECT_EQ(twelve[see - 1], std::string(16, ' ') + " sp-P5 ROOT-5 (1680)");
  // Generation 10 runs into the name; the man with two wives shows both.
  EXPECT_NE(
      std::find(twelve.begin(), twelve.end(), std::string(36, ' ') + "10--P10 ROOT-10 (1780)"),
      twelve.end());
  const std::vector<std::string> two = ExpectedChart(files, 2).lines(two_wives_);
  EXPECT_EQ(two.front(), "1-- P2 ROOT-2 (1620)");
  EXPECT_EQ(two[1],
            " sp-W2 WED-" +
                std::to_string(files.marriage(files.person(two_wives_).own_marriage()).wife()));
  EXPECT_EQ(two.back(), "    2-- T2 ROOT-" + std::to_string(t2_) + " (1647)");
}

TEST_F(DescendancySession, TwentyGenerationBandsStartAgainAtTheLeft) {
  const std::string printed = print_chart(root_, "25");
  const DataSetFiles files(dir_);
  const std::vector<std::string> expected = ExpectedChart(files, 25).lines(root_);
  expect_pages(printed, expected, 25);
  // Generation 21 at the left margin after an empty line; after generation 22 the chart goes
  // back to the first band, after another empty line.
  auto at = std::find_if(expected.begin(), expected.end(),
                         [](const std::string& l) { return l.rfind("21--P21 ", 0) == 0; });
  ASSERT_NE(at, expected.end());
  EXPECT_EQ(*(at - 1), "");
  EXPECT_EQ((at - 2)->substr(0, 80), std::string(76, ' ') + " sp-");
  EXPECT_EQ((at + 2)->rfind("    22--P22 ", 0), 0u);
  EXPECT_EQ(*(at + 3), "");
  EXPECT_EQ((at + 4)->substr(0, 48), std::string(44, ' ') + "12--");
}

TEST_F(DescendancySession, NoMarriageNoChart) {
  ProgramSession s({"qln"}, dir_);
  s.keys("ENTER \"6\" \"1\" \"2\" F1 \"2\" \"6\"");
  s.keys("\"1\" \"" + std::to_string(unmarried_) + "\" ENTER \"Y\"");
  EXPECT_EQ(s.row(22), "There are no descendants for this individual. Press <Return>");
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("PRINT DESCENDANTS CHART"), std::string::npos) << s.screen();
  EXPECT_EQ(test_file_bytes(dir_ + "/print.dat"), "");
}

// Charts of damaged and of overfull families.
class DescendancyLimits : public FixtureDataSetTest {
 protected:
  // The chart of record `rin` with 99 generations; the session is left where the chart ended.
  void start_chart(ProgramSession& s, RecordNumber rin) {
    s.keys("ENTER \"6\" \"1\" \"2\" F1 \"2\" \"6\"");
    s.keys("\"1\" \"" + std::to_string(rin) + "\" ENTER \"Y\" \"99\" ENTER");
  }
  std::vector<std::string> chart_lines() const {
    std::vector<std::string> rows = printed_rows(test_file_bytes(dir_ + "/print.dat"),
                                                 static_cast<std::size_t>(config().bind_width(2)));
    std::vector<std::string> lines;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r % kPageLines >= kFirstEntryRow && !rows[r].empty()) lines.push_back(rows[r]);
    }
    return lines;
  }
};

TEST_F(DescendancyLimits, ManWhoIsHisOwnGrandsonIsPrintedOnce) {
  // Damaged links: a's son b has a as his own son.
  const RecordNumber a = build_named_person('M', "Adam", "Loop");
  const RecordNumber w = build_named_person('F', "Wilma", "Loop");
  const RecordNumber b = build_named_person('M', "Bob", "Loop");
  build_family_of(a, w, {b});
  const RecordNumber m = build_family_of(b, kNoRecord, {});
  MarriageBuffer family;
  ASSERT_TRUE(marr_read(family, m));
  family.record.set_youngest_child(a);
  ASSERT_TRUE(marr_write(family, m));
  close_files();
  ProgramSession s({"qln"}, dir_);
  start_chart(s, a);
  EXPECT_NE(s.screen().find("PRINT DESCENDANTS CHART"), std::string::npos) << s.screen();
  const std::vector<std::string> lines = chart_lines();
  // Adam met again below Bob gets his line; his family is not followed again.
  ASSERT_EQ(lines.size(), 5u);  // and the closing rule
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"1-- Adam LOOP-1", " sp-Wilma LOOP-2", "    2-- Bob LOOP-3",
                                      "        3-- Adam LOOP-1"}));
}

TEST_F(DescendancyLimits, FullWorkStackEndsTheChartWithItsLastPage) {
  // 35 generations of 30 children, the oldest carrying the line on: the siblings waiting on
  // the work stack fill its 999 entries.
  const RecordNumber root = build_crowded_line(35, 30);
  close_files();
  ProgramSession s({"qln"}, dir_);
  start_chart(s, root);
  EXPECT_EQ(s.row(22), "Out of room on descendancy chart work space. Press <Return>");
  s.keys("ENTER");
  EXPECT_NE(s.screen().find("PRINT DESCENDANTS CHART"), std::string::npos) << s.screen();
  // The pages printed so far, the last one closed with its double rule.
  const std::string printed = test_file_bytes(dir_ + "/print.dat");
  EXPECT_NE(printed.find("\xFC\xFC\xFC\xFC"), std::string::npos);
  EXPECT_FALSE(chart_lines().empty());
}

}  // namespace
