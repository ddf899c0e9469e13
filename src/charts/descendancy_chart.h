// The descendancy chart: a person and every descendant, generation by generation, as an
// indented outline. Each person is a numbered line ("3-- John SMITH (1850)"), each spouse a
// line beneath (" sp-Mary JONES (1852)"), and the children of each marriage follow, one step
// further in. A family met a second time (cousins who married, a couple reached through both
// spouses' lines) is not printed again: its line points to the page where its children are,
// "*** SEE PAGE 3 FOR CHILDREN ***".
//
// Lines are indented 4 columns a generation in bands of 10 generations (charts of at most 10
// generations, 80 columns) or of 20 (longer charts, 128 columns in compressed type); each new
// band starts again at the left margin after an empty line.
//
// The walk goes from the person down the marriages (in the order of the person's chain) and the
// children (oldest first) on a work stack of 999 entries. Up to 12,000 families are remembered
// with the page of their children; a family beyond that prints its children again when it is
// met again. A person met again below himself (a loop only damaged links can hold) gets his
// line but his families are not followed along that line.
#pragma once

#include "store/records.h"

// The "Descendancy Chart" entry of the Charts and Forms menu: PRINT DESCENDANTS CHART (Know
// RIN, Do not know RIN, the way back), then the chart of each person chosen, until the user
// goes back.
void descendancy_chart();

// The chart of one person: "There are no descendants for this individual." for a person with
// no marriage or without sex M or F, else "How many generations?" (no answer ends), the paper
// question and the pages on the print destination. False when nothing was printed to the end.
bool descendancy_chart_print(RecordNumber person);
