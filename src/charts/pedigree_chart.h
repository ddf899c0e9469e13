// The printed pedigree chart: number 1 with four or five generations of ancestors on one sheet,
// each person's box with the name, birth (or christening) and death (or burial) with places, the
// marriage of each couple and, when configured, the ordinance completion letters BEPSC. Three
// page layouts: letter size with four generations (66 x 132, compressed type), letter size with
// five (the fifth generation by name only) and legal size with four (51 x 157, elite type).
//
// The forms type says which layout and whether the ordinances belong on the forms:
//
//   1 legal with ordinances    2 letter with ordinances
//   3 legal without            4 letter without          0 stop
//
// The chart's data come from the chart gathering (charts/pedigree_gather.h). A person printed
// before in the same print is shown by name with a reference to his first place instead of his
// details.
#pragma once

#include <string_view>

#include "maintain/identify.h"

// The forms type choice shared by the chart reports: the configured forms size ("G" legal, "L"
// letter), or a menu headed by the report's title that asks "What type of forms would you
// like?". Without the ordinance fields the type is the one without ordinances. 0 when the user
// chose "None of the above".
[[nodiscard]] int chart_forms_type(const char* report_title);

// Legal layouts are types 1 and 3.
[[nodiscard]] constexpr bool chart_forms_legal(int forms_type) {
  return forms_type == 1 || forms_type == 3;
}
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
