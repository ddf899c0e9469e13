// Today's date, from the local clock or from QLN_TODAY=YYYY-MM-DD (for repeatable reports).
#pragma once

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
};

CalendarDate today();
