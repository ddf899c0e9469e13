/*
 * Expands a printf-like format over a list of arguments. format_args reads each conversion into a
 * Conversion, takes its arguments in order, turns the value into text and leaves cutting, padding
 * and the sign to emit. Arguments that run out count as 0 or empty text.
 * format_has_int_conversions is a separate scan that tells whether a format takes exactly a given
 * number of integer arguments.
 */
#include "base/format.h"

namespace {

struct Conversion {
  bool left = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // no cap
  bool is_long = false;
  char kind = 0;
};

// Digits come out lowest first, so each goes in front: 255 in base 16 gives "f", then "ff". Zero
// needs its own case because the loop would leave the text empty. The digit table limits the base
// to 16.
std::string to_base(unsigned long long v, unsigned base) {
  static constexpr char kDigits[] = "0123456789abcdef";
  if (v == 0) return "0";
  std::string out;
  while (v != 0) {
    out.insert(out.begin(), kDigits[v % base]);
    v /= base;
  }
  return out;
}

// Unsigned conversions of a negative value show its two's complement in the argument's size:
// 16 bits for a plain argument, 32 bits with 'l'.
unsigned long long as_unsigned(long long v, bool is_long) {
  // Only negative values are narrowed: without 'l', -1 becomes 65535 but 70000 stays 70000.
  if (v >= 0) return static_cast<unsigned long long>(v);
  return is_long ? static_cast<std::uint32_t>(v) : static_cast<std::uint16_t>(v);
}

void emit(std::string& out, const Conversion& c, std::string text, bool negative_number) {
  // The precision caps the length of numbers too, so "%.2d" of 123 gives "12"; the sign is not
  // counted in it.
  if (c.precision >= 0 && static_cast<int>(text.size()) > c.precision) {
    text.resize(static_cast<std::size_t>(c.precision));
  }
  // The sign does count toward the width: -42 in width 6 gets 3 fill characters. Text wider than
  // the field is not cut, and the pad must not go below 0 because it is converted to an unsigned
  // count.
  int pad = c.width - static_cast<int>(text.size()) - (negative_number ? 1 : 0);
  if (pad < 0) pad = 0;
  if (c.left) {
    if (negative_number) out += '-';
    out += text;
    out.append(static_cast<std::size_t>(pad), ' ');
  } else {
    // The fill goes before the sign, zeros included.
    out.append(static_cast<std::size_t>(pad), c.zero ? '0' : ' ');
    if (negative_number) out += '-';
    out += text;
  }
}

}  // namespace

std::string format_args(std::string_view format, std::span<const FmtArg> args) {
  std::string out;
  std::size_t next = 0;
  auto take = [&]() -> const FmtArg* { return next < args.size() ? &args[next++] : nullptr; };
  auto take_int = [&]() -> long long {
    const FmtArg* a = take();
    return a ? a->as_int() : 0;
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    char ch = format[i];
    if (ch != '%') {
      out += ch;
      continue;
    }
    // The parts are tried once each in a fixed order: '-', '0', width, precision, 'l'. In "%0-5d"
    // the '-' is therefore taken as the kind and "5d" is copied as plain text.
    Conversion c;
    ++i;
    if (i < format.size() && format[i] == '-') {
      c.left = true;
      ++i;
    }
    if (i < format.size() && format[i] == '0') {
      c.zero = true;
      ++i;
    }
    if (i < format.size() && format[i] == '*') {
      // A '*' uses up an argument ahead of the value itself; -5 means left-aligned in width 5.
      c.width = static_cast<int>(take_int());
      if (c.width < 0) {
        c.left = true;
        c.width = -c.width;
      }
      ++i;
    } else {
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        // Further digits are skipped once the width reaches 10000, so it stays at most 99999 and
        // cannot overflow.
        if (c.width < 10000) c.width = c.width * 10 + (format[i] - '0');
        ++i;
      }
    }
    if (i < format.size() && format[i] == '.') {
      ++i;
      // A '.' with no digits after it means a cap of 0, which removes the whole text.
      c.precision = 0;
      if (i < format.size() && format[i] == '*') {
        c.precision = static_cast<int>(take_int());
        if (c.precision < 0) c.precision = -1;
        ++i;
      } else {
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
          if (c.precision < 10000) c.precision = c.precision * 10 + (format[i] - '0');
          ++i;
        }
      }
    }
    if (i < format.size() && format[i] == 'l') {
      c.is_long = true;
      ++i;
    }
    // A format that ends inside a conversion prints nothing for it.
    if (i >= format.size()) break;
    c.kind = format[i];
    switch (c.kind) {
      case 'c': {
        const FmtArg* a = take();
        emit(out, c, std::string(1, static_cast<char>(a ? a->as_int() : 0)), false);
        break;
      }
      case 's': {
        const FmtArg* a = take();
        emit(out, c, a ? std::string(a->as_text()) : std::string(), false);
        break;
      }
      case 'd': {
        long long v = take_int();
        bool negative = v < 0;
        // Negating in unsigned arithmetic also works for the lowest long long, whose positive
        // value does not fit the signed type.
        unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(v)
                                                : static_cast<unsigned long long>(v);
        emit(out, c, to_base(magnitude, 10), negative);
        break;
      }
      case 'u':
        emit(out, c, to_base(as_unsigned(take_int(), c.is_long), 10), false);
        break;
      case 'o':
        emit(out, c, to_base(as_unsigned(take_int(), c.is_long), 8), false);
        break;
      case 'x':
        emit(out, c, to_base(as_unsigned(take_int(), c.is_long), 16), false);
        break;
      default:
        // This is how "%%" prints one '%'; no value is taken and the width is ignored.
        out += c.kind;
        break;
    }
  }
  return out;
}

bool format_has_int_conversions(std::string_view format, int count) {
  int found = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    while (i < format.size() && (format[i] == '-' || format[i] == '0' || format[i] == '.' ||
                                 format[i] == 'l' || (format[i] >= '1' && format[i] <= '9'))) {
      ++i;
    }
    if (i >= format.size()) return false;
    switch (format[i]) {
      case 'd':
      case 'u':
      case 'o':
      case 'x':
      case 'c':
        ++found;
        break;
      case '*':
      case 's':
        // A '*' would take an extra argument and 's' wants text, so either one rules the format
        // out.
        return false;
      default:
        break;  // emitted as itself, takes no argument
    }
  }
  return found == count;
}
