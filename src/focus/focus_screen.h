// The FOCUS SEARCH and USER-DEFINED REPORT menu: the focus table (focus/focus_table.h) held for
// as long as the menu is open, narrowed by the AND and OR criteria forms (the individual screen
// filled in as for a search) and by a note text, browsed one person at a time on the individual
// information screen, restored to everybody, and printed as the user-defined report.
#pragma once

#include "focus/focus_table.h"

// The menu entry ("Focus" in Facts and Fun, "Reports" under User-Defined). The table is made
// when the menu is entered (all individuals, deleted ones included, until the first filter) and
// given up when it is left; "Not enough memory to focus." when it cannot be had.
void focus_menu();

// The menu's operations on a table (each returns to the menu).
void focus_and_screen(FocusTable& table);
void focus_or_screen(FocusTable& table);
void focus_notes_screen(FocusTable& table);
// Shows the people in focus one at a time on the individual information screen; E edits, N the
// notes, P prints the individual summary, Home/End/Left/Right move, any other key leaves.
void focus_browse(const FocusTable& table);
