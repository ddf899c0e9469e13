// The Gregorian date calculator of the Facts and Fun menu: a first date, a last date and the
// time between them in years, months and days. The user fills in two of the three and presses
// CALCULATE; the third is filled in and each date's month is shown as a calendar.
//
// The time between two dates is counted the way a person counts on a calendar: days first,
// stepping the first date a day at a time until its day of the month is the last date's, then
// months until the months agree, then the difference of the years. A missing day or month
// counts as the 1st.
#pragma once

#include "values/date.h"

// "Date Calculator".
void date_calculator();

// ---- Calendar arithmetic ----
[[nodiscard]] bool is_leap_year(int year);
// Days of a month (1-12) in the Gregorian calendar.
[[nodiscard]] int days_in_month(int month, int year);
// 0 Sunday ... 6 Saturday.
[[nodiscard]] int weekday(int year, int month, int day);

struct DateSpan {
  int years = 0;
  int months = 0;
  int days = 0;
};

// The time from `first` to `last` (REQUIRES: first not later than last, both with a year).
[[nodiscard]] DateSpan date_between(DateParts first, DateParts last);
// The date `span` after `first`, and the date `span` before `last`.
[[nodiscard]] DateParts date_after(DateParts first, const DateSpan& span);
[[nodiscard]] DateParts date_before(DateParts last, const DateSpan& span);
