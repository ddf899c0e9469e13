// Every entry of the menu tree, chosen through the whole program: none of them may still answer
// "This feature is not yet available.". Each entry is chosen in a fresh session on a small
// generated family file; an entry that opens a menu of its own is walked in turn.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "sample/sample_data.h"
#include "store/record_file.h"
#include "store/records.h"
#include "testing/program_session.h"
#include "testing/test_support.h"

namespace {

constexpr const char* kPlaceholder = "This feature is not yet available.";

constexpr const char* kMenuPrompt = "Please enter your selection:";

class MenuWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QLN_TODAY", "2026-01-02", 1);
    dir_ = test_make_temp_dir();
    uinit(kRecordSlots);
    usetdir(dir_ + "/");
    SampleSummary summary;
    ASSERT_TRUE(sample_data_generate({.people = 40, .seed = 2}, &summary));
    ucloseall();
  }

  // The screen after choosing the entries of `path` from the main menu, in a session of its own
  // on a copy of the family file (an entry may change it).
  std::string screen_after(const std::vector<int>& path) {
    const std::string copy = test_make_temp_dir();
    std::filesystem::copy(dir_, copy,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    ProgramSession s({"qln"}, copy);
    s.keys("ENTER");
    for (const int k : path) s.keys("\"" + std::to_string(k) + "\"");
    return s.screen();
  }

  // The numbers of a menu's entries, the way back (0) left out.
  static std::vector<int> entries(const std::string& screen) {
    std::vector<int> out;
    static const std::regex kEntry(R"(^ +([1-9])\. )");
    std::size_t start = 0;
    while (start < screen.size()) {
      const std::size_t end = screen.find('\n', start);
      const std::string line = screen.substr(start, end - start);
      std::smatch m;
      if (std::regex_search(line, m, kEntry)) out.push_back(std::stoi(m[1]));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  }

  // The rows above a menu's entries: its titles.
  static std::string title(const std::string& screen) {
    std::size_t end = 0;
    for (int row = 0; row < 9 && end != std::string::npos; ++row) end = screen.find('\n', end + 1);
    return screen.substr(0, end);
  }

  void walk(const std::vector<int>& path, const std::string& menu, int depth,
            std::vector<std::string>* placeholders, int* chosen) {
    for (const int k : entries(menu)) {
      std::vector<int> next = path;
      next.push_back(k);
      const std::string screen = screen_after(next);
      ++*chosen;
      std::string where;
      for (const int d : next) where += std::to_string(d) + " ";
      if (screen.find(kPlaceholder) != std::string::npos) {
        placeholders->push_back(where);
        continue;
      }
      const bool another_menu =
          screen.find(kMenuPrompt) != std::string::npos && title(screen) != title(menu);
      if (another_menu && depth < 3) walk(next, screen, depth + 1, placeholders, chosen);
    }
  }

  std::string dir_;
};

TEST_F(MenuWalk, NoEntryIsAPlaceholder) {
  std::vector<std::string> placeholders;
  int chosen = 0;
  walk({}, screen_after({}), 0, &placeholders, &chosen);
  EXPECT_GT(chosen, 60);
  std::string list;
  for (const std::string& p : placeholders) list += "\n  keys " + p;
  EXPECT_TRUE(placeholders.empty()) << "entries still showing the placeholder:" << list;
}

}  // namespace
