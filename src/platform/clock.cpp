#include "platform/clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

CalendarDate today() {
  if (const char* fixed = std::getenv("QLN_TODAY")) {
    CalendarDate d;
    if (std::sscanf(fixed, "%d-%d-%d", &d.year, &d.month, &d.day) == 3 && d.month >= 1 &&
        d.month <= 12 && d.day >= 1 && d.day <= 31) {
      return d;
    }
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}
