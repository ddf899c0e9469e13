// The SOUNDEX screen of the Facts and Fun menu: lists the texts of the name dictionary that
// sound like a typed name (the same Soundex code, values/soundex.h), or every text when nothing
// is typed. It reads name2.dat itself, so it lists every stored text: surnames, given names,
// titles, place levels and temple codes alike, in the dictionary's (case-insensitive) order.
#pragma once

// "Enter name to search for or press <Return> for all names: " (16 characters at most), then
// the matching texts four to a line, scrolling, and a wait for Return ("No matches found." when
// there are none). The quit key at the question leaves at once. The data files are closed on
// return.
void soundex_screen();
