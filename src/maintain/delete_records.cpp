/*
 * Identifies a person or a family, stages the removal and the link repairs in a LinkChanges, and
 * commits them together. The current_rin and current_mrin globals carry the chosen record between
 * the steps and become kNoRecord once its deletion succeeds. The work buffers filled by
 * identification supply the notes link and the parents to check.
 */
#include "maintain/delete_records.h"

#include "base/product.h"
#include "console/menu.h"
#include "maintain/family_links.h"
#include "maintain/identify.h"
#include "maintain/identify_family.h"
#include "maintain/record_screens.h"
#include "notes/note_store.h"
#include "store/journal.h"
#include "store/records.h"

namespace {

constexpr MenuEntry kDeleteIndividualMenu[] = {
    {.title = "Know RIN"},
    {.title = "Do not know RIN"},
    {.title = "Return to Delete Data Menu"},
    {.title = nullptr},
};

// False, after the message, when a parent of the family has a blank sex: nothing is changed.
bool parents_have_sex(const MarriageRecord& family) {
  for (RecordNumber parent : {family.husband(), family.wife()}) {
    if (parent == kNoRecord) continue;
    IndividualBuffer p;
    if (!indiv_read(p, parent)) return false;
    // The cast keeps bytes from 0x80 up from comparing as negative. A space (32) or a zero byte is
    // below '!' (33) and counts as blank, while 'M' (77) passes.
    if (static_cast<unsigned char>(p.record.sex()) < '!') {
      msg_wait(kBlankParentSexText);
      return false;
    }
  }
  return true;
}

}  // namespace

void delete_individual_menu() {
  for (;;) {
    data_close_all();
    const int choice = menu_run(kDeleteIndividualMenu, kProductTitle, "DELETE INDIVIDUAL", 15);
    if (choice == 1) {
      current_rin = identify_by_rin(0, "(Delete)");
    } else if (choice == 2) {
      current_rin = search_individual(0, "(Delete)");
    } else {
      return;
    }
    if (current_rin != kNoRecord) delete_individual();
  }
}

void delete_individual() {
  // The notes link is taken while the record still holds it. When the work buffer holds another
  // person, the number is kNoRecord and the note step below is skipped.
  const RecordNumber notes = individual_work.number == current_rin
                                 ? individual_work.record.notes_record()
                                 : RecordNumber{kNoRecord};
  {
    // One change: the person's records and links, then his note chain, which goes back once
    // nobody names it (a separate note file is left alone).
    DataChange change;
    LinkChanges changes;
    // The conditions run left to right: the first failing step stops the rest and leaves
    // current_rin set.
    if (individual_delete(changes, current_rin) == LinkResult::kDone && changes.commit() &&
        (notes == kNoRecord || notes_delete(notes) != kNoRecord) && change.commit()) {
      current_rin = kNoRecord;
    }
  }
  data_close_all();
}

void delete_family() {
  identify_family_set_texts("DELETE FAMILY", "Return to Delete Data Menu");
  if (!identify_family()) {
    data_close_all();
    return;
  }
  if (!ask_yes_no("All references to this family will be deleted.  Continue?")) {
    data_close_all();
    return;
  }
  const MarriageRecord family = marriage_work.record;
  LinkChanges changes;
  if (parents_have_sex(family) && family_delete(changes, current_mrin) == LinkResult::kDone &&
      changes.commit()) {
    current_mrin = kNoRecord;
  }
  data_close_all();
}
