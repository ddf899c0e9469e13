// What the list report tests share: a family file built person by person in a fresh data
// directory, and a list printed from it into a disk file of the same directory, read back as
// its entry rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "store/name_dictionary.h"
#include "store/records.h"
#include "testing/print_test_fixture.h"
#include "values/date.h"

// A family file built person by person in a fresh data directory, and the lists printed from
// it into a disk file of the same directory (left margin 0).
class ListTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    usetdir(dir_);
    ASSERT_TRUE(data_files_create());
    start_rin = 1;
    start_mrin = 1;
    config().set_flag(cfg::kPrintRins, false);
    config().set_flag(cfg::kPrintIdNumbers, false);
    config().set_flag(cfg::kUppercaseSurnames, false);
  }
  void TearDown() override {
    data_close_all();
    config_reset();
    PrintTest::TearDown();
  }

  static EventData event(int year, std::initializer_list<const char*> places = {}) {
    EventData e;
    if (year != 0) e.date = date_pack({.year = static_cast<std::uint16_t>(year)});
    std::size_t level = 0;
    for (const char* p : places) e.place[level++] = *p != '\0' ? name_add(p) : 0;
    return e;
  }

  RecordNumber person(const char* surname, const char* given, char sex, int born = 0) {
    IndividualBuffer p;
    p.number = indiv_alloc();
    EXPECT_NE(p.number, kNoRecord);
    p.record.set_surname(name_add(surname));
    if (*given != '\0') p.record.set_given1(name_add(given));
    p.record.set_sex(sex);
    p.record.set_birth(event(born));
    EXPECT_TRUE(indiv_write(p, p.number));
    return p.number;
  }

  IndividualBuffer read(RecordNumber n) {
    IndividualBuffer p;
    EXPECT_TRUE(indiv_read(p, n));
    return p;
  }
  void write(const IndividualBuffer& p) { ASSERT_TRUE(indiv_write(p, p.number)); }

  // A marriage of husband and wife (either may be 0), chained at the end of each spouse's
  // marriages, with the children given youngest last.
  RecordNumber family(RecordNumber husband, RecordNumber wife,
                      std::initializer_list<RecordNumber> children = {}) {
    MarriageBuffer m;
    m.number = marr_alloc();
    EXPECT_NE(m.number, kNoRecord);
    m.record.set_husband(husband);
    m.record.set_wife(wife);
    RecordNumber older = kNoRecord;
    for (RecordNumber c : children) {
      IndividualBuffer child = read(c);
      child.record.set_parents_marriage(m.number);
      child.record.set_older_sibling(older);
      write(child);
      older = c;
    }
    m.record.set_youngest_child(older);
    EXPECT_TRUE(marr_write(m, m.number));
    link(husband, m.number, true);
    link(wife, m.number, false);
    return m.number;
  }

  // Puts marriage `m` at the end of the person's chain of marriages.
  void link(RecordNumber spouse, RecordNumber m, bool husband) {
    if (spouse == kNoRecord) return;
    IndividualBuffer p = read(spouse);
    if (p.record.own_marriage() == kNoRecord) {
      p.record.set_own_marriage(m);
      write(p);
      return;
    }
    MarriageBuffer last;
    RecordNumber at = p.record.own_marriage();
    for (;;) {
      ASSERT_TRUE(marr_read(last, at));
      RecordNumber next =
          husband ? last.record.husband_next_marriage() : last.record.wife_next_marriage();
      if (next == kNoRecord) break;
      at = next;
    }
    if (husband) {
      last.record.set_husband_next_marriage(m);
    } else {
      last.record.set_wife_next_marriage(m);
    }
    ASSERT_TRUE(marr_write(last, at));
  }

  // Runs a list into a fresh disk file and gives its entry rows: every row below the heading's
  // single rule, trailing blanks and the blank rows at the bottom of each page dropped.
  std::vector<std::string> print(void (*list)(), std::vector<std::string> answers = {}) {
    data_close_all();
    std::filesystem::remove(dir_ + "list.prn");
    print_to_disk("list.prn");
    user_->answer(answers);
    list();
    pr_close_file();
    std::istringstream in(read_file(dir_ + "list.prn"));
    std::vector<std::string> rows;
    std::string line;
    bool body = false;
    char double_rule = 0;  // the first rule of a page is the double one
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      while (!line.empty() && line.back() == ' ') line.pop_back();
      const bool rule = line.size() == 80 && line.find_first_not_of(line[0]) == std::string::npos;
      if (rule) {
        if (double_rule == 0) double_rule = line[0];
        body = line[0] != double_rule;
        continue;
      }
      if (body) rows.push_back(line);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
};

// The text of a column of a printed row, trailing blanks removed.
inline std::string column(const std::string& row, std::size_t col, std::size_t width) {
  if (row.size() <= col) return {};
  std::string text = row.substr(col, width);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
