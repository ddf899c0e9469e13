/*
 * Codes a text in one pass: each character after the first becomes a digit or a separator, and a
 * digit is stored only when it differs from the result just before it.
 */
#include "values/soundex.h"

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

char soundex_digit(char c) {
  switch (upper(c)) {
    case 'B':
    case 'F':
    case 'P':
    case 'V':
      return '1';
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z':
      return '2';
    case 'D':
    case 'T':
      return '3';
    case 'L':
      return '4';
    case 'M':
    case 'N':
      return '5';
    case 'R':
      return '6';
    default:
      return 0;
  }
}

std::string soundex_code(std::string_view text) {
  std::string out(4, '0');
  if (text.empty()) return out;
  out[0] = upper(text[0]);
  char prev = soundex_digit(text[0]);
  std::size_t filled = 1;
  for (std::size_t i = 1; i < text.size() && filled < out.size(); ++i) {
    const char c = soundex_digit(text[i]);
    if (c == prev) continue;
    if (c != 0) out[filled++] = c;
    // A separator is remembered too, so Bb stays B000 while B-B becomes B100.
    prev = c;
  }
  return out;
}
