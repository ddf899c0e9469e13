/*
 * Drives the editor with scripted keys on a simulated console and checks the returned key, the
 * bytes left in the buffer, the beeps and the screen. A table of cases covers the ordinary editing
 * keys; separate tests cover width limits, unclean buffers, exit lists and mouse clicks. The
 * record-screen tests put known bytes into two fake stored records and install fake name and date
 * hooks, so a ditto can be followed from a byte offset to the text in the field. The exit list,
 * record mode and hooks are global, so the test or fixture that sets them also resets them.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/config_block.h"
#include "console/form_hooks.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "platform/input_event.h"
#include "testing/scripted_console.h"

namespace {

enum class Variant { kLine, kFull, kDigits };

constexpr int kRow = 5;
constexpr int kCol = 10;

// The keys without a default binding get F5 and F6.
void bind_eight_column_keys() {
  config().set_byte(cfg::kKeyMap, KEY_LEFT8, 128 + 63);
  config().set_byte(cfg::kKeyMap, KEY_RIGHT8, 128 + 64);
}

KeyCode run_editor(Variant v, std::string& buffer, int width) {
  switch (v) {
    case Variant::kFull:
      return edit_line_full(buffer.data(), width);
    case Variant::kDigits:
      return edit_digits(buffer.data(), width);
    case Variant::kLine:
      break;
  }
  return edit_line(buffer.data(), width);
}

// The text of a terminated buffer, or the whole buffer of the full-width variant.
std::string text_of(Variant v, const std::string& buffer) {
  if (v == Variant::kFull) return buffer;
  return std::string(buffer.c_str());
}

// A row gives the field's start text, the script and the expected outcome; the defaults describe a
// plain edit_line() ended by Enter without a beep.
struct EditCase {
  const char* name;
  std::string initial;
  int width;
  const char* keys;
  std::string expected;
  KeyCode key = KEY_ENTER;
  int beeps = 0;
  Variant variant = Variant::kLine;
};

}  // namespace

// Traces of the less plain rows: "left eight" goes from 12 to 4, so "X" replaces the "e"; "right
// eight stops at the limit" reaches 5 in a field of width 6 and steps back to 4, the last cell
// that takes a character; "insert at the last position" also writes at 4, where no character
// follows to be shifted.
TEST(LineEditor, EditingKeys) {
  const EditCase cases[] = {
      {"typing", "", 10, "\"abc\" ENTER", "abc"},
      {"typing overwrites", "hello", 10, "\"J\" ENTER", "Jello"},
      {"end goes past the last non-blank", "ab  cd", 10, "END \"x\" ENTER", "ab  cdx"},
      {"end of an empty field is its start", "", 10, "END \"x\" ENTER", "x"},
      {"home", "hello", 10, "END HOME \"J\" ENTER", "Jello"},
      {"right and left", "abc", 10, "RIGHT RIGHT RIGHT LEFT \"X\" ENTER", "abX"},
      {"left stops at the start", "abc", 10, "LEFT \"X\" ENTER", "Xbc"},
      {"right stops at the limit", "abc", 4, "RIGHT RIGHT RIGHT RIGHT \"X\" ENTER", "abc",
       KEY_ENTER, 1},
      {"right eight", "", 20, "F6 \"x\" ENTER", "        x"},
      {"right eight stops at the limit", "", 6, "F6 LEFT \"x\" ENTER", "    x"},
      {"left eight", "abcdefghijkl", 20, "END F5 \"X\" ENTER", "abcdXfghijkl"},
      {"left eight stops at the start", "abc", 20, "END F5 \"X\" ENTER", "Xbc"},
      {"word right", "one two  three", 20, "CTRL-RIGHT \"X\" ENTER", "one Xwo  three"},
      {"word right over blanks", "one two  three", 20, "^W ^W \"X\" ENTER", "one two  Xhree"},
      {"word right stops at the end of the text", "one two", 20, "^W ^W ^W \"X\" ENTER",
       "one twoX"},
      {"word left", "one two", 20, "END CTRL-LEFT \"X\" ENTER", "one Xwo"},
      {"word left twice", "one two", 20, "END CTRL-LEFT CTRL-LEFT \"X\" ENTER", "Xne two"},
      {"word left over blanks", "one   two", 20, "END LEFT LEFT LEFT CTRL-LEFT \"X\" ENTER",
       "Xne   two"},
      {"word left inside a word", "one   two", 20, "END LEFT CTRL-LEFT \"X\" ENTER", "one   Xwo"},
      {"insert", "hello", 10, "INS \"J\" ENTER", "Jhello"},
      {"insert drops the last character", "abcde", 6, "INS \"X\" ENTER", "Xabcd"},
      {"insert at the last position overwrites", "abcde", 6, "INS END LEFT \"X\" ENTER", "abcdX"},
      {"insert toggles back", "hello", 10, "INS INS \"J\" ENTER", "Jello"},
      {"delete", "hello", 10, "DEL ENTER", "ello"},
      {"delete in the middle", "hello", 10, "RIGHT DEL DEL ENTER", "hlo"},
      {"delete at the limit does nothing", "abc", 4, "END DEL ENTER", "abc"},
      {"backspace", "hello", 10, "END BKSP ENTER", "hell"},
      {"backspace at the start does nothing", "hello", 10, "BKSP ENTER", "hello"},
      {"F7 deletes to the next word", "one two three", 20, "F7 ENTER", "two three"},
      {"F7 in a word", "one two three", 20, "RIGHT RIGHT F7 ENTER", "ontwo three"},
      {"F7 in the last word", "one two", 20, "^W F7 ENTER", "one"},
      {"F10 blanks to the end", "hello world", 20, "RIGHT RIGHT RIGHT RIGHT RIGHT F10 ENTER",
       "hello"},
      {"Esc restores after several edits", "hello", 10,
       "END \"abc\" BKSP HOME DEL F10 ESC \"J\" ENTER", "Jello"},
      {"Esc restores what was deleted", "hello", 10, "F10 ESC ENTER", "hello"},
      {"digits only", "", 6, "\"12a3\" ENTER", "123", KEY_ENTER, 1, Variant::kDigits},
      {"full width takes every byte", "", 5, "\"abcdef\" ENTER", "abcde", KEY_ENTER, 1,
       Variant::kFull},
      {"full width pads with blanks", "ab", 5, "END \"c\" ENTER", "abc  ", KEY_ENTER, 0,
       Variant::kFull},
      {"a field of width 1 takes nothing", "", 1, "\"a\" ENTER", "", KEY_ENTER, 1},
      {"unhandled keys end the field", "abc", 10, "F4", "abc", KEY_F4},
      {"keys without meaning end the field too", "abc", 10, "F9", "abc", KEY_NONE},
      {"save ends the field", "abc", 10, "\"x\" F1", "xbc", KEY_SAVE},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole con;
    bind_eight_column_keys();
    // Sized to the field and zero-filled, so a shorter start text is terminated; the copy is cut
    // when the text is longer than the field.
    std::string buffer(static_cast<std::size_t>(c.width), '\0');
    c.initial.copy(buffer.data(), std::min(c.initial.size(), buffer.size()));
    scr_goto(kRow, kCol);
    // The start text has to be drawn here, because the editor redraws on entry only when it has
    // replaced a control byte. The cursor then goes back, since the editor takes its position as
    // the field's first cell.
    scr_putn(c.initial, c.width);
    scr_goto(kRow, kCol);
    con.keys(c.keys);
    EXPECT_EQ(run_editor(c.variant, buffer, c.width), c.key);
    EXPECT_EQ(text_of(c.variant, buffer), c.expected);
    EXPECT_EQ(con.beeps(), c.beeps);
    EXPECT_EQ(con.keys_left(), 0u);
    // The screen shows what the buffer holds.
    std::string shown = c.expected;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(con.row(kRow), shown.empty() ? "" : std::string(kCol, ' ') + shown);
    EXPECT_FALSE(insert_mode);
  }
}

TEST(LineEditor, AFieldOfWidth41TakesForty) {
  ScriptedConsole con;
  std::string buffer(41, '\0');
  scr_goto(kRow, 0);
  // Forty letters bring the cursor to the limit of 40, the byte kept for the terminator, so "b"
  // beeps and is not stored.
  con.keys("\"" + std::string(40, 'a') + "\" \"b\" ENTER");
  EXPECT_EQ(edit_line(buffer.data(), 41), KEY_ENTER);
  EXPECT_EQ(std::string(buffer.c_str()), std::string(40, 'a'));
  EXPECT_EQ(buffer[40], '\0');
  EXPECT_EQ(con.beeps(), 1);
}

TEST(LineEditor, TheBufferIsNormalisedAndEndsZeroPadded) {
  ScriptedConsole con;
  // END goes to 3, behind "a b", because the tab and the bytes from the zero on are blanks by
  // then. The typed blank lands at 3 and is trailing, so it too ends as a zero byte.
  char buffer[8] = {'a', '\t', 'b', '\0', 'z', 'z', 'z', 'z'};
  scr_goto(kRow, kCol);
  con.keys("END \" \" ENTER");
  EXPECT_EQ(edit_line(buffer, 8), KEY_ENTER);
  // The control character became a blank, the bytes after the old end blanks, and the trailing
  // blanks are zero bytes again.
  EXPECT_EQ(std::string(buffer, 8), std::string("a b\0\0\0\0\0", 8));
}

TEST(LineEditor, AFullTextIsTerminatedInItsLastByte) {
  ScriptedConsole con;
  // There is no terminator: the editable part is "abc", and "d" sits in the byte that finish()
  // overwrites with zero.
  char buffer[4] = {'a', 'b', 'c', 'd'};
  scr_goto(kRow, kCol);
  con.keys("ENTER");
  EXPECT_EQ(edit_line(buffer, 4), KEY_ENTER);
  EXPECT_EQ(std::string(buffer, 4), std::string("abc\0", 4));
}

TEST(LineEditor, AnExitListDecidesWhichKeysEndTheField) {
  ScriptedConsole con;
  static constexpr KeyCode kList[] = {KEY_ENTER, 0};
  set_exit_keys(kList);
  char buffer[10] = "abc";
  scr_goto(kRow, kCol);
  // The three function keys are not on the list and are dropped without moving the cursor, so "x"
  // still replaces the first letter.
  con.keys("F4 F3 F9 \"x\" ENTER");
  EXPECT_EQ(edit_line(buffer, 10), KEY_ENTER);
  EXPECT_STREQ(buffer, "xbc");
  // The list is global and would otherwise change how fields end in the tests after this one.
  set_exit_keys(nullptr);
}

TEST(LineEditor, AHotSpotValueNeverWritesPastTheField) {
  struct Case {
    int width;
    Variant variant;
    std::string expected;
  };
  // The value 123 is cut to the editable length: 2 in a terminated field of width 3 or a full one
  // of width 2, and 0 in a terminated field of width 1.
  const Case cases[] = {
      {3, Variant::kLine, "12"},
      {2, Variant::kFull, "12"},
      {6, Variant::kLine, "123"},
      {1, Variant::kLine, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ScriptedConsole con;
    static const HotSpot kSpots[] = {{0, 0, 0, 5, 123}, {kHotSpotEnd}};
    mouse_spots(kSpots);
    // A guard byte after the field shows any write past it.
    std::string buffer(static_cast<std::size_t>(c.width) + 1, '#');
    std::memset(buffer.data(), 0, static_cast<std::size_t>(c.width));
    scr_goto(kRow, kCol);
    con.click(0, 2);
    EXPECT_EQ(run_editor(c.variant, buffer, c.width), KEY_ENTER);
    EXPECT_EQ(buffer.back(), '#');
    // The guard goes first, because the full-width variant returns the whole buffer as text.
    buffer.pop_back();
    std::string text = text_of(c.variant, buffer);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(text, c.expected);
    mouse_off();
  }
}

namespace {

// The last stored individual and marriage the record screens would keep.
std::uint8_t g_last_individual[92];
std::uint8_t g_last_marriage[28];

// Number 0 is known and has an empty text, so a ditto of an empty name blanks the field; an
// unknown number returns false and leaves the field alone.
bool fake_name_text(std::uint16_t number, std::string* text) {
  switch (number) {
    case 0:
      *text = "";
      return true;
    case 7:
      *text = "Smith";
      return true;
    case 12:
      *text = "Boston";
      return true;
    default:
      return false;
  }
}

std::uint16_t fake_name_find(std::string_view text) {
  if (text == "Smith") return 7;
  if (text == "Boston") return 12;
  return 0;
}

// Bytes 50, 0, 0, 1 give "D50/1" with the second year and "D50" without. `size` counts a
// terminator, so the text is cut to size - 1 characters.
std::string fake_date_text(const std::uint8_t* packed, int size, bool with_alt_year) {
  std::string text = "D" + std::to_string(packed[0]);
  if (with_alt_year && packed[3] != 0) text += "/" + std::to_string(packed[3]);
  return text.substr(0, static_cast<std::size_t>(size - 1));
}

class RecordScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(g_last_individual, 0, sizeof g_last_individual);
    std::memset(g_last_marriage, 0, sizeof g_last_marriage);
    ditto_set_source({g_last_individual, g_last_marriage});
    form_set_name_lookup({&fake_name_text, &fake_name_find});
    form_set_date_hooks(&fake_date_text, nullptr);
  }
  void TearDown() override {
    set_record_screen_mode(kRecordScreenNone);
    ditto_set_source({});
    form_set_name_lookup({});
    form_set_date_hooks(nullptr, nullptr);
  }

  // The start position matters: it is what the editor searches the ditto table by, for the copy as
  // well as for the help topic.
  KeyCode edit_at(int row, int col, char* buffer, int width, bool full = false) {
    scr_goto(row, col);
    return full ? edit_line_full(buffer, width) : edit_line(buffer, width);
  }

  ScriptedConsole con_;
};

}  // namespace

TEST_F(RecordScreen, DittoCopiesTheSurnameOfTheLastIndividual) {
  g_last_individual[0] = 7;  // surname: name record 7
  set_record_screen_mode(kRecordScreenIndividual);
  char field[17] = "Jones";
  con_.keys("F8");
  EXPECT_EQ(edit_at(2, 17, field, 17), KEY_ENTER);
  EXPECT_STREQ(field, "Smith");
  EXPECT_EQ(con_.row(2), std::string(17, ' ') + "Smith");
  EXPECT_EQ(help_topic, 53);
}

TEST_F(RecordScreen, DittoCopiesDatesWithAndWithoutTheSecondYear) {
  g_last_individual[11] = 50;  // birth date
  g_last_individual[14] = 1;   // its second-year byte
  g_last_individual[59] = 60;  // baptism date
  g_last_individual[62] = 9;   // the byte after it is the temple code, never a second year
  set_record_screen_mode(kRecordScreenIndividual);
  char birth[25] = {};
  con_.keys("^D");
  EXPECT_EQ(edit_at(5, 17, birth, 25, true), KEY_ENTER);
  EXPECT_EQ(std::string(birth, 25), "D50/1" + std::string(20, ' '));
  char baptism[22] = {};
  con_.keys("F8");
  EXPECT_EQ(edit_at(18, 17, baptism, 22, true), KEY_ENTER);
  EXPECT_EQ(std::string(baptism, 22), "D60" + std::string(19, ' '));
  EXPECT_EQ(help_topic, 61);
}

TEST_F(RecordScreen, DittoCopiesTheIdNumberAndMarriagePlaces) {
  std::memcpy(g_last_individual + 80, "ABCDEFGHIJ", 10);  // all ten bytes, no terminator
  set_record_screen_mode(kRecordScreenIndividual);
  char id[11] = {};
  con_.keys("F8");
  EXPECT_EQ(edit_at(20, 65, id, 11), KEY_ENTER);
  EXPECT_STREQ(id, "ABCDEFGHIJ");

  g_last_marriage[12] = 12;  // place level 2 of the marriage
  set_record_screen_mode(kRecordScreenMarriage);
  char place[17] = {};
  con_.keys("F8");
  // Row 12, column 57 is the second column of the event that starts on row 11, so the copy reads
  // the name number at offset 12 and finds "Boston".
  EXPECT_EQ(edit_at(12, 57, place, 17), KEY_ENTER);
  EXPECT_STREQ(place, "Boston");
  EXPECT_EQ(help_topic, 58);
}

TEST_F(RecordScreen, DittoElsewhereOnlyEndsTheField) {
  g_last_individual[0] = 7;
  set_record_screen_mode(kRecordScreenIndividual);
  char field[17] = "Jones";
  con_.keys("F8");
  // Row 4 has no table entry, so nothing is copied, but F8 still ends the field as Enter would.
  EXPECT_EQ(edit_at(4, 17, field, 17), KEY_ENTER);
  EXPECT_STREQ(field, "Jones");
  // The marriage screen's positions are not the individual screen's.
  con_.keys("F8");
  EXPECT_EQ(edit_at(11, 27, field, 17), KEY_ENTER);
  EXPECT_STREQ(field, "Jones");
}

TEST_F(RecordScreen, OutsideRecordScreensDittoAndLookUpAreOrdinaryKeys) {
  g_last_individual[0] = 7;
  char field[17] = "Jones";
  con_.keys("F8");
  // The record mode is off here, so F8 passes the ditto branch by and ends the field as itself, as
  // no exit list is set.
  EXPECT_EQ(edit_at(2, 17, field, 17), KEY_F8);
  con_.keys("^N");
  EXPECT_EQ(edit_at(2, 17, field, 17), KEY_LOOKUP);
  EXPECT_STREQ(field, "Jones");
}

TEST_F(RecordScreen, LookUpTurnsNamesIntoNumbersAndBack) {
  set_record_screen_mode(kRecordScreenIndividual);
  char field[17] = "Smith";
  // A name becomes its number and editing goes on.
  con_.keys("END ^N END \"0\" BKSP ENTER");
  // After the look-up the field is "7" with the cursor at 0; END, "0" and Backspace make "70" and
  // then "7" again, which shows that the field did not end.
  EXPECT_EQ(edit_at(2, 40, field, 17), KEY_ENTER);
  EXPECT_STREQ(field, "7");
  // A number becomes its name and the field ends.
  std::strcpy(field, "12");
  con_.keys("^N");
  EXPECT_EQ(edit_at(2, 40, field, 17), KEY_ENTER);
  EXPECT_STREQ(field, "Boston");
  EXPECT_EQ(con_.row(2), std::string(40, ' ') + "Boston");
  // Unknown names and numbers leave the field as typed.
  std::strcpy(field, "Nobody");
  // A failed look-up does not end the field, so the script needs its own Enter.
  con_.keys("^N ENTER");
  EXPECT_EQ(edit_at(2, 40, field, 17), KEY_ENTER);
  EXPECT_STREQ(field, "Nobody");
  std::strcpy(field, "99");
  con_.keys("^N ENTER");
  EXPECT_EQ(edit_at(2, 40, field, 17), KEY_ENTER);
  EXPECT_STREQ(field, "99");
}

TEST(DittoTable, EntriesMatchTheScreens) {
  // Dates with a second year, dates without, the ID number; all the others are names.
  for (int i = 0; i < kDittoEntries; ++i) {
    SCOPED_TRACE(i);
    const DittoEntry& e = kDittoTable[static_cast<std::size_t>(i)];
    DittoCopy expected = &ditto_copy_name;
    // Five names come first, at 0 to 4, then four events of five entries whose first is the date:
    // 5, 10, 15 and 20. The marriage event starts at 32.
    if (i == 5 || i == 10 || i == 15 || i == 20 || i == 32) expected = &ditto_copy_date_alt;
    // The ordinances are pairs of date and temple from 25 on, so their dates fall on 25, 27 and
    // 29; after the marriage event's five entries the sealing date is at 37.
    if (i == 25 || i == 27 || i == 29 || i == 37) expected = &ditto_copy_date;
    if (i == 31) expected = &ditto_copy_id;
    EXPECT_EQ(e.copy, expected);
    EXPECT_EQ(e.record, i < 32 ? DittoRecord::kIndividual : DittoRecord::kMarriage);
    EXPECT_LT(e.offset, i < 32 ? 92 : 28);
  }
}
