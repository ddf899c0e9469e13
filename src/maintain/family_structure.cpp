/*
 * Runs the dialogues that attach or detach a child or a parent of a family. Each operation loops
 * on identify_family, works on the family named by current_mrin, stages its link edits in a
 * LinkChanges, writes them with one commit and shows the family again. The parent operations hand
 * each round to a step function, whose Next result says whether to repeat, ask for another family
 * or return. marriage_work holds the marriage as last read, while gathered_family() holds what was
 * last shown, so the order of rereading, showing and asking matters.
 */
#include "maintain/family_structure.h"

#include <string>

#include "base/config_block.h"
#include "base/format.h"
#include "base/product.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/family_links.h"
#include "maintain/identify.h"
#include "maintain/identify_family.h"
#include "maintain/record_screens.h"
#include "store/name_dictionary.h"
#include "values/date.h"

namespace {

constexpr const char* kReturnText = "Return to Modify Family Structure Menu";

// The position in this list is the choice number that identify_new_child tests, so entries cannot
// be reordered without changing it. The null title ends the list.
constexpr MenuEntry kIdentifyChildMenu[] = {
    {.title = "Child not yet in file, add child"},
    {.title = "Child in file--Know RIN"},
    {.title = "Child in file--Do Not Know RIN"},
    {.title = kReturnText},
    {.title = nullptr},
};

// add_one_parent takes choice 1 as the husband and 2 as the wife; every other choice, the return
// entry included, ends the operation.
constexpr MenuEntry kAddParentMenu[] = {
    {.title = "Add Husband to Family"},
    {.title = "Add Wife to Family"},
    {.title = kReturnText},
    {.title = nullptr},
};

// The same order as the add menu: delete_one_parent takes choice 1 as the husband and 2 as the
// wife.
constexpr MenuEntry kDeleteParentMenu[] = {
    {.title = "Delete Husband from Family"},
    {.title = "Delete Wife from Family"},
    {.title = kReturnText},
    {.title = nullptr},
};

// Writes the staged change; the data files are closed after it either way.
bool write_change(LinkChanges& changes) {
  const bool ok = changes.commit();
  data_close_all();
  return ok;
}

// The family current_mrin into the marriage work buffer again (it may have changed).
bool reread_family() {
  // Reads by number, so current_mrin must still name the identified family. Callers answer false
  // by asking for another family.
  const bool ok = marr_read(marriage_work, current_mrin);
  data_close_all();
  return ok;
}

// "This individual is already a child in a family." and the like.
void already(std::string_view what) {
  // The argument is the middle of the sentence: "parent in this" gives "This individual is already
  // a parent in this family."
  msg_wait(str_printf("This individual is already a %s family.", std::string(what)));
}

// ---- Add Child to Family ----

// The child to add, identified or entered; 0 when the user left the menu.
RecordNumber identify_new_child() {
  // A copy, so the parent check below compares with the family as it stood on entry, whatever the
  // screens called in the loop do to marriage_work.
  const MarriageRecord family = marriage_work.record;
  for (;;) {
    // Closes the files before the menu waits, including those opened to read a person who was then
    // refused.
    data_close_all();
    current_rin = kNoRecord;
    const int choice = menu_run(kIdentifyChildMenu, "ADD CHILD TO FAMILY", "IDENTIFY CHILD", 10);
    // The child may be of either sex, so 0 is passed where the parent dialogue passes 'M' or 'F'.
    if (choice == 1) {
      current_rin = edit_individual_screen(kScreenNew, 0, "(Child)");
    } else if (choice == 2) {
      current_rin = identify_by_rin(0, "(Child)");
    } else if (choice == 3) {
      current_rin = search_individual(0, "(Child)");
    } else {
      return kNoRecord;
    }
    // Nobody identified leads back to the menu here, whereas identify_new_parent gives up at this
    // point.
    if (current_rin == kNoRecord) continue;
    IndividualBuffer person;
    if (!indiv_read(person, current_rin)) continue;
    // A person has a single link to a parents' marriage, so anyone who already has one is refused,
    // whether it is this family or another. Linking here would lose the old family.
    if (person.record.parents_marriage() != kNoRecord) {
      already("child in a");
      continue;
    }
    // A parent of this family, in any of his or her marriages, cannot be its child.
    if (current_rin == family.husband() || current_rin == family.wife()) {
      already("parent in this");
      continue;
    }
    return current_rin;
  }
}

// ---- Add Parent to Family ----

// The parent already in the family, at row 21, with the refusal.
void show_present_parent(Spouse role) {
  // The caller has already found this link to be nonzero.
  const RecordNumber n =
      role == Spouse::kHusband ? marriage_work.record.husband() : marriage_work.record.wife();
  IndividualBuffer parent;
  if (indiv_read(parent, n)) {
    attr_normal();
    scr_clear_line(21);
    // Columns 5 and 8 make both labels end at column 12, just before the name at 13.
    scr_goto(21, role == Spouse::kHusband ? 5 : 8);
    scr_puts(role == Spouse::kHusband ? "Husband:" : "Wife:");
    scr_goto(21, 13);
    // The name may fill columns 13 to 52, which leaves a gap before "Birth:" at 55.
    scr_putn(person_name(parent, 40), 40);
    scr_goto(21, 55);
    scr_puts("Birth:");
    scr_goto(21, 61);
    scr_putn(date_format(parent.record.bytes().subspan(indiv_layout::kBirth, 4), 19, true), 18);
  }
  data_close_all();
  // The refusal is shown even when the parent's record could not be read; only the row with the
  // name is left out.
  msg_wait(role == Spouse::kHusband ? "Family record already has a husband."
                                    : "Family record already has a wife.");
}

// The parent to add; 0 when the user left the menu or nobody was identified.
RecordNumber identify_new_parent(Spouse role) {
  const bool husband = role == Spouse::kHusband;
  const char sex = husband ? 'M' : 'F';
  const char* corner = husband ? "(Husband)" : "(Wife)";
  // Built here because the wording depends on the role. The order must match the choices tested
  // below.
  const MenuEntry menu[] = {
      {.title = husband ? "Husband not yet in file, add him" : "Wife not yet in file, add her"},
      {.title = husband ? "Husband in file--Know RIN" : "Wife in file--Know RIN"},
      {.title = husband ? "Husband in file--Do not Know RIN" : "Wife in file--Do not Know RIN"},
      {.title = kReturnText},
      {.title = nullptr},
  };
  for (;;) {
    // Cleared each time round, so leaving the menu after a refusal does not leave the refused
    // person current.
    current_rin = kNoRecord;
    data_close_all();
    const int choice =
        menu_run(menu, "ADD PARENT TO FAMILY", husband ? "IDENTIFY HUSBAND" : "IDENTIFY WIFE", 12);
    if (choice == 1) {
      current_rin = edit_individual_screen(kScreenNew, sex, corner);
    } else if (choice == 2) {
      current_rin = identify_by_rin(sex, corner);
    } else if (choice == 3) {
      current_rin = search_individual(sex, corner);
    } else {
      return kNoRecord;
    }
    if (current_rin == kNoRecord) return kNoRecord;
    IndividualBuffer person;
    if (!indiv_read(person, current_rin)) return kNoRecord;
    // A child of the family is refused and another person asked for, nothing changed.
    if (person.record.parents_marriage() == current_mrin) {
      msg_wait("This individual is already a child in this family.");
      continue;
    }
    // The place being filled is empty, so a match means the person is already the other spouse, as
    // when the wife's number is given for the husband.
    if (current_rin == marriage_work.record.husband() ||
        current_rin == marriage_work.record.wife()) {
      already("parent in this");
      continue;
    }
    return current_rin;
  }
}

// What a step of an operation leads to.
enum class Next { kSameFamily, kOtherFamily, kEnd };

// One round of adding a parent. It rereads the marriage first, since the previous round's commit
// changed it. A refusal, nobody identified or a failed write ends the whole operation, not just
// the round.
Next add_one_parent() {
  if (!reread_family()) return Next::kOtherFamily;
  const int choice = menu_run(kAddParentMenu, kProductTitle, "ADD PARENT TO FAMILY", 11);
  if (choice != 1 && choice != 2) return Next::kEnd;
  const Spouse role = choice == 1 ? Spouse::kHusband : Spouse::kWife;
  const RecordNumber present =
      role == Spouse::kHusband ? marriage_work.record.husband() : marriage_work.record.wife();
  if (present != kNoRecord) {
    show_present_parent(role);
    return Next::kEnd;
  }
  const RecordNumber parent = identify_new_parent(role);
  if (parent == kNoRecord) return Next::kEnd;
  LinkChanges changes;
  // The commit is tried only when the link was staged in full; otherwise the changes are dropped
  // unwritten.
  if (spouse_link(changes, current_mrin, parent, role) != LinkResult::kDone ||
      !write_change(changes)) {
    data_close_all();
    return Next::kEnd;
  }
  help_topic = 96;
  (void)show_family();
  data_close_all();
  // Taken after show_family, so the test below sees the parent just added.
  const MarriageRecord& now = gathered_family().marriage;
  // With both places filled there is nothing left to add, so the question is skipped and another
  // family is asked for.
  if (now.husband() != kNoRecord && now.wife() != kNoRecord) {
    msg_wait("");
    return Next::kOtherFamily;
  }
  help_topic = 97;
  return ask_yes_no("Would you like to add another parent to this family?") ? Next::kSameFamily
                                                                            : Next::kOtherFamily;
}

// ---- Delete Parent From Family ----

Next delete_one_parent() {
  if (!reread_family()) return Next::kOtherFamily;
  const int choice = menu_run(kDeleteParentMenu, kProductTitle, "DELETE PARENT FROM FAMILY", 13);
  if (choice != 1 && choice != 2) return Next::kEnd;
  const bool husband = choice == 1;
  // A copy, so the links read below stay those from before the change.
  const MarriageRecord family = marriage_work.record;
  const RecordNumber parent = husband ? family.husband() : family.wife();
  if (parent == kNoRecord) {
    msg_wait(husband ? "This family has no husband." : "This family has no wife.");
    return Next::kEnd;
  }
  LinkChanges changes;
  // The parent's link onward from this marriage, needed to close the gap in the chain. If the
  // marriages run 4, 9, 12 and 9 is being left, 12 must follow 4.
  const RecordNumber next = husband ? family.husband_next_marriage() : family.wife_next_marriage();
  if (spouse_unlink(changes, parent, current_mrin, next) != LinkResult::kDone) {
    data_close_all();
    return Next::kEnd;
  }
  MarriageBuffer m;
  // Read through the change set, not from the file, so that edits already staged for this marriage
  // are not overwritten by the put below.
  if (!changes.read(current_mrin, &m)) {
    data_close_all();
    return Next::kEnd;
  }
  if (husband) {
    m.record.set_husband(kNoRecord);
    // The next-marriage link belongs to the departing parent's chain. Left behind, it would lead a
    // later husband into marriages that are not his.
    m.record.set_husband_next_marriage(kNoRecord);
  } else {
    m.record.set_wife(kNoRecord);
    m.record.set_wife_next_marriage(kNoRecord);
  }
  // Judged on the edited record: when a family's only parent leaves and there are no children, the
  // marriage is released instead of stored.
  const bool empty = family_is_empty(m.record);
  if (empty) {
    changes.release_marriage(current_mrin);
  } else {
    changes.put(m);
  }
  // A released family can be neither shown nor asked about again, so it ends the operation just as
  // a failed write does.
  if (!write_change(changes) || empty) return Next::kEnd;
  help_topic = 98;
  (void)show_family();
  data_close_all();
  const MarriageRecord& now = gathered_family().marriage;
  // Only children are left, so there is no second parent to offer.
  if (now.husband() == kNoRecord && now.wife() == kNoRecord) {
    msg_wait("");
    return Next::kOtherFamily;
  }
  help_topic = 99;
  return ask_yes_no("Would you like to delete another parent?") ? Next::kSameFamily
                                                                : Next::kOtherFamily;
}

}  // namespace

// ---- The position question ----

int ask_child_position(ChildQuestion kind, int count) {
  const bool add = kind == ChildQuestion::kAdd;
  // Adding allows one place past the last child: with 3 children, 1 to 4 when adding and 1 to 3
  // when deleting.
  const int limit = add ? count + 1 : count;
  for (;;) {
    attr_normal();
    scr_clear_line(21);
    scr_goto(21, 0);
    // Both prompts take exactly one string, the configured key name; a changed prompt must keep
    // that.
    scr_printf(add ? "Enter new child's position in the family or press <%s> for no child:"
                   : "Enter the child to be deleted or press <%s> for no child:",
               config().text(cfg::kKeyNameReturn));
    if (!add) help_topic = 103;
    // With a six-letter key name the prompts are 72 and 61 characters wide, so the entry field
    // starts a few columns after either.
    scr_goto(21, add ? 76 : 64);
    const int n = static_cast<int>(edit_number_at_cursor(2));
    // Lets 0 through as well, which callers take as "no child".
    if (n <= limit) return n;
    msg_show("Child position number too large.");
  }
}

// ---- Menu operations ----

void add_family_child() {
  // The texts must be set before identify_family, which shows them.
  identify_family_set_texts("ADD CHILD TO FAMILY", kReturnText);
  for (;;) {
    if (!identify_family()) {
      data_close_all();
      return;
    }
    // Refuses a full family before the user goes to the trouble of identifying a child.
    if (gathered_family().child_count >= kMaxChildren) {
      data_close_all();
      msg_wait(str_printf("Only %d children can be entered in a family.", kMaxChildren));
      return;
    }
    // One child after another into the same family; a family that cannot be read again means
    // another family is asked for.
    while (reread_family()) {
      const RecordNumber child = identify_new_child();
      if (child == kNoRecord) return;
      // The first child of a family needs no question.
      int position = 1;
      if (marriage_work.record.youngest_child() != kNoRecord) {
        (void)show_family();
        // The family has just been shown, so the count and the positions the user sees agree.
        position = ask_child_position(ChildQuestion::kAdd, gathered_family().child_count);
        if (position == 0) {
          data_close_all();
          msg_wait("No child added to the family.");
          return;
        }
      }
      LinkChanges changes;
      if (child_link_at(changes, current_mrin, child, position) != LinkResult::kDone ||
          !write_change(changes)) {
        data_close_all();
        return;
      }
      (void)show_family();
      data_close_all();
      // Repeats the limit check after each addition, since the inner loop does not pass the one
      // above again.
      if (gathered_family().child_count >= kMaxChildren) {
        help_topic = 94;
        msg_wait("");
        return;
      }
      help_topic = 95;
      // "No" leaves the operation, whereas in the parent operations it leads to another family.
      if (!ask_yes_no("Would you like to add another child to this family?")) return;
    }
  }
}

// Identifies families until a step returns kEnd. A family with both parents is turned away before
// the menu is shown.
void add_family_parent() {
  identify_family_set_texts("ADD PARENT TO FAMILY", kReturnText);
  for (;;) {
    if (!identify_family()) {
      data_close_all();
      return;
    }
    if (!reread_family()) continue;
    if (marriage_work.record.husband() != kNoRecord && marriage_work.record.wife() != kNoRecord) {
      msg_wait("This family already has both parents.");
      continue;
    }
    // Starting from kSameFamily makes the first round run; kOtherFamily falls out to
    // identify_family again.
    Next next = Next::kSameFamily;
    while (next == Next::kSameFamily) next = add_one_parent();
    if (next == Next::kEnd) return;
  }
}

// Works from the positions in gathered_family(), so each round must follow a successful showing of
// the family.
void delete_family_child() {
  identify_family_set_texts("DELETE CHILD FROM FAMILY", kReturnText);
  for (;;) {
    if (!identify_family()) {
      data_close_all();
      return;
    }
    if (marriage_work.record.youngest_child() == kNoRecord) {
      data_close_all();
      msg_wait("There are no children in this family.");
      continue;
    }
    // The family was shown while it was confirmed: the positions are those on the screen.
    bool same_family = true;
    while (same_family) {
      const int position =
          ask_child_position(ChildQuestion::kDelete, gathered_family().child_count);
      if (position == 0) {
        data_close_all();
        msg_wait("No child deleted from the family.");
        return;
      }
      // Positions count from 1 and the array from 0: position 3 takes children[2].
      const RecordNumber child =
          gathered_family().children[static_cast<std::size_t>(position - 1)].head.number;
      IndividualBuffer person;
      // Checks that the child's record can be read before anything is staged; a failure leads to
      // another family.
      if (!indiv_read(person, child)) break;
      LinkChanges changes;
      // When the last child leaves a family without parents, the marriage is released in the same
      // change.
      if (child_unlink(changes, current_mrin, child, true, EmptyFamily::kRelease) !=
              LinkResult::kDone ||
          !write_change(changes)) {
        data_close_all();
        return;
      }
      help_topic = 100;
      const bool shown = show_family();
      data_close_all();
      // Without a fresh display, or with no children left, there are no positions to choose from,
      // so another family is asked for.
      if (!shown || gathered_family().child_count == 0) {
        msg_wait("");
        break;
      }
      help_topic = 101;
      same_family = ask_yes_no("Would you like to delete another child?");
    }
  }
}

// Has the same loop as add_family_parent, with the opposite check: a family without parents is
// turned away.
void delete_family_parent() {
  identify_family_set_texts("DELETE PARENT FROM FAMILY", kReturnText);
  for (;;) {
    if (!identify_family()) {
      data_close_all();
      return;
    }
    if (marriage_work.record.husband() == kNoRecord && marriage_work.record.wife() == kNoRecord) {
      data_close_all();
      msg_wait("This family has no parents.");
      continue;
    }
    Next next = Next::kSameFamily;
    while (next == Next::kSameFamily) next = delete_one_parent();
    if (next == Next::kEnd) return;
  }
}
