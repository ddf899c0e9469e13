// Dates: the 3-byte packed form every date field of the data files holds, its text forms, its
// order, and how a date typed as a search criterion matches a stored one.
//
// A PackedDate keeps year, month, day and qualifier in 24 bits, byte 0 the highest:
//
//   bits 23-12  year       0 = no year; 100-2100 when typed
//   bits 11-7   month      0 = no month; 1-12 a month; 13-24 an ordinance status word
//   bits  6-2   day        0 = no day; 1-31
//   bits  1-0   qualifier XOR 2 (stored: BEFORE 0, ABOUT 1, exact 2, AFTER 3)
//
// so comparing the three bytes as one unsigned number orders dates chronologically, and for the
// same year, month and day puts BEFORE, ABOUT, the exact date and AFTER in that order. Three
// bytes at or below 00 00 03 (year, month and day all 0) are no date; an all-zero field is one.
//
// Event dates (birth, christening, death, burial, marriage: date kind 5) carry a fourth byte
// after the packed date, the second year of a double-dated year (1750/51) minus the first, 0
// when there is none. Functions that can use it take a byte span: a span of 4 or more bytes
// holds that offset, a span of 3 bytes (an ordinance date) has none.
//
// Ordinance date fields may hold a status word (SUBMITTED, CLEARED, ...) instead of a date: it
// is stored with year 0, day 0, qualifier 0 and its code (13-24) in the month field. Which words
// a field accepts depends on its date kind.
//
// The module depends on nothing: date_parse returns its message for the field editor to show.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// ---- Types and codes ----

// The stored form; std::array's comparison operators give the chronological order.
using PackedDate = std::array<std::uint8_t, 3>;

// The unpacked form.
struct DateParts {
  std::uint16_t year = 0;      // 0 = no year
  std::uint8_t month = 0;      // 0 = no month, 1-12, 13-24 a status word
  std::uint8_t day = 0;        // 0 = no day
  std::uint8_t qualifier = 0;  // kQualifierNone ... kQualifierAbout
  friend bool operator==(const DateParts&, const DateParts&) = default;
};

inline constexpr std::uint8_t kQualifierNone = 0;
inline constexpr std::uint8_t kQualifierAfter = 1;
inline constexpr std::uint8_t kQualifierBefore = 2;
inline constexpr std::uint8_t kQualifierAbout = 3;

// Status word codes (the month field of a packed date).
inline constexpr std::uint8_t kStatusSeeNotes = 13;
inline constexpr std::uint8_t kStatusSubmitted = 14;
inline constexpr std::uint8_t kStatusCleared = 15;
inline constexpr std::uint8_t kStatusUncleared = 16;
inline constexpr std::uint8_t kStatusCompleted = 17;
inline constexpr std::uint8_t kStatusCancelled = 18;
inline constexpr std::uint8_t kStatusStillborn = 19;
inline constexpr std::uint8_t kStatusInfant = 20;
inline constexpr std::uint8_t kStatusDnsCan = 21;
inline constexpr std::uint8_t kStatusDns = 22;
inline constexpr std::uint8_t kStatusBic = 23;
inline constexpr std::uint8_t kStatusChild = 24;

// Date field kinds: they decide which status words a field accepts and whether it takes a
// second year. Any other kind accepts SEENOTES only and no second year.
inline constexpr int kDateKindEvent = 5;          // SEENOTES; second year allowed
inline constexpr int kDateKindEndowment = 6;      // + SUBMITTED CLEARED UNCLEARED COMPLETED
                                                  //   CANCELLED CHILD
inline constexpr int kDateKindBaptism = 7;        // + SUBMITTED CLEARED UNCLEARED COMPLETED
                                                  //   STILLBORN INFANT CHILD
inline constexpr int kDateKindSealParents = 8;    // + SUBMITTED CLEARED UNCLEARED COMPLETED
                                                  //   STILLBORN DNS BIC
inline constexpr int kDateKindSealSpouse = 9;     // + SUBMITTED CLEARED UNCLEARED COMPLETED
                                                  //   CANCELLED DNS/CAN DNS
inline constexpr int kDateKindBaptismOther = 31;  // the rules of kind 7

// The messages date_parse returns.
inline constexpr std::string_view kDateInvalidMessage = "\aInvalid date.";
inline constexpr std::string_view kDateUnrecognizedMessage = "\aUnrecognized or ambiguous entry: ";

// At most this many characters of a typed date are read.
inline constexpr int kDateTextMax = 40;

// ---- Packing ----

// The bit layout above. date_pack keeps the low 12 bits of the year, the low 5 of month and
// day and the low 2 of the qualifier; callers keep the parts in range.
[[nodiscard]] PackedDate date_pack(const DateParts& parts);
// REQUIRES: packed.size() >= 3.
[[nodiscard]] DateParts date_unpack(std::span<const std::uint8_t> packed);

// The first three bytes of a field as a PackedDate (REQUIRES: bytes.size() >= 3).
[[nodiscard]] PackedDate date_get(std::span<const std::uint8_t> bytes);
// The second-year offset of a field: its fourth byte, 0 for a 3-byte field.
[[nodiscard]] int date_alt_year_offset(std::span<const std::uint8_t> bytes);

// True when the three bytes are at or below 00 00 03: no year, month or day.
[[nodiscard]] bool date_is_empty(std::span<const std::uint8_t> packed);
// The status code the date holds (its month field when above 12: 13-24, or 25-31 in a damaged
// field), or 0 when it holds a date or nothing.
[[nodiscard]] int date_status(std::span<const std::uint8_t> packed);

// ---- Order ----

// Compares the 3-byte unsigned values: negative, 0 or positive. REQUIRES: sizes >= 3.
[[nodiscard]] int date_compare(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// ---- Text ----

// Parses typed text (at most kDateTextMax characters, stopping at a NUL) for a field of the
// given kind. On success writes the 3 packed bytes to out and, for kind 5, the second-year
// offset (0 when none) as out[3], and returns an empty string. On failure leaves out unchanged
// and returns the message to show: kDateInvalidMessage, or kDateUnrecognizedMessage followed by
// the offending word in upper case. Empty text is accepted as no date (00 00 02).
// REQUIRES: out.size() >= 3, and >= 4 for kind 5.
[[nodiscard]] std::string date_parse(std::string_view text, std::span<std::uint8_t> out, int kind);

// Writes the text form of a date into out, whose size is the field width + 1, NUL-terminated:
//   size < 5     nothing
//   5-9          the year ("1850")
//   10-11        "ABT 1850" with a qualifier, else "JAN 1850"
//   12-15        "12 JAN 1850"; "ABT    1850" when qualified and neither day nor month is
//                known (a qualifier with a day or month does not fit and is left out)
//   16 and more  as 12-15, but "ABT 12 JAN 1850" keeps its qualifier; with with_alt_year a
//                second year is appended when it fits ("12 JAN 1750/1751")
// Missing parts stay blank in their columns. A status word is its word cut to size - 1 (a code
// above 24 shows "???"); no date is an empty text at every size.
// REQUIRES: packed.size() >= 3, and >= 4 when with_alt_year.
void date_format(std::span<const std::uint8_t> packed, std::span<char> out, bool with_alt_year);
// The same text as a string; size is the buffer size date_format would be given.
[[nodiscard]] std::string date_format(std::span<const std::uint8_t> packed, int size,
                                      bool with_alt_year);

// ---- Searching ----

// True when a stored date is compatible with a date typed as a search criterion. Each is taken
// as a span from low to high (a double-dated year reaches to 31 December of its second year;
// AFTER, BEFORE and ABOUT widen it), parts that are 0 on either side are not compared, and the
// two match when the spans overlap. A wanted date without a year matches everything; a stored
// date without a year then matches nothing. The fourth byte of either span is its second-year
// offset. REQUIRES: sizes >= 3.
[[nodiscard]] bool date_matches(std::span<const std::uint8_t> stored,
                                std::span<const std::uint8_t> wanted);

// ---- Tables ----

// Days a month may have when a date is typed: 31, 29 for February (no leap-year rule), 99
// (any) for month 0 and the status codes.
[[nodiscard]] int date_days_in_month(int month);
// "JANUARY" ... "DECEMBER" for 1-12, else "".
[[nodiscard]] std::string_view date_month_word(int month);
// The status word of a code 13-24 ("SEENOTES" ... "CHILD"), "???" for any other code.
[[nodiscard]] std::string_view date_status_word(int code);
// True when a field of the given kind accepts the status code.
[[nodiscard]] bool date_kind_accepts_status(int kind, int code);
