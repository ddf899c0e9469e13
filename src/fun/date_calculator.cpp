/*
 * Works out the missing one of two dates and the span between them, on a form that is drawn again
 * after each calculation. One 20-byte record holds all the fields; draw() and form_edit() show and
 * change it, and calculate() unpacks it, fills the gap and packs the result back. The calendar
 * functions further down do the arithmetic and know nothing of the form. They count on a missing
 * day or month having been replaced through whole() before they step from date to date.
 */
#include "fun/date_calculator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/form.h"
#include "console/menu.h"
#include "console/screen.h"

namespace {

// The form's record: the two dates as their fields store them (packed date and second-year
// byte) and the three numbers of the time between.
namespace calc_layout {
// Each date takes four bytes, three for the packed date and one for the second year; each number
// is a 32-bit little-endian integer. The form fields and calculate() share these offsets.
inline constexpr std::size_t kFirst = 0;
inline constexpr std::size_t kLast = 4;
inline constexpr std::size_t kYears = 8;
inline constexpr std::size_t kMonths = 12;
inline constexpr std::size_t kDays = 16;
inline constexpr std::size_t kSize = 20;
static_assert(kDays + 4 == kSize);
}  // namespace calc_layout

using CalcRecord = std::array<std::uint8_t, calc_layout::kSize>;

constexpr int kLeftBox = 0;
constexpr int kRightBox = 57;
constexpr int kBoxTop = 2;
constexpr int kBoxBottom = 18;
constexpr int kBoxWidth = 22;
constexpr int kDoubleFrame = 2;

constexpr FormField kCalcForm[] = {
    form_label(0, 27, "GREGORIAN DATE CALCULATOR"),
    form_label(2, 23, "INSTRUCTIONS"),
    form_label(3, 24, "Enter information on two of the"),
    form_label(4, 24, "lines below and press CALCULATE."),
    form_label(5, 24, "The computer will fill in the"),
    form_label(6, 24, "rest of the fields and display"),
    form_label(7, 24, "calendars."),
    form_label(9, 24, "First Date:"),
    form_record_field(9, 36, kFieldEventDate, 20, calc_layout::kFirst),
    form_label(10, 24, "Last Date:"),
    form_record_field(10, 36, kFieldEventDate, 20, calc_layout::kLast),
    form_label(12, 23, "TIME BETWEEN FIRST AND LAST:"),
    form_label(14, 24, "Years:      Months:    Days:"),
    form_record_field(14, 31, kFieldLong, 4, calc_layout::kYears),
    form_record_field(14, 44, kFieldLong, 2, calc_layout::kMonths),
    form_record_field(14, 53, kFieldLong, 2, calc_layout::kDays),
    form_end(),
};

DateParts date_at(const CalcRecord& r, std::size_t offset) {
  return date_unpack(std::span<const std::uint8_t>(r).subspan(offset, 3));
}

void put_date(CalcRecord& r, std::size_t offset, const DateParts& d) {
  const PackedDate packed = date_pack(d);
  std::copy(packed.begin(), packed.end(), r.begin() + static_cast<std::ptrdiff_t>(offset));
  r[offset + 3] = 0;  // a computed date has no second year
}

// A missing day or month counts as the first.
DateParts whole(DateParts d) {
  if (d.month < 1 || d.month > 12) d.month = 1;
  if (d.day == 0) d.day = 1;
  d.day = static_cast<std::uint8_t>(std::min<int>(d.day, days_in_month(d.month, d.year)));
  return d;
}

void next_day(DateParts& d) {
  if (d.day < days_in_month(d.month, d.year)) {
    ++d.day;
    return;
  }
  d.day = 1;
  if (d.month < 12) {
    ++d.month;
  } else {
    d.month = 1;
    ++d.year;
  }
}

// Month and year step back before the day is set, so that the length is that of the month arrived
// at: 1 March 1852 goes to 29 February.
void previous_day(DateParts& d) {
  if (d.day > 1) {
    --d.day;
    return;
  }
  if (d.month > 1) {
    --d.month;
  } else {
    d.month = 12;
    --d.year;
  }
  d.day = static_cast<std::uint8_t>(days_in_month(d.month, d.year));
}

void draw_calendar(int left, const DateParts& d) {
  draw_frame(kDoubleFrame, kBoxTop, left, kBoxBottom, left + kBoxWidth - 1, true);
  // A date without a year or month has no calendar to show, and its box stays an empty frame.
  if (d.month < 1 || d.month > 12 || d.year == 0) return;
  attr_normal();
  scr_goto(kBoxTop + 3, left + 4);
  scr_puts(date_month_word(d.month));
  scr_goto(kBoxTop + 3, left + 15);
  scr_printf("%d", static_cast<int>(d.year));
  scr_goto(kBoxTop + 4, left + 1);
  scr_puts("Su Mo Tu We Th Fr Sa");
  // Weeks are two rows apart starting at row 7, so even a month spread over six weeks ends on row
  // 17, inside the frame's bottom at row 18.
  int row = kBoxTop + 5;
  int column = weekday(d.year, d.month, 1);
  for (int day = 1; day <= days_in_month(d.month, d.year); ++day) {
    scr_goto(row, left + 1 + 3 * column);
    if (day == d.day) attr_reverse();
    scr_printf("%2d", day);
    attr_normal();
    if (++column == 7) {
      column = 0;
      row += 2;
    }
  }
}

void draw(const CalcRecord& r) {
  attr_normal();
  scr_clear();
  fkey_line(23, "CALCULATE", "QUIT");
  form_draw(0, 0, kCalcForm, r.data());
  const DateParts first = date_at(r, calc_layout::kFirst);
  const DateParts last = date_at(r, calc_layout::kLast);
  draw_calendar(kLeftBox, first);
  draw_calendar(kRightBox, last);
  // Year 0 means that no date was entered, so it does not bring up the warning.
  const auto early = [](const DateParts& d) { return d.year >= 1 && d.year <= 1752; };
  if (early(first) || early(last)) {
    msg_show("Possible inaccuracy due to change to Gregorian calendar in 1752 or before!");
  }
}

bool in_range(const DateParts& d) { return d.year >= 100 && d.year <= 2100; }

// Fills in what the user left out; false (after the message) when a computed date would leave
// the years a date may have.
bool calculate(CalcRecord& r) {
  DateParts first = date_at(r, calc_layout::kFirst);
  DateParts last = date_at(r, calc_layout::kLast);
  if (first.year != 0 && last.year != 0) {
    const std::span<const std::uint8_t> bytes(r);
    // The stored bytes are compared as they stand, and a later first date changes places with the
    // last. The swap moves four bytes, so that the second-year byte travels with its date, and the
    // unpacked copies are swapped to match. date_between() needs this order.
    if (std::lexicographical_compare(
            bytes.begin() + calc_layout::kLast, bytes.begin() + calc_layout::kLast + 3,
            bytes.begin() + calc_layout::kFirst, bytes.begin() + calc_layout::kFirst + 3)) {
      std::swap_ranges(r.begin() + calc_layout::kFirst, r.begin() + calc_layout::kFirst + 4,
                       r.begin() + calc_layout::kLast);
      std::swap(first, last);
    }
  }
  const DateSpan span = {get_i32le(r, calc_layout::kYears), get_i32le(r, calc_layout::kMonths),
                         get_i32le(r, calc_layout::kDays)};
  const bool has_span = span.years != 0 || span.months != 0 || span.days != 0;
  // A date is computed when exactly one year is present and there is a span to apply. With both
  // years present a typed span is ignored and overwritten below; with too little to go on, the
  // record stays as it is.
  if ((first.year != 0) != (last.year != 0) && has_span) {
    const DateParts computed = first.year != 0 ? date_after(first, span) : date_before(last, span);
    if (!in_range(computed)) {
      msg_wait("\aInvalid date.");
      return false;
    }
    if (first.year != 0) {
      put_date(r, calc_layout::kLast, computed);
      last = computed;
    } else {
      put_date(r, calc_layout::kFirst, computed);
      first = computed;
    }
  } else if (first.year == 0 || last.year == 0) {
    return true;
  }
  // This also runs after a date was computed, which brings the typed span into its usual form: 14
  // months from 1 January 1850 gives 1 March 1851, and the fields then read 1 year and 2 months.
  const DateSpan between = date_between(first, last);
  put_i32le(r, calc_layout::kYears, between.years);
  put_i32le(r, calc_layout::kMonths, between.months);
  put_i32le(r, calc_layout::kDays, between.days);
  return true;
}

}  // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A month outside 1 to 12 gets 31 days, which keeps the table index in range.
int days_in_month(int month, int year) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  if (month == 2 && is_leap_year(year)) return 29;
  return kDays[static_cast<std::size_t>(month - 1)];
}

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the end of the counted year. The remainder is 0 for Saturday, hence the shift at the end: 1
// January 2000 sums to 2520, remainder 0, result 6.
int weekday(int year, int month, int day) {
  const int a = month <= 2 ? year - 1 : year;
  const int m = month <= 2 ? month + 12 : month;
  const int w = (a + a / 4 - a / 100 + a / 400 + 2 * m + (6 * m + 6) / 10 + day + 2) % 7;
  return w == 0 ? 6 : w - 1;
}

DateSpan date_between(DateParts first, DateParts last) {
  first = whole(first);
  last = whole(last);
  DateSpan span;
  // Stepping by days meets `last` itself at the latest, so the loop cannot run past it when the
  // dates are in order. The count can exceed a month: from 1 February to 31 March 1850 is 58 days,
  // as February has no 31st to stop at.
  while (first.day != last.day) {
    next_day(first);
    ++span.days;
  }
  while (first.month != last.month) {
    if (first.month < 12) {
      ++first.month;
    } else {
      first.month = 1;
      ++first.year;
    }
    ++span.months;
  }
  span.years = last.year - first.year;
  return span;
}

DateParts date_after(DateParts first, const DateSpan& span) {
  DateParts d = whole(first);
  // Months are counted from 0 here so that division carries into the year: November plus 3 is 10 +
  // 3 = 13, which gives February of the next year.
  const int months = d.month - 1 + span.months;
  d.month = static_cast<std::uint8_t>(months % 12 + 1);
  d.year = static_cast<std::uint16_t>(d.year + months / 12 + span.years);
  // The day is cut to the new month's length before the days are added, since next_day() steps on
  // from a day that exists.
  d.day = static_cast<std::uint8_t>(std::min<int>(d.day, days_in_month(d.month, d.year)));
  for (int i = 0; i < span.days; ++i) next_day(d);
  return d;
}

DateParts date_before(DateParts last, const DateSpan& span) {
  DateParts d = whole(last);
  const int years = span.years + span.months / 12;
  const int months = span.months % 12;
  int year = d.year - years;
  int month = d.month - months;
  if (month <= 0) {
    --year;
    month += 12;
  }
  // Keeps a year below zero from wrapping in the unsigned field: year 150 less 200 becomes 0,
  // which calculate() then refuses as out of range.
  d.year = static_cast<std::uint16_t>(std::clamp(year, 0, 0xFFF));
  d.month = static_cast<std::uint8_t>(month);
  d.day = static_cast<std::uint8_t>(std::min<int>(d.day, days_in_month(d.month, d.year)));
  for (int i = 0; i < span.days; ++i) previous_day(d);
  return d;
}

void date_calculator() {
  // The dates are edited through the date cache, which holds each shown date's text; it is
  // filled anew for every drawing of the form.
  struct DateCache {
    DateCache() { date_cache_on(); }
    ~DateCache() { date_cache_off(); }
  };
  // The record outlives each pass, so results become input to the next calculation. Once both
  // dates are filled in, the span is recomputed from them until the user clears one.
  CalcRecord record{};
  for (;;) {
    help_topic = 83;
    KeyCode key;
    {
      // The inner block ends the cache before calculate() changes the dates underneath it.
      DateCache cache;
      draw(record);
      key = form_edit(0, 0, kCalcForm, nullptr, record.data());
    }
    if (key != KEY_SAVE) break;
    msg_clear();
    (void)calculate(record);
  }
  msg_clear();
}
