/*
 * Settles on one family, leaving its number in current_mrin, starting from a marriage number, a
 * parent or a child. The parent and child routes take the way of finding the person as a function,
 * so five menu choices share three routines. Each route ends in confirm_family(), which gathers
 * the family named by current_mrin into a shared store, draws it and asks for a yes. A parent with
 * several marriages first passes through list_marriages(), which fills a shared list that
 * choose_marriage() then picks from, so they must run in that order. References handed out to
 * either store show whatever was gathered or listed last.
 */
#include "maintain/identify_family.h"

#include <algorithm>
#include <string>

#include "base/config_block.h"
#include "base/format.h"
#include "console/field_format.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "store/name_dictionary.h"
#include "values/date.h"

namespace {

namespace il = indiv_layout;
namespace ml = marr_layout;

std::string g_title;
std::string g_return_text = "Return to Previous Menu";

GatheredFamily g_family;

// Stays filled after list_marriages() returns; the slots from g_list_count on hold default
// entries.
std::array<MarriageListEntry, kMaxMarriages> g_list{};
int g_list_count = 0;
// The rows of the page of the list on screen, each standing for its entry number.
HotSpotList g_list_spots;

// Ten rows put children at rows 7 to 16, above the rule at 17, and marriages at rows 10 to 19,
// above the rule at 20. A larger page would run over both rules.
constexpr int kPageSize = 10;
constexpr int kFirstChildRow = 7;
constexpr int kFirstMarriageRow = 10;
constexpr int kDateWidth = 16;

bool show_ordinances() { return config().flag(cfg::kShowOrdinanceFields); }

void put_at(int row, int col, std::string_view text) {
  scr_goto(row, col);
  scr_puts(text);
}

void put_field(int row, int col, std::string_view text, int width) {
  scr_goto(row, col);
  scr_putn(text, width);
}

void rule(int row, int col, int count) {
  scr_goto(row, col);
  scr_repeat('-', count);
}

// A date and its second-year byte in a field of `width` columns.
std::string event_date_text(std::span<const std::uint8_t> date, int width) {
  // The last argument tells date_format() whether the span carries the second-year byte, which a
  // three-byte date lacks.
  return date_format(date, width + 1, date.size() >= 4);
}

// ---- The family display ----

void draw_family_person(int row, int label_col, const char* label, const GatheredPerson& p) {
  // The label column is chosen so that labels end at column 7, next to the name: "Husband:" starts
  // at 0 and "Wife:" at 3.
  put_at(row, label_col, label);
  put_field(row, 8, name_head_text(p.head, 49), 49);
  put_at(row, 58, "Br/Ch:");
  put_field(row, 64, event_date_text(p.date, kDateWidth), kDateWidth);
}

// Draws the fixed parts and the parents; the rows between the rules at 6 and 17 are left to
// draw_children_page().
void draw_family() {
  attr_normal();
  scr_clear();
  put_at(0, 26, "FAMILY NUMBER:");
  put_field(0, 40, mrin_text(g_family.mrin), 5);
  rule(1, 0, 80);
  draw_family_person(2, 0, "Husband:", g_family.husband);
  draw_family_person(3, 3, "Wife:", g_family.wife);
  rule(4, 0, 80);
  put_at(5, 30, "CHILD");
  put_at(5, 69, "BR/CH");
  rule(6, 30, 5);
  rule(6, 69, 5);
  rule(17, 0, 80);
}

void draw_children_page(int page) {
  attr_normal();
  for (int i = 0; i < kPageSize; ++i) {
    const int row = kFirstChildRow + i;
    // Cleared before the index test, so a short page wipes the rows of a fuller one: with 12
    // children, the second page fills two rows and blanks eight.
    scr_clear_line(row);
    const int index = page * kPageSize + i;
    if (index >= g_family.child_count) continue;
    const GatheredPerson& child = g_family.children[static_cast<std::size_t>(index)];
    scr_goto(row, 4);
    scr_printf("%2d. ", index + 1);
    put_field(row, 8, name_head_text(child.head, 49), 49);
    put_field(row, 64, event_date_text(child.date, kDateWidth), kDateWidth);
  }
}

// ---- Marriage lists ----

void draw_marriage_page(int page) {
  attr_normal();
  // The spots must match the rows now on screen; those of the previous page would stand for the
  // wrong entries.
  g_list_spots.clear();
  for (int i = 0; i < kPageSize; ++i) {
    const int row = kFirstMarriageRow + i;
    scr_clear_line(row);
    const int index = page * kPageSize + i;
    if (index >= g_list_count) continue;
    const MarriageListEntry& e = g_list[static_cast<std::size_t>(index)];
    scr_goto(row, 0);
    scr_printf("%2d ", index + 1);
    put_field(row, 4, mrin_text(e.mrin), 5);
    put_field(row, 10, name_head_text(e.spouse, 40), 40);
    // The name field reaches column 49 and the date starts at 47, so the date has to be drawn
    // after the name.
    put_field(row, 47, event_date_text(e.date, kDateWidth), kDateWidth);
    if (show_ordinances()) {
      put_field(row, 64, event_date_text(e.sealing, kDateWidth), kDateWidth);
    }
    // The spot covers the whole row and stands for the number printed on it, the same number the
    // user could type in choose_marriage().
    g_list_spots.add(row, 0, row, 79, index + 1);
  }
}

constexpr int kSearchFamilyTopic = 42;

}  // namespace

// ---- The SEARCH FOR FAMILY menu ----

void identify_family_set_texts(std::string_view title, std::string_view return_text) {
  g_title = title;
  g_return_text = return_text;
}

bool identify_family() {
  current_mrin = kNoRecord;
  // Built on each call because one title is the current return text. The entry points into
  // g_return_text, so that string must not change while the menu runs.
  const MenuEntry menu[] = {
      {.title = "Know MRIN"},
      {.title = "Find Parent--Know RIN"},
      {.title = "Find Parent--Do not know RIN"},
      {.title = "Find Child--Know RIN"},
      {.title = "Find Child--Do not know RIN"},
      {.title = g_return_text.c_str()},
      {.title = nullptr},
  };
  for (;;) {
    data_close_all();
    const int choice = menu_run(menu, g_title.empty() ? nullptr : g_title.c_str(),
                                "SEARCH FOR FAMILY", kSearchFamilyTopic);
    bool found = false;
    switch (choice) {
      case 1:
        found = family_by_mrin();
        break;
      case 2:
        // Either identification routine fits here, as both leave the person in individual_work.
        found = family_of_parent(&identify_by_rin);
        break;
      case 3:
        found = family_of_parent(&search_individual);
        break;
      case 4:
        found = family_of_child(&identify_by_rin);
        break;
      case 5:
        found = family_of_child(&search_individual);
        break;
      default:
        // An earlier pass may have left the number of a family the user turned down.
        current_mrin = kNoRecord;
        return false;
    }
    if (found) return true;
  }
}

bool family_by_mrin() {
  if (!marr_open(false)) return false;
  const std::uint32_t end = ubeof(data_files.marr);
  // As with individuals, an end of 0 or 1 means an empty file, and the last number is capped at
  // 65535.
  const long last = end > 1 ? static_cast<long>(std::min<std::uint32_t>(end - 1, 65535)) : 0;
  if (last == 0) {
    msg_wait("Marriage file is empty.");
    return false;
  }
  msg_clear();
  help_topic = 102;
  msg_show("Which MRIN?");
  scr_goto(msg_row(), 12);
  long typed = 0;
  (void)mrin_entry(&typed, 5);
  if (typed >= 1 && typed <= last) {
    // Set before confirm_family(), which takes the family to show from current_mrin and not from
    // marriage_work.
    current_mrin = static_cast<RecordNumber>(typed);
    if (!marr_read(marriage_work, current_mrin)) return false;
    return confirm_family();
  }
  attr_normal();
  scr_goto(20, 0);
  scr_printf("MRIN's must be between %ld and %ld.", static_cast<long>(mrin_of(1)),
             static_cast<long>(mrin_of(static_cast<RecordNumber>(last))));
  msg_wait("");
  return false;
}

bool family_of_parent(IdentifyRoutine identify) {
  const RecordNumber parent = identify(0, "(Parent)");
  if (parent == kNoRecord) return false;
  // A copy, so the heading drawn further down does not depend on the shared work buffer staying
  // unchanged.
  const IndividualBuffer person = individual_work;
  const RecordNumber first = person.record.own_marriage();
  if (first == kNoRecord) {
    msg_wait("Individual is not married.");
    return false;
  }
  if (!marr_read(marriage_work, first)) return false;
  // The person's side of the first marriage tells which link leads on, whatever the sex byte
  // says.
  if (marriage_side(marriage_work.record, parent) == MarriageSide::kNone) {
    // A first marriage that names the person on neither side gives no link to follow, so the chain
    // is reported and the search given up.
    msg_wait(kMarriageChainError);
    return false;
  }
  // With no further marriage there is nothing to choose: the first one is taken without a list,
  // and marriage_work already holds it.
  if (marriage_next_for(marriage_work.record, parent) == kNoRecord) {
    current_mrin = first;
  } else {
    attr_normal();
    scr_clear();
    marriage_list_heading(person, false);
    const int count = list_marriages(first, parent);
    // 0 means nothing was listed, and kMaxMarriages means list_marriages() returned before drawing
    // a page; either way there are no rows to choose from.
    if (count == 0 || count >= kMaxMarriages) return false;
    const RecordNumber picked = choose_marriage();
    if (picked == kNoRecord) return false;
    current_mrin = picked;
    // Read again because marriage_work still holds the first marriage, which need not be the one
    // picked.
    if (!marr_read(marriage_work, current_mrin)) return false;
  }
  return confirm_family();
}

bool family_of_child(IdentifyRoutine identify) {
  // On success the routine has left the child in individual_work, from which the parents' marriage
  // is read next.
  if (identify(0, "(Child)") == kNoRecord) return false;
  const RecordNumber parents = individual_work.record.parents_marriage();
  if (parents == kNoRecord) {
    msg_wait("This individual is not a child in a family.");
    return false;
  }
  current_mrin = parents;
  if (!marr_read(marriage_work, current_mrin)) return false;
  return confirm_family();
}

// ---- The family display ----

const GatheredFamily& gathered_family() { return g_family; }

GatheredPerson gathered_person(const IndividualBuffer& person) {
  GatheredPerson p;
  p.head = name_head_of(person);
  std::span<const std::uint8_t> bytes = person.record.bytes();
  // A birth date below 00 00 03 is no date: the christening stands in for it.
  constexpr std::array<std::uint8_t, 3> kNoDate = {0, 0, 3};
  std::size_t event = il::kBirth;
  // The three bytes are compared from the first on: 00 00 02 is below the limit and gives way to
  // the christening, while 00 00 03 stays a birth date.
  if (std::lexicographical_compare(bytes.begin() + il::kBirth, bytes.begin() + il::kBirth + 3,
                                   kNoDate.begin(), kNoDate.end())) {
    event = il::kChristening;
  }
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(event), p.date.size(), p.date.begin());
  return p;
}

bool gather_family() {
  attr_normal();
  scr_clear();
  msg_show("Family is being gathered...");
  // Cleared before the first read, so a failed gather cannot leave the previous family in the
  // store, though it may leave part of the new one.
  g_family = GatheredFamily{};
  MarriageBuffer marriage;
  if (!marr_read(marriage, current_mrin)) return false;
  g_family.mrin = current_mrin;
  g_family.marriage = marriage.record;
  IndividualBuffer person;
  // A husband or wife the marriage does not name stays an empty entry; one that is named but
  // cannot be read fails the whole gather.
  if (marriage.record.husband() != kNoRecord) {
    if (!indiv_read(person, marriage.record.husband())) return false;
    g_family.husband = gathered_person(person);
  }
  if (marriage.record.wife() != kNoRecord) {
    if (!indiv_read(person, marriage.record.wife())) return false;
    g_family.wife = gathered_person(person);
  }
  // Read from the youngest on; the oldest ends up first.
  std::array<GatheredPerson, kMaxChildren> read{};
  int count = 0;
  (void)walk_children(marriage.record.youngest_child(), [&](const IndividualBuffer& child) {
    read[static_cast<std::size_t>(count++)] = gathered_person(child);
    return true;
  });
  // With three children read as C, B, A, index 0 takes read[2], so A, the oldest, comes first. The
  // turn has to wait for the walk to end, since it needs the final count.
  for (int i = 0; i < count; ++i) {
    g_family.children[static_cast<std::size_t>(i)] = read[static_cast<std::size_t>(count - 1 - i)];
  }
  g_family.child_count = count;
  return true;
}

bool show_family() {
  if (!gather_family()) return false;
  draw_family();
  // Rounded up: 23 children make 3 pages. The minimum of 1 keeps the count above zero for a
  // childless family.
  const int pages = std::max(1, (g_family.child_count + kPageSize - 1) / kPageSize);
  int page = 0;
  draw_children_page(page);
  if (g_family.child_count <= kPageSize) return true;
  for (;;) {
    help_topic = 90;
    // A no here only ends the paging; the result is false only when the gather failed.
    if (!ask_yes_no("Would you like to see other children?")) return true;
    // Wraps from the last page to the first, so three pages come as 0, 1, 2, 0 until the user says
    // no.
    page = (page + 1) % pages;
    draw_children_page(page);
  }
}

bool confirm_family() {
  // False stands both for a family that could not be gathered and for a no from the user; callers
  // treat the two alike.
  if (!show_family()) return false;
  help_topic = 91;
  return ask_yes_no("Is this the family you want?");
}

// ---- Marriage lists ----

void marriage_list_heading(const IndividualBuffer& person, bool data_entry) {
  // Does not clear the screen, which is the caller's part, and leaves rows 10 to 19 free for
  // draw_marriage_page().
  attr_normal();
  rule(0, 30, 20);
  put_at(1, 30, "INDIVIDUAL MARRIAGES");
  rule(2, 30, 20);
  const int width = data_entry ? 80 : 79;
  put_field(4, 0, person_name(person, width), width);
  put_at(5, 5, data_entry ? "already has these marriages:" : "has these marriages:");
  rule(7, 0, 79);
  put_at(8, 4, "MRIN");
  put_at(8, 10, "Name");
  put_at(8, 47, "Marriage Date");
  // Follows the same setting as the sealing dates in the rows, so heading and column appear
  // together.
  if (show_ordinances()) put_at(8, 64, "Sealing Date");
  rule(9, 0, 79);
  rule(20, 0, 79);
}

int list_marriages(RecordNumber first, RecordNumber person) {
  g_list = {};
  g_list_count = 0;
  IndividualBuffer spouse;
  const WalkEnd end = walk_marriages(person, first, [&](const MarriageBuffer& m) {
    MarriageListEntry& e = g_list[static_cast<std::size_t>(g_list_count++)];
    e.mrin = m.number;
    const RecordNumber other = marriage_spouse(m.record, person);
    // A marriage without a spouse, or with one who cannot be read, keeps its place in the list
    // with an empty name.
    if (other != kNoRecord && indiv_read(spouse, other)) e.spouse = name_head_of(spouse);
    std::span<const std::uint8_t> bytes = m.record.bytes();
    std::copy_n(bytes.begin() + ml::kMarriage, e.date.size(), e.date.begin());
    std::copy_n(bytes.begin() + ml::kSealing, e.sealing.size(), e.sealing.begin());
    // Stops the walk once the last slot is taken; one more call would write past the array.
    return g_list_count < kMaxMarriages;
  });
  // A partial list is thrown away, so marriage_list_count() agrees with the 0 returned.
  if (end == WalkEnd::kFailed || end == WalkEnd::kDamaged) {
    g_list = {};
    g_list_count = 0;
    return 0;
  }
  if (g_list_count == kMaxMarriages) {
    msg_wait(
        str_printf("An individual may have %u marriages.", static_cast<unsigned>(kMaxMarriages)));
    return g_list_count;
  }
  const int pages = (g_list_count + kPageSize - 1) / kPageSize;
  int page = 0;
  draw_marriage_page(page);
  if (g_list_count <= kPageSize) return g_list_count;
  for (;;) {
    if (!ask_yes_no("See more marriages?")) return g_list_count;
    page = (page + 1) % pages;
    draw_marriage_page(page);
  }
}

const MarriageListEntry& marriage_list_entry(int index) {
  // An index outside the array gives its first or last slot; one past the count but inside the
  // array gives a default entry.
  return g_list[static_cast<std::size_t>(std::clamp(index, 0, kMaxMarriages - 1))];
}

int marriage_list_count() { return g_list_count; }

RecordNumber choose_marriage() {
  // Put back right after each entry, so both ways out and the message for a wrong number run under
  // the caller's topic.
  const int saved_topic = help_topic;
  for (;;) {
    attr_normal();
    scr_clear_line(21);
    scr_goto(21, 0);
    scr_printf("Please choose marriage 1-%d or press <%s>:", g_list_count,
               config().text(cfg::kKeyNameReturn));
    help_topic = 16;
    scr_goto(21, 51);
    // The spots are active only during the entry and cover the page on screen, while a typed
    // number may name an entry of any page, as it is checked against the whole count.
    mouse_spots(g_list_spots.data());
    const long n = edit_number_at_cursor(2);
    mouse_off();
    help_topic = saved_topic;
    if (n == 0) return kNoRecord;
    if (n > g_list_count) {
      msg_wait("No such marriage.");
      continue;
    }
    // Entries are numbered from 1 on screen and from 0 in the list, so entry 3 is g_list[2].
    return g_list[static_cast<std::size_t>(n - 1)].mrin;
  }
}
