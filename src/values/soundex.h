// Soundex codes: four characters that stand for how a name sounds, so that spellings such as
// Robert and Rupert, or Smith and Smyth, can be found together.
//
// The code is the first character of the name (a letter in capitals; any other character as it
// stands) followed by up to three digits, padded with '0':
//
//   '1'  B F P V            '4'  L
//   '2'  C G J K Q S X Z    '5'  M N
//   '3'  D T                '6'  R
//
// A, E, I, O, U, H, W, Y and every character that is not a letter have no digit: they separate.
// Letters with the same digit next to each other count once, also when the first letter has that
// digit (Pfister: P236); a separator between two of them lets both count, H and W included
// (Ashcraft: A226, Tymczak: T522).
#pragma once

#include <string>
#include <string_view>

// The digit of a character ('1' to '6'), or 0 when it separates.
[[nodiscard]] char soundex_digit(char c);

// The 4-character code of a text; "0000" for an empty one.
[[nodiscard]] std::string soundex_code(std::string_view text);
