// The TAVRIN print menu: a TAVRIN interchange file (or a listing file made from one) printed on
// the print destination so that a person can read it, line by line with line numbers, or
// formatted: each tag replaced by its description, lines indented by level, dates written out.
// Nothing is imported or exported.
//
// A line of a TAVRIN file is: a level number, an optional cross-reference identifier between
// '@', a tag, and a value that may hold a pointer between '@' ("@@" stands for an '@'):
//
//   0 @I1@ INDI
//   1 NAME John /Smith/
//   1 FAMC @F2@
//
// A data file too large for one diskette continues in follow-on files: NAME.tvr, then NAME.t00,
// NAME.t01, ... NAME.t99.
#pragma once

#include <string>
#include <string_view>

// "TAVRIN": the TAVRIN PRINT MENU.
void tavrin_print_menu();

// ---- Lines ----

inline constexpr std::size_t kTavrinLineMax = 122;  // longer text continues as the next line

struct TavrinLine {
  long level = 0;
  std::string xref;     // at most 15 characters
  std::string tag;      // at most 20
  std::string value;    // at most 256, the pointer taken out, trailing blanks removed
  std::string pointer;  // at most 15
};

// The parts of a line. A line that does not begin with a digit has level 0 and no parts; a
// part longer than its limit ends the parsing, and the parts before it are kept.
[[nodiscard]] TavrinLine tavrin_parse(std::string_view line);

// A DATE value written out: "18500112A" is "ABOUT 12 JAN 1850"; a value that begins with 'N'
// loses the 'N'; a value that is neither 'D' and a 9-character year nor 8 digits stays as it is.
[[nodiscard]] std::string tavrin_date_text(std::string_view value);

// The description of a tag ("Individual" for INDI), or "???????".
[[nodiscard]] std::string_view tavrin_tag_description(std::string_view tag);

// The name of the follow-on file after `name` ("X.tvr" -> "X.t00" -> "X.t01"); empty after
// ".t99".
[[nodiscard]] std::string tavrin_follow_on(std::string_view name);
