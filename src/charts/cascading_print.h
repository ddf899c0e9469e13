// Batch printing of charts and forms. The cascading pedigree print follows a person's ancestry
// over as many generations as asked, chart after chart (each last-generation ancestor whose
// ancestry goes on gets a chart of his own, numbered in the order they were found), optionally
// followed by the family group record of every couple on those charts, each family once in
// MRIN order, and by an alphabetical index of everybody charted with his chart and position.
// The range prints take a typed list of MRINs or RINs ("12, 15-18 3") and print, in ascending
// order and each number once, family group records, individual entry forms or marriage entry
// forms.
//
// The charts come from the pedigree chart's gathering and layouts (charts/pedigree_gather.h,
// charts/pedigree_chart.h), the family group records from charts/family_group_record.h, the
// entry forms from charts/entry_forms.h.
#pragma once

#include <cstdint>
#include <vector>

#include "charts/family_group_record.h"
#include "maintain/identify.h"

// ---- The cascade ----

// What the cascade prints: pedigree charts, family group records, or both.
enum CascadeForms : int {
  kCascadeCharts = 1,
  kCascadeFamilies = 2,
  kCascadeBoth = 3,
};

// The generation limit that fills whole charts of `chart_generations` generations: limits
// beyond one chart become (g - 1) * floor((limit + g - 3) / (g - 1)) + 1 (4, 7, 10, ... for
// g = 4), shorter ones g.
[[nodiscard]] int cascade_fill_limit(int limit, int chart_generations);

struct CascadeChoice {
  int forms = kCascadeBoth;  // CascadeForms
  int forms_type = 0;        // charts/forms_type.h
  FgrNotesChoice notes;      // for the family group records
};

// The print sequence of a cascade: the first chart's number 1 through `identify`, the paper
// question, every chart (printed, or only gathered when the charts are not wanted), then the
// family group records, then, when charts were printed, the offer of the index of names.
// REQUIRES: chart_print_start (and chart_print_set_start) were called. False when it ended
// early (nobody chosen, the paper question quit, a record that could not be read, a printing
// failure).
[[nodiscard]] bool cascade_print(IdentifyRoutine identify, const CascadeChoice& choice);

// The index of names of the charts of the print just made: one line per person of the
// cross-reference table, sorted by name, with his chart and position and his parents' MRIN.
// False when the sort or a page failed.
[[nodiscard]] bool pedigree_chart_index_print();

// ---- Range prints ----

// The family group records of the MRINs of `numbers` in the design of `forms_type`, each
// different MRIN once in ascending order; MRINs below the disk's first MRIN, beyond the last
// family or of deleted families are passed over. False when a page failed.
[[nodiscard]] bool print_family_group_list(std::vector<std::uint32_t> numbers, int forms_type,
                                           const FgrNotesChoice& notes);
// The entry forms of the RINs (MRINs when `marriages`) of `numbers`, as above.
[[nodiscard]] bool print_entry_form_list(std::vector<std::uint32_t> numbers, bool marriages);

// ---- Menu entries ----

// Cascading Pedigree/FGR (Charts and Forms): the forms, the notes questions, the forms type,
// the options form (generations, starting chart number, where number 1 was charted before),
// then the person and the print, again until the user leaves the selection menu.
void cascading_pedigree_print();
// Family Group Records (Range Print).
void range_family_group_records();
// List of Individual Entry Forms and List of Marriage Entry Forms (ORV Reports).
void list_individual_entry_forms();
void list_marriage_entry_forms();
