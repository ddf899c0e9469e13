#include "console/help.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "console/menu.h"
#include "console/screen.h"
#include "platform/file.h"
#include "testing/scripted_console.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_make_temp_dir() + "/";
    config().set_text(cfg::kProgramPath, dir_);
    kbd_set_help_hook(&help_show);
  }
  void TearDown() override {
    file_faults_clear();
    fs::remove_all(dir_);
  }

  void write_text(const std::string& text) {
    std::ofstream(dir_ + "frhelp", std::ios::binary) << text;
  }
  // Puts a file's modification time `seconds` away from now.
  void age(const std::string& name, int seconds) {
    fs::last_write_time(dir_ + name,
                        fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
  }
  std::string index_bytes() { return test_file_bytes(dir_ + "frhelp.NDX"); }

  // The index an independent reading of the text gives: entry i is the text before the
  // (i+1)-th '~'.
  static std::string expected_index(const std::string& text) {
    std::string out(756, '\0');
    std::size_t start = 0;
    int entry = 0;
    for (std::size_t i = 0; i < text.size() && entry < 126; ++i) {
      if (text[i] != '~') continue;
      const std::uint32_t offset = static_cast<std::uint32_t>(start);
      const std::uint32_t length = static_cast<std::uint32_t>(i - start);
      for (int b = 0; b < 4; ++b) out[entry * 6 + b] = static_cast<char>(offset >> (8 * b));
      for (int b = 0; b < 2; ++b) out[entry * 6 + 4 + b] = static_cast<char>(length >> (8 * b));
      ++entry;
      start = i + 1;
    }
    return out;
  }

  std::string dir_;
};

// 130 screens: "Screen k" at row k % 20, column 5.
std::string many_screens() {
  std::string text;
  for (int k = 0; k < 130; ++k) {
    text += std::to_string(k % 20) + " 5\nScreen " + std::to_string(k) + "\n~";
  }
  return text;
}

}  // namespace

TEST_F(HelpTest, IndexIsBuiltKeptAndRebuiltWhenTheTextIsNewer) {
  ScriptedConsole con;
  config().set_text(cfg::kProgramPath, dir_);
  std::string text = many_screens();
  write_text(text);
  age("frhelp", -60);
  help_open("frhelp");
  // Only the first 126 screens are indexed, and the index file says the same.
  EXPECT_EQ(index_bytes(), expected_index(text));
  EXPECT_TRUE(help_has_topic(125));
  EXPECT_EQ(con.row(22), "");

  // A newer index that fits the text is read as it is (an index naming only screen 1).
  std::string only_one(756, '\0');
  only_one.replace(6, 6, expected_index(text).substr(6, 6));
  std::ofstream(dir_ + "frhelp.NDX", std::ios::binary) << only_one;
  help_open("frhelp");
  EXPECT_TRUE(help_has_topic(1));
  EXPECT_FALSE(help_has_topic(2));

  // The text edited by hand (newer than its index): rebuilt.
  text = "0 0\nAbout help\n~3 4\nChanged first screen\n~";
  write_text(text);
  age("frhelp.NDX", -60);
  help_open("frhelp");
  EXPECT_EQ(index_bytes(), expected_index(text));
  EXPECT_TRUE(help_has_topic(1));
  EXPECT_FALSE(help_has_topic(2));
}

TEST_F(HelpTest, AnIndexThatDoesNotFitItsTextIsRebuilt) {
  ScriptedConsole con;
  config().set_text(cfg::kProgramPath, dir_);
  const std::string text = "0 0\nAbout help\n~2 2\nOne\n~";
  write_text(text);
  age("frhelp", -60);
  const std::vector<std::string> bad = {
      std::string(10, 'x'),                                         // short
      std::string(756, '\x7f'),                                     // past the end of the text
      std::string("\x02\0\0\0\x03\0", 6) + std::string(750, '\0'),  // not at a separator
  };
  for (const std::string& index : bad) {
    std::ofstream(dir_ + "frhelp.NDX", std::ios::binary) << index;
    help_open("frhelp");
    EXPECT_EQ(index_bytes(), expected_index(text));
  }
}

TEST_F(HelpTest, WindowShadowTextAndPrompt) {
  ScriptedConsole con;
  config().set_text(cfg::kProgramPath, dir_);
  write_text("0 0\nhelp about help\n~3 10\nFirst line\n\tTabbed\r\nLast\n~");
  help_open("frhelp");
  help_show(1);
  // Rows 3 to 3 + 3 + 1 = 7; columns 10 to 10 + 10 + 3 = 23, widened to fit the prompt.
  const int right = 10 + 25 + 3;
  EXPECT_EQ(
      con.row(3), std::string(10, ' ') + "╔" + [&] {
        std::string s;
        for (int i = 0; i < right - 11; ++i) s += "═";
        return s;
      }() + "╗");
  EXPECT_EQ(test_row_from(con.row(4), 10), "║ First line" + std::string(right - 22, ' ') + "║");
  EXPECT_EQ(test_row_from(con.row(5), 12), "        Tabbed            ║");
  EXPECT_EQ(test_row_from(con.row(6), 12), "Last                      ║");
  EXPECT_EQ(test_row_from(con.row(7), 12), "Press any key to continue═╝");
  // The shadow: the column right of the window and the row below it.
  auto attr_at = [](int r, int c) { return scr_buffer().at(r, c).attr; };
  EXPECT_EQ(attr_at(4, right + 1), 8);
  EXPECT_EQ(attr_at(8, 11), 8);
  EXPECT_EQ(attr_at(8, right + 1), 8);
  EXPECT_EQ(attr_at(8, 10), 7);
  EXPECT_EQ(attr_at(3, right + 1), 7);
}

TEST_F(HelpTest, WindowsAreKeptOnTheScreen) {
  ScriptedConsole con;
  config().set_text(cfg::kProgramPath, dir_);
  // Row 30 becomes 22 (and no text goes below row 22); row and column 200 become 22 and 74 and
  // the line of 200 characters is cut at the frame; bytes outside ASCII and control bytes
  // neither end the line nor reach the terminal as controls.
  write_text("~30 10\nOne\nTwo\n~200 x 200\n" + std::string(200, 'w') +
             "\n~2 2\n\x81\x1b\x7fok\n~");
  help_open("frhelp");
  help_show(1);
  EXPECT_EQ(test_row_from(con.row(22), 10).substr(0, 3), "╔");
  EXPECT_EQ(test_row_from(con.row(23), 10), "║" + std::string(27, ' ') + "║");
  EXPECT_EQ(test_row_from(con.row(24), 10), "╚═Press any key to continue═╝");
  help_show(2);
  EXPECT_EQ(test_row_from(con.row(22), 74), "╔═══╗");
  EXPECT_EQ(test_row_from(con.row(23), 74), "║   ║");
  EXPECT_EQ(test_row_from(con.row(24), 74), "╚═Pr╝");
  help_show(3);
  EXPECT_EQ(test_row_from(con.row(3), 4), "ü ⌂ok                     ║");
  // A first line without numbers puts the window at the top left; the numbers of the next line
  // are text.
  write_text("~~~~\r\nNo corner here\nText 5 6\n~");
  help_open("frhelp");
  help_show(4);
  EXPECT_EQ(con.row(0).substr(0, 3), "╔");
  EXPECT_EQ(test_row_from(con.row(1), 2), "Text 5 6                  ║");
}

TEST_F(HelpTest, MissingScreensSayNoHelpAvailable) {
  ScriptedConsole con;
  config().set_text(cfg::kProgramPath, dir_);
  write_text("0 0\nabout\n~~2 2\ntwo\n~");
  help_open("frhelp");
  for (int topic : {1, 3, 125, 126, 300, -1}) {
    SCOPED_TRACE(topic);
    msg_clear();
    help_show(topic);
    EXPECT_EQ(con.row(22), "No help available.  Press any key to continue.");
  }
  // No text at all: every topic.
  fs::remove(dir_ + "frhelp");
  help_open("frhelp");
  msg_clear();
  help_show(0);
  EXPECT_EQ(con.row(22), "No help available.  Press any key to continue.");
}

TEST_F(HelpTest, AnIndexThatCannotBeWrittenIsReportedAndUsedAnyway) {
  ScriptedConsole con;
  config().set_text(cfg::kProgramPath, dir_);
  write_text("0 0\nabout\n~2 2\ntwo\n~");
  file_fault_inject("frhelp.NDX", FileOp::kWrite, 1, 28 /* ENOSPC */);
  con.keys("ENTER");
  help_open("frhelp");
  EXPECT_EQ(con.keys_left(), 0u);
  EXPECT_FALSE(fs::exists(dir_ + "frhelp.NDX"));
  EXPECT_TRUE(help_has_topic(1));
}

namespace {
ScriptedConsole* g_con = nullptr;
std::vector<std::string> g_shots;
}  // namespace

TEST_F(HelpTest, HelpKeyShowsTheTopicHelpAboutHelpAndRestores) {
  ScriptedConsole con;
  config().set_text(cfg::kProgramPath, dir_);
  write_text("0 40\nAbout help\n~2 2\nThe first menu\n~");
  help_open("frhelp");
  g_con = &con;
  g_shots.clear();
  kbd_set_help_hook([](int topic) {
    help_show(topic);
    g_shots.push_back(g_con->screen());
    // The window takes the help colour (2 on 0).
    EXPECT_EQ(scr_buffer().at(3, 4).attr, 0x02);
  });
  constexpr MenuEntry kMenu[] = {{.title = "One"}, {.title = "Back"}, {.title = nullptr}};
  // Help, help about help over it, then any key closes both; 0 leaves the menu.
  con.keys("ALT-H ALT-H \"x\" \"0\"");
  EXPECT_EQ(menu_run(kMenu, "MENU", nullptr, 1), 2);
  ASSERT_EQ(g_shots.size(), 2u);
  EXPECT_NE(g_shots[0].find("The first menu"), std::string::npos);
  EXPECT_NE(g_shots[0].find("1. One"), std::string::npos);
  EXPECT_NE(g_shots[1].find("The first menu"), std::string::npos);
  EXPECT_NE(g_shots[1].find("About help"), std::string::npos);
  const std::string after = con.screen();
  EXPECT_EQ(after.find("The first menu"), std::string::npos);
  EXPECT_EQ(after.find("About help"), std::string::npos);
  EXPECT_NE(after.find("1. One"), std::string::npos);
  EXPECT_EQ(scr_buffer().at(3, 4).attr, 0x07);
  g_con = nullptr;
}
