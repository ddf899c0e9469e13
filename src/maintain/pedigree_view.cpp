/*
 * Gathers a person with the nearest relatives, or a family, from the data files into one
 * PedigreeView. The browser globals are input and output at once: gathering a person settles which
 * marriage is shown and writes it back to browser_marriage. That has to come first, because the
 * spouse, the further marriages and the children are all derived from that marriage. The read
 * helpers turn a failed read into an empty buffer, so later steps need only compare its number
 * with kNoRecord.
 */
#include "maintain/pedigree_view.h"

#include <algorithm>

#include "console/screen.h"
#include "maintain/identify_family.h"
#include "values/date.h"

RecordNumber browser_person = kNoRecord;
RecordNumber browser_marriage = kNoRecord;
MarriageChoice marriage_choice = MarriageChoice::kFirst;

namespace {

namespace il = indiv_layout;

// Reads record n into the buffer; an unreadable record leaves it empty.
void read_person(IndividualBuffer& buffer, RecordNumber n) {
  buffer = IndividualBuffer{};
  if (n != kNoRecord && !indiv_read(buffer, n)) buffer = IndividualBuffer{};
}

// A deleted marriage counts as unreadable here, so callers get an empty buffer for it and need no
// check of their own.
void read_marriage(MarriageBuffer& buffer, RecordNumber n) {
  buffer = MarriageBuffer{};
  if (n != kNoRecord && (!marr_read(buffer, n) || buffer.record.deleted())) {
    buffer = MarriageBuffer{};
  }
}

void christening_for_missing_birth(IndividualBuffer& buffer) {
  if (buffer.number == kNoRecord) return;
  // Only the date decides: a birth event without a date is replaced whole, whatever else it holds.
  // The change stays in the buffer; nothing is written to the files.
  if (!date_is_empty(buffer.record.bytes().subspan(il::kBirth, 3))) return;
  buffer.record.set_birth(buffer.record.christening());
}

void gather_children(PedigreeView& view) {
  std::array<NameHead, kMaxChildren> youngest_first{};
  int count = 0;
  (void)walk_children(view.marriage.record.youngest_child(), [&](const IndividualBuffer& child) {
    youngest_first[static_cast<std::size_t>(count++)] = name_head_of(child);
    return count < kMaxChildren;
  });
  // The walk goes from the youngest child to the oldest, so children met as 7, 6, 5 are stored as
  // 5, 6, 7. When the walk stops at kMaxChildren, it is the oldest children that are left out.
  std::reverse_copy(youngest_first.begin(), youngest_first.begin() + count, view.children.begin());
  view.child_count = count;
}

// The marriage the user picks from the person's list, or the first one when nothing is chosen
// or the person has only that one.
RecordNumber ask_marriage(const IndividualBuffer& person) {
  const RecordNumber first = person.record.own_marriage();
  MarriageBuffer m;
  if (!marr_read(m, first) || marriage_next_for(m.record, person.number) == kNoRecord) {
    return first;
  }
  attr_normal();
  scr_clear();
  marriage_list_heading(person, false);
  RecordNumber chosen = kNoRecord;
  if (list_marriages(first, person.number) > 0) chosen = choose_marriage();
  return chosen != kNoRecord ? chosen : first;
}

// The further marriages: the ones after the marriage shown, taken round the chain.
void gather_further(PedigreeView& view) {
  std::array<RecordNumber, kMaxMarriages> chain{};
  const int n = pedigree_marriages(view.person, chain);
  const RecordNumber shown = view.marriage.number;
  const auto end = chain.begin() + n;
  const auto at = std::find(chain.begin(), end, shown);
  // With the chain 1, 2, 3 and marriage 3 shown, start is 2: step 1 gives (2 + 1 + 3) % 3 = 0,
  // marriage 1, and step 2 gives marriage 2. A marriage not in the chain gives -1, so step 1 lands
  // on index 0.
  const int start = at == end ? -1 : static_cast<int>(at - chain.begin());
  int taken = 0;
  for (int step = 1; step < n && taken < kFurtherMarriages; ++step) {
    const RecordNumber m = chain[static_cast<std::size_t>((start + step + n) % n)];
    if (m == shown) continue;
    const auto slot = static_cast<std::size_t>(taken++);
    read_marriage(view.further[slot], m);
    read_person(view.further_spouse[slot],
                marriage_spouse(view.further[slot].record, view.person.number));
  }
}

}  // namespace

int pedigree_marriages(const IndividualBuffer& person,
                       std::array<RecordNumber, kMaxMarriages>& out) {
  int count = 0;
  (void)walk_marriages(person.number, person.record.own_marriage(), [&](const MarriageBuffer& m) {
    out[static_cast<std::size_t>(count++)] = m.number;
    // Ends the walk once the array is full, so the next store cannot run past it.
    return count < kMaxMarriages;
  });
  return count;
}

bool pedigree_gather(PedigreeView& view, const GatherOptions& options) {
  view = PedigreeView{};
  // The choice is taken and reset before the first return, so a failed gathering does not pass it
  // on to the next one.
  const MarriageChoice choice = marriage_choice;
  marriage_choice = MarriageChoice::kFirst;
  if (browser_person == kNoRecord || !indiv_read(view.person, browser_person)) {
    // Nothing of the person shows, the marriage of the one before included.
    view = PedigreeView{};
    browser_marriage = kNoRecord;
    return false;
  }
  const IndividualBuffer& person = view.person;
  const RecordNumber first = person.record.own_marriage();
  if (first == kNoRecord) {
    browser_marriage = kNoRecord;
  } else if (choice == MarriageChoice::kFirst || browser_marriage == kNoRecord) {
    browser_marriage = first;
  } else if (choice == MarriageChoice::kAsk) {
    browser_marriage = ask_marriage(person);
  }
  read_marriage(view.marriage, browser_marriage);
  if (view.marriage.number != kNoRecord &&
      marriage_side(view.marriage.record, person.number) == MarriageSide::kNone) {
    // A kept marriage the person is not in (the data changed under the browser): the person's
    // own first marriage instead.
    browser_marriage = first;
    read_marriage(view.marriage, browser_marriage);
  }
  if (view.marriage.number != kNoRecord) {
    read_person(view.spouse, marriage_spouse(view.marriage.record, person.number));
    // The last marriage of a chain has no next one, so it is also compared with the first: with
    // marriage 3 of 1, 2, 3 shown, 3 differs from 1 and the flag is set.
    view.other_marriages = marriage_next_for(view.marriage.record, person.number) != kNoRecord ||
                           view.marriage.number != first;
    if (view.other_marriages) gather_further(view);
  }
  if (options.children && view.marriage.number != kNoRecord) gather_children(view);
  read_marriage(view.parents, person.record.parents_marriage());
  read_person(view.father, view.parents.record.husband());
  read_person(view.mother, view.parents.record.wife());
  // Comes last because it needs all four buffers filled; the further spouses keep their births as
  // stored.
  if (options.christening_for_birth) {
    christening_for_missing_birth(view.person);
    christening_for_missing_birth(view.spouse);
    christening_for_missing_birth(view.father);
    christening_for_missing_birth(view.mother);
  }
  return true;
}

// Uses browser_marriage alone and leaves it and marriage_choice unchanged, even on failure. Births
// stay as stored, without the christening in their place.
bool family_gather(PedigreeView& view) {
  view = PedigreeView{};
  read_marriage(view.marriage, browser_marriage);
  if (view.marriage.number == kNoRecord) return false;
  read_person(view.person, view.marriage.record.husband());
  read_person(view.spouse, view.marriage.record.wife());
  gather_children(view);
  return true;
}
