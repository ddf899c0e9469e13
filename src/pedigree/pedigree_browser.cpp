/*
 * Runs an interactive browser as a chain of full-screen views. The loop at the end picks a view
 * from the current mode; the view gathers its records, draws them once and waits for keys. Views
 * pass nothing to each other directly: a key changes the shared person, marriage, marriage choice
 * or mode, and the view then returns so that the loop draws again from that state. A key that
 * cannot be obeyed shows a message and the view goes on waiting with the records it already has.
 * Leaving, or a data file that fails to open, ends the loop, and a destructor then resets the
 * shared state and closes the files.
 */
#include "pedigree/pedigree_browser.h"

#include <algorithm>

#include "base/config_block.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "lists/summaries.h"
#include "maintain/identify.h"
#include "maintain/identify_family.h"
#include "maintain/info_displays.h"
#include "maintain/pedigree_view.h"
#include "maintain/record_screens.h"
#include "notes/notes_menu.h"
#include "pedigree/large_pedigree.h"
#include "pedigree/pedigree_screen.h"
#include "print/page_control.h"
#include "store/alpha_index_screen.h"

// ---- Keys that lead to other features ----

void browser_notes(RecordNumber person) { notes_for_person(person); }
// Passes the addresses of the shared person and marriage, so the display writes its last root
// straight into the browser's state.
void browser_large_pedigree() { large_pedigree(&browser_person, &browser_marriage); }
// The files are closed whether or not printing was started, so the views open them again before
// they count records or wait for a key.
void browser_print_individual_summary(RecordNumber person) {
  if (pr_begin()) (void)print_individual_summary(person);
  data_close_all();
}
void browser_print_family_summary(RecordNumber marriage) {
  if (pr_begin()) (void)print_family_summary(marriage);
  data_close_all();
}

namespace {

enum class Mode { kPedigree, kIndividual, kFamily, kLargePedigree, kAlphabetic };

// How a view's key loop ended.
enum class ViewEnd { kRedisplay, kLeave };

constexpr const char* kNoFather = "\aThere is no father entered.";
constexpr const char* kNoMother = "\aThere is no mother entered.";
constexpr const char* kNoSpouse = "\aThere is no spouse entered.";
constexpr const char* kNoMarriage = "\aThere is no marriage entered.";
constexpr const char* kNoOtherMarriages = "\aThere are no other marriages.";
constexpr const char* kNoParents = "\aThere is no parents' marriage entered.";
constexpr const char* kNoChildren = "\aThere are no children entered.";
constexpr const char* kNoSuchChild = "\aNo such child.";
constexpr const char* kNoHusband = "\aThere is no husband entered.";
constexpr const char* kNoWife = "\aThere is no wife entered.";

constexpr int kHelpPedigree = 43;
constexpr int kHelpIndividual = 44;
constexpr int kHelpFamily = 45;

// The view the main loop runs next. Setting it does nothing by itself: the running view must also
// return kRedisplay before the change shows.
Mode g_mode = Mode::kPedigree;

// The last record number of an open data file (0 when it holds none).
std::uint32_t last_record(int slot) {
  // The end position is one past the last record, so an end of 8 gives record 7. The test for zero
  // keeps the unsigned subtraction from wrapping to a huge number.
  const std::uint32_t end = ubeof(slot);
  return end > 0 ? end - 1 : 0;
}
std::uint32_t last_individual() { return last_record(data_files.indiv); }
std::uint32_t last_marriage() { return last_record(data_files.marr); }

// Takes a signed 64-bit number so that a step below the first record arrives as a negative value
// and not as a huge unsigned one. An empty file is handled first, because std::clamp needs its
// lower bound of 1 to be no greater than the upper.
RecordNumber clamp_record(std::int64_t n, std::uint32_t count) {
  if (count == 0) return kNoRecord;
  return static_cast<RecordNumber>(std::clamp<std::int64_t>(n, 1, count));
}

// A key, with the mouse areas of the screen on while it is awaited.
KeyCode read_key(HotSpotList& spots) {
  // The areas are switched on just for the wait and off again afterwards, so the prompts and
  // editors that a key opens do not inherit this screen's click areas.
  mouse_spots(spots.data());
  const KeyCode key = kbd_getkey_upper();
  mouse_off();
  return key;
}

// A message of the key tables: the menu lines are cleared, the message shown with the bell and
// a wait for Return, and the menu lines shown again for the next key.
void key_message(const char* text, std::string_view first, std::string_view second) {
  browser_menu_lines("", "");
  msg_wait(text);
  browser_menu_lines(first, second);
}

// When `key` is a move key, true with the record it leads to from `at` among `count` records
// in *to (kept within 1 .. count). `steps` allows Up and Down (twenty records) as the
// information menus do.
bool move_key(KeyCode key, std::uint32_t at, std::uint32_t count, bool steps, std::uint32_t* to) {
  // Widened to signed before the arithmetic: Down at record 5 gives -15, which the clamp turns
  // into 1, and Up at record 95 of 100 gives 115, which becomes 100.
  const std::int64_t n = at;
  std::int64_t target = n;
  switch (key) {
    case KEY_HOME:
      target = 1;
      break;
    case KEY_END:
      target = count;
      break;
    case KEY_LEFT:
      target = n - 1;
      break;
    case KEY_RIGHT:
      target = n + 1;
      break;
    case KEY_UP:
      // Returning false hands the key back to the caller's own switch, with *to left untouched.
      if (!steps) return false;
      target = n + 20;
      break;
    case KEY_DOWN:
      if (!steps) return false;
      target = n - 20;
      break;
    case kKeyScrollBar:
      target = scroll_bar_record(mouse_col(), count);
      break;
    default:
      return false;
  }
  *to = clamp_record(target, count);
  return true;
}

// Edits browser_person on the individual screen. A married person keeps the sex his or her
// marriages give, as Modify Individual keeps it.
void edit_person() {
  IndividualBuffer person;
  if (!indiv_read(person, browser_person)) return;
  char sex = 0;
  std::string corner;
  // An unmarried person leaves sex at 0, so no sex is imposed on the edit screen. The corner text
  // is filled in by the same call but is not used here.
  if (person.record.own_marriage() != kNoRecord) married_role(person, &sex, &corner);
  current_rin = browser_person;
  (void)edit_individual_screen(kScreenExisting, sex, "");
}

// Edits the marriage of the view (the family screen's) on the marriage screen.
void edit_marriage(const PedigreeView& view) {
  // The marriage screen is handed its data through these globals, so all four must be set before
  // it is called. An absent husband or wife gets an empty name head, which also clears whatever an
  // earlier edit left there.
  current_mrin = view.marriage.number;
  husband_head = view.person.number != kNoRecord ? name_head_of(view.person) : NameHead{};
  wife_head = view.spouse.number != kNoRecord ? name_head_of(view.spouse) : NameHead{};
  marriage_work = view.marriage;
  (void)edit_marriage_screen(kScreenExisting);
  data_close_all();
}

// Asks which child of the view; the child's record number, or kNoRecord when none is chosen.
// `child_at` finds the child under a click above the menu lines.
RecordNumber choose_child(const PedigreeView& view, int (*child_at)(int row, int col, int count),
                          std::string_view first, std::string_view second) {
  if (view.child_count == 0) {
    key_message(kNoChildren, first, second);
    return kNoRecord;
  }
  // A single child needs no question, whether the key was typed or came from a click.
  if (view.child_count == 1) return view.children[0].number;
  // A click on the child itself already says which one is meant. Clicks from row 22 down are on
  // the menu lines and go on to the typed question, as a typed key does.
  if (kbd_from_mouse() && mouse_row() < 22) {
    const int index = child_at(mouse_row(), mouse_col(), view.child_count);
    return index < 0 ? kNoRecord : view.children[static_cast<std::size_t>(index)].number;
  }
  browser_menu_lines("Please input the child number:", "");
  scr_goto(22, 32);
  const long n = edit_number_at_cursor(2);
  // Zero or a negative number counts as choosing nobody and gives no message, unlike a number past
  // the last child.
  if (n <= 0) return kNoRecord;
  if (n > view.child_count) {
    key_message(kNoSuchChild, first, second);
    return kNoRecord;
  }
  // Typed numbers start at 1 and the array at 0, so child 3 is children[2]. The two tests above
  // keep the index within the children gathered.
  return view.children[static_cast<std::size_t>(n - 1)].number;
}

// The person a family found by MRIN (or left from the family menu) stands for: its husband, its
// wife without one; with neither, `current` when that is one of its children, else the oldest
// child; `current` for a family with nobody in it.
RecordNumber family_person(const MarriageRecord& m, RecordNumber current) {
  if (m.husband() != kNoRecord) return m.husband();
  if (m.wife() != kNoRecord) return m.wife();
  // The walk starts at the youngest child and overwrites this each time, so the last child
  // visited, the oldest, is what remains.
  RecordNumber oldest = kNoRecord;
  bool current_is_child = false;
  (void)walk_children(m.youngest_child(), [&](const IndividualBuffer& child) {
    oldest = child.number;
    current_is_child = current_is_child || child.number == current;
    return true;
  });
  // Staying with the current person wins over moving to the oldest child, and it also covers a
  // family without children.
  if (current_is_child || oldest == kNoRecord) return current;
  return oldest;
}

// ---- Mode 0: the pedigree screen ----

// "I": the information screen of the person or of the marriage.
void information_key() {
  // Only the mode is changed here. With any other key it stays as it was, and the caller's
  // redisplay brings the pedigree screen back over the question.
  browser_menu_lines(kInformationChoice, "");
  HotSpotList spots;
  browser_menu_spots(spots, 22, kInformationChoice);
  const KeyCode key = read_key(spots);
  if (key == 'I') {
    g_mode = Mode::kIndividual;
  } else if (key == 'M') {
    if (browser_marriage != kNoRecord) {
      g_mode = Mode::kFamily;
    } else {
      key_message(kNoMarriage, kPedigreeMenu1, kPedigreeMenu2);
    }
  }
}

// Draws once, then loops over keys. Inside the switch, break means wait for another key with the
// same view, while return makes the main loop gather and draw again.
ViewEnd pedigree_screen() {
  help_topic = kHelpPedigree;
  PedigreeView view;
  (void)pedigree_gather(view);
  pedigree_screen_draw(view, last_individual());
  HotSpotList spots;
  pedigree_screen_spots(spots);
  const auto message = [](const char* text) { key_message(text, kPedigreeMenu1, kPedigreeMenu2); };
  for (;;) {
    // Opened again on each round because the record count below is read from the open file's slot.
    if (!indiv_open(false)) return ViewEnd::kLeave;
    const std::uint32_t count = last_individual();
    const KeyCode key = read_key(spots);
    std::uint32_t moved = 0;
    // Move keys are tried before the letters. Steps of twenty are off here, so Up and Down fall
    // through to the switch, where they are ignored.
    if (move_key(key, browser_person, count, false, &moved)) {
      browser_person = static_cast<RecordNumber>(moved);
      return ViewEnd::kRedisplay;
    }
    switch (key) {
      case 'I':
        information_key();
        return ViewEnd::kRedisplay;
      case kKeyShowIndividual:
        g_mode = Mode::kIndividual;
        return ViewEnd::kRedisplay;
      case kKeyShowMarriage:
        if (browser_marriage == kNoRecord) {
          message(kNoMarriage);
          break;
        }
        g_mode = Mode::kFamily;
        return ViewEnd::kRedisplay;
      case kKeyShowParents:
        if (view.parents.number == kNoRecord) {
          message(kNoParents);
          break;
        }
        // The parents' marriage becomes the current one while browser_person stays the child,
        // which leave_family later has to allow for.
        browser_marriage = view.parents.number;
        g_mode = Mode::kFamily;
        return ViewEnd::kRedisplay;
      case 'F':
        if (view.father.number == kNoRecord) {
          message(kNoFather);
          break;
        }
        browser_person = view.father.number;
        return ViewEnd::kRedisplay;
      case 'M':
        if (view.mother.number == kNoRecord) {
          message(kNoMother);
          break;
        }
        browser_person = view.mother.number;
        return ViewEnd::kRedisplay;
      case 'S':
        if (view.spouse.number == kNoRecord) {
          message(kNoSpouse);
          break;
        }
        browser_person = view.spouse.number;
        // The spouse belongs to the marriage already on screen, so that marriage is kept;
        // otherwise a spouse with several marriages could come up with a different one.
        marriage_choice = MarriageChoice::kKeep;
        return ViewEnd::kRedisplay;
      case 'C': {
        const RecordNumber child =
            choose_child(view, &pedigree_child_at, kPedigreeMenu1, kPedigreeMenu2);
        if (child != kNoRecord) browser_person = child;
        // Redisplays even when no child was chosen, since the question may have replaced the menu
        // lines.
        return ViewEnd::kRedisplay;
      }
      case 'E':
        edit_person();
        return ViewEnd::kRedisplay;
      case 'L':
        g_mode = Mode::kLargePedigree;
        return ViewEnd::kRedisplay;
      case 'A':
        g_mode = Mode::kAlphabetic;
        return ViewEnd::kRedisplay;
      case 'O':
        if (!view.other_marriages) {
          message(kNoOtherMarriages);
          break;
        }
        marriage_choice = MarriageChoice::kAsk;
        return ViewEnd::kRedisplay;
      case 'N':
        if (family_by_mrin()) {
          browser_person = family_person(marriage_work.record, browser_person);
          // A family without husband or wife yields a child or the current person, who is no
          // partner in it. Its marriage is then not made current, because it would not be that
          // person's own.
          if (marriage_side(marriage_work.record, browser_person) != MarriageSide::kNone) {
            // The family asked for is the one shown with its husband or wife.
            browser_marriage = current_mrin;
            marriage_choice = MarriageChoice::kKeep;
          }
        }
        return ViewEnd::kRedisplay;
      case 'R':
      case 'H': {
        browser_menu_lines("", "");
        const RecordNumber found =
            key == 'R' ? identify_by_rin(0, "          ") : search_individual(0, "          ");
        if (found != kNoRecord) browser_person = found;
        return ViewEnd::kRedisplay;
      }
      case 'X':
      case '0':
        return ViewEnd::kLeave;
      // An unknown key is ignored here, while in the two information views it leads back to this
      // screen.
      default:
        break;
    }
  }
}

// ---- Mode 1: the individual information screen ----

void information_menu_lines(std::string_view first, std::uint32_t position, std::uint32_t count) {
  // The menu lines are written first because that call also blanks the second line, where the
  // scroll bar or the arrow key hints then go.
  browser_menu_lines(first, "");
  if (mouse_present()) {
    scroll_bar_draw(23, position, count);
  } else {
    arrow_keys_line(23);
  }
}

// The rows must match those information_menu_lines draws on: 22 for the menu and 23 for the scroll
// bar.
void information_spots(HotSpotList& spots, std::string_view first) {
  spots.clear();
  browser_menu_spots(spots, 22, first);
  scroll_bar_spots(spots, 23);
}

// Works like the pedigree screen but with the roles of the statements changed: continue waits for
// another key, while break reaches the return below the switch and redisplays.
ViewEnd individual_menu() {
  help_topic = kHelpIndividual;
  PedigreeView view;
  (void)show_individual_info(view);
  if (!indiv_open(false)) return ViewEnd::kLeave;
  information_menu_lines(kIndividualMenu, browser_person, last_individual());
  HotSpotList spots;
  information_spots(spots, kIndividualMenu);
  // key_message restores the menu with an empty second line, so the scroll bar or key hints have
  // to be drawn again after it.
  const auto message = [](const char* text) {
    key_message(text, kIndividualMenu, "");
    if (mouse_present()) {
      scroll_bar_draw(23, browser_person, last_individual());
    } else {
      arrow_keys_line(23);
    }
  };
  for (;;) {
    if (!indiv_open(false)) return ViewEnd::kLeave;
    const std::uint32_t count = last_individual();
    const KeyCode key = read_key(spots);
    std::uint32_t moved = 0;
    if (move_key(key, browser_person, count, true, &moved)) {
      browser_person = static_cast<RecordNumber>(moved);
      return ViewEnd::kRedisplay;
    }
    switch (key) {
      // Has to be caught before the default case, which would otherwise take the absence of a key
      // as a wish to return to the pedigree screen.
      case KEY_NONE:
        continue;
      case 'F':
        if (view.father.number == kNoRecord) {
          message(kNoFather);
          continue;
        }
        browser_person = view.father.number;
        break;
      case 'M':
        if (view.mother.number == kNoRecord) {
          message(kNoMother);
          continue;
        }
        browser_person = view.mother.number;
        break;
      case 'S':
        if (view.spouse.number == kNoRecord) {
          message(kNoSpouse);
          continue;
        }
        browser_person = view.spouse.number;
        marriage_choice = MarriageChoice::kKeep;
        break;
      case 'I':
        if (browser_marriage == kNoRecord) {
          message(kNoMarriage);
          continue;
        }
        g_mode = Mode::kFamily;
        break;
      case 'E':
        edit_person();
        marriage_choice = MarriageChoice::kKeep;
        break;
      case 'N':
        browser_notes(browser_person);
        marriage_choice = MarriageChoice::kKeep;
        break;
      case 'P':
        browser_print_individual_summary(browser_person);
        marriage_choice = MarriageChoice::kKeep;
        break;
      // Any key not listed goes back to the pedigree screen with the same marriage. That includes
      // "X", which ends the browser only from there.
      default:
        g_mode = Mode::kPedigree;
        marriage_choice = MarriageChoice::kKeep;
        break;
    }
    return ViewEnd::kRedisplay;
  }
}

// ---- Mode 2: the family information screen ----

// "O": the other marriages of the husband or of the wife.
void other_marriages_key(const PedigreeView& view) {
  browser_menu_lines(kSpouseChoice, "");
  HotSpotList spots;
  browser_menu_spots(spots, 22, kSpouseChoice);
  const KeyCode key = read_key(spots);
  if (key != 'H' && key != 'W') return;
  const bool wife = key == 'W';
  // In the family view the person is the husband and the spouse is the wife, whichever of them the
  // user came from.
  const IndividualBuffer& spouse = wife ? view.spouse : view.person;
  const MarriageRecord& m = view.marriage.record;
  if (spouse.number == kNoRecord) {
    key_message(wife ? kNoWife : kNoHusband, kFamilyMenu, "");
    return;
  }
  const RecordNumber next = wife ? m.wife_next_marriage() : m.husband_next_marriage();
  // No following marriage is not enough to refuse, since this may be the last of several. If the
  // chain is 5 then 9 and 9 is shown, there is no next one, but the first is 5, so the list is
  // still offered.
  if (next == kNoRecord && spouse.record.own_marriage() == view.marriage.number) {
    key_message(wife ? "\aWife has no other marriages." : "\aHusband has no other marriages.",
                kFamilyMenu, "");
    return;
  }
  // Set before the list is shown, so the husband or wife asked about becomes the current person
  // even if no other marriage is then chosen.
  browser_person = spouse.number;
  attr_normal();
  scr_clear();
  marriage_list_heading(spouse, false);
  if (list_marriages(spouse.record.own_marriage(), spouse.number) == 0) return;
  const RecordNumber chosen = choose_marriage();
  if (chosen != kNoRecord) browser_marriage = chosen;
}

// Leaving the family menu for the pedigree screen: the person shown there is one of the couple.
void leave_family(const PedigreeView& view) {
  g_mode = Mode::kPedigree;
  const MarriageRecord& m = view.marriage.record;
  // A current person who is husband or wife in this marriage stays, together with the marriage.
  if (view.marriage.number != kNoRecord &&
      marriage_side(m, browser_person) != MarriageSide::kNone) {
    marriage_choice = MarriageChoice::kKeep;
    return;
  }
  if (view.marriage.number == kNoRecord) {
    marriage_choice = MarriageChoice::kFirst;
    return;
  }
  // The current person is no partner here, for example after stepping through the marriages or
  // arriving from a child. family_person may still return a child, whose own first marriage is
  // then wanted instead of this one.
  browser_person = family_person(m, browser_person);
  marriage_choice = marriage_side(m, browser_person) != MarriageSide::kNone
                        ? MarriageChoice::kKeep
                        : MarriageChoice::kFirst;
}

ViewEnd family_menu() {
  help_topic = kHelpFamily;
  PedigreeView view;
  (void)show_family_info(view);
  if (!marr_open(false)) return ViewEnd::kLeave;
  information_menu_lines(kFamilyMenu, browser_marriage, last_marriage());
  HotSpotList spots;
  information_spots(spots, kFamilyMenu);
  // Makes the rows listing the children act as the "C" key; choose_child then works out from the
  // pointer's row and column which child was clicked.
  spots.add(kInfoFirstChildRow, 0, 21, 79, 'C');
  const auto message = [](const char* text) {
    key_message(text, kFamilyMenu, "");
    if (mouse_present()) {
      scroll_bar_draw(23, browser_marriage, last_marriage());
    } else {
      arrow_keys_line(23);
    }
  };
  for (;;) {
    if (!marr_open(false)) return ViewEnd::kLeave;
    const std::uint32_t count = last_marriage();
    const KeyCode key = read_key(spots);
    std::uint32_t moved = 0;
    // Here the move keys step through marriages, not persons, so browser_person may afterwards
    // have nothing to do with the family shown.
    if (move_key(key, browser_marriage, count, true, &moved)) {
      browser_marriage = static_cast<RecordNumber>(moved);
      return ViewEnd::kRedisplay;
    }
    switch (key) {
      case KEY_NONE:
        continue;
      case 'H':
      case 'W': {
        const IndividualBuffer& spouse = key == 'H' ? view.person : view.spouse;
        if (spouse.number == kNoRecord) {
          message(key == 'H' ? kNoHusband : kNoWife);
          continue;
        }
        browser_person = spouse.number;
        g_mode = Mode::kIndividual;
        break;
      }
      case 'C': {
        const RecordNumber child = choose_child(view, &family_info_child_at, kFamilyMenu, "");
        // Leaves the mode alone, so the family screen is drawn again over the question or message.
        if (child == kNoRecord) break;
        browser_person = child;
        g_mode = Mode::kIndividual;
        // The marriage on screen is the child's parents', so it must not be kept as the child's
        // own.
        marriage_choice = MarriageChoice::kFirst;
        break;
      }
      case 'O':
        other_marriages_key(view);
        break;
      case 'E':
        if (view.marriage.number == kNoRecord) {
          message(kNoMarriage);
          continue;
        }
        edit_marriage(view);
        break;
      case 'P':
        browser_print_family_summary(browser_marriage);
        break;
      default:
        leave_family(view);
        break;
    }
    return ViewEnd::kRedisplay;
  }
}

}  // namespace

// RINs count from start_rin and records from 1. With start_rin 100, a configured 104 gives record
// 5, or record 3 if the file holds only three; a configured 50 gives record 1.
RecordNumber pedigree_start_record(std::uint32_t configured_rin, std::uint32_t count) {
  if (count == 0) return kNoRecord;
  std::int64_t n = 1;
  if (configured_rin >= start_rin) n = std::int64_t{configured_rin} - start_rin + 1;
  return clamp_record(n, count);
}

void pedigree_browser() {
  // The browser's state lasts one run, and the data files are closed however it ends.
  struct Closer {
    // A destructor does this so that the early return for an empty or unopened file cleans up just
    // as the normal end does.
    ~Closer() {
      browser_person = kNoRecord;
      browser_marriage = kNoRecord;
      marriage_choice = MarriageChoice::kFirst;
      data_close_all();
    }
  } closer;
  const std::uint32_t count = count_individuals();
  if (count == 0 || !indiv_open(false)) return;
  browser_person = pedigree_start_record(config().u32(cfg::kPedigreeStartRin), count);
  browser_marriage = kNoRecord;
  marriage_choice = MarriageChoice::kFirst;
  // The mode outlives a run, and the destructor above does not reset it, so it is set here to
  // begin on the pedigree screen.
  g_mode = Mode::kPedigree;
  // A view can also end the browser by leaving no current person, as a move key does when the file
  // has no records.
  while (browser_person != kNoRecord) {
    ViewEnd end = ViewEnd::kRedisplay;
    switch (g_mode) {
      case Mode::kPedigree:
        end = pedigree_screen();
        break;
      case Mode::kIndividual:
        end = individual_menu();
        // Stepping with Up may pass the end: the person stays within the file.
        if (indiv_open(false)) {
          browser_person = clamp_record(browser_person, last_individual());
        }
        break;
      case Mode::kFamily:
        end = family_menu();
        // No marriage is left as it is: clamping it would turn it into the number of a real
        // record.
        if (marr_open(false) && browser_marriage != kNoRecord) {
          browser_marriage = clamp_record(browser_marriage, last_marriage());
        }
        break;
      case Mode::kLargePedigree:
        browser_large_pedigree();
        // The pedigree screen shows the last root with the marriage the display left.
        marriage_choice = MarriageChoice::kKeep;
        // The large pedigree and the alphabetic browse run their own key loops, so by the time
        // they return the user is done with them and the pedigree screen follows.
        g_mode = Mode::kPedigree;
        break;
      case Mode::kAlphabetic: {
        const RecordNumber chosen = alpha_browse(browser_person, &info_panel_draw);
        if (chosen != kNoRecord) browser_person = chosen;
        g_mode = Mode::kPedigree;
        break;
      }
    }
    // The breaks above leave just the switch, so the request to end is carried out of it in this
    // variable.
    if (end == ViewEnd::kLeave) break;
  }
}
