#include "pedigree/large_pedigree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/pedigree_gather.h"
#include "console/mouse.h"
#include "testing/data_set_files.h"
#include "testing/family_builder.h"
#include "testing/golden.h"
#include "testing/maintain_test_fixture.h"
#include "testing/pedigree_fixture.h"

namespace {

using maintain_test::MaintainTest;

class LargePedigreeTest : public MaintainTest {
 protected:
  void SetUp() override {
    MaintainTest::SetUp();
    family_ = build_pedigree_fixture();
  }

  // Runs the display from Henry with the keys typed; false when it was still waiting for a key
  // when they ran out (the screen is then the one the user sees).
  bool run(std::string_view keys) {
    person_ = family_.henry;
    marriage_ = family_.marriage;
    con_.keys(keys);
    return runs([&] { large_pedigree(&person_, &marriage_); });
  }

  // Row r of the screen from column 42, where the details stand (the tree's glyphs on its left
  // take several bytes each).
  std::string details(int r) const {
    const std::string line = row(r);
    int col = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
      if (col++ == 42) return line.substr(i);
    }
    return {};
  }

  // The name the details show for record n: given name and surname, read from the files.
  std::string name_of(RecordNumber n) const {
    const DataSetFiles files(dir_);
    const IndividualRecord r = files.person(n);
    return files.name(r.given1()) + " " + files.name(r.surname());
  }
  std::string generations(int first) const {
    std::string row;
    for (int i = 0; i < 5; ++i) {
      row.resize(static_cast<std::size_t>(4 + 8 * i), ' ');
      row += std::to_string(first + i);
    }
    return row;
  }
  PedigreeFixture family_;
  RecordNumber person_ = kNoRecord;
  RecordNumber marriage_ = kNoRecord;
};

// Up five generations along the fathers with "F" and Return, and back down with "C" along the
// way taken; each root's name and generation numbers as the records give them, and the screens
// at the bottom and at the top against their golden pictures.
TEST_F(LargePedigreeTest, FiveGenerationsUpAndBackDown) {
  const std::vector<RecordNumber> line = {family_.henry, family_.george, family_.samuel,
                                          family_.john,  family_.peter,  family_.isaac};
  EXPECT_FALSE(run(""));
  test_expect_golden(con_.screen(), "src/pedigree/testdata/large_pedigree_henry.txt");
  EXPECT_EQ(details(2), name_of(family_.henry));
  EXPECT_EQ(row(24), generations(1));
  std::string keys;
  for (std::size_t up = 1; up < line.size(); ++up) {
    SCOPED_TRACE(up);
    keys += "\"F\" ENTER ";
    EXPECT_FALSE(run(keys));
    EXPECT_EQ(details(2), name_of(line[up]));
    EXPECT_EQ(row(24), generations(static_cast<int>(up) + 1));
  }
  test_expect_golden(con_.screen(), "src/pedigree/testdata/large_pedigree_isaac.txt");
  for (std::size_t down = line.size() - 1; down-- > 0;) {
    SCOPED_TRACE(down);
    keys += "\"C\" ";
    EXPECT_FALSE(run(keys));
    EXPECT_EQ(details(2), name_of(line[down]));
    EXPECT_EQ(row(24), generations(static_cast<int>(down) + 1));
  }
  // Back at the start: the same screen as at first, and leaving keeps Henry with his marriage.
  test_expect_golden(con_.screen(), "src/pedigree/testdata/large_pedigree_henry.txt");
  EXPECT_TRUE(run(keys + "\"X\""));
  EXPECT_EQ(person_, family_.henry);
  EXPECT_EQ(marriage_, family_.marriage);
  // "C" at the first root has nowhere to go.
  EXPECT_FALSE(run("\"C\""));
  EXPECT_EQ(details(2), name_of(family_.henry));
}

// Return on a grandmother makes her the root two generations up; "C" then comes down to her
// child, the way the couple was met, and leaving keeps the last root.
TEST_F(LargePedigreeTest, EnterOnAGrandmotherAndBack) {
  mouse_reset();  // keyboard only: the key menu instead of the buttons
  EXPECT_FALSE(run(""));
  EXPECT_EQ(details(21), "Select:  Father   Mother   Child");
  EXPECT_EQ(details(22), "         Spouse   eXit");
  EXPECT_TRUE(run("\"M\" \"M\" ENTER \"X\""));  // 3 Alice, 7 Ellen
  EXPECT_EQ(person_, family_.ellen);
  EXPECT_EQ(row(24), generations(3));
  EXPECT_TRUE(run("\"M\" \"M\" ENTER \"C\" \"X\""));
  EXPECT_EQ(person_, family_.alice);
  EXPECT_EQ(row(24), generations(2));
}

// Moving the selection: F, M, S, Home, C and the arrows, and what the details show.
TEST_F(LargePedigreeTest, SelectionKeys) {
  LargePedigree view(family_.henry, family_.marriage);
  view.rebuild();
  struct Step {
    KeyCode key;
    int selected;
  };
  const Step steps[] = {
      {'F', 2}, {'M', 5},      {'S', 4},      {KEY_UP, 8},   {'F', 16}, {'F', 16},
      {'C', 8}, {KEY_LEFT, 4}, {KEY_DOWN, 9}, {KEY_HOME, 1}, {'S', 0},  {'M', 1},
      {'S', 0}, {'F', 0},      {'S', 1},      {'Z', 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.key << " -> " << s.selected);
    EXPECT_TRUE(view.act(s.key));
    EXPECT_EQ(view.selected(), s.selected);
  }
  EXPECT_FALSE(view.act('X'));
  EXPECT_FALSE(view.act('0'));

  // George's mother is not known: position 5 shows a dash and blank details.
  view.act('F');
  view.act('M');
  view.draw();
  EXPECT_EQ(details(2), "");
  EXPECT_EQ(details(3), "B:");
  EXPECT_EQ(details(7), "D:");
  // Alice: christened and buried, with her parents' divorce on the marriage line.
  view.act(KEY_HOME);
  view.act('M');
  view.draw();
  EXPECT_EQ(details(2), "Alice Brown");
  EXPECT_EQ(details(3), "C:  4 MAY 1847");
  EXPECT_EQ(details(4), "P: Lynn,Essex,Massachusetts,USA");
  EXPECT_EQ(details(5), "M:        1868");
  EXPECT_EQ(details(7), "B:        1925");
  view.act(KEY_HOME);
  view.act('M');
  view.act('M');  // 7 Ellen: her marriage with Thomas ended in a divorce
  view.draw();
  EXPECT_EQ(details(2), "Ellen Adams");
  EXPECT_EQ(details(5), "M:        1840(div)");
}

// The mouse: the selection follows the pointer over the tree, a click on the tree makes the
// position under it the root, "Child" comes down again (the pointer on its way to the button
// passes over the details, which stand for the root), "Exit" leaves.
TEST_F(LargePedigreeTest, FollowingThePointer) {
  mouse_init();
  ASSERT_TRUE(mouse_present());
  person_ = family_.henry;
  marriage_ = family_.marriage;
  con_.move(6, 12);  // 2 George
  EXPECT_FALSE(runs([&] { large_pedigree(&person_, &marriage_); }));
  EXPECT_EQ(details(2), "George Adams");
  EXPECT_EQ(con_.attrs().substr(6 * 81 + 12, 1), "b");  // his marker is the bold one
  EXPECT_EQ(con_.attrs().substr(12 * 81 + 4, 1), "n");
  EXPECT_NE(row(22).find("Child"), std::string::npos);
  EXPECT_NE(row(22).find("Exit"), std::string::npos);
  EXPECT_EQ(row(21).find("Select:"), std::string::npos);
  con_.move(3, 36);  // 18: Mary's unknown father
  EXPECT_FALSE(runs([&] { large_pedigree(&person_, &marriage_); }));
  EXPECT_EQ(details(2), "");

  con_.click(15, 21);  // 6 Thomas becomes the root
  con_.click(22, 60);  // Child: down to Alice
  con_.click(22, 70);  // Exit
  EXPECT_TRUE(runs([&] { large_pedigree(&person_, &marriage_); }));
  EXPECT_EQ(person_, family_.alice);
  EXPECT_EQ(row(24), generations(2));
}

// A line of 230 fathers walked up four generations at a time: past 200 couples the oldest are
// forgotten, and "C" comes down only as far as the couples still remembered.
TEST_F(LargePedigreeTest, TheReturnTableForgetsTheOldestCouples) {
  std::vector<RecordNumber> line;
  for (int i = 0; i < 230; ++i) line.push_back(build_person('M'));
  for (int i = 0; i + 1 < 230; ++i) (void)build_family(line[i + 1], kNoRecord, {line[i]});
  data_close_all();
  LargePedigree view(line[0], kNoRecord);
  view.rebuild();
  for (int up = 0; up < 52; ++up) {
    for (KeyCode k : {KeyCode{'F'}, KeyCode{'F'}, KeyCode{'F'}, KeyCode{'F'}, KEY_ENTER})
      ASSERT_TRUE(view.act(k));
  }
  EXPECT_EQ(view.person(), line[208]);
  EXPECT_EQ(view.generation(), 209);
  EXPECT_EQ(view.return_table().size(), kReturnTableRoom);
  for (int down = 0; down < 250; ++down) ASSERT_TRUE(view.act('C'));
  // 212 couples were met (the parents of line[0] to line[211]); the first 12 are forgotten.
  EXPECT_EQ(view.person(), line[12]);
  EXPECT_EQ(view.generation(), 13);
}

struct PointerCase {
  int row, col, position;
};

TEST(LargePedigreePosition, UnderThePointer) {
  const PointerCase cases[] = {
      {12, 4, 1},  {13, 5, 0},  {13, 6, 1},  {0, 8, 2},    {12, 15, 2},  {13, 8, 3}, {24, 15, 3},
      {6, 16, 4},  {7, 16, 5},  {13, 23, 6}, {19, 16, 7},  {2, 24, 8},   {3, 24, 9}, {22, 31, 15},
      {0, 32, 16}, {1, 40, 16}, {2, 40, 17}, {23, 32, 31}, {24, 40, 31}, {0, 41, 1}, {10, 79, 1},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    EXPECT_EQ(large_pedigree_position_at(c.row, c.col), c.position);
  }
}

}  // namespace

namespace {

// A deleted father still named by his son's family: the record store says so, and the display
// shows the rest of what it gathered.
TEST_F(LargePedigreeTest, AnUnreadableAncestor) {
  ASSERT_TRUE(indiv_delete(family_.george));
  data_close_all();
  EXPECT_FALSE(run(""));
  EXPECT_NE(row(22).find("has been deleted"), std::string::npos) << row(22);
  EXPECT_TRUE(run("ENTER \"X\""));
  EXPECT_EQ(person_, family_.henry);
  LargePedigree view(family_.henry, family_.marriage);
  con_.keys("ENTER");
  ASSERT_TRUE(runs([&] { view.rebuild(); }));
  view.draw();
  EXPECT_EQ(details(2), "Henry Adams");
  EXPECT_EQ(pedigree_chart().boxes[2].person.number, kNoRecord);
}

}  // namespace
