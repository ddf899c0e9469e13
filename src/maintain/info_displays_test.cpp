/*
 * Tests the note preview against a fake notes reader, and the two information screens against the
 * text they leave on the screen rows. The reader is installed before each test and serves whatever
 * the globals hold, so a test sets g_notes before it asks for a preview. The screen test writes
 * its own family, then draws it with the ordinance fields on and off.
 */
#include "maintain/info_displays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/maintain_test_fixture.h"

namespace {

using maintain_test::at;
using maintain_test::MaintainTest;

// The notes the fake reader hands out, and how many lines it was asked for.
std::vector<NoteLine> g_notes;
bool g_notes_open = true;
int g_asked = 0;

// Keeps the reader's contract: at most max_lines lines, with the end marker handed over as a line
// that counts among them.
bool fake_reader(const IndividualBuffer&, int max_lines, std::vector<NoteLine>* lines) {
  g_asked = max_lines;
  if (!g_notes_open) return false;
  for (const NoteLine& line : g_notes) {
    if (static_cast<int>(lines->size()) == max_lines) break;
    lines->push_back(line);
    if (line.text.empty()) break;
  }
  return true;
}

class InfoDisplaysTest : public MaintainTest {
 protected:
  void SetUp() override {
    MaintainTest::SetUp();
    info_set_note_reader(&fake_reader);
    g_notes_open = true;
  }
  void TearDown() override {
    info_set_note_reader(nullptr);
    MaintainTest::TearDown();
  }
};

TEST_F(InfoDisplaysTest, NotePreviewPlacesSixLinesWithParagraphs) {
  IndividualBuffer person;
  person.record.set_notes_record(1);
  struct Case {
    const char* name;
    std::vector<NoteLine> notes;
    std::array<const char*, 6> lines;
    bool more;
  };
  const NoteLine end{};
  // A paragraph after the first line costs two display lines, the blank one and its text. In the
  // last case five lines are used, so the blank would take the sixth and the text no longer fits:
  // the sixth stays empty and more is set.
  const Case cases[] = {
      {"no notes", {end}, {"", "", "", "", "", ""}, false},
      {"six lines exactly",
       {{true, "1"}, {false, "2"}, {false, "3"}, {false, "4"}, {false, "5"}, {false, "6"}, end},
       {"1", "2", "3", "4", "5", "6"},
       false},
      {"seven short lines: six and (more)",
       {{true, "1"},
        {false, "2"},
        {false, "3"},
        {false, "4"},
        {false, "5"},
        {false, "6"},
        {false, "7"},
        end},
       {"1", "2", "3", "4", "5", "6"},
       true},
      {"the second line starts a paragraph",
       {{true, "one"}, {true, "two"}, end},
       {"one", "", "two", "", "", ""},
       false},
      {"a paragraph that would start on the sixth line",
       {{true, "1"}, {false, "2"}, {false, "3"}, {false, "4"}, {false, "5"}, {true, "6"}, end},
       {"1", "2", "3", "4", "5", ""},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_notes = c.notes;
    const NotePreview p = note_preview(person);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(p.lines[i], c.lines[i]) << i;
    EXPECT_EQ(p.more, c.more);
  }
  // Six lines to show and one to tell whether the notes go on. With exactly six lines the seventh
  // is the end marker, so more stays false.
  EXPECT_EQ(g_asked, 7);
  // Notes that cannot be opened, and a person without notes, show nothing.
  g_notes = {{true, "text"}, end};
  g_notes_open = false;
  EXPECT_EQ(note_preview(person).lines[0], "");
  g_notes_open = true;
  person.record.set_notes_record(0);
  EXPECT_EQ(note_preview(person).lines[0], "");
}

TEST_F(InfoDisplaysTest, SixteenChildrenAndTheOrdinanceRows) {
  add_person({.surname = "Many", .given = "Adam", .sex = 'M'});
  add_person({.surname = "Many", .given = "Eve", .sex = 'F'});
  std::vector<RecordNumber> kids;
  for (int i = 1; i <= 16; ++i) {
    kids.push_back(add_person({.surname = "Many", .given = "Kid" + std::to_string(i)}));
  }
  const RecordNumber family = add_family(1, 2, {});
  // Each child takes the marriage's youngest so far as its older sibling and then becomes the
  // youngest itself, so the chain runs from Kid16 back to Kid1.
  for (RecordNumber k : kids) {
    MarriageBuffer m = read_marriage(family);
    IndividualBuffer c = read_person(k);
    c.record.set_older_sibling(m.record.youngest_child());
    c.record.set_parents_marriage(family);
    write_person(c);
    m.record.set_youngest_child(k);
    write_marriage(m);
  }
  data_close_all();
  browser_marriage = family;
  PedigreeView view;
  config().set_flag(cfg::kShowOrdinanceFields, true);
  ASSERT_TRUE(show_family_info(view));
  EXPECT_EQ(row(5), " Sealing:                      Temple:");
  // Child 15 ends the first column on row 7 + 15 - 1 = 21, and child 16 starts the second column
  // back on row 7.
  EXPECT_EQ(row(21), "15-Kid15 Many");
  EXPECT_EQ(row(7), " 1-Kid1 Many                            16-Kid16 Many");
  config().set_flag(cfg::kShowOrdinanceFields, false);
  ASSERT_TRUE(show_family_info(view));
  EXPECT_EQ(row(5), "");
  browser_person = 1;
  ASSERT_TRUE(show_individual_info(view));
  EXPECT_EQ(row(5).substr(0, 7), "  Marr:");
  EXPECT_EQ(row(5).substr(31, 7), "Spouse:");
  // Without ordinances their rows stay blank and the parents keep row 13; nothing moves up.
  for (int r = 10; r <= 12; ++r) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(row(13).substr(0, 7), "Father:");
  config().set_flag(cfg::kShowOrdinanceFields, true);
  ASSERT_TRUE(show_individual_info(view));
  EXPECT_EQ(row(10), at(3, "Bap:                        Temple:"));
  browser_person = kNoRecord;
  browser_marriage = kNoRecord;
}

}  // namespace
