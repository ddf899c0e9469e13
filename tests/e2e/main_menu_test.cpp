// The program as a person uses it: start, title screen, the whole menu tree, leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "base/config_block.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

// Builds the expected text of a row that starts at column `col`. Comparing a whole row with it
// also proves that nothing else is printed to the left or right of the text.
std::string pad(int col, const std::string& text) { return std::string(col, ' ') + text; }

// Column of a centred title, counted over 79 columns and rounded down: "DATA ENTRY MENU" has 15
// characters, so (79 - 15) / 2 = 32, and the 9 of "MAIN MENU" give 35.
int centred(const std::string& text) { return (79 - static_cast<int>(text.size())) / 2; }

}  // namespace

// The rows and columns here are literal numbers, so a shift of one cell in either screen fails the
// test.
TEST(Program, TitleScreenThenMainMenu) {
  ProgramSession s;
  EXPECT_EQ(s.row(2), pad(16, std::string(45, '-')));
  EXPECT_EQ(s.row(3), pad(16, "Q U I L L A N E"));
  EXPECT_EQ(s.row(6), pad(27, "A GENEALOGICAL MANAGEMENT"));
  EXPECT_EQ(s.row(7), pad(34, "SYSTEM FOR"));
  EXPECT_EQ(s.row(8), pad(32, "HOME COMPUTERS"));
  EXPECT_EQ(s.row(11), pad(27, "Q L N   U T I L I T I E S"));
  EXPECT_EQ(s.row(14), pad(34, "Release 2.1"));
  EXPECT_EQ(s.row(15), pad(3, std::string(73, '-')));
  EXPECT_EQ(s.row(20), pad(3, std::string(73, '-')));
  EXPECT_EQ(s.row(22), " Press <Return>");
  s.keys("ENTER");
  EXPECT_EQ(s.row(3), pad(35, "QUILLANE"));
  EXPECT_EQ(s.row(6), pad(35, "MAIN MENU"));
  EXPECT_EQ(s.row(8), pad(27, "1. Data Entry"));
  EXPECT_EQ(s.row(16), pad(27, "0. Return to System"));
  EXPECT_EQ(s.row(18), pad(25, "Please enter your selection:"));
  EXPECT_EQ(s.cursor_row(), 18);
  // The prompt starts at column 25 and is 28 characters long, so it ends at column 52; one blank
  // follows, and the answer is typed at 54.
  EXPECT_EQ(s.cursor_col(), 54);
}

TEST(Program, EveryMenuOpensWithItsTitles) {
  struct Case {
    std::string keys;
    std::string subtitle;
    std::string first_entry;
    std::string last_entry;
  };
  // Keys must be single quoted characters with one space between them, because the way back is
  // counted from the string's length in steps of 4: "1" in quotes is 3 long and gives one 0, two
  // such keys are 7 long and give two.
  const Case cases[] = {
      {"\"1\"", "DATA ENTRY MENU", "1. Add Individual", "0. Return to Main Menu"},
      {"\"2\"", "MODIFY DATA MENU", "1. Modify Individual Information", "0. Return to Main Menu"},
      {"\"2\" \"3\"", "MODIFY FAMILY STRUCTURE MENU", "1. Add Child to Family",
       "0. Return to Modify Data Menu"},
      {"\"3\"", "DELETE DATA MENU", "1. Delete Individual", "0. Return to Main Menu"},
      {"\"6\"", "FORMS AND REPORTS", "1. Set Print Destination", "0. Return to Main Menu"},
      {"\"6\" \"2\"", "CHARTS AND FORMS MENU", "1. Pedigree Chart", "0. Return to Previous Menu"},
      {"\"6\" \"3\"", "LISTS MENU", "1. Individuals With Notes", "0. Return to Previous Menu"},
      {"\"6\" \"4\"", "SORTED LISTS MENU", "1. RIN", "0. Return to Previous Menu"},
      {"\"6\" \"5\"", "SUMMARIES MENU", "1. Individual", "0. Return to Previous Menu"},
      {"\"6\" \"6\"", "USER-DEFINED REPORTS MENU", "1. Forms", "0. Return to Previous Menu"},
      {"\"6\" \"7\"", "RANGE PRINT MENU", "1. Family Group Records", "0. Return to Previous Menu"},
      {"\"6\" \"9\"", "ORV REPORTS MENU", "1. Individual Entry Form", "0. Return to Previous Menu"},
      {"\"7\"", "FACTS AND FUN MENU", "1. Find Relationship", "0. Return to Main Menu"},
      {"\"8\"", "SYSTEM UTILITIES MENU", "1. Create Kinvault Data Files", "0. Return to Main Menu"},
  };
  // One session walks through all the cases, so each must end on the main menu or the next one's
  // keys go to the wrong menu.
  ProgramSession s;
  s.keys("ENTER");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtitle);
    s.keys(c.keys);
    std::string screen = s.screen();
    EXPECT_NE(screen.find(pad(35, "QUILLANE")), std::string::npos);
    // The blank after the title makes sure it ends there and is not the start of a longer one.
    EXPECT_NE(screen.find(pad(centred(c.subtitle), c.subtitle) + " "), std::string::npos);
    EXPECT_NE(screen.find(c.first_entry), std::string::npos);
    EXPECT_NE(screen.find(c.last_entry), std::string::npos);
    // Back up to the main menu, one 0 per level.
    for (std::size_t i = 0; i < c.keys.size(); i += 4) s.keys("\"0\"");
    EXPECT_EQ(s.row(6), pad(35, "MAIN MENU"));
  }
}

TEST(Program, WrongKeyIsRefused) {
  ProgramSession s;
  s.keys("ENTER \"x\"");
  EXPECT_EQ(s.row(23), pad(27, "You must enter 1 to 8 or 0"));
}

TEST(Program, ReturnToSystemShowsTheBackupReminder) {
  ProgramSession s;
  s.keys("ENTER \"0\"");
  EXPECT_EQ(s.row(11), pad(32, "BACKUP REMINDER!"));
  EXPECT_EQ(s.row(14), pad(10, "Please be sure to back up your data disk when you leave QLN."));
  // Each row takes 81 characters in the attribute text, 80 cells and a separator, so row 11,
  // column 32 is at 11 * 81 + 32 = 923. The 16 cells are the length of "BACKUP REMINDER!".
  EXPECT_EQ(s.attrs().substr(11 * 81 + 32, 16), std::string(16, 'r'));
  EXPECT_EQ(s.attrs().substr(14 * 81 + 10, 5), "bbbbb");
  EXPECT_EQ(s.row(22), " Press <Return>");
  s.keys("ENTER");
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 0);
}

TEST(Program, EndOfInputAtStartUpSkipsTheReminder) {
  ProgramSession s;
  s.end_input();
  EXPECT_EQ(s.exit_code(), 0);
  EXPECT_EQ(s.screen().find("BACKUP REMINDER!"), std::string::npos);
}

TEST(Program, EndOfInputInTheMenusEndsWithTheReminder) {
  ProgramSession s;
  s.keys("ENTER \"1\"");
  s.end_input();
  EXPECT_EQ(s.exit_code(), 0);
  // The reminder rang its bell before the screen was cleared at the end.
  std::vector<std::string> log = s.log();
  EXPECT_NE(std::find(log.begin(), log.end(), "TONE 1300 1"), log.end());
}

TEST(Program, AnsiMethodFromTheFirstArgument) {
  // The list includes the program's own name, so "2" is its first argument.
  ProgramSession s({"qln", "2"});
  EXPECT_EQ(s.row(3), pad(16, "Q U I L L A N E"));
  s.keys("ENTER");
  EXPECT_EQ(s.row(8), pad(27, "1. Data Entry"));
  s.keys("ALT-H");  // no help in the ANSI method: the key is just wrong
  EXPECT_EQ(s.row(23), pad(27, "You must enter 1 to 8 or 0"));
}

TEST(Program, SecondArgumentLeavesTheMouseOff) {
  ProgramSession s({"qln", "1", "x"});
  s.keys("ENTER");
  // Row 8, column 29 lies within "1. Data Entry", which starts at column 27; a click that was
  // obeyed would open the data entry menu.
  s.host().queue_click(8, 29, 0);
  // No key is typed, so the click is the only input that could move the program off the main menu.
  s.keys("");
  EXPECT_EQ(s.row(6), pad(35, "MAIN MENU"));
}

TEST(Program, MenusNeedReturnUnlessQlnIsSet) {
  // Set before the session starts the program. The other tests rely on this flag being on, as they
  // choose menu entries by the digit alone.
  config().set_flag(cfg::kMenuNoReturn, false);
  {
    ProgramSession s;
    s.keys("ENTER \"1\"");
    // The digit alone must not leave the menu; the Return typed next completes the choice.
    EXPECT_EQ(s.row(6), pad(35, "MAIN MENU"));
    s.keys("ENTER");
    EXPECT_EQ(s.row(9), pad(32, "DATA ENTRY MENU"));
  }
}

TEST(Program, QlnVariableMeansSingleKeyMenus) {
  // With the flag off, a menu that opens on the digit alone can only owe that to the variable.
  config().set_flag(cfg::kMenuNoReturn, false);
  setenv("QLN", "", 1);
  ProgramSession s;
  s.keys("ENTER \"1\"");
  EXPECT_EQ(s.row(9), pad(32, "DATA ENTRY MENU"));
  EXPECT_EQ(config().byte(cfg::kFormsType), 'C');
  EXPECT_EQ(config().byte(cfg::kFormsSize), 'L');
}

TEST(Program, WithoutOrdinanceFieldsTheReportsMenuHasNineEntries) {
  // Entry 9, the ORV reports, belongs to the ordinance fields; without them 1 to 8 and 0 remain,
  // and the 9 typed below must be refused.
  config().set_flag(cfg::kShowOrdinanceFields, false);
  ProgramSession s;
  s.keys("ENTER \"6\"");
  std::string screen = s.screen();
  EXPECT_NE(screen.find("8. TAVRIN"), std::string::npos);
  EXPECT_NE(screen.find("0. Return to Main Menu"), std::string::npos);
  EXPECT_EQ(screen.find("ORV Reports"), std::string::npos);
  s.keys("\"9\"");
  EXPECT_NE(s.row(23).find("You must enter 1 to 8 or 0"), std::string::npos);
  s.keys("\"0\"");
  EXPECT_EQ(s.row(6), pad(35, "MAIN MENU"));
}

TEST(Program, HelpKeyShowsHelpAndRestores) {
  ProgramSession s;
  s.keys("ENTER ALT-H");
  EXPECT_NE(s.screen().find("Press any key to continue"), std::string::npos);
  s.keys("\"q\"");
  // The main menu leaves row 22 blank, so any remainder of the help screen there would show.
  EXPECT_EQ(s.row(22), "");
  EXPECT_EQ(s.row(8), pad(27, "1. Data Entry"));
}

// An installer finds the configuration block by its marker: the program file holds the marker
// once, in the block the program uses, and the bytes after it are the delivered settings.
TEST(ProgramFile, HoldsTheConfigurationMarkerOnce) {
  // Opened at its end so that the position gives the file's size; reading then has to go back to
  // the start.
  std::ifstream in(test_binary_dir() + "/qln", std::ios::binary | std::ios::ate);
  std::string program(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(program.data(), static_cast<std::streamsize>(program.size()));
  ASSERT_FALSE(program.empty());
  // The length is given because the marker's eighth byte is a NUL, which a plain C string would
  // drop, letting the seven visible characters match by themselves.
  const std::string marker("<<cFg>>\0", 8);
  std::size_t count = 0;
  std::size_t at = 0;
  for (std::size_t p = program.find(marker); p != std::string::npos;
       p = program.find(marker, p + 1)) {
    ++count;
    at = p;
  }
  // Stops here otherwise, since `at` holds the last match and identifies the block only when there
  // is just one.
  ASSERT_EQ(count, 1u);
  const ConfigBlock::Image& delivered = config_defaults();
  // The delivered image is compared from the marker itself, and must fit in the file before its
  // bytes are read.
  ASSERT_LE(at + delivered.size(), program.size());
  // The cast compares unsigned bytes with unsigned bytes; where char is signed, values above 127
  // would otherwise never be equal.
  EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(),
                         reinterpret_cast<const std::uint8_t*>(program.data() + at)));
}
