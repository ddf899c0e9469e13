/*
 * Holds the services that upper layers register and passes calls through to them, so the console
 * depends on function pointers alone. Date calls made before registration give an empty text; the
 * name and ditto getters hand back the stored struct, whose pointers start out null.
 */
#include "console/form_hooks.h"

namespace {

DateFormatHook g_date_format = nullptr;
DateParseHook g_date_parse = nullptr;
NameLookup g_name_lookup;
DittoSource g_ditto_source;

}  // namespace

void form_set_date_hooks(DateFormatHook format, DateParseHook parse) {
  g_date_format = format;
  g_date_parse = parse;
}

std::string form_date_text(const std::uint8_t* packed, int size, bool with_alt_year) {
  // A size below 1 has to stop here: size - 1 would turn negative and become a huge length in
  // resize.
  if (g_date_format == nullptr || packed == nullptr || size < 1) return {};
  std::string text = g_date_format(packed, size, with_alt_year);
  // The formatter's contract is size - 1 characters at most; a longer answer is cut to it.
  if (static_cast<int>(text.size()) > size - 1) text.resize(static_cast<std::size_t>(size - 1));
  return text;
}

bool form_can_parse_dates() { return g_date_parse != nullptr; }

std::string form_date_parse(std::string_view text, std::uint8_t* out, int kind) {
  if (g_date_parse == nullptr) return {};
  return g_date_parse(text, out, kind);
}

void form_set_name_lookup(const NameLookup& lookup) { g_name_lookup = lookup; }

const NameLookup& form_name_lookup() { return g_name_lookup; }

void ditto_set_source(const DittoSource& source) { g_ditto_source = source; }

const DittoSource& ditto_source() { return g_ditto_source; }
