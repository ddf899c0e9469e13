// The selection lists, the family group index, the ordinance reports, the anomalies and the
// surname frequencies through the whole program, on a generated family file of 300 people.
// Each list is printed to a disk file; who it lists, and in which order, is checked against a
// computation of this test from the data files' bytes, and a golden file pins the layout
// (tests/e2e/testdata/selection_*.prn; QLN_UPDATE_GOLDEN=1 writes them again).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sample/sample_data.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/data_set_files.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

// The rows of each 66-line page between its heading (from its double rule to the single rule
// below the column headings) and the rule that closes the page, if any.
std::vector<std::string> body_rows(const std::string& file) {
  std::istringstream in(file);
  std::vector<std::string> rows;
  std::string line;
  enum { kOutside, kHeading, kBody } state = kOutside;
  char double_rule = 0;
  for (int number = 0; std::getline(in, line); ++number) {
    if (number % 66 == 0) state = kOutside;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const std::string text = line.size() > 11 ? line.substr(11) : std::string();  // margin
    const bool rule = text.size() == 80 && text.find_first_not_of(text[0]) == std::string::npos;
    if (rule) {
      if (double_rule == 0) double_rule = text[0];
      if (state == kBody) {
        state = kOutside;
      } else if (text[0] == double_rule) {
        state = kHeading;
      } else if (state == kHeading) {
        state = kBody;
      }
      continue;
    }
    if (state == kBody && !text.empty()) rows.push_back(text);
  }
  return rows;
}

std::string field(const std::string& row, std::size_t col, std::size_t width) {
  if (row.size() <= col) return {};
  std::string t = row.substr(col, width);
  t.erase(0, t.find_first_not_of(' '));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A SOUNDEX code of this test's own: the first letter, then the digits of the rest, equal
// digits next to each other once; vowels, H, W and Y separate them.
std::string sound(const std::string& name) {
  static const std::string kCodes = "01230120022455012623010202";  // A..Z
  if (name.empty()) return "0000";
  const auto digit = [](char c) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'Z' ? kCodes[static_cast<std::size_t>(c - 'A')] : '0';
  };
  std::string code(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
  char last = digit(name[0]);
  for (std::size_t i = 1; i < name.size() && code.size() < 4; ++i) {
    const char d = digit(name[i]);
    if (d != '0' && d != last) code += d;
    last = d;
  }
  code.resize(4, '0');
  return code;
}

class SelectionListsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QLN_TODAY", "2026-01-02", 1);
    dir_ = test_make_temp_dir();
    ::setenv("QLN_PRINTER", (dir_ + "/printer.out").c_str(), 1);
    uinit(kRecordSlots);
    usetdir(dir_ + "/");
    SampleSummary summary;
    ASSERT_TRUE(sample_data_generate({.people = 300, .seed = 11}, &summary));
    // Every seventh person has notes.
    for (RecordNumber n = 7; n <= 300; n = static_cast<RecordNumber>(n + 7)) {
      IndividualBuffer p;
      ASSERT_TRUE(indiv_read(p, n));
      p.record.set_notes_record(n);
      ASSERT_TRUE(indiv_write(p, n));
    }
    data_close_all();
    ucloseall();
    files_ = std::make_unique<DataSetFiles>(dir_);
  }

  // Prints one list to print.dat from the Forms and Reports menu; returns the file.
  std::string print(const std::string& keys) {
    std::filesystem::remove(dir_ + "/print.dat");
    ProgramSession s({"qln"}, dir_);
    s.keys("ENTER \"6\" \"1\" \"2\" F1");
    s.keys(keys);
    return test_file_bytes(dir_ + "/print.dat");
  }

  bool live(int n) const { return files_->person(n).sex() != 'D'; }
  std::string surname(int n) const {
    const int s = files_->person(n).surname();
    return s == 0 ? "" : files_->name(s);
  }
  // The RINs of the rows that have one at `col`.
  static std::vector<int> rins(const std::vector<std::string>& rows, std::size_t col) {
    std::vector<int> out;
    for (const std::string& r : rows) {
      const std::string t = field(r, col, 5);
      if (!t.empty()) out.push_back(std::stoi(t));
    }
    return out;
  }
  static void expect_name_order(const std::vector<std::string>& rows, std::size_t width) {
    std::string last;
    for (const std::string& r : rows) {
      const std::string name = upper(field(r, 0, width));
      if (name.empty()) continue;
      EXPECT_LE(last, name) << r;
      last = name;
    }
  }
  static std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  std::string dir_;
  std::unique_ptr<DataSetFiles> files_;
};

TEST_F(SelectionListsProgram, EachListHasThePeopleItShould) {
  const int people = files_->people();
  std::vector<int> all, with_notes, orphans;
  for (int n = 1; n <= people; ++n) {
    if (!live(n)) continue;
    all.push_back(n);
    if (files_->person(n).notes_record() != 0) with_notes.push_back(n);
    if (files_->person(n).parents_marriage() == 0) orphans.push_back(n);
  }
  ASSERT_FALSE(with_notes.empty());

  std::string file = print("\"3\" \"1\"");
  expect_test_golden(file, "selection_notes.prn");
  EXPECT_EQ(rins(body_rows(file), 0), with_notes);

  file = print("\"3\" \"3\"");
  expect_test_golden(file, "selection_without_parents.prn");
  std::vector<std::string> rows = body_rows(file);
  EXPECT_EQ(sorted(rins(rows, 33)), orphans);
  expect_name_order(rows, 32);

  file = print("\"4\" \"6\" \"N\"");
  expect_test_golden(file, "selection_family_index.prn");
  rows = body_rows(file);
  EXPECT_EQ(sorted(rins(rows, 28)), all);
  expect_name_order(rows, 27);
  for (const std::string& r : rows) {
    const std::string rin = field(r, 28, 5);
    if (rin.empty()) continue;
    const int own = files_->person(std::stoi(rin)).own_marriage();
    EXPECT_EQ(field(r, 46, 5), own == 0 ? "" : std::to_string(own)) << r;
  }

  // The end-of-line ancestors of the last person.
  std::set<int> ends;
  std::set<int> seen;
  std::function<void(int)> climb = [&](int n) {
    if (n == 0 || !seen.insert(n).second) return;
    const int parents = files_->person(n).parents_marriage();
    if (parents == 0) {
      ends.insert(n);
      return;
    }
    climb(files_->marriage(parents).husband());
    climb(files_->marriage(parents).wife());
  };
  climb(people);
  file = print("\"3\" \"2\" \"1\" \"" + std::to_string(people) + "\" ENTER \"Y\" \"0\"");
  expect_test_golden(file, "selection_end_of_line.prn");
  rows = body_rows(file);
  EXPECT_EQ(sorted(rins(rows, 33)), std::vector<int>(ends.begin(), ends.end()));
  expect_name_order(rows, 32);

  // Possible duplicates: everyone whose name key another person shares.
  std::map<std::string, std::vector<int>> by_key;
  for (int n : all) {
    const IndividualRecord r = files_->person(n);
    std::string key = sound(surname(n));
    for (int g : {r.given1(), r.given2(), r.given3()}) {
      if (g != 0) key += sound(files_->name(g));
    }
    by_key[upper(key)].push_back(n);
  }
  std::vector<int> alike;
  for (const auto& [key, group] : by_key) {
    if (group.size() > 1) alike.insert(alike.end(), group.begin(), group.end());
  }
  ASSERT_FALSE(alike.empty());
  file = print("\"3\" \"5\"");
  expect_test_golden(file, "selection_duplicates.prn");
  EXPECT_EQ(sorted(rins(body_rows(file), 28)), sorted(alike));

  // Surname frequencies: each surname with its number of bearers.
  std::map<std::string, int> bearers;
  for (int n : all) ++bearers[surname(n)];
  file = print("\"3\" \"6\" ENTER");
  expect_test_golden(file, "selection_surnames.prn");
  rows = body_rows(file);
  ASSERT_EQ(rows.size(), bearers.size() + 1);
  std::size_t i = 0;
  for (const auto& [name, count] : bearers) {
    EXPECT_EQ(field(rows[i], 0, 16), name);
    EXPECT_EQ(field(rows[i], 37, 5), std::to_string(count));
    ++i;
  }
  EXPECT_EQ(field(rows.back(), 37, 5), std::to_string(all.size()));
}

TEST_F(SelectionListsProgram, OrdinanceReportsAndAnomaliesKeepTheirLayout) {
  expect_test_golden(print("\"9\" \"3\" \"Y\" \"Y\""), "selection_ordinances.prn");
  expect_test_golden(print("\"9\" \"4\" \"Y\""), "selection_sealings.prn");
  expect_test_golden(print("\"3\" \"4\""), "selection_anomalies.prn");
}

}  // namespace
