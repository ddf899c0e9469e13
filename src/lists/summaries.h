// Individual and family summaries: the information of one person or one family printed on
// paper. The individual summary gives the person's data, parents, marriages and notes on one or
// more pages of 66 x 80; the family summary prints the family display (the couple, the
// marriage and its sealing, up to 30 children in two columns) on one page. The Summaries menu
// prints one summary for a chosen person or family; the Range Print menu prints summaries for a
// typed list of RINs or MRINs.
//
// Summaries draw their rules with the plain "=", "-" and "|" and print mask 127 while they run,
// whatever line characters are configured, and put the configured ones back afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "charts/family_group_record.h"
#include "store/records.h"

// ---- Printing one summary ----

// Prints the summary of individual record `n`: the summary block, then, when the person has
// marriages, "MARRIAGE(S)" with one line a marriage, then the person's notes under "Notes for"
// and the name. A deleted or unreadable person prints nothing. False when printing failed or
// the user stopped. The notes come from `notes` (the notes storage when empty).
[[nodiscard]] bool print_individual_summary(RecordNumber n, const FgrNoteSource& notes = {});
// Prints the family summary of marriage record `n`: a page of three empty lines, then the
// family display. A deleted or unreadable marriage prints nothing more. False when printing
// failed or the user stopped.
[[nodiscard]] bool print_family_summary(RecordNumber n);

// ---- The menu entries ----

// Summaries > Individual: "PRINT INDIVIDUAL INFORMATION SUMMARY" with "Know RIN" and "Do not
// know RIN", shown again after each summary until Return.
void summary_individual();
// Summaries > Family: the family through SEARCH FOR FAMILY, then its summary.
void summary_family();
// Range Print > Individual Summaries and Family Summaries: the typed list of RINs (MRINs), then
// one summary for each different number, in ascending order.
void range_individual_summaries();
void range_family_summaries();
