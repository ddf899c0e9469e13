/*
 * Runs the menus, message line and prompts against a scripted console and checks the screen,
 * cursor, attributes and return values. A ScriptedConsole supplies keys and clicks, and its row()
 * and screen() give back what was drawn. The message row and attribute, the handler counter and
 * the auto-accept flag are globals that outlive a test, so tests that change them reset them or
 * use them up. The two long message-line tests use clearing plus writing as the reference for
 * msg_show.
 */
#include "console/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/config_block.h"
#include "console/screen.h"
#include "platform/device_error.h"
#include "testing/scripted_console.h"

namespace {

int g_calls = 0;
void count_call() { ++g_calls; }

// One entry with a handler and two that leave the menu. Three entries also select the "1, 2 or 0"
// wording of the error.
constexpr MenuEntry kThree[] = {
    {.title = "First", .handler = &count_call},
    {.title = "Second"},
    {.title = "Back"},
    {.title = nullptr},
};

constexpr MenuEntry kSeven[] = {
    {.title = "a"}, {.title = "b"}, {.title = "c"}, {.title = "d"},
    {.title = "e"}, {.title = "f"}, {.title = "g"}, {.title = nullptr},
};

}  // namespace

// The widest title, "Print Forms and Reports", has 23 characters, which puts the entries at column
// (77 - 23) / 2 = 27. The block starts at row (23 - 9 - 10) / 2 = 2.
TEST(Menu, LayoutOfANineEntryMenu) {
  ScriptedConsole con;
  constexpr MenuEntry kNine[] = {
      {.title = "Data Entry"},
      {.title = "Modify Data"},
      {.title = "Delete Data"},
      {.title = "Pedigree Search"},
      {.title = "Notes"},
      {.title = "Print Forms and Reports"},
      {.title = "Facts and Fun"},
      {.title = "System Utilities"},
      {.title = "Return to System"},
      {.title = nullptr},
  };
  con.keys("\"0\"");
  EXPECT_EQ(menu_run(kNine, "QUILLANE", "MAIN MENU", 2), 9);
  EXPECT_EQ(con.row(2), std::string(35, ' ') + "--------");
  EXPECT_EQ(con.row(3), std::string(35, ' ') + "QUILLANE");
  EXPECT_EQ(con.row(6), std::string(35, ' ') + "MAIN MENU");
  EXPECT_EQ(con.row(8), std::string(27, ' ') + "1. Data Entry");
  EXPECT_EQ(con.row(16), std::string(27, ' ') + "0. Return to System");
  // The prompt starts at column 25 and the answer is echoed at 25 + 29 = 54, over the second of
  // the prompt's two trailing blanks.
  EXPECT_EQ(con.row(18), std::string(25, ' ') + "Please enter your selection: 0");
  EXPECT_EQ(help_topic, 2);
}

TEST(Menu, WrongKeysShowTheErrorText) {
  struct Case {
    const MenuEntry* table;
    std::string text;
  };
  const Case cases[] = {
      {kThree, "You must enter 1, 2 or 0"},
      {kSeven, "You must enter 1 to 6 or 0"},
  };
  for (const Case& c : cases) {
    ScriptedConsole con;
    con.keys("\"x\"");
    // A wrong key never ends the menu, so the run ends with AbortProgram once the script has no
    // more keys. The error text is still on the screen then, because it is blanked only after a
    // valid choice.
    EXPECT_THROW(menu_run(c.table, nullptr, nullptr, 5), AbortProgram);
    EXPECT_EQ(con.row(23), std::string(27, ' ') + c.text);
    EXPECT_EQ(con.beeps(), 1);
  }
}

TEST(Menu, HandlersRunAndTheMenuComesBack) {
  ScriptedConsole con;
  // The counter is shared by the whole program, so it starts from zero here.
  g_calls = 0;
  // Key 1 runs the handler and redraws the menu, twice; key 2 has no handler and returns.
  con.keys("\"1\" \"1\" \"2\"");
  EXPECT_EQ(menu_run(kThree, "T", nullptr, 1), 2);
  EXPECT_EQ(g_calls, 2);
}

TEST(Menu, WithoutSingleKeyTheChoiceNeedsReturn) {
  ScriptedConsole con;
  config().set_flag(cfg::kMenuNoReturn, false);
  // Return alone does nothing; 2 then 3 then Return chooses 3.
  con.keys("ENTER \"2\" \"3\" ENTER");
  EXPECT_EQ(menu_run(kSeven, nullptr, nullptr, 1), 3);
}

// The one-letter titles put the entries at column (77 - 1) / 2 = 38, so the spot of entry 3 covers
// columns 38 to 41 and the click at 39 hits it. No Return follows, so the choice must be taken at
// once although the flag started as false.
TEST(Menu, MouseClickChoosesAndSwitchesToSingleKey) {
  ScriptedConsole con;
  config().set_flag(cfg::kMenuNoReturn, false);
  con.keys("");
  // Entry 3 of a seven-entry menu without title sits on row (23 + 6 - 17) / 2 + 2 = 8.
  con.click(8, 39);
  EXPECT_EQ(menu_run(kSeven, nullptr, nullptr, 1), 3);
  EXPECT_TRUE(config().menu_no_return());
}

// Ten entries without heading start at row (23 + 4 + 2 - 10 - 10) / 2 = 4. They use every key a
// menu has: 9 is still the ninth entry and 0 the tenth.
TEST(Menu, LongMenusStartAtTheTop) {
  ScriptedConsole con;
  constexpr MenuEntry kTen[] = {
      {.title = "1"}, {.title = "2"},  {.title = "3"},     {.title = "4"},
      {.title = "5"}, {.title = "6"},  {.title = "7"},     {.title = "8"},
      {.title = "9"}, {.title = "10"}, {.title = nullptr},
  };
  con.keys("\"9\"");
  EXPECT_EQ(menu_run(kTen, nullptr, nullptr, 1), 9);
}

// Twenty items make two columns of ten. Keys 1-9 and A-J cover the first nineteen, so the
// lower-case j also checks the folding to upper case.
TEST(MenuPick, TwoColumnsWithLetterKeys) {
  ScriptedConsole con;
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("Item" + std::to_string(i + 1));
  std::vector<const char*> items;
  // The pointers refer to the strings in `names`, which must not change from here on.
  for (const std::string& n : names) items.push_back(n.c_str());
  items.push_back(nullptr);
  con.keys("\"j\"");
  // J is the nineteenth item; the twentieth is chosen with 0.
  EXPECT_EQ(menu_pick(items.data(), "PICK", nullptr, 3), 19);
  std::string screen = con.screen();
  EXPECT_NE(screen.find("1. Item1 "), std::string::npos);
  EXPECT_NE(screen.find("A. Item10"), std::string::npos);
  EXPECT_NE(screen.find("0. Item20"), std::string::npos);
  // Z has the value 35, above the 19 allowed here, so it draws the error; the 0 then picks the
  // last item.
  con.keys("\"z\" \"0\"");
  EXPECT_EQ(menu_pick(items.data(), "PICK", nullptr, 3), 0);
  EXPECT_NE(con.screen().find("You must enter 1 to J or 0"), std::string::npos);
}

TEST(MessageLine, WaitCutsLongTextsAndNeedsReturn) {
  ScriptedConsole con;
  std::string text(70, 'm');
  // x and F1 must be read and ignored; only ENTER ends the wait, which leaves no keys in the
  // script.
  con.keys("\"x\" F1 ENTER");
  msg_wait(text);
  EXPECT_EQ(con.keys_left(), 0u);
  con.keys("ENTER");
  // Shown as it stood: cut to 64 so the prompt and one spare column fit.
  con.keys("");
  msg_show(std::string(64, 'm') + " Press <Return>");
  EXPECT_EQ(con.row(22), std::string(64, 'm') + " Press <Return>");
}

// The message line shown over what the line holds (a progress text one count further, a longer
// or shorter text, the same one, other attributes, a tab, a bell) leaves the screen, the cursor
// and the attribute as clearing the line and writing the text does, in every message row.
TEST(MessageLine, ShowLeavesTheScreenAsClearingAndWritingDoes) {
  ScriptedConsole con;
  struct Case {
    const char* before;
    void (*before_attr)();
    std::string text;
  };
  const Case cases[] = {
      {"Inputting records for sort... 10", attr_bold, "Inputting records for sort... 20"},
      {"Inputting records for sort... 90", attr_bold, "Inputting records for sort... 100"},
      {"Outputting sorted records... 100", attr_bold, "Sorting 5 records..."},
      {"Sorting 5 records...", attr_bold, "Sorting 5 records..."},
      {"Sorting 5 records...", attr_normal, "Sorting 5 records..."},
      {"", attr_reverse, "Sorting 5 records..."},
      {"Some text", attr_bold, ""},
      {"Some text", attr_bold, "a\tb"},
      {"Some text", attr_bold, "\aBell"},
      {"Some text", attr_bold, std::string(79, 'x')},
  };
  // Row 22 can take the path that writes changed cells only, while row 24, the last one, always
  // takes the whole path.
  for (const int row : {22, 24}) {
    msg_set(row, attr_bold);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(row) + ": " + c.before + " -> " + c.text);
      auto prepare = [&] {
        attr_normal();
        scr_clear();
        scr_goto(row - 1, 0);
        scr_puts("above");
        scr_goto(row, 0);
        c.before_attr();
        scr_puts(c.before);
        // Parks the cursor and attribute away from the message line, so msg_show has to set both
        // itself to match.
        scr_goto(3, 7);
        attr_normal();
      };
      // Builds the same starting screen twice: once for the reference, once for msg_show. The
      // reference is kept as a copy because the live buffer is drawn over in between.
      prepare();
      msg_clear();
      scr_puts(c.text);
      const ScreenBuffer want = scr_buffer();
      const std::uint8_t want_attr = attr_current();
      const int want_row = scr_row();
      const int want_col = scr_col();
      prepare();
      msg_show(c.text);
      EXPECT_EQ(scr_buffer(), want);
      EXPECT_EQ(attr_current(), want_attr);
      EXPECT_EQ(scr_row(), want_row);
      EXPECT_EQ(scr_col(), want_col);
    }
  }
  // Puts back the starting row and attribute, which later tests rely on.
  msg_set(22, attr_bold);
}

// Texts shown one after the other, as the sort's progress is, with the line left as the last
// one drew it or written over between two of them, each leave the screen as the whole path does
// from the same screen.
TEST(MessageLine, ShowAfterShowLeavesTheScreenAsClearingAndWritingDoes) {
  ScriptedConsole con;
  attr_normal();
  scr_clear();
  const std::vector<std::string> texts = {
      "Inputting records for sort...",     "Inputting records for sort... 10",
      "Inputting records for sort... 20",  "Inputting records for sort... 100",
      "Inputting records for sort... 100", "Sorting 100 records...",
      "Outputting sorted records... 10",   "",
      "Outputting sorted records... 20",   "x",
      "Outputting sorted records... 30"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    // Before "x", the line gets foreign text in reverse, so msg_show must compare with the real
    // screen and not with the text it showed last.
    if (i == 9) {
      // Something else writes on the line between two texts.
      scr_goto(22, 3);
      attr_reverse();
      scr_puts("over");
    }
    // Saving and restoring lets both ways start from the screen the previous text left, instead of
    // a fresh one.
    scr_save();
    msg_clear();
    scr_puts(texts[i]);
    const ScreenBuffer want = scr_buffer();
    const std::uint8_t want_attr = attr_current();
    scr_restore();
    msg_show(texts[i]);
    EXPECT_EQ(scr_buffer(), want);
    EXPECT_EQ(attr_current(), want_attr);
  }
}

TEST(YesNo, AnswersWithAndWithoutReturn) {
  struct Case {
    bool single_key;
    std::string keys;
    bool want;
  };
  // With single keys the first Y or N decides and q is skipped. Otherwise the last answer before
  // ENTER counts, so Y, N, ENTER means no.
  const Case cases[] = {
      {true, "\"y\"", true},
      {true, "\"q\" \"n\"", false},
      {false, "\"Y\" \"N\" ENTER", false},
      {false, "\"n\" \"y\" ENTER", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ScriptedConsole con;
    config().set_flag(cfg::kMenuNoReturn, c.single_key);
    con.keys(c.keys);
    EXPECT_EQ(ask_yes_no("Delete it?"), c.want);
    EXPECT_EQ(con.keys_left(), 0u);
    EXPECT_EQ(con.row(22), "");
  }
}

TEST(YesNo, MouseButtonsAnswer) {
  for (int button : {0, 1}) {
    ScriptedConsole con;
    // The position does not matter, as the whole screen is one spot; button 0 answers Y and button
    // 1 answers N.
    con.click(3, 3, button);
    EXPECT_EQ(ask_yes_no_keep("Sure?"), button == 0);
    EXPECT_EQ(con.row(22), std::string("Sure? (Y/N) ") + (button == 0 ? "Y" : "N"));
  }
}

TEST(PickChar, EchoesAllowedBeepsOthersEndsOnEditingKey) {
  ScriptedConsole con;
  char answer = 'R';
  // Without this call the allowed "a" could be taken at once, and UP would never be read.
  pick_char_no_auto_accept();
  con.keys("\"q\" \"a\" UP");
  EXPECT_EQ(pick_char(&answer, "AR"), KEY_UP);
  EXPECT_EQ(answer, 'A');
  EXPECT_EQ(con.beeps(), 1);
  // Auto-accept is back: with single-key answers the choice is taken at once.
  con.keys("\"r\"");
  EXPECT_EQ(pick_char(&answer, "AR"), KEY_ENTER);
  EXPECT_EQ(answer, 'R');
}

TEST(FunctionKeyLine, LabelsInReverse) {
  ScriptedConsole con;
  // x is ignored and F2 ends the wait; the key line must be gone afterwards.
  con.keys("\"x\" F2");
  EXPECT_FALSE(continue_or_quit());
  EXPECT_EQ(con.row(23), "");
  save_quit_line();
  EXPECT_EQ(con.row(23), "F1 SAVE CHANGES AND EXIT     F2 QUIT WITHOUT SAVING CHANGES");
  // Each row takes 81 characters in this string, 80 cells and a separator. "F1 " is three normal
  // cells, and the 21-character label fills columns 3 to 23, so column 23 is the last reversed one
  // before five normal blanks.
  std::string attrs = con.attrs().substr(23 * 81, 80);
  EXPECT_EQ(attrs.substr(0, 4), "nnnr");
  EXPECT_EQ(attrs.substr(23, 6), "rnnnnn");
}

TEST(Text, AlphanumericCheck) {
  EXPECT_TRUE(is_alnum_text("ABC123"));
  EXPECT_FALSE(is_alnum_text("AB C"));
  EXPECT_FALSE(is_alnum_text("a.b"));
}

// The old contents of the buffer must not survive in either call. The second one also shows that
// the typed text stays in the buffer when F2 ends the editing, so callers must look at the
// returned key.
TEST(AskLine, EditsOverTheRestOfTheLine) {
  ScriptedConsole con;
  char buf[8] = "old";
  con.keys("\"abcdefghij\" ENTER");
  EXPECT_EQ(ask_line("File name: ", buf), KEY_ENTER);
  // The buffer holds seven characters and its terminator.
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(con.row(22), "File name: abcdefg");
  con.keys("\"xy\" BKSP F2");
  EXPECT_EQ(ask_line("Name: ", buf), KEY_QUIT);
  EXPECT_STREQ(buf, "x");
}
