// The small printf-style formatter every screen and report uses. Conversions: %c %d %s %u %o %x
// with an optional '-' (left-justify), '0' (zero fill, which goes before a minus sign), a width
// and a precision (digits or '*'), and 'l'. The precision caps the characters taken from every
// converted text, numbers included. Any other conversion character is emitted as itself.
//
// The formatter is typed: arguments are carried as FmtArg values, so a format that names more
// conversions than there are arguments, or the wrong kind, can never read stray memory (a
// missing argument formats as 0 or an empty text).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class FmtArg {
 public:
  enum class Kind : std::uint8_t { kInt, kText };

  FmtArg(int v) : kind_(Kind::kInt), int_(v) {}
  FmtArg(unsigned v) : kind_(Kind::kInt), int_(v) {}
  FmtArg(long v) : kind_(Kind::kInt), int_(v) {}
  FmtArg(unsigned long v) : kind_(Kind::kInt), int_(static_cast<long long>(v)) {}
  FmtArg(long long v) : kind_(Kind::kInt), int_(v) {}
  FmtArg(char v) : kind_(Kind::kInt), int_(static_cast<unsigned char>(v)) {}
  FmtArg(unsigned char v) : kind_(Kind::kInt), int_(v) {}
  FmtArg(short v) : kind_(Kind::kInt), int_(v) {}
  FmtArg(unsigned short v) : kind_(Kind::kInt), int_(v) {}
  FmtArg(const char* v) : kind_(Kind::kText), text_(v ? std::string_view(v) : std::string_view()) {}
  FmtArg(std::string_view v) : kind_(Kind::kText), text_(v) {}
  FmtArg(const std::string& v) : kind_(Kind::kText), text_(v) {}

  Kind kind() const { return kind_; }
  long long as_int() const { return kind_ == Kind::kInt ? int_ : 0; }
  std::string_view as_text() const { return kind_ == Kind::kText ? text_ : std::string_view(); }

 private:
  Kind kind_;
  long long int_ = 0;
  std::string_view text_;
};

// Formats into a string.
std::string format_args(std::string_view format, std::span<const FmtArg> args);

template <typename... Args>
std::string str_printf(std::string_view format, const Args&... args) {
  const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
  return format_args(format, std::span<const FmtArg>(list, sizeof...(Args)));
}

// Formats into buf (capacity buf.size(), always NUL-terminated when not empty); returns the
// number of characters stored, the cut-off ones not counted.
template <typename... Args>
int buf_printf(std::span<char> buf, std::string_view format, const Args&... args) {
  std::string text = str_printf(format, args...);
  if (buf.empty()) return 0;
  std::size_t n = text.size() < buf.size() - 1 ? text.size() : buf.size() - 1;
  text.copy(buf.data(), n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

// True when `format` holds exactly `count` integer conversions (%d %u %o %x %c, with flags) and
// nothing that takes another argument: used to vet configured formats before use.
bool format_has_int_conversions(std::string_view format, int count);
