/*
 * Checks the cell arithmetic of the pedigree screen, the choice of the starting record and the hot
 * spots of a menu line. The cases are tables of inputs with worked results, centred on the edges:
 * first and last record, a position outside the file, an empty file and clicks past the last
 * child. No test here draws anything.
 */
#include "pedigree/pedigree_screen.h"

#include <gtest/gtest.h>

#include "pedigree/pedigree_browser.h"
#include "store/records.h"

namespace {

TEST(PedigreeScreen, ScrollBarArithmeticHoldsForTheFullestFile) {
  struct Case {
    std::uint32_t position, count;
    int marker;
  };
  // The last two cases lie outside 1 .. count and must land on the end columns. The middle one is
  // 77 * 32767 / 65535 = 38, plus 1.
  const Case markers[] = {{1, 1, 1},     {1, 300, 1},        {300, 300, 77},
                          {1, 65535, 1}, {65535, 65535, 77}, {32768, 65535, 39},
                          {0, 10, 1},    {70000, 65535, 77}};
  for (const Case& c : markers) {
    SCOPED_TRACE(testing::Message() << c.position << " of " << c.count);
    EXPECT_EQ(scroll_bar_marker(c.position, c.count), c.marker);
  }
  struct Click {
    int col;
    std::uint32_t count, record;
  };
  // (column - 1) x count div 77 + 2, kept within 1 .. count.
  const Click clicks[] = {{2, 65535, 853}, {76, 65535, 63834}, {76, 10, 10},      {2, 1, 1},
                          {1, 65535, 2},   {77, 65535, 64685}, {40, 65535, 33195}};
  for (const Click& c : clicks) {
    SCOPED_TRACE(testing::Message() << "column " << c.col << " of " << c.count);
    EXPECT_EQ(scroll_bar_record(c.col, c.count), c.record);
  }
}

TEST(PedigreeScreen, ChildrenInTwoOrThreeColumns) {
  EXPECT_EQ(pedigree_child_cell(1, 20).row, 11);
  EXPECT_EQ(pedigree_child_cell(11, 20).col, 40);
  EXPECT_EQ(pedigree_child_cell(11, 20).width, 36);
  const ChildCell c21 = pedigree_child_cell(21, 25);
  EXPECT_EQ(c21.row, 11);
  EXPECT_EQ(c21.col, 52);
  EXPECT_EQ(c21.width, 22);
  // A click finds the child under it; past the last child nothing.
  EXPECT_EQ(pedigree_child_at(11, 53, 25), 20);
  EXPECT_EQ(pedigree_child_at(15, 53, 25), 24);
  EXPECT_EQ(pedigree_child_at(16, 53, 25), -1);
  EXPECT_EQ(pedigree_child_at(12, 45, 20), 11);
  // These three results fix the family screen's layout: children start on row 7, 15 to a column,
  // so row 7 of the second column is index 15.
  EXPECT_EQ(family_info_child_at(7, 41, 16), 15);
  EXPECT_EQ(family_info_child_at(8, 41, 16), -1);
  EXPECT_EQ(family_info_child_at(21, 0, 16), 14);
}

TEST(PedigreeBrowser, TheStartingRecordComesFromTheConfiguredRin) {
  struct Case {
    std::uint32_t disk_start, configured, count;
    RecordNumber record;
  };
  // A RIN below the disk's first gives record 1, one past the end gives the last record, and an
  // empty file gives kNoRecord. RIN 150 on a disk from 100 is record 51.
  const Case cases[] = {
      {1, 1, 300, 1},
      {1, 17, 300, 17},
      {100, 99, 300, 1},
      {100, 150, 300, 51},
      {1, 301, 300, 300},
      {1, 99999, 300, 300},
      {1, 0xFFFFFFFF, 65535, 65535},
      {1, 5, 0, kNoRecord},
  };
  // start_rin is a global, so it is put back for whatever runs next.
  const std::uint32_t saved = start_rin;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.configured << " on a disk from " << c.disk_start);
    start_rin = c.disk_start;
    EXPECT_EQ(pedigree_start_record(c.configured, c.count), c.record);
  }
  start_rin = saved;
}

TEST(PedigreeScreen, MenuWordsBecomeTheirKeys) {
  HotSpotList spots;
  browser_menu_spots(spots, 23, kPedigreeMenu2);
  ASSERT_EQ(spots.size(), 5u);
  const HotSpot* s = spots.data();
  EXPECT_EQ(s[0].key, 'O');
  EXPECT_EQ(s[0].left, 9);
  EXPECT_EQ(s[0].right, 22);  // "Other marriage", one word with its blank
  EXPECT_EQ(s[3].key, 'R');
  EXPECT_EQ(s[4].key, 'H');
}

}  // namespace
