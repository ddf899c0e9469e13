// The pedigree browser ("Pedigree Search"): the on-screen way to walk the data. One person
// stands in the middle with the spouse, the parents and the children, and single keys move to
// any of them, step through the records one by one, find a person by RIN, by MRIN or by a
// search, open the individual and family information screens, edit the person or the marriage
// in place, and switch to the alphabetic browse.
//
// The browser is a loop over five views that share its state (maintain/pedigree_view.h):
//
//   mode 0  the pedigree screen
//   mode 1  the individual information screen with the individual menu
//   mode 2  the family information screen with the family menu
//   mode 3  the large pedigree
//   mode 4  the alphabetic browse
//
// It starts at the configured "Starting RIN for pedigree searches" and runs until "X" (or "0")
// on the pedigree screen, or until a data file it needs cannot be opened. The data files are
// closed when it ends.
#pragma once

#include "store/records.h"

// The main menu's "Pedigree Search".
void pedigree_browser();

// The record number the browser starts at for a configured starting RIN: the RIN's record when
// it is at least the disk's starting RIN, else 1, and never past `count` records.
[[nodiscard]] RecordNumber pedigree_start_record(std::uint32_t configured_rin, std::uint32_t count);

// ---- Keys that lead to other features ----
// Each key of the browser that opens another feature calls one of these, and nothing else does.

// "N" in the individual menu: the notes of the person (the notes menu for one individual).
void browser_notes(RecordNumber person);
// "L" (mode 3): the large pedigree display, rooted at browser_person and browser_marriage;
// it leaves both at the last root shown.
void browser_large_pedigree();
// "P" in the individual menu: the paper question, then the individual summary of the person.
void browser_print_individual_summary(RecordNumber person);
// "P" in the family menu: the paper question, then the family summary of the marriage.
void browser_print_family_summary(RecordNumber marriage);
