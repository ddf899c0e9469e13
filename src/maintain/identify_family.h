// Identifying a family: a family is one marriage record with its husband, wife and children.
// Operations on a family (modify a marriage, add or delete a child or a parent, delete a
// family, print a family group record) ask which one through the SEARCH FOR FAMILY menu: by
// MRIN, through one of the parents or through one of the children, each way ending with the
// family shown and "Is this the family you want?".
//
// The module also owns the two displays other operations reuse: the family display (husband,
// wife and up to 30 children in birth order, gathered from the links and shown ten children a
// page) and the list of one person's marriages (up to 60, ten a page) with the choice of one.
//
// The gathering reads into a family of its own (gathered_family); the identification leaves
// the family's marriage in the marriage work buffer and its number in current_mrin.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "maintain/family_walk.h"
#include "maintain/identify.h"
#include "maintain/record_screens.h"
#include "store/records.h"

// ---- The SEARCH FOR FAMILY menu ----

// The title the menu is headed with and the text of its last entry, which leaves it (for
// instance "ADD CHILD TO FAMILY" and "Return to Modify Family Structure Menu"). The caller sets
// them before identify_family.
void identify_family_set_texts(std::string_view title, std::string_view return_text);

// Runs the menu until a family is confirmed (true: current_mrin set, the marriage in the
// marriage work buffer) or the user takes the return entry (false, current_mrin 0). Each way
// that ends without a family ("Marriage file is empty.", "MRIN's must be between %ld and
// %ld.", "Individual is not married.", "This individual is not a child in a family.", or the
// answer no) shows the menu again.
[[nodiscard]] bool identify_family();

// The three ways, for callers that offer them on their own. Each returns true when the family
// was confirmed.
[[nodiscard]] bool family_by_mrin();
[[nodiscard]] bool family_of_parent(IdentifyRoutine identify);
[[nodiscard]] bool family_of_child(IdentifyRoutine identify);

// ---- The family display ----

// A person of a gathered family: the name head and the date shown under "BR/CH": the birth
// date and its second-year byte, or the christening's when no birth date is recorded.
struct GatheredPerson {
  NameHead head;
  std::array<std::uint8_t, 4> date{};
};

struct GatheredFamily {
  RecordNumber mrin = kNoRecord;
  MarriageRecord marriage;
  GatheredPerson husband;
  GatheredPerson wife;
  // In birth order, the oldest first; entries past the last child are empty.
  std::array<GatheredPerson, kMaxChildren> children{};
  int child_count = 0;
};

// The family last gathered (operations that change a family read the children from it).
[[nodiscard]] const GatheredFamily& gathered_family();

// The gathered-person form of an individual.
[[nodiscard]] GatheredPerson gathered_person(const IndividualBuffer& person);

// Gathers the family current_mrin into gathered_family, with "Family is being gathered..." on
// the message line. False when the marriage or a spouse cannot be read (the record store has
// said why). A damaged chain of children keeps the children read before the damage.
[[nodiscard]] bool gather_family();

// Gathers the family current_mrin and shows it: "FAMILY NUMBER:", husband and wife, and the
// children ten a page ("Would you like to see other children?" leads from page to page, after
// the last back to the first). False when the family could not be gathered.
[[nodiscard]] bool show_family();

// show_family, then "Is this the family you want?"; true for yes.
[[nodiscard]] bool confirm_family();

// ---- Marriage lists ----

// One marriage of a person's list: its number, the spouse's name head (empty when the
// marriage has no spouse), the marriage date with its second-year byte and the sealing date.
struct MarriageListEntry {
  RecordNumber mrin = kNoRecord;
  NameHead spouse;
  std::array<std::uint8_t, 4> date{};
  std::array<std::uint8_t, 3> sealing{};
};

// The heading of the list, drawn on the person whose marriages are listed: "INDIVIDUAL
// MARRIAGES", the person's name and "has these marriages:" ("already has these marriages:"
// with a wider name for data entry).
void marriage_list_heading(const IndividualBuffer& person, bool data_entry);

// Fills the list with the marriages of `person` from `first` (the person's own_marriage), in
// chain order, and shows it ten a page, asking "See more marriages?" between pages. Returns the
// number of entries; 0 when a marriage could not be read or the chain is damaged; 60
// (kMaxMarriages) after "An individual may have 60 marriages." when the limit was reached, the
// list then not shown.
[[nodiscard]] int list_marriages(RecordNumber first, RecordNumber person);

// The entries of the last list filled, and their count.
[[nodiscard]] const MarriageListEntry& marriage_list_entry(int index);
[[nodiscard]] int marriage_list_count();

// Asks, on row 21, for an entry of the list shown: "Please choose marriage 1-%d or press
// <Return>:". Returns the entry's marriage record number, or 0 when nothing (or 0) was typed; a
// number past the list gives "No such marriage." and the question again.
[[nodiscard]] RecordNumber choose_marriage();
