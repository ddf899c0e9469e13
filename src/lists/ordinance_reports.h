// The incomplete ordinance reports of the ORV Reports menu: individuals whose baptism,
// endowment or sealing to parents is still to be done, and marriages whose sealing of wife to
// husband is. Both walk their file in record order.
//
// When is an ordinance done? A date with a year is; an empty one is not. A status word counts
// as done when its code is at least the threshold: 14 (SUBMITTED) normally, 18 (CANCELLED)
// when the user asked to see SUBMITTED, CLEARED and COMPLETED entries too. UNCLEARED never
// counts for an individual ordinance but does for a sealing to a spouse. An endowment left
// empty is done when the baptism says STILLBORN, INFANT or CHILD.
#pragma once

#include "store/records.h"

// ---- The menu handlers ----
void incomplete_individual_ordinances();
void incomplete_marriage_sealings();

// ---- The completion rules ----
inline constexpr int kOrdinanceThreshold = 14;
inline constexpr int kOrdinanceThresholdAll = 18;

// The first incomplete ordinance of a person (1 baptism, 2 endowment, 3 sealing to parents),
// or 0 when all three are done.
[[nodiscard]] int first_incomplete_ordinance(const IndividualRecord& person, int threshold);
[[nodiscard]] bool sealing_complete(const OrdinanceData& sealing, int threshold);
