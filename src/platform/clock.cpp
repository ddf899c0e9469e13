#include "platform/clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

CalendarDate today() {
  if (const char* fixed = std::getenv("QLN_TODAY")) {
    // Every printed page asks for the date: the setting is read again only when it changed.
    static std::string read_text;
    static std::optional<CalendarDate> read_date;
    if (read_text != fixed) {
      read_text = fixed;
      read_date.reset();
      CalendarDate d;
      if (std::sscanf(fixed, "%d-%d-%d", &d.year, &d.month, &d.day) == 3 && d.month >= 1 &&
          d.month <= 12 && d.day >= 1 && d.day <= 31) {
        read_date = d;
      }
    }
    if (read_date) return *read_date;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}
