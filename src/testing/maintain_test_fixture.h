// A small data set for the tests of data maintenance: a fresh set of data files in a temporary
// directory, the field kinds registered as at start-up, a scripted console, and helpers that
// write people and families through the record store, linked as the program links them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/config_block.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/record_screens.h"
#include "platform/device_error.h"
#include "store/data_check.h"
#include "store/name_dictionary_screen.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/expect_sound.h"
#include "testing/scripted_console.h"
#include "testing/test_support.h"
#include "values/date.h"

namespace maintain_test {

// The record store's reports go to the message line and wait for Return, as in the program.
inline void show_message(std::string_view line) { msg_wait(line); }

struct Person {
  std::string surname;
  std::string given;
  char sex = 0;
  std::string birth;
  std::string christening;
  std::string death;
};

class MaintainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_make_temp_dir() + "/";
    uinit(kRecordSlots);
    usetdir(dir_);
    ufile_set_message_sink(&show_message);
    start_rin = 1;
    start_mrin = 1;
    deleted_check = true;
    forms_register_builtin_types();
    name_register_field_types();
    field_format_register_types();
    config().set_flag(cfg::kPrintRins, false);
    config().set_flag(cfg::kUppercaseSurnames, false);
    ASSERT_TRUE(data_files_create());
    current_rin = kNoRecord;
    current_mrin = kNoRecord;
    individual_work = {};
    marriage_work = {};
  }
  void TearDown() override {
    data_close_all();
    ucloseall();
    ufile_set_message_sink(nullptr);
    std::filesystem::remove_all(dir_);
  }

  // Runs f until it returns (true) or waits for a key that was not typed (false).
  template <typename F>
  bool runs(F f) {
    try {
      f();
      return true;
    } catch (const AbortProgram& e) {
      EXPECT_TRUE(e.end_of_input);
      return false;
    }
  }

  static std::uint16_t name(std::string_view text) {
    if (text.empty()) return 0;
    std::uint16_t n = name_add(text);
    EXPECT_NE(n, 0) << text;
    return n;
  }

  static void set_date(IndividualRecord& r, std::size_t offset, std::string_view text) {
    if (text.empty()) return;
    EXPECT_EQ(date_parse(text, r.bytes().subspan(offset, 4), kDateKindEvent), "") << text;
  }

  // A new individual, written as the next record.
  RecordNumber add_person(const Person& p) {
    IndividualBuffer b;
    b.record.set_surname(name(p.surname));
    b.record.set_given1(name(p.given));
    b.record.set_sex(p.sex);
    set_date(b.record, indiv_layout::kBirth, p.birth);
    set_date(b.record, indiv_layout::kChristening, p.christening);
    set_date(b.record, indiv_layout::kDeath, p.death);
    RecordNumber n = indiv_alloc();
    EXPECT_NE(n, kNoRecord);
    b.number = n;
    EXPECT_TRUE(indiv_write(b, n));
    data_close_all();
    return n;
  }

  static IndividualBuffer read_person(RecordNumber n) {
    IndividualBuffer b;
    EXPECT_TRUE(indiv_read(b, n));
    return b;
  }
  static MarriageBuffer read_marriage(RecordNumber n) {
    MarriageBuffer b;
    EXPECT_TRUE(marr_read(b, n));
    return b;
  }
  static void write_person(const IndividualBuffer& b) { EXPECT_TRUE(indiv_write(b, b.number)); }
  static void write_marriage(const MarriageBuffer& b) { EXPECT_TRUE(marr_write(b, b.number)); }

  // Links `person` at the end of his or her chain of marriages, by the side taken in `m`.
  static void link_spouse(RecordNumber person, RecordNumber m, bool husband) {
    if (person == kNoRecord) return;
    IndividualBuffer p = read_person(person);
    if (p.record.own_marriage() == kNoRecord) {
      p.record.set_own_marriage(m);
      write_person(p);
      return;
    }
    MarriageBuffer last = read_marriage(p.record.own_marriage());
    for (;;) {
      RecordNumber next = last.record.husband() == person ? last.record.husband_next_marriage()
                                                          : last.record.wife_next_marriage();
      if (next == kNoRecord) break;
      last = read_marriage(next);
    }
    if (last.record.husband() == person) {
      last.record.set_husband_next_marriage(m);
    } else {
      last.record.set_wife_next_marriage(m);
    }
    write_marriage(last);
    (void)husband;
  }

  // A new family of the couple and the children, oldest first.
  RecordNumber add_family(RecordNumber husband, RecordNumber wife,
                          std::initializer_list<RecordNumber> children = {},
                          std::string_view date = "") {
    MarriageBuffer m;
    m.number = marr_alloc();
    EXPECT_NE(m.number, kNoRecord);
    m.record.set_husband(husband);
    m.record.set_wife(wife);
    if (!date.empty()) {
      EXPECT_EQ(
          date_parse(date, m.record.bytes().subspan(marr_layout::kMarriage, 4), kDateKindEvent),
          "");
    }
    for (RecordNumber c : children) {
      IndividualBuffer child = read_person(c);
      child.record.set_older_sibling(m.record.youngest_child());
      child.record.set_parents_marriage(m.number);
      write_person(child);
      m.record.set_youngest_child(c);
    }
    write_marriage(m);
    link_spouse(husband, m.number, true);
    link_spouse(wife, m.number, false);
    data_close_all();
    return m.number;
  }

  void expect_sound() const { ::expect_sound(dir_); }

  // A row of the screen without its trailing blanks.
  std::string row(int r) const { return con_.row(r); }

  ScriptedConsole con_;
  std::string dir_;
};

// `text` placed at column `col`.
inline std::string at(int col, std::string_view text) {
  return std::string(static_cast<std::size_t>(col), ' ') + std::string(text);
}

}  // namespace maintain_test
