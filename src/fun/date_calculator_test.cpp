/*
 * Checks the calendar arithmetic of the date calculator directly, without its form or screen. A
 * table covers spans between two dates; single checks then go forward and back from a date and
 * test the weekday and month-length rules.
 */
#include "fun/date_calculator.h"

#include <gtest/gtest.h>

namespace {

DateParts d(int day, int month, int year) {
  return {.year = static_cast<std::uint16_t>(year),
          .month = static_cast<std::uint8_t>(month),
          .day = static_cast<std::uint8_t>(day)};
}

TEST(DateCalculatorTest, SpansBetweenAndFromDates) {
  struct Case {
    const char* what;
    DateParts first, last;
    DateSpan span;
  };
  // In the first case one day leads from 31 January to 1 February and one month on to March. In
  // the fourth, 26 days reach 5 April 1850, 11 months reach March 1851 and one year remains.
  const Case kCases[] = {
      {"month end to next month", d(31, 1, 1850), d(1, 3, 1850), {0, 1, 1}},
      {"thirty days", d(12, 1, 1850), d(11, 2, 1850), {0, 0, 30}},
      {"over a year end", d(20, 12, 1850), d(10, 1, 1851), {0, 0, 21}},
      {"years", d(10, 3, 1850), d(5, 3, 1852), {1, 11, 26}},
      {"leap day", d(28, 2, 2000), d(1, 3, 2000), {0, 0, 2}},
      {"no leap day in 1900", d(28, 2, 1900), d(1, 3, 1900), {0, 0, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const DateSpan got = date_between(c.first, c.last);
    EXPECT_EQ(got.years, c.span.years);
    EXPECT_EQ(got.months, c.span.months);
    EXPECT_EQ(got.days, c.span.days);
  }
  EXPECT_EQ(date_after(d(12, 1, 1850), {0, 0, 30}), d(11, 2, 1850));
  EXPECT_EQ(date_before(d(1, 3, 1850), {0, 0, 1}), d(28, 2, 1850));
  EXPECT_EQ(date_before(d(1, 2, 1850), {0, 0, 1}), d(31, 1, 1850));
  EXPECT_EQ(date_before(d(1, 1, 1850), {0, 0, 1}), d(31, 12, 1849));
  // The 14 months carry one year into the span, so 2 years and 2 months come off 15 March 1850.
  EXPECT_EQ(date_before(d(15, 3, 1850), {1, 14, 0}), d(15, 1, 1848));
  // A month added to the 31st lands on the last day of a shorter month, not on a day it lacks.
  EXPECT_EQ(date_after(d(31, 1, 1850), {0, 1, 0}), d(28, 2, 1850));
}

TEST(DateCalculatorTest, CalendarRules) {
  EXPECT_EQ(weekday(2000, 1, 1), 6);  // Saturday
  EXPECT_EQ(weekday(1850, 1, 1), 2);  // Tuesday
  EXPECT_EQ(days_in_month(2, 1900), 28);
  EXPECT_EQ(days_in_month(2, 2000), 29);
  EXPECT_EQ(days_in_month(2, 1852), 29);
  EXPECT_EQ(days_in_month(4, 1852), 30);
}

}  // namespace
