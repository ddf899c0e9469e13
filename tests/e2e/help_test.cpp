// The help text delivered beside the program: every topic the menus and screens set has a
// screen, and Alt-H on the main screens shows it over the screen and gives the screen back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "console/help.h"
#include "console/screen.h"
#include "testing/program_session.h"
#include "testing/scripted_console.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The help topic numbers the program's sources set, with a file that sets each: assignments to
// help_topic, named topic constants, and the topic arguments of the menu, identification and
// field calls that take one.
std::map<int, std::string> topics_in_sources() {
  const std::regex patterns[] = {
      std::regex(R"(help_topic\s*=\s*(\d+))"),
      std::regex(R"(constexpr int k\w*(?:Topic|Help)\w*\s*=\s*(\d+))"),
      std::regex(
          R"((?:menu_run|menu_pick|run_menu|run_notes_menu|identify_choice|choice_edit|\.run)\([^;{}]*?,\s*(\d+)\s*[,)])"),
      std::regex(R"(show_stored_family\(\s*(\d+))"),
      std::regex(R"(name_at\([^,]+,[^,]+,[^,]+,\s*(\d+))"),
      std::regex(R"(ordinance\([^;]*?,\s*(\d+),\s*k(?:Indiv|Marr))"),
      std::regex(R"(\.topic\s*=\s*(\d+))"),
  };
  std::map<int, std::string> topics;
  for (const auto& entry : fs::recursive_directory_iterator(test_source_dir() + "/src")) {
    const std::string path = entry.path().string();
    if (entry.path().extension() != ".cpp" || path.ends_with("_test.cpp") ||
        path.find("/testing/") != std::string::npos) {
      continue;
    }
    const std::string text = read_all(entry.path());
    for (const std::regex& re : patterns) {
      for (auto it = std::sregex_iterator(text.begin(), text.end(), re);
           it != std::sregex_iterator(); ++it) {
        topics.emplace(std::stoi((*it)[1].str()), entry.path().filename().string());
      }
    }
  }
  return topics;
}

}  // namespace

TEST(HelpText, EveryTopicTheProgramSetsHasAScreen) {
  const std::map<int, std::string> topics = topics_in_sources();
  // The scan finds the topics of the main menus and screens (a scan that finds nothing proves
  // nothing).
  for (int known : {0, 1, 2, 3, 4, 20, 40, 43, 47, 53, 67, 85, 109}) {
    EXPECT_TRUE(topics.contains(known)) << known;
  }
  ScriptedConsole con;
  help_open("frhelp");
  for (const auto& [topic, file] : topics) {
    SCOPED_TRACE("topic " + std::to_string(topic) + " set in " + file);
    EXPECT_LT(topic, kHelpTopics);
    EXPECT_TRUE(help_has_topic(topic));
    scr_clear();
    help_show(topic);
    EXPECT_EQ(con.row(22).find("No help available"), std::string::npos);
    EXPECT_NE(con.screen().find("Press any key to continue"), std::string::npos);
  }
}

TEST(HelpText, PlainAsciiThatFitsTheWindow) {
  const std::string text = read_all(test_source_dir() + "/share/frhelp");
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    SCOPED_TRACE("line " + std::to_string(number));
    EXPECT_LE(line.size(), 74u);
    for (char c : line) EXPECT_TRUE(c >= 32 && c < 127);
  }
}

TEST(HelpKey, MainMenuHelpShownAndTheMenuGivenBack) {
  ProgramSession s;
  s.keys("ENTER");
  const std::string menu = s.screen();
  s.keys("ALT-H");
  expect_test_golden(s.screen(), "help_main_menu.txt");
  // Help about help over it; any key closes both.
  s.keys("ALT-H");
  expect_test_golden(s.screen(), "help_about_help.txt");
  s.keys("\"x\"");
  EXPECT_EQ(s.screen(), menu);
  // The key that closed help did nothing else: the menu still waits.
  s.keys("\"1\"");
  EXPECT_NE(s.screen().find("DATA ENTRY MENU"), std::string::npos);
  s.keys("ALT-H");
  expect_test_golden(s.screen(), "help_data_entry_menu.txt");
}

TEST(HelpKey, TitleScreenAndSystemUtilitiesHaveTheirScreens) {
  ProgramSession s;
  s.keys("ALT-H");
  EXPECT_NE(s.screen().find("WELCOME TO QLN"), std::string::npos);
  s.keys("ENTER ENTER \"8\" ALT-H");
  expect_test_golden(s.screen(), "help_system_utilities_menu.txt");
}
