#include "lists/list_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "store/records.h"
#include "testing/list_test_fixture.h"
#include "values/date.h"

namespace {

// The year column is the text the general date formatter gives at width 5, for every packed
// form that can matter: each year and month (all of the first byte and the second, the month's
// low bit in the third) with the day, qualifier and empty-date boundaries of the third byte.
TEST(ListLinesTest, YearColumnIsTheDateFormattersYearForEveryPackedForm) {
  constexpr std::array<std::uint8_t, 12> kThird = {0x00, 0x01, 0x02, 0x03, 0x04, 0x06,
                                                   0x7C, 0x7F, 0x80, 0x83, 0xFC, 0xFF};
  int differ = 0;
  for (unsigned b0 = 0; b0 < 256; ++b0) {
    for (unsigned b1 = 0; b1 < 256; ++b1) {
      for (const std::uint8_t b2 : kThird) {
        const std::array<std::uint8_t, 3> date = {static_cast<std::uint8_t>(b0),
                                                  static_cast<std::uint8_t>(b1), b2};
        char column[5];
        year_column(date, column);
        if (std::string(column) != date_format(date, 5, false) && ++differ <= 5) {
          ADD_FAILURE() << b0 << ' ' << b1 << ' ' << int{b2} << ": \"" << column << "\" vs \""
                        << date_format(date, 5, false) << '"';
        }
      }
    }
  }
  EXPECT_EQ(differ, 0);
}

using ListPeopleTest = ListTest;

// Where the run's tables answer for a person, they answer what the walks find, and the walks,
// taken instead, show nothing. Over sets of people and marriages linked at random: chains that
// loop, leave the person, run past the end of the file; spouses deleted or beyond the file.
TEST_F(ListPeopleTest, TheTablesAnswerAsTheWalksDo) {
  constexpr int kPeople = 10;
  constexpr int kMarriages = 12;
  constexpr int kSets = 20;
  std::mt19937 random(13);
  auto pick = [&random](int high) {  // 0..high
    return static_cast<RecordNumber>(std::uniform_int_distribution<int>(0, high)(random));
  };
  int answered = 0;
  for (int set = 0; set < kSets; ++set) {
    SCOPED_TRACE(set);
    data_close_all();
    ASSERT_TRUE(data_files_create());
    std::vector<IndividualBuffer> people;
    for (int i = 0; i < kPeople; ++i) people.push_back(read(person("Cole", "Ann", 'F')));
    for (int i = 0; i < kMarriages; ++i) {
      MarriageBuffer m;
      m.number = marr_alloc();
      ASSERT_NE(m.number, kNoRecord);
      // Mostly sound links, now and then one past the end of the file.
      m.record.set_husband(pick(kPeople + (pick(5) == 0 ? 2 : 0)));
      m.record.set_wife(pick(kPeople));
      m.record.set_husband_next_marriage(pick(3) == 0 ? pick(kMarriages + 1) : 0);
      m.record.set_wife_next_marriage(pick(3) == 0 ? pick(kMarriages + 1) : 0);
      ASSERT_TRUE(marr_write(m, m.number));
    }
    for (IndividualBuffer& p : people) {
      p.record.set_own_marriage(pick(1) == 0 ? pick(kMarriages) : 0);
      p.record.set_parents_marriage(pick(2) == 0 ? pick(kMarriages + 1) : 0);
      if (pick(6) == 0) p.record.set_sex(static_cast<char>(kDeletedMark));
      write(p);
    }
    ScopedDeletedCheckOff quiet;
    ListPeople kept(kPeople);
    IndividualScan scan(kPeople, &kept);
    IndividualBuffer each;
    bool was_read = false;
    while (scan.next(&each, &was_read)) ASSERT_TRUE(was_read);
    for (const IndividualBuffer& p : people) {
      SCOPED_TRACE(p.number);
      // The table's own buffer holds what a read gives: the kept parts, every other byte zero.
      IndividualBuffer copy;
      ASSERT_TRUE(kept.read(p.number, &copy));
      const IndividualBuffer* view = kept.person(p.number);
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->number, copy.number);
      EXPECT_TRUE(std::ranges::equal(view->record.bytes(), copy.record.bytes()));
      if (p.record.deleted()) {
        deleted_check = true;  // a read refuses it then, with a message: only indiv_read shows it
        EXPECT_EQ(kept.person(p.number), nullptr);
        deleted_check = false;
      }
      ListPeople::LineRelatives found;
      if (!kept.line_relatives(p, &found)) continue;
      ++answered;
      user_->answer(std::vector<std::string>(4, "ENTER"));
      const std::size_t waits = user_->waits.size();
      bool no_later = false;
      const Relative relative = relative_of(p, &kept, &no_later);
      std::vector<RecordNumber> later;
      if (!no_later) {
        EXPECT_TRUE(later_spouses_each(
            p,
            [&later](const IndividualBuffer& spouse, const MarriageBuffer&) {
              later.push_back(spouse.number);
              return true;
            },
            &kept));
      }
      EXPECT_EQ(user_->waits.size(), waits);
      EXPECT_TRUE(store_messages().empty());
      EXPECT_EQ(found.relative, relative.person.number);
      if (found.relative != kNoRecord) {
        EXPECT_EQ(found.mark, relative.mark);
      }
      EXPECT_EQ(
          std::vector<RecordNumber>(found.later.begin(), found.later.begin() + found.later_count),
          later);
    }
  }
  EXPECT_GT(answered, kSets * kPeople / 3);  // the tables answer for many
  ListPeople none(2);                        // nothing kept: the caller reads
  EXPECT_EQ(none.person(1), nullptr);
  EXPECT_EQ(none.person(3), nullptr);
}

}  // namespace
