#include "values/date.h"

#include <cassert>
#include <cstdint>

namespace {

// ---- Keyword table ----

// Searched in this order; the index of an entry decides its meaning. Entries 4-6 are empty and
// never match a word.
constexpr std::string_view kKeywords[] = {
    "",  // 0: unused, so that table positions are the keyword indexes
    "AFTER",   "BEFORE",    "ABT",       "",          "",          "",         "ABOUT",
    "JANUARY", "FEBRUARY",  "MARCH",     "APRIL",     "MAY",       "JUNE",     "JULY",
    "AUGUST",  "SEPTEMBER", "OCTOBER",   "NOVEMBER",  "DECEMBER",  "SEENOTES", "SUBMITTED",
    "CLEARED", "UNCLEARED", "COMPLETED", "CANCELLED", "STILLBORN", "INFANT",   "DNS/CAN",
    "DNS",     "BIC",       "CHILD",
};
constexpr int kKeywordCount = 31;
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == kKeywordCount + 1);

constexpr int kFirstMonthKeyword = 8;    // JANUARY; months 1-12 are indexes 8-19
constexpr int kFirstStatusKeyword = 20;  // SEENOTES; status code = index - 7
constexpr int kKeywordToCode = 7;

// Qualifier of keyword indexes 1-7 (the empty 4-6 never match).
constexpr std::uint8_t kKeywordQualifier[] = {
    0, kQualifierAfter, kQualifierBefore, kQualifierAbout, 0, 0, 0, kQualifierAbout};

constexpr std::string_view kQualifierAbbrev[] = {"   ", "AFT", "BEF", "ABT"};

// Days-per-month for validation: month 0 and the status codes take any day.
constexpr int kDaysPerMonth[] = {99, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
constexpr int kMaxMonthCode = 24;

// The status codes each date kind accepts, as bit masks over the code.
constexpr std::uint32_t status_bit(int code) { return std::uint32_t{1} << code; }
constexpr std::uint32_t kCommonStatus = status_bit(kStatusSeeNotes) | status_bit(kStatusSubmitted) |
                                        status_bit(kStatusCleared) | status_bit(kStatusUncleared) |
                                        status_bit(kStatusCompleted);
constexpr std::uint32_t kEndowmentStatus =
    kCommonStatus | status_bit(kStatusCancelled) | status_bit(kStatusChild);
constexpr std::uint32_t kBaptismStatus = kCommonStatus | status_bit(kStatusStillborn) |
                                         status_bit(kStatusInfant) | status_bit(kStatusChild);
constexpr std::uint32_t kSealParentsStatus =
    kCommonStatus | status_bit(kStatusStillborn) | status_bit(kStatusDns) | status_bit(kStatusBic);
constexpr std::uint32_t kSealSpouseStatus = kCommonStatus | status_bit(kStatusCancelled) |
                                            status_bit(kStatusDnsCan) | status_bit(kStatusDns);

std::uint32_t accepted_status(int kind) {
  switch (kind) {
    case kDateKindEndowment:
      return kEndowmentStatus;
    case kDateKindBaptism:
    case kDateKindBaptismOther:
      return kBaptismStatus;
    case kDateKindSealParents:
      return kSealParentsStatus;
    case kDateKindSealSpouse:
      return kSealSpouseStatus;
    default:
      return status_bit(kStatusSeeNotes);
  }
}

// ---- Characters (ASCII only, no locale) ----

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of the leading digits of a word. Saturates instead of wrapping, so an absurdly long
// digit string stays absurd and is refused by the range checks.
std::uint32_t leading_number(std::string_view word) {
  constexpr std::uint32_t kMax = UINT32_MAX;
  std::uint32_t value = 0;
  for (char c : word) {
    if (!is_digit(c)) break;
    std::uint32_t digit = static_cast<std::uint32_t>(c - '0');
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

// The keyword index of a word: an equal entry, else the one entry the word begins. 0 when
// there is none or more than one.
int keyword_lookup(std::string_view word) {
  for (int i = 1; i <= kKeywordCount; ++i) {
    if (!kKeywords[i].empty() && kKeywords[i] == word) return i;
  }
  int found = 0;
  for (int i = 1; i <= kKeywordCount; ++i) {
    if (kKeywords[i].empty() || !kKeywords[i].starts_with(word)) continue;
    if (found != 0) return 0;
    found = i;
  }
  return found;
}

// ---- Parsing ----

constexpr int kMaxNumbers = 5;

// What the words of a typed date said. Numbers are kept in 32 bits so that no value wraps
// before it is checked.
struct ParsedWords {
  std::uint32_t numbers[kMaxNumbers] = {};
  int number_count = 0;  // numbers kept, at most kMaxNumbers
  int numbers_seen = 0;  // all numbers, for "month first"
  std::uint8_t qualifier = kQualifierNone;
  bool has_qualifier = false;
  int month = 0;  // from a month word, 0 if none
  bool month_first = false;
  int status = 0;  // status code, 0 if none
};

// Applies one classified word. Returns false with the message for an unknown word.
bool classify_word(std::string_view word, ParsedWords& w, std::string& message) {
  if (is_digit(word.front())) {
    if (w.number_count < kMaxNumbers) w.numbers[w.number_count++] = leading_number(word);
    ++w.numbers_seen;
    return true;
  }
  int index = keyword_lookup(word);
  if (index == 0) {
    message = std::string(kDateUnrecognizedMessage);
    message += word;
    return false;
  }
  if (index < kFirstMonthKeyword) {
    if (!w.has_qualifier) {
      w.qualifier = kKeywordQualifier[index];
      w.has_qualifier = true;
    }
  } else if (index < kFirstStatusKeyword) {
    if (w.month == 0) {
      w.month = index - kFirstMonthKeyword + 1;
      w.month_first = w.numbers_seen == 0;
    }
  } else if (w.status == 0) {
    w.status = index - kKeywordToCode;
  }
  return true;
}

// Splits the work buffer into words (letters, digits and '/'; a '/' ends a word unless the word
// so far ends in "DNS", which keeps "DNS/CAN" whole), upper-cased in place, and classifies them.
bool read_words(std::string_view text, ParsedWords& w, std::string& message) {
  char buf[kDateTextMax];
  int len = 0;
  for (char c : text) {
    if (c == '\0' || len == kDateTextMax) break;
    buf[len++] = c;
  }
  int pos = 0;
  while (pos < len) {
    char c = buf[pos];
    if (!is_letter(c) && !is_digit(c) && c != '/') {
      ++pos;
      continue;
    }
    int start = pos;
    int end = pos;  // one past the last character of the word
    while (pos < len) {
      char d = buf[pos];
      if (is_letter(d) || is_digit(d)) {
        buf[pos] = to_upper(d);
        end = ++pos;
      } else if (d == '/' && end - start >= 3 && std::string_view(buf + end - 3, 3) == "DNS") {
        end = ++pos;
      } else {
        ++pos;  // the character that ends the word is consumed
        break;
      }
    }
    // A '/' with nothing before it makes an empty word, which says nothing.
    if (end > start && !classify_word(std::string_view(buf + start, end - start), w, message)) {
      return false;
    }
  }
  return true;
}

// The year a second year stands for: "1750" and "51" give 1751, "1750" and "5" give 1755. The
// leading zeros of its four-digit form are taken from the first year. REQUIRES: year <= 9999.
std::uint32_t complete_second_year(std::uint32_t year, std::uint32_t second) {
  if (second < 10) return year / 10 * 10 + second;
  if (second < 100) return year / 100 * 100 + second;
  if (second < 1000) return year / 1000 * 1000 + second;
  return second;
}

// Parts as numbers that have not been narrowed yet.
struct WideParts {
  std::uint32_t year = 0;
  std::uint32_t second_year = 0;  // 0 = none
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  std::uint8_t qualifier = kQualifierNone;
};

WideParts assign_numbers(const ParsedWords& w) {
  WideParts p;
  p.qualifier = w.qualifier;
  const std::uint32_t* n = w.numbers;
  int count = w.number_count;
  if (w.month != 0) {
    p.month = static_cast<std::uint32_t>(w.month);
    if (count == 1) {
      (w.month_first && n[0] > 31 ? p.year : p.day) = n[0];
    } else if (count == 2) {
      if (w.month_first && n[0] >= 32) {
        p.year = n[0];
        p.second_year = n[1];
      } else {
        p.day = n[0];
        p.year = n[1];
      }
    } else if (count >= 3) {
      p.day = n[0];
      p.year = n[1];
      p.second_year = n[2];
    }
  } else if (count == 1) {
    p.year = n[0];
  } else if (count == 2) {
    if (n[0] > 12) {
      p.year = n[0];
      p.second_year = n[1];
    } else {
      p.month = n[0];
      p.year = n[1];
    }
  } else if (count >= 3) {
    p.month = n[0];
    p.day = n[1];
    p.year = n[2];
    if (count >= 4) p.second_year = n[3];
  }
  return p;
}

constexpr std::uint32_t kMinYear = 100;
constexpr std::uint32_t kMaxYear = 2100;
constexpr std::uint32_t kMaxDay = 31;  // what the 5-bit day field holds
constexpr std::uint32_t kMaxAltYearOffset = 255;

// ---- Matching ----

// A point of a search span. Plain ints: the steps below may leave the stored ranges.
struct Point {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Compares field by field, skipping a field that is 0 on either side.
int point_compare(const Point& a, const Point& b) {
  if (a.year != 0 && b.year != 0 && a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != 0 && b.month != 0 && a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != 0 && b.day != 0 && a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

// One unit of the point's precision later. A day with no month rolls straight into the next
// year.
void step_later(Point& p) {
  if (p.day != 0) {
    if (++p.day <= date_days_in_month(p.month)) return;
    p.day = 1;
    if (p.month == 0) {
      ++p.year;
      return;
    }
  }
  if (p.month != 0) {
    if (++p.month <= 12) return;
    p.month = 1;
  }
  ++p.year;
}

// One unit of the point's precision earlier. A day with no month rolls straight into the
// previous year.
void step_earlier(Point& p) {
  if (p.day != 0) {
    if (--p.day >= 1) return;
    if (p.month == 0) {
      p.day = date_days_in_month(0);
      --p.year;
      return;
    }
    if (--p.month < 1) {
      p.month = 12;
      --p.year;
    }
    p.day = date_days_in_month(p.month);
    return;
  }
  if (p.month != 0) {
    if (--p.month >= 1) return;
    p.month = 12;
  }
  --p.year;
}

struct Span {
  Point low;
  Point high;
};

Span date_span(std::span<const std::uint8_t> bytes) {
  DateParts d = date_unpack(bytes);
  int offset = date_alt_year_offset(bytes);
  Span s;
  s.low = {d.year, d.month, d.day};
  s.high = offset != 0 ? Point{d.year + offset, 12, 31} : s.low;
  switch (d.qualifier) {
    case kQualifierAfter:
      s.high = {5000, 1, 1};
      step_later(s.low);
      break;
    case kQualifierBefore:
      s.low = {20, 1, 1};
      step_earlier(s.high);
      break;
    case kQualifierAbout:
      if (d.day != 0) {
        if (s.low.day > 10) s.low.day -= 10;
        if (s.high.day + 10 <= date_days_in_month(s.high.month)) s.high.day += 10;
      } else if (d.month != 0) {
        if (s.low.month > 4) s.low.month -= 4;
        if (s.high.month <= 8) s.high.month += 4;
      } else {
        s.low.year -= 5;
        s.high.year += 5;
      }
      break;
    default:
      break;
  }
  return s;
}

}  // namespace

// ---- Packing ----

PackedDate date_pack(const DateParts& parts) {
  std::uint32_t year = parts.year & 0xFFFu;
  std::uint32_t month = parts.month & 0x1Fu;
  std::uint32_t day = parts.day & 0x1Fu;
  std::uint32_t stored_qualifier = (parts.qualifier & 3u) ^ 2u;
  return {static_cast<std::uint8_t>(year >> 4),
          static_cast<std::uint8_t>((year & 15u) << 4 | month >> 1),
          static_cast<std::uint8_t>((month & 1u) << 7 | day << 2 | stored_qualifier)};
}

DateParts date_unpack(std::span<const std::uint8_t> packed) {
  assert(packed.size() >= 3);
  std::uint32_t b0 = packed[0], b1 = packed[1], b2 = packed[2];
  DateParts parts;
  parts.year = static_cast<std::uint16_t>(b0 << 4 | b1 >> 4);
  parts.month = static_cast<std::uint8_t>((b1 & 15u) << 1 | b2 >> 7);
  parts.day = static_cast<std::uint8_t>(b2 >> 2 & 31u);
  parts.qualifier = static_cast<std::uint8_t>((b2 & 3u) ^ 2u);
  return parts;
}

PackedDate date_get(std::span<const std::uint8_t> bytes) {
  assert(bytes.size() >= 3);
  return {bytes[0], bytes[1], bytes[2]};
}

int date_alt_year_offset(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 ? bytes[3] : 0;
}

bool date_is_empty(std::span<const std::uint8_t> packed) {
  assert(packed.size() >= 3);
  return packed[0] == 0 && packed[1] == 0 && packed[2] <= 3;
}

int date_status(std::span<const std::uint8_t> packed) {
  int month = date_unpack(packed).month;
  return month > 12 ? month : 0;
}

// ---- Order ----

int date_compare(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  assert(a.size() >= 3 && b.size() >= 3);
  for (int i = 0; i < 3; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// ---- Text ----

std::string date_parse(std::string_view text, std::span<std::uint8_t> out, int kind) {
  assert(out.size() >= (kind == kDateKindEvent ? 4u : 3u));
  const std::string invalid(kDateInvalidMessage);

  ParsedWords words;
  std::string message;
  if (!read_words(text, words, message)) return message;

  // A status word decides alone; numbers and month words are ignored. A qualifier typed with it
  // has no year to qualify.
  if (words.status != 0) {
    if (!date_kind_accepts_status(kind, words.status) || words.qualifier != kQualifierNone) {
      return invalid;
    }
    PackedDate packed = date_pack({.month = static_cast<std::uint8_t>(words.status)});
    for (int i = 0; i < 3; ++i) out[i] = packed[i];
    if (kind == kDateKindEvent) out[3] = 0;
    return {};
  }

  WideParts p = assign_numbers(words);
  // Two-digit years are refused, and years must fit the packed field.
  if (p.year != 0 && (p.year < kMinYear || p.year > kMaxYear)) return invalid;
  if (p.year == 0) p.second_year = 0;
  std::uint32_t offset = 0;
  if (p.second_year != 0) {
    if (kind != kDateKindEvent) return invalid;
    std::uint32_t second = complete_second_year(p.year, p.second_year);
    if (second <= p.year || second - p.year > kMaxAltYearOffset) return invalid;
    offset = second - p.year;
  }
  if (p.month > 12) return invalid;
  // A day above 31 cannot be stored, even where the month takes any day (month unknown).
  if (p.day > kMaxDay || p.day > static_cast<std::uint32_t>(date_days_in_month(p.month))) {
    return invalid;
  }
  if (p.qualifier != kQualifierNone && p.year == 0) return invalid;

  PackedDate packed = date_pack({.year = static_cast<std::uint16_t>(p.year),
                                 .month = static_cast<std::uint8_t>(p.month),
                                 .day = static_cast<std::uint8_t>(p.day),
                                 .qualifier = p.qualifier});
  for (int i = 0; i < 3; ++i) out[i] = packed[i];
  if (kind == kDateKindEvent) out[3] = static_cast<std::uint8_t>(offset);
  return {};
}

namespace {

// Writes a number right-aligned into width columns starting at line[col].
void put_number(char* line, int col, int width, std::uint32_t value) {
  for (int i = col + width - 1; i >= col; --i) {
    line[i] = static_cast<char>('0' + value % 10);
    value /= 10;
    if (value == 0) break;
  }
}

// The columns of the work line: qualifier 0-2, day 4-5, month 7-9, year 11-14, "/second" 15-.
constexpr int kLineWidth = 20;
constexpr int kDayCol = 4;
constexpr int kMonthCol = 7;
constexpr int kYearCol = 11;
constexpr int kAltCol = 15;

}  // namespace

std::string date_format(std::span<const std::uint8_t> packed, int size, bool with_alt_year) {
  assert(packed.size() >= (with_alt_year ? 4u : 3u));
  if (size < 5 || date_is_empty(packed)) return {};
  DateParts d = date_unpack(packed);
  std::size_t limit = static_cast<std::size_t>(size - 1);

  if (d.month > 12) {
    std::string_view word = date_status_word(d.month);
    return std::string(word.substr(0, limit));
  }

  char line[kLineWidth];
  for (char& c : line) c = ' ';
  for (int i = 0; i < 3; ++i) line[i] = kQualifierAbbrev[d.qualifier][static_cast<std::size_t>(i)];
  if (d.day != 0) put_number(line, kDayCol, 2, d.day);
  if (d.month != 0) {
    for (int i = 0; i < 3; ++i)
      line[kMonthCol + i] = date_month_word(d.month)[static_cast<std::size_t>(i)];
  }
  if (d.year != 0) put_number(line, kYearCol, 4, d.year);
  int alt_len = 0;
  int offset = date_alt_year_offset(packed);
  if (with_alt_year && offset != 0) {
    // year + offset is at most 4095 + 255, four digits.
    std::uint32_t second = static_cast<std::uint32_t>(d.year + offset);
    line[kAltCol] = '/';
    alt_len = second >= 1000 ? 4 : second >= 100 ? 3 : second >= 10 ? 2 : 1;
    put_number(line, kAltCol + 1, alt_len, second);
    alt_len += 1;
  }
  auto cols = [&line](int from, int to) { return std::string(line + from, line + to + 1); };
  std::string year = cols(kYearCol, kYearCol + 3);

  bool qualified = d.qualifier != kQualifierNone;
  bool day_or_month = d.day != 0 || d.month != 0;
  if (size <= 9) return year;
  if (size <= 11) return qualified ? cols(0, 3) + year : cols(kMonthCol, kYearCol + 3);
  std::string text;
  if (!qualified) {
    text = cols(kDayCol, kYearCol + 3);
  } else if (!day_or_month) {
    text = cols(0, kMonthCol - 1) + year;
  } else if (size <= 15) {
    text = cols(kDayCol, kYearCol + 3);
  } else {
    text = cols(0, kYearCol + 3);
  }
  if (size >= 16 && alt_len != 0 && text.size() + 5 < static_cast<std::size_t>(size)) {
    text += cols(kAltCol, kAltCol + alt_len - 1);
  }
  return text;
}

void date_format(std::span<const std::uint8_t> packed, std::span<char> out, bool with_alt_year) {
  if (out.empty()) return;
  int size = out.size() > 1000 ? 1000 : static_cast<int>(out.size());
  std::string text = date_format(packed, size, with_alt_year);
  std::size_t n = text.size() < out.size() - 1 ? text.size() : out.size() - 1;
  text.copy(out.data(), n);
  out[n] = '\0';
}

// ---- Searching ----

bool date_matches(std::span<const std::uint8_t> stored, std::span<const std::uint8_t> wanted) {
  assert(stored.size() >= 3 && wanted.size() >= 3);
  if (wanted[0] == 0) return true;
  if (stored[0] == 0) return false;
  Span s = date_span(stored);
  Span w = date_span(wanted);
  return point_compare(s.high, w.low) >= 0 && point_compare(s.low, w.high) <= 0;
}

// ---- Tables ----

int date_days_in_month(int month) {
  return month >= 0 && month <= kMaxMonthCode ? kDaysPerMonth[month] : 99;
}

std::string_view date_month_word(int month) {
  return month >= 1 && month <= 12 ? kKeywords[kFirstMonthKeyword + month - 1] : std::string_view();
}

std::string_view date_status_word(int code) {
  return code >= kStatusSeeNotes && code <= kMaxMonthCode ? kKeywords[code + kKeywordToCode]
                                                          : std::string_view("???");
}

bool date_kind_accepts_status(int kind, int code) {
  return code >= kStatusSeeNotes && code <= kMaxMonthCode &&
         (accepted_status(kind) & status_bit(code)) != 0;
}
