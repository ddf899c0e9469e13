// The two sideways ancestor charts. The ancestry chart prints every ancestor of a person on a
// line of his own, each father above and each mother below their child, indented one step per
// generation and joined to the child by vertical bars. The ancestry wall chart prints the same
// lines as strips of two generations each, every strip on pages of its own and every strip with
// the same rows, so that the strips laid side by side form one large chart: the first strip
// printed holds the most distant generations, the last the person and the parents.
//
// Both walk the tree the same way: the father's ancestry first, the person's own line, then the
// mother's ancestry. An ancestor met a second time (cousins who married) is printed once more by
// name with a reference to his first printing, and his ancestry is not repeated.
#pragma once

#include "store/records.h"

// The generations one chart takes: the two-digit answer to "How many generations?".
inline constexpr int kAncestryMaxGenerations = 99;

// Prints the ancestry chart of `person` over `generations` (1 to kAncestryMaxGenerations) from
// the paper question on; with `headings` every page repeats the title block, without it only
// the first page has it. False when the chart ended early (the paper question quit, a record
// that could not be read, a printing failure).
[[nodiscard]] bool ancestry_chart_print(RecordNumber person, int generations, bool headings);
// The same for the wall chart.
[[nodiscard]] bool ancestry_wall_chart_print(RecordNumber person, int generations);

// The Ancestry Chart and Ancestry Wall Chart entries of the Charts and Forms menu: the person
// (by RIN or by a search), "How many generations?", for the ancestry chart whether to repeat the
// headings, then the chart; again until the user leaves the selection menu.
void ancestry_chart();
void ancestry_wall_chart();
