// The large pedigree display: five generations at once as a tree of markers on the left half
// of the screen (the root on the left, its parents, grandparents and so on to the right, the
// spouse just below the root), with the details of one selected ancestor on the right. The user
// moves the selection through the tree with keys or by pointing with the mouse, makes any
// ancestor the new root (Return, or a click), and comes back down along the way taken ("C").
//
// Positions are those of the pedigree chart gathering (charts/pedigree_gather.h): 0 the spouse,
// 1 the root, 2n and 2n + 1 the parents of n, up to 31. The way back down is kept in the return
// table: each couple shown as the parents of a position is remembered with that child and the
// marriage the child was shown with, so "C" at the root finds the child whose parents the root
// and its spouse are. The table keeps the latest kReturnTableRoom couples; older ones are
// forgotten.
#pragma once

#include <cstdint>
#include <vector>

#include "base/keys.h"
#include "store/records.h"

inline constexpr std::size_t kReturnTableRoom = 200;

// One remembered couple: the couple with marriage `couple` are the parents of `child`, who was
// shown with marriage `child_marriage`.
struct ReturnEntry {
  RecordNumber couple = kNoRecord;
  RecordNumber child = kNoRecord;
  RecordNumber child_marriage = kNoRecord;
};

// The display's state, its drawing and its keys; large_pedigree runs it on the screen.
class LargePedigree {
 public:
  // The root and the marriage shown with it (kNoRecord: none). The generation of the first root
  // is 1.
  LargePedigree(RecordNumber person, RecordNumber marriage);

  // Clears the screen and draws the tree frame and the generation numbers; gathers the root's
  // chart (an empty one without a root) and selects position 1.
  void rebuild();
  // Draws the markers (the selected one bold) and the details of the selected position.
  void draw() const;
  // Acts on one key (taken in upper case); false for the keys that leave ("X", "0").
  // KEY_POINTER (the mouse moved) and a click select the position under the pointer first.
  bool act(KeyCode key);

  RecordNumber person() const { return person_; }
  RecordNumber marriage() const { return marriage_; }
  int selected() const { return selected_; }
  int generation() const { return generation_; }
  const std::vector<ReturnEntry>& return_table() const { return returns_; }

 private:
  void gather();
  void reroot(RecordNumber person, RecordNumber marriage, int generation);

  RecordNumber person_;
  RecordNumber marriage_;
  int selected_ = 1;
  int generation_ = 1;
  std::vector<ReturnEntry> returns_;  // oldest first
};

// The chart position under the mouse pointer at (row, col).
[[nodiscard]] int large_pedigree_position_at(int row, int col);

// Runs the display from the root *person shown with *marriage, and leaves both at the last root
// when the user leaves. "Not enough memory for large pedigree display." (and both unchanged)
// when the return table cannot be had.
void large_pedigree(RecordNumber* person, RecordNumber* marriage);
