/*
 * Settles the forms type of a print from the configured size or, when that is neither 'G' nor 'L',
 * by a menu whose entry numbers are turned into FormsType values.
 */
#include "charts/forms_type.h"

#include <string>

#include "base/config_block.h"
#include "console/menu.h"

namespace {

constexpr int kFormsTypeTopic = 35;

// The entries have to keep the order of FormsType, because the number chosen is returned as the
// type.
constexpr MenuEntry kWithOrdinances[] = {
    {.title = "Legal size  (14 x 8-1/2)"},
    {.title = "Letter size (8-1/2 x 11)"},
    {.title = "Legal size without ORV ordinances"},
    {.title = "Letter size without ORV ordinances"},
    {.title = "None of the above"},
    {.title = nullptr},
};
constexpr MenuEntry kWithoutOrdinances[] = {
    {.title = "Legal size  (14 x 8-1/2)"},
    {.title = "Letter size (8-1/2 x 11)"},
    {.title = "None of the above"},
    {.title = nullptr},
};

}  // namespace

int chart_type_choice(std::string_view title) {
  const bool ordinances = config().flag(cfg::kShowOrdinanceFields);
  // Without ordinances the shift is 3 - 1 = 2, so sizes 1 and 2 become types 3 and 4.
  const int shift = ordinances ? 0 : kFormsLegal - kFormsLegalOrdinances;
  const char size = static_cast<char>(config().byte(cfg::kFormsSize));
  if (size == 'G') return kFormsLegalOrdinances + shift;
  if (size == 'L') return kFormsLetterOrdinances + shift;
  const std::string heading(title);
  const MenuEntry* table = ordinances ? kWithOrdinances : kWithoutOrdinances;
  const int last = ordinances ? 5 : 3;
  const int choice =
      menu_run(table, heading.c_str(), "What type of forms would you like?", kFormsTypeTopic);
  // "None of the above" is entry 5 or 3.
  if (choice <= 0 || choice >= last) return kFormsStop;
  return choice + shift;
}
