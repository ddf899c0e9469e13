// The "Forms" entry under User-Defined: the pick list of the form files of the program directory
// by their titles (focus/user_forms.h), and the printing of the one chosen, as many copies as
// asked, on the print destination.
#pragma once

#include <string_view>

// The menu entry. "No forms found for printing." when the program directory holds none.
void forms_menu();
// Asks "How many copies?" (0 or nothing: one), then the paper question, and prints the form
// file `name`. A file that cannot be read is reported by the record layer; nothing is printed.
void print_form(std::string_view name);
