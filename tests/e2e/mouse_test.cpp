// The mouse in the whole program: a click on a menu entry chooses it and from then on digits act
// without Return; a click anywhere answers a message; the left and right buttons answer a yes/no
// question Y and N.
#include <gtest/gtest.h>

#include <string>

#include "base/config_block.h"
#include "testing/program_session.h"

namespace {

void click(ProgramSession& s, int row, int col, int button = 0) {
  s.host().queue_click(row, col, button);
  s.keys("");
}

bool shows(const ProgramSession& s, const std::string& text) {
  return s.screen().find(text) != std::string::npos;
}

}  // namespace

TEST(MouseSession, ClicksChooseAnswerAndSwitchToSingleKeys) {
  ProgramSession s;
  s.keys("ENTER");
  config().set_flag(cfg::kMenuNoReturn, false);
  // A digit alone waits for Return.
  s.keys("\"3\"");
  EXPECT_TRUE(shows(s, "MAIN MENU"));
  // "8. System Utilities" is on row 15.
  click(s, 15, 30);
  EXPECT_TRUE(shows(s, "SYSTEM UTILITIES MENU"));
  EXPECT_TRUE(config().menu_no_return());
  s.keys("\"1\"");
  EXPECT_TRUE(shows(s, "Kinvault Data File creation complete."));
  click(s, 2, 70);
  EXPECT_TRUE(shows(s, "SYSTEM UTILITIES MENU"));
  // The data exists now: the question; the right button answers N.
  s.keys("\"1\"");
  EXPECT_TRUE(shows(s, "Do you wish to continue creating the Kinvault data files? (Y/N)"));
  click(s, 10, 10, 1);
  EXPECT_TRUE(shows(s, "SYSTEM UTILITIES MENU"));
  // The left button answers Y.
  s.keys("\"1\"");
  click(s, 10, 10, 0);
  EXPECT_TRUE(shows(s, "Kinvault Data File creation complete."));
}
