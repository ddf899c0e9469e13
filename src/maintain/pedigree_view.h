// One person's pedigree: the person with the spouse of the marriage shown, the parents, the
// person's other marriages and the children of the marriage shown, gathered from the data files
// into one view. The pedigree browser builds each of its screens from a view, and so do the
// individual and family information displays and the panel of the alphabetic browse; charts and
// summaries that show one person among his or her nearest relatives can use it too.
//
// The view is built around the browser's state: `browser_person` (the person) and
// `browser_marriage` (the marriage shown with the person), with `marriage_choice` telling how the
// next gathering picks that marriage. Everything is read through the record store and the family
// walks (maintain/family_walk.h), so a damaged chain ends a gathering with its message, never in
// a hang; a record that cannot be read leaves its buffer empty (record number 0), and the view
// shows it as blank.
//
// A person's side of a marriage is decided by record number, as the family walks decide it: the
// spouse is the other partner of the marriage, whatever the sex bytes say.
#pragma once

#include <array>
#include <cstdint>

#include "maintain/family_walk.h"
#include "maintain/record_screens.h"
#include "store/records.h"

// ---- The browser's state ----

// The person the views are built around (kNoRecord: none; the browser then ends) and the
// marriage shown with that person (kNoRecord: none).
extern RecordNumber browser_person;
extern RecordNumber browser_marriage;

// How the next gathering picks the marriage shown.
enum class MarriageChoice {
  kFirst,  // the person's first marriage (own_marriage)
  kAsk,    // the user chooses among the person's marriages
  kKeep,   // browser_marriage as it is (the same marriage seen from the spouse)
};
// Back to kFirst after every gathering of a person.
extern MarriageChoice marriage_choice;

// ---- The view ----

// The further marriages a view holds besides the one shown.
inline constexpr int kFurtherMarriages = 2;

struct PedigreeView {
  IndividualBuffer person;
  IndividualBuffer spouse;
  IndividualBuffer father;
  IndividualBuffer mother;
  MarriageBuffer marriage;  // the marriage shown (browser_marriage)
  MarriageBuffer parents;   // the marriage the person is a child of
  // The next marriages of the person after the one shown, taken round the chain, with their
  // spouses; empty buffers where the person has fewer.
  std::array<MarriageBuffer, kFurtherMarriages> further{};
  std::array<IndividualBuffer, kFurtherMarriages> further_spouse{};
  // The children of the marriage shown in birth order, the oldest first.
  std::array<NameHead, kMaxChildren> children{};
  int child_count = 0;
  // The person has a marriage besides the one shown.
  bool other_marriages = false;
};

// ---- Gathering ----

// What a gathering of a person fills in besides the person, the marriage shown, the spouse, the
// further marriages and the parents.
struct GatherOptions {
  bool children = true;
  // A person, spouse, father or mother without a birth date is shown with the christening in
  // its place: the christening event is copied over the birth event of the buffer.
  bool christening_for_birth = true;
};

// Clears the view and gathers it around browser_person. The marriage shown is picked by
// marriage_choice (kAsk lists the person's marriages on the screen and lets the user choose one;
// nothing chosen takes the first) and becomes browser_marriage (kNoRecord for a person without
// marriages); marriage_choice returns to kFirst. False, with the view empty and browser_marriage
// kNoRecord, when the person cannot be read (the record store has said why).
bool pedigree_gather(PedigreeView& view, const GatherOptions& options = {});

// Clears the view and gathers the family browser_marriage: the husband into `person`, the wife
// into `spouse`, the marriage and its children. False, with the view empty, when the marriage
// cannot be read or is deleted.
bool family_gather(PedigreeView& view);

// The person's chain of marriages from own_marriage, in chain order, into `out` (at most
// kMaxMarriages); returns the count. A damaged chain keeps the marriages read before the damage
// (the walk has shown its message).
int pedigree_marriages(const IndividualBuffer& person,
                       std::array<RecordNumber, kMaxMarriages>& out);
