// Services the forms engine takes from the layers above the console: date text and date parsing,
// the name dictionary, and the last records the individual and marriage screens stored. The
// console never includes those layers; their owners register plain function pointers here once
// at start-up. Until a service is registered the engine behaves as if it had nothing to offer:
// dates show blank and are not edited, name look-ups find nothing, the ditto key copies nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Dates
// The text of a packed date in a field of size - 1 characters (size counts the terminator, as
// the date formatter's buffers do); with_alt_year reads the second-year byte that follows the
// three packed bytes.
using DateFormatHook = std::string (*)(const std::uint8_t* packed, int size, bool with_alt_year);
// Parses `text` for a date field of `kind` (5-9, 31). On success writes the packed bytes (and,
// for kind 5, the second-year byte) to out and returns an empty text; otherwise leaves out alone
// and returns the message to show (it begins with the bell character).
using DateParseHook = std::string (*)(std::string_view text, std::uint8_t* out, int kind);

void form_set_date_hooks(DateFormatHook format, DateParseHook parse);
// The registered formatter's text, or an empty text without one.
std::string form_date_text(const std::uint8_t* packed, int size, bool with_alt_year);
// True when a parser is registered.
bool form_can_parse_dates();
// The registered parser's answer; without a parser nothing is stored and the answer is empty.
std::string form_date_parse(std::string_view text, std::uint8_t* out, int kind);

// The name dictionary
struct NameLookup {
  // Loads name record `number` and gives its text; false when it cannot be read (the record
  // layer has shown why). Number 0 is the empty text.
  bool (*text_of)(std::uint16_t number, std::string* text) = nullptr;
  // The record number whose text compares equal to `text` (case-insensitively), or 0.
  std::uint16_t (*find)(std::string_view text) = nullptr;
};
void form_set_name_lookup(const NameLookup& lookup);
const NameLookup& form_name_lookup();

// The last stored records
// What the record screens copied at their last save: the record bytes without the record
// number in front (92 bytes of an individual, 28 of a marriage). Either may be nullptr while
// nothing has been stored. The screens keep the buffers alive for the whole run.
struct DittoSource {
  const std::uint8_t* individual = nullptr;
  const std::uint8_t* marriage = nullptr;
};
void ditto_set_source(const DittoSource& source);
const DittoSource& ditto_source();
