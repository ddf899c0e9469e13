/*
 * Shows an ancestor tree and moves through it in a loop: draw the state, read a key, let act
 * change the state, until act returns false. The people come from the shared chart that
 * pedigree_chart returns, which gather fills for the current root, so rebuild has to run before
 * draw or act. A move within the tree changes only the selection; a new root goes through reroot,
 * which clears the screen and gathers again. The table of remembered couples outlives each root
 * and gives the way back down.
 */
#include "pedigree/large_pedigree.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <new>
#include <string>

#include "base/format.h"
#include "charts/pedigree_gather.h"
#include "console/field_format.h"
#include "console/menu.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "store/name_dictionary.h"
#include "values/date.h"

namespace {

constexpr int kTopic = 46;

// Code page 437 characters of the tree.
constexpr int kHorizontal = 0xC4;
constexpr int kVertical = 0xB3;
constexpr int kRightTee = 0xB4;
constexpr int kTopLeft = 0xDA;
constexpr int kBottomLeft = 0xC0;
constexpr int kFilled = 0xFE;

struct Place {
  std::uint8_t row;
  std::uint8_t col;
};

// Where each position's marker stands.
constexpr std::array<Place, kChartPositions> kMarkers = {{
    {13, 5},  {12, 4},  {6, 12},  {18, 12}, {3, 20},  {9, 20},  {15, 20}, {21, 20},
    {1, 28},  {4, 28},  {7, 28},  {10, 28}, {13, 28}, {16, 28}, {19, 28}, {22, 28},
    {0, 36},  {2, 36},  {3, 36},  {5, 36},  {6, 36},  {8, 36},  {9, 36},  {11, 36},
    {12, 36}, {14, 36}, {15, 36}, {17, 36}, {18, 36}, {20, 36}, {21, 36}, {23, 36},
}};

// The top left cell from which the pointer stands for a position (1-31): the position under
// the pointer is the last one whose cell is above and left of it (or at it).
constexpr std::array<Place, kChartPositions> kThresholds = {{
    {0, 0},   {0, 0},   {0, 8},   {13, 8},  {0, 16},  {7, 16},  {13, 16}, {19, 16},
    {0, 24},  {3, 24},  {6, 24},  {9, 24},  {12, 24}, {15, 24}, {18, 24}, {21, 24},
    {0, 32},  {2, 32},  {3, 32},  {5, 32},  {6, 32},  {8, 32},  {9, 32},  {11, 32},
    {12, 32}, {14, 32}, {15, 32}, {17, 32}, {18, 32}, {20, 32}, {21, 32}, {23, 32},
}};

constexpr int kDetailCol = 42;
constexpr int kValueCol = 45;

// The buttons drawn with a mouse, and the spots they answer to.
constexpr int kExitKey = 'X';
constexpr int kChildKey = 'C';

// Positions 2 and 3 are one generation up, 4 to 7 two, 8 to 15 three and 16 to 31 four: for 5 the
// bit width is 3, giving 2. The spouse, 0, shares the root's generation and would otherwise give
// -1.
int depth_of(int position) {
  return position <= 1 ? 0 : std::bit_width(static_cast<unsigned>(position)) - 1;
}

void put_at(int row, int col, std::string_view text, int width = 0) {
  scr_goto(row, col);
  scr_putn(text, width);
}

// Only positions 1 to 15 have parents on the chart. The root stands at row 12, column 4, its
// parents at rows 6 and 18: the bar fills column 8 from row 7 to 17, and the tee replaces it at
// row 12, so it is drawn later. The seven-column line to each parent has the marker's cell in its
// middle.
void draw_frame_lines() {
  scr_goto(12, 1);
  scr_repeat(kHorizontal, 7);
  for (int p = 1; p < 16; ++p) {
    const Place at = kMarkers[static_cast<std::size_t>(p)];
    const int father = kMarkers[static_cast<std::size_t>(2 * p)].row;
    const int mother = kMarkers[static_cast<std::size_t>(2 * p + 1)].row;
    const int col = at.col + 4;
    for (int row = father + 1; row < mother; ++row) {
      scr_goto(row, col);
      scr_putc(kVertical);
    }
    scr_goto(father, col);
    scr_putc(kTopLeft);
    scr_goto(mother, col);
    scr_putc(kBottomLeft);
    scr_goto(at.row, col);
    scr_putc(kRightTee);
    for (int row : {father, mother}) {
      scr_goto(row, col + 1);
      scr_repeat(kHorizontal, 7);
    }
  }
}

// The numbers start in columns 4, 12, 20, 28 and 36, under the markers of their generations.
void draw_generations(int first) {
  for (int i = 0; i < 5; ++i) {
    scr_goto(24, 4 + 8 * i);
    scr_printf("%d", first + i);
  }
}

std::string date_text(const ChartEvent& event, int width) {
  return date_format(event, width + 1, true);
}

}  // namespace

// The spouse answers only on its exact cell. Row 14, column 20 passes the thresholds of positions
// 1 to 6, but 7 needs row 19 and the later ones column 24 or more, so the result is 6.
int large_pedigree_position_at(int row, int col) {
  if (col > 40) return 1;
  if (row == 13 && col == 5) return kSpousePosition;
  int found = 1;
  for (int p = 1; p < kChartPositions; ++p) {
    const Place t = kThresholds[static_cast<std::size_t>(p)];
    if (t.row <= row && t.col <= col) found = p;
  }
  return found;
}

// Reserving the full table here makes a lack of memory show where large_pedigree catches it. As
// gather keeps the table within this size, later additions need no new memory.
LargePedigree::LargePedigree(RecordNumber person, RecordNumber marriage)
    : person_(person), marriage_(marriage) {
  returns_.reserve(kReturnTableRoom);
}

void LargePedigree::gather() {
  // A record that cannot be read has been reported; the tree shows what was gathered.
  (void)chart_gather_single(person_, marriage_);
  const PedigreeChart& chart = pedigree_chart();
  // The couple at index j is the parents of position j, and the one at j / 2 is the couple j
  // belongs to. For j = 5 the entry leads from the parents at 10 and 11 to the person at 5, with
  // the marriage of 4 and 5.
  for (int j = 1; j < 16; ++j) {
    const RecordNumber m = chart.couples[static_cast<std::size_t>(j)].marriage();
    if (m == kNoRecord) continue;
    // A couple already in the table keeps its entry, so the way down leads to the child it was
    // first recorded with.
    if (std::any_of(returns_.begin(), returns_.end(),
                    [m](const ReturnEntry& e) { return e.couple == m; })) {
      continue;
    }
    if (returns_.size() >= kReturnTableRoom) returns_.erase(returns_.begin());
    returns_.push_back({m, chart.boxes[static_cast<std::size_t>(j)].person.number,
                        chart.couples[static_cast<std::size_t>(j / 2)].marriage()});
  }
}

void LargePedigree::rebuild() {
  attr_normal();
  scr_clear();
  draw_frame_lines();
  draw_generations(generation_);
  gather();
  selected_ = 1;
}

// The arguments are copies, which matters because gather refills the chart they may come from. The
// return table is kept, or there would be no way back.
void LargePedigree::reroot(RecordNumber person, RecordNumber marriage, int generation) {
  person_ = person;
  marriage_ = marriage;
  generation_ = generation;
  rebuild();
}

void LargePedigree::draw() const {
  const PedigreeChart& chart = pedigree_chart();
  for (int p = 0; p < kChartPositions; ++p) {
    const Place at = kMarkers[static_cast<std::size_t>(p)];
    const bool filled = chart.boxes[static_cast<std::size_t>(p)].person.number != kNoRecord;
    if (p == selected_) {
      attr_bold();
    } else {
      attr_normal();
    }
    scr_goto(at.row, at.col);
    scr_putc(filled ? kFilled : kHorizontal);
  }
  attr_normal();
  const ChartBox& box = chart.boxes[static_cast<std::size_t>(selected_)];
  const ChartCouple& couple = chart.couples[static_cast<std::size_t>(selected_ / 2)];
  put_at(2, kDetailCol, person_name(box.person, 37), 37);
  put_at(3, kDetailCol, box.first_label, 2);
  put_at(3, kValueCol, date_text(box.first_event, 25), 25);
  put_at(3, 71, box.letters, 3);
  put_at(3, 74, couple.letters, 2);
  put_at(4, kDetailCol, "P:");
  put_at(4, kValueCol, place_text(event_decode(box.first_event, 0), 35), 35);
  put_at(5, kDetailCol, "M:");
  put_at(5, kValueCol, marriage_summary_text(couple.summary.data(), 35), 35);
  put_at(6, kDetailCol, "P:");
  put_at(6, kValueCol, place_text(couple.event(), 35), 35);
  put_at(7, kDetailCol, box.second_label, 2);
  put_at(7, kValueCol, date_text(box.second_event, 25), 25);
  put_at(8, kDetailCol, "P:");
  put_at(8, kValueCol, place_text(event_decode(box.second_event, 0), 35), 35);
}

bool LargePedigree::act(KeyCode key) {
  const PedigreeChart& chart = pedigree_chart();
  const int p = selected_;
  switch (key) {
    case 'X':
    case '0':
      return false;
    case 'C':
    case KEY_LEFT: {
      if (p > 1) {
        selected_ = p / 2;
        break;
      }
      const RecordNumber own = chart.couples[0].marriage();
      const auto entry =
          std::find_if(returns_.begin(), returns_.end(),
                       [own](const ReturnEntry& e) { return own != kNoRecord && e.couple == own; });
      if (entry != returns_.end()) {
        // The entry is copied because reroot runs gather, which may erase or add entries and so
        // invalidate the iterator.
        const ReturnEntry back = *entry;
        reroot(back.child, back.child_marriage, generation_ - 1);
      }
      break;
    }
    case 'F':
    case KEY_UP:
      // Positions from 16 on have no parents on the chart. From the spouse, 0, this stays at 0,
      // while the mother's formula below gives the root.
      if (p < 16) selected_ = 2 * p;
      break;
    case 'M':
    case KEY_DOWN:
      if (p < 16) selected_ = 2 * p + 1;
      break;
    case 'S':
      if (p == 0) {
        selected_ = 1;
      } else if (p == 1) {
        selected_ = 0;
      } else {
        selected_ = p % 2 == 1 ? p - 1 : p + 1;
      }
      break;
    case KEY_HOME:
      selected_ = 1;
      break;
    case KEY_POINTER:
      selected_ = large_pedigree_position_at(mouse_row(), mouse_col());
      break;
    case KEY_ENTER: {
      const ChartBox& box = chart.boxes[static_cast<std::size_t>(p)];
      if (box.person.number != kNoRecord) {
        // With the root in generation 2, a person at position 9 is three generations further up,
        // so the new root is in generation 5.
        reroot(box.person.number, chart.couples[static_cast<std::size_t>(p / 2)].marriage(),
               generation_ + depth_of(p));
      }
      break;
    }
    default:
      break;
  }
  return true;
}

// The help topic and the mouse are the caller's again however the display ends (an Abort
// unwinds through it).
class DisplayScope {
 public:
  DisplayScope() : saved_topic_(help_topic) { help_topic = kTopic; }
  ~DisplayScope() {
    mouse_off();
    help_topic = saved_topic_;
  }
  DisplayScope(const DisplayScope&) = delete;
  DisplayScope& operator=(const DisplayScope&) = delete;

 private:
  int saved_topic_;
};

void large_pedigree(RecordNumber* person, RecordNumber* marriage) {
  DisplayScope scope;
  std::unique_ptr<LargePedigree> view;
  try {
    view = std::make_unique<LargePedigree>(*person, *marriage);
  } catch (const std::bad_alloc&) {
    msg_wait("Not enough memory for large pedigree display.");
    return;
  }
  HotSpotList clicks;
  // Both buttons lie right of column 40, where the pointer stands for position 1. A click on Child
  // therefore selects the root first and goes down from there, not from the former selection.
  clicks.add(22, 69, 22, 76, kExitKey);
  clicks.add(22, 57, 22, 63, kChildKey);
  clicks.add(0, 0, 24, 79, KEY_ENTER);
  HotSpotList pointer;
  pointer.add(0, 0, 24, 79, KEY_POINTER);
  const bool mouse = mouse_present();
  view->rebuild();
  for (;;) {
    view->draw();
    // The buttons or the key line are drawn on each pass because a new root clears the whole
    // screen.
    if (mouse) {
      draw_frame(1, 21, 56, 23, 64, false);
      put_at(22, 58, "Child");
      draw_frame(2, 21, 68, 23, 77, false);
      put_at(22, 71, "Exit");
      mouse_follow(pointer.data());
      mouse_spots(clicks.data());
    } else {
      put_at(21, kDetailCol, "Select:  Father   Mother   Child");
      put_at(22, kDetailCol, "         Spouse   eXit");
    }
    const KeyCode key = kbd_getkey_upper();
    // A click acts where the pointer is, as if it had been followed there.
    if (kbd_from_mouse() && key != KEY_POINTER) (void)view->act(KEY_POINTER);
    // The caller's values are set only after a leaving key; an Abort passes over that and leaves
    // both unchanged.
    if (!view->act(key)) break;
  }
  *person = view->person();
  *marriage = view->marriage();
}
