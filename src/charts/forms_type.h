// The forms types of the charts and forms: every chart and form comes in a legal-size and a
// letter-size design, each with or without the ordinance columns. The type is asked once per
// print (or taken from the configured forms size) and then chooses the layout.
#pragma once

#include <string_view>

enum FormsType : int {
  kFormsStop = 0,  // the user chose none, or a record could not be read
  kFormsLegalOrdinances = 1,
  kFormsLetterOrdinances = 2,
  kFormsLegal = 3,
  kFormsLetter = 4,
};

[[nodiscard]] constexpr bool forms_legal(int type) {
  return type == kFormsLegalOrdinances || type == kFormsLegal;
}
[[nodiscard]] constexpr bool forms_with_ordinances(int type) {
  return type == kFormsLegalOrdinances || type == kFormsLetterOrdinances;
}

// The forms type for the report named `title`: legal for the configured forms size "G", letter
// for "L", otherwise the menu "What type of forms would you like?" (help topic 35) offering the
// two sizes with and without ORV ordinances, or only the two sizes when ordinance fields are
// not shown, and "None of the above". Without the ordinance fields a size is always the design
// without ordinances (3 or 4). kFormsStop when the user chose none.
[[nodiscard]] int chart_type_choice(std::string_view title);
