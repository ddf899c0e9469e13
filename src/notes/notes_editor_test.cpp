/*
 * Drives the editor by scripted keys and compares the lines it holds, the cursor and what the
 * scripted console shows. Edit loads a note, plays the keys up to F1 and keeps editor and console
 * for inspection; tests needing F2, another screen method or no loop build the parts themselves.
 * picture turns lines and marks into one string, so a whole text is compared at once.
 */
#include "notes/notes_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "testing/scripted_console.h"

namespace {

std::vector<NoteLine> note(std::initializer_list<std::pair<bool, std::string>> list) {
  std::vector<NoteLine> out;
  for (const auto& [flag, text] : list) out.push_back({.paragraph = flag, .text = text});
  return out;
}

// The editor's lines as text, one per line, marked lines with a leading '*'.
std::string picture(const NotesEditor& e) {
  std::string out;
  for (int i = 0; i < e.line_count(); ++i) {
    out += (e.marked(i) ? "*" : " ") + e.line_text(i) + "\n";
  }
  return out;
}

// Runs the editor over `lines` with `keys` (F1 is added) and returns it for inspection.
struct Edit {
  ScriptedConsole con;
  NotesEditor editor;
  bool saved = false;
  Edit(const std::vector<NoteLine>& lines, const std::string& keys) {
    editor.load(lines);
    // The loop returns only on the save or quit key, so the script must end with one.
    con.keys(keys + " F1");
    saved = editor.notes_edit_loop();
  }
};

std::vector<NoteLine> numbered(int n) {
  std::vector<NoteLine> out;
  for (int i = 1; i <= n; ++i)
    out.push_back({.paragraph = i == 1, .text = "L" + std::to_string(i)});
  return out;
}

std::string numbered_picture(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\n";
  return out;
}

TEST(NotesEditorTest, LoadingSplitsLongTextsAndKeepsParagraphs) {
  NotesEditor e;
  std::string long_text = std::string(70, 'a') + " " + std::string(20, 'b') + " tail";
  // The second text breaks at the blank in column 70 and leaves 25 characters. The third has its
  // flag turned into a blank line and, holding no blank, is cut after 80.
  e.load(note({{true, "First"}, {false, long_text}, {true, std::string(90, 'c')}}));
  EXPECT_EQ(picture(e), " First\n " + std::string(70, 'a') + "\n " + std::string(20, 'b') +
                            " tail\n \n " + std::string(80, 'c') + "\n " + std::string(10, 'c') +
                            "\n");
  NotesEditor empty;
  empty.load({});
  EXPECT_EQ(empty.line_count(), 1);
  EXPECT_EQ(empty.store(), note({{true, ""}}));
}

TEST(NotesEditorTest, BlankLinesAreStoredAsOneParagraphBreak) {
  // DOWN has nowhere to go in a one-line note. The first ENTER makes the line that stays blank,
  // the second the line for Two, which therefore carries the paragraph flag while Three does not.
  Edit ed(note({{true, "One"}}), "DOWN ENTER ENTER \"Two\" ENTER \"Three\"");
  ASSERT_TRUE(ed.saved);
  EXPECT_EQ(ed.editor.store(), note({{true, "One"}, {true, "Two"}, {false, "Three"}, {false, ""}}));
  EXPECT_EQ(ed.con.row(0), "One");
  EXPECT_EQ(ed.con.row(3), "Three");
}

TEST(NotesEditorTest, TypingPastTheMarginCarriesTheWordAndTheCursor) {
  // 74 letters, a blank, "wor" up to column 78; typing "ds" wraps at column 79.
  const std::string start = std::string(74, 'x') + " wor";
  // The d still fits in column 78. The s falls in column 79, so the whole word behind the blank in
  // column 74 moves down, with the cursor after it in column 5; five more characters make 10.
  Edit ed(note({{true, start}}), "END \"ds more\"");
  EXPECT_EQ(picture(ed.editor), " " + std::string(74, 'x') + "\n words more\n");
  EXPECT_EQ(ed.editor.current(), 1);
  EXPECT_EQ(ed.editor.column(), 10);
  EXPECT_EQ(ed.con.row(1), "words more");
}

TEST(NotesEditorTest, InsertWrapUsesRoomOnTheNextLine) {
  const std::string full = "aaaa " + std::string(70, 'b') + " cccc";  // 80 characters
  // Z pushes the last c to column 80. The word cccc needs 5 columns with its blank and the next
  // line has 78 free, so no line is added; the cursor, before the break, stays.
  Edit ed(note({{true, full}, {false, "dd"}}), "INS \"Z\"");
  EXPECT_EQ(picture(ed.editor), " Zaaaa " + std::string(70, 'b') + "\n cccc dd\n");
  EXPECT_EQ(ed.editor.current(), 0);
  EXPECT_EQ(ed.editor.column(), 1);
}

TEST(NotesEditorTest, NoBlankToWrapAtBeepsAndChangesNothing) {
  const std::string solid(79, 'q');
  // END puts the cursor in column 79, where typing goes to wrap even though that column is free;
  // with no blank to break at, the letter is refused.
  Edit ed(note({{true, solid}}), "END \"r\"");
  EXPECT_EQ(picture(ed.editor), " " + solid + "\n");
  EXPECT_EQ(ed.con.beeps(), 1);
}

TEST(NotesEditorTest, EscapeAndBreakChangeNothing) {
  Edit ed(note({{true, "Keep"}}), "ESC ^C");
  EXPECT_EQ(picture(ed.editor), " Keep\n");
  EXPECT_EQ(ed.editor.column(), 0);
}

TEST(NotesEditorTest, LineEditingKeys) {
  struct Case {
    const char* keys;
    const char* text;
    int column;
  };
  constexpr Case kCases[] = {
      {"RIGHT RIGHT DEL", "ab defg hij", 2},
      {"END BKSP", "abc defg hi", 11},
      {"CTRL-RIGHT", "abc defg hij", 4},
      {"CTRL-RIGHT F7", "abc hij", 4},
      {"CTRL-RIGHT F10", "abc", 4},
      {"END CTRL-LEFT", "abc defg hij", 9},
      {"INS \"X\"", "Xabc defg hij", 1},
      {"\"XY\"", "XYc defg hij", 2},
      {"RIGHT LEFT LEFT BKSP", "abc defg hij", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    Edit ed(note({{true, "abc defg hij"}}), c.keys);
    EXPECT_EQ(ed.editor.line_text(0), c.text);
    EXPECT_EQ(ed.editor.column(), c.column);
  }
  Edit home(note({{true, "   indented"}}), "END HOME");
  EXPECT_EQ(home.editor.column(), 3);
}

TEST(NotesEditorTest, MarkingFromLineFiveToLineTwo) {
  // The block is closed above its start, so the marks must be put in order. The third ALT-L finds
  // a closed block and only gives the message.
  Edit ed(numbered(6), "DOWN DOWN DOWN DOWN ALT-L UP UP UP ALT-L ALT-L");
  EXPECT_EQ(picture(ed.editor), numbered_picture({" L1", "*L2", "*L3", "*L4", "*L5", " L6"}));
  EXPECT_EQ(ed.con.row(22), "Line marks already exist.");
  EXPECT_EQ(ed.con.attrs().substr(81, 2), "rr");  // row 1 in reverse
}

TEST(NotesEditorTest, BlockOperations) {
  struct Case {
    const char* name;
    const char* keys;
    const char* picture;
    const char* message;
  };
  // Lines 2-3 are marked by "DOWN ALT-L DOWN ALT-L".
  const Case kCases[] = {
      {"copy below", "DOWN ALT-L DOWN ALT-L DOWN DOWN ALT-C", " L1\n*L2\n*L3\n L4\n L5\n L2\n L3\n",
       ""},
      {"copy above shifts the marks", "DOWN ALT-L DOWN ALT-L UP UP ALT-C",
       " L1\n L2\n L3\n*L2\n*L3\n L4\n L5\n", ""},
      {"copy into the block", "DOWN ALT-L DOWN ALT-L UP ALT-C", " L1\n*L2\n*L3\n L4\n L5\n",
       "Source and target conflict."},
      {"move right after itself", "DOWN ALT-L DOWN ALT-L ALT-M", " L1\n L2\n L3\n L4\n L5\n", ""},
      {"move to the end", "DOWN ALT-L DOWN ALT-L DOWN DOWN ALT-M", " L1\n L4\n L5\n L2\n L3\n", ""},
      {"move to the top", "DOWN DOWN ALT-L DOWN ALT-L CTRL-HOME ALT-M", " L1\n L3\n L4\n L2\n L5\n",
       ""},
      {"delete", "DOWN ALT-L DOWN ALT-L ALT-D", " L1\n L4\n L5\n", ""},
      {"delete all", "ALT-L CTRL-END ALT-L ALT-D", " \n", ""},
      {"remove marks", "DOWN ALT-L DOWN ALT-L ALT-R", " L1\n L2\n L3\n L4\n L5\n", ""},
      {"nothing marked", "ALT-C", " L1\n L2\n L3\n L4\n L5\n", "No lines marked."},
      {"nothing to unmark", "ALT-R", " L1\n L2\n L3\n L4\n L5\n", "No lines marked"},
      {"rubout the mark start", "DOWN ALT-L DOWN ALT-L UP RUBOUT", " L1\n*L3\n L4\n L5\n", ""},
      {"rubout a lone mark", "DOWN ALT-L RUBOUT ALT-C", " L1\n L3\n L4\n L5\n", "No lines marked."},
      {"rubout the last line", "CTRL-END RUBOUT \"x\"", " L1\n L2\n L3\n x4\n", ""},
      {"enter inside the block", "DOWN ALT-L DOWN ALT-L UP ENTER \"n\"",
       " L1\n*L2\n*n\n*L3\n L4\n L5\n", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Marks stay with the original after a copy and vanish after a move. Rubout on the last line
    // puts the cursor on L4, in column 0, where x replaces the L.
    Edit ed(numbered(5), c.keys);
    EXPECT_EQ(picture(ed.editor), c.picture);
    // The message is still up because the countdown from 2 is at 1 when F1 arrives.
    EXPECT_EQ(ed.con.row(22), c.message);
  }
}

TEST(NotesEditorTest, ScreenShowsTheWindowModeAndScrolls) {
  {
    Edit ed(numbered(45), "PGDN DOWN INS");
    // PgDn moves the window and the current line together by 20.
    EXPECT_EQ(ed.editor.current(), 21);
    EXPECT_EQ(ed.editor.row(), 1);
    EXPECT_EQ(ed.con.row(0), "L21");
    EXPECT_EQ(ed.con.row(19), "L40");
    EXPECT_EQ(ed.con.row(23).substr(72), "Insert");
  }
  {
    Edit last(numbered(45), "CTRL-END");
    EXPECT_EQ(last.editor.current(), 44);
    EXPECT_EQ(last.editor.row(), 19);
    EXPECT_EQ(last.con.row(19), "L45");
  }
  Edit up(numbered(45), "CTRL-END PGUP PGUP F3");
  EXPECT_EQ(up.editor.current(), 15);
  EXPECT_EQ(up.con.row(0), "L1");
}

// Outside direct video a line is drawn as the part between its first and last non-blank
// character on a cleared row.
TEST(NotesEditorTest, OtherScreenMethodsDrawTheSameText) {
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    ScriptedConsole con(method);
    NotesEditor e;
    e.load(note({{true, "   indented text"}, {false, "second"}}));
    con.keys("DOWN END \" line\" ALT-L F1");
    ASSERT_TRUE(e.notes_edit_loop());
    EXPECT_EQ(con.row(0), "   indented text");
    EXPECT_EQ(con.row(1), "second line");
    if (method == 1) {
      EXPECT_EQ(con.attrs().substr(81, 11), std::string(11, 'r'));
    }
  }
}

TEST(NotesEditorTest, QuitReturnsFalseAndTheTextIsNotStored) {
  ScriptedConsole con;
  NotesEditor e;
  e.load(note({{true, "x"}}));
  con.keys("\"abc\" F2");
  // F2 leaves the typed text in the editor; the false result is what keeps notes_edit from storing
  // it.
  EXPECT_FALSE(e.notes_edit_loop());
  EXPECT_FALSE(insert_mode);
}

TEST(NotesEditorTest, TwoThousandLinesLoadEditAndStoreWhole) {
  std::vector<NoteLine> lines;
  for (int i = 0; i < 2000; ++i) {
    // A paragraph starts at every 25th line: 80 flags, the first of which makes no blank line,
    // hence 79.
    lines.push_back({.paragraph = i % 25 == 0, .text = "Line " + std::to_string(i) + " text"});
  }
  // The block is closed at the top, then copied from its last line, the one marked line that is a
  // valid target.
  Edit ed(lines, "CTRL-END END \" end\" ALT-L CTRL-HOME ALT-L CTRL-END ALT-C");
  std::vector<NoteLine> stored = ed.editor.store();
  // 2000 lines, 79 blank lines for the paragraph breaks, the copy and the end marker.
  ASSERT_EQ(ed.editor.line_count(), 2 * (2000 + 79));
  ASSERT_EQ(stored.size(), 4001u);
  EXPECT_EQ(stored[1999].text, "Line 1999 text end");
  // No blank line separates the copy from the original, so its first line has lost the flag it had
  // at loading.
  EXPECT_EQ(stored[2000], (NoteLine{.paragraph = false, .text = "Line 0 text"}));
  EXPECT_EQ(stored[3999].text, "Line 1999 text end");
}

}  // namespace
