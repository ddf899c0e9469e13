// The printed pedigree chart: number 1 with four or five generations of ancestors on one sheet,
// each person's box with the name, birth (or christening) and death (or burial) with places, the
// marriage of each couple and, when configured, the ordinance completion letters BEPSC. Three
// page layouts: letter size with four generations (66 x 132, compressed type), letter size with
// five (the fifth generation by name only) and legal size with four (51 x 157, elite type).
//
// The forms type (charts/forms_type.h) chooses the layout.
//
// The chart's data come from the chart gathering (charts/pedigree_gather.h). A person printed
// before in the same print is shown by name with a reference to his first place instead of his
// details.
#pragma once

#include <string_view>

#include "charts/forms_type.h"
#include "maintain/identify.h"

// The generations of a chart on forms of this type: five on letter forms when the configuration
// asks for five there, else four.
[[nodiscard]] int chart_generations(int forms_type);

// The print sequence: gathers the first chart through `identify`, asks the paper question and
// prints it, then every queued continuation chart in turn. REQUIRES: chart_print_start was
// called. Returns false when the print ended early (nobody chosen, the paper question quit, a
// record that could not be read, a send failure, the break key, a refused sheet).
[[nodiscard]] bool chart_print_sequence(IdentifyRoutine identify, int forms_type);

// Composes the chart last gathered in the layout of the forms type and sends the page. False
// when printing failed or the user stopped.
[[nodiscard]] bool chart_print_page(int forms_type);

// The PEDIGREE CHART entry of the Charts and Forms menu.
void pedigree_chart_menu();
