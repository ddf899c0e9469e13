// The PC character set. Every one of the 256 codes has a printable glyph, so a data byte shown
// through this table can never act as a terminal control.
#pragma once

#include <cstdint>
#include <string_view>

// UTF-8 glyph of a PC character code (control codes show their PC pictures: 1 is a face, ...).
std::string_view cp437_utf8(std::uint8_t code);

// A plain ASCII stand-in for terminals without UTF-8: codes 32-126 are themselves, line and
// box characters become - | +, blocks become #, everything else '?'.
char cp437_ascii(std::uint8_t code);
