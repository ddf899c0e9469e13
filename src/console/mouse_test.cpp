#include "console/mouse.h"

#include <gtest/gtest.h>

#include "base/config_block.h"
#include "console/menu.h"
#include "console/screen.h"
#include "platform/headless_host.h"
#include "testing/scripted_console.h"

namespace {

MouseMode terminal_mode() { return dynamic_cast<HeadlessHost&>(host()).mouse_mode(); }

const HotSpot kTwoSpots[] = {{2, 2, 2, 10, static_cast<std::uint8_t>('1')},
                             {4, 2, 4, 10, static_cast<std::uint8_t>('2')},
                             {kHotSpotEnd, 0, 0, 0, 0}};

MouseMode g_mode_in_help = MouseMode::kMotion;

}  // namespace

// Reporting is on only while a screen waits with spots, and the saved screen takes its spots and
// the followed display with it.
TEST(Mouse, ReportingFollowsTheSpotsAndTheSavedScreen) {
  ScriptedConsole con;
  EXPECT_EQ(terminal_mode(), MouseMode::kOff);
  mouse_spots(kTwoSpots);
  EXPECT_EQ(terminal_mode(), MouseMode::kClicks);
  mouse_follow(kTwoSpots);
  EXPECT_EQ(terminal_mode(), MouseMode::kMotion);
  scr_save();
  EXPECT_EQ(terminal_mode(), MouseMode::kOff);
  scr_restore();
  EXPECT_EQ(terminal_mode(), MouseMode::kMotion);
  // A move over a spot is its key again.
  con.move(4, 5);
  EXPECT_EQ(kbd_getkey(), '2');
  mouse_off();
  EXPECT_EQ(terminal_mode(), MouseMode::kOff);
}

TEST(Mouse, HelpTurnsReportingOffWhileItIsUp) {
  ScriptedConsole con;
  kbd_set_help_hook([](int) { g_mode_in_help = terminal_mode(); });
  constexpr MenuEntry kMenu[] = {{.title = "One"}, {.title = "Back"}, {.title = nullptr}};
  con.keys("ALT-H \"x\" \"0\"");
  EXPECT_EQ(menu_run(kMenu, nullptr, nullptr, 1), 2);
  EXPECT_EQ(g_mode_in_help, MouseMode::kOff);
  EXPECT_EQ(terminal_mode(), MouseMode::kOff);
}

TEST(Mouse, AButtonHeldOutsideEverySpotDoesNothing) {
  ScriptedConsole con;
  config().set_flag(cfg::kMenuNoReturn, false);
  mouse_spots(kTwoSpots);
  // Pressed and released outside: nothing; then a click on the second spot.
  con.click(10, 40);
  con.click(4, 3);
  EXPECT_EQ(kbd_getkey(), '2');
  EXPECT_TRUE(kbd_from_mouse());
  EXPECT_TRUE(config().menu_no_return());
  mouse_off();
}

TEST(Mouse, WithoutAMouseEveryOperationDoesNothing) {
  ScriptedConsole con;
  dynamic_cast<HeadlessHost&>(host()).set_mouse_available(false);
  mouse_init();
  EXPECT_FALSE(mouse_present());
  mouse_spots(kTwoSpots);
  mouse_follow(kTwoSpots);
  EXPECT_EQ(terminal_mode(), MouseMode::kOff);
  con.click(4, 3);
  con.keys("\"k\"");
  EXPECT_EQ(kbd_getkey(), 'k');
  EXPECT_FALSE(kbd_from_mouse());
}
