// The definition screen of the user-defined report (focus/user_report.h): the font, the page
// length, the two titles and column headings and the ten field lines beside the list of the 24
// contents, with the page width following every change of a width, returns or spaces column.
// F1 prints the report over the focus table; F2 leaves without printing. The definition is kept
// as edited for the rest of the program run.
#pragma once

#include "focus/focus_table.h"

// The focus menu's "User-Defined Report". REQUIRES: the table is not empty.
void user_report(const FocusTable& table);
