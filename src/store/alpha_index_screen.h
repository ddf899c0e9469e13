// The alphabetic browse: every individual in name order in a framed list on the left half of the
// screen, with a panel of the highlighted person on the right. The user scrolls by line and by
// page, jumps to the first name of a letter, and leaves with the highlighted person, who becomes
// the pedigree browser's person. The list is drawn from alpha.dat alone (store/alpha_index.h);
// only the highlighted person is read from indiv2.dat. The index is built again first when it is
// empty, or when it is older than indiv2.dat and the configuration asks for rebuilding.
#pragma once

#include "store/records.h"

// Draws the panel of one person at row 4, column 40 (kNoRecord: the panel's area blank). The
// pedigree browser passes the information displays' panel.
using AlphaPanelDraw = void (*)(RecordNumber person);

// Runs the browse from the entry of `current` (the first entry when `current` is not indexed).
// Returns the individual of the entry highlighted when the user leaves with "X" or "0", or
// kNoRecord when there is none: no individuals ("There are no individuals on this data disk."),
// the index could not be opened or built (the failure has been shown), or the entry is stale (its
// individual is past the end of indiv2.dat or deleted: its panel shows empty). The data files and
// alpha.dat are closed on return.
[[nodiscard]] RecordNumber alpha_browse(RecordNumber current, AlphaPanelDraw panel);
