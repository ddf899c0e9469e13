// User-defined forms: text files prepared outside the program (a blank form, a letter, a
// questionnaire) that are printed as they stand, the number of times asked, in normal,
// compressed or elite type. They live in the program directory as "*.frm" files.
//
// Form file:
//
//   byte 0              the type letter: 'C' compressed, 'E' elite, anything else normal
//   bytes 1 to the LF   the title line; the list shows its first 35 bytes, cut at the first
//                       carriage return or line feed
//   the rest            the form text, sent to the print destination byte for byte (printer
//                       escapes included); at most its first 8711 bytes are used
//
// Each line of the text is sent after the left margin of the type chosen. File names are the
// host's whole names; a name the record layer would read as something else (a drive letter and
// a colon in front, a backslash in it) is not listed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxFormFiles = 33;
inline constexpr std::size_t kFormTitleWidth = 35;
inline constexpr std::size_t kFormTextLimit = 8711;

struct FormFile {
  std::string name;   // the file name in the program directory
  std::string title;  // up to 35 characters
};

// The first 33 form files of the program directory, in the order of their names, each with its
// title. A file that cannot be opened is reported by the record layer and left out.
[[nodiscard]] std::vector<FormFile> forms_list();

struct FormText {
  char type = ' ';
  std::string text;  // the bytes after the title line, at most kFormTextLimit
};

// Reads form file `name` of the program directory; false after the record layer has shown why
// it cannot be opened or read.
[[nodiscard]] bool form_read(std::string_view name, FormText* form);

// The type of a form or report on the print destination: 'C' compressed and 'E' elite are
// switched on (with their left margins) for the object's lifetime and off again on every way
// out; any other type keeps normal type, with the normal left margin when asked.
class ScopedPrintType {
 public:
  ScopedPrintType(char type, bool normal_margin);
  ~ScopedPrintType();
  ScopedPrintType(const ScopedPrintType&) = delete;
  ScopedPrintType& operator=(const ScopedPrintType&) = delete;

 private:
  char type_;
};

// Sends `copies` copies of the form to the print destination in the form's type, each line after
// the left margin, and switches the type back at the end. Stops at the break key or a send
// failure (false).
bool form_send(const FormText& form, int copies);
