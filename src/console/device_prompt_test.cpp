/*
 * Tests the critical device error prompt through the question text it builds and the answers it
 * gives to scripted keys. The wording is checked directly on crit_question, and crit_prompt then
 * runs against a ScriptedConsole whose keys are queued before each call.
 */
#include "console/device_prompt.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "base/config_block.h"
#include "console/screen.h"
#include "testing/scripted_console.h"

TEST(DevicePrompt, Questions) {
  struct Case {
    DeviceError error;
    std::string question;
  };
  const Case cases[] = {
      {{ENOMEDIUM, false, true, "A"},
       "Drive not ready while reading on drive A.  Abort or Retry? "},
      {{EIO, true, true, "C"}, "Write fault while writing on drive C.  Abort or Retry? "},
      {{EROFS, true, true, "/home/ann/"},
       "Write-protected diskette while writing on drive /home/ann/.  Abort or Retry? "},
      {{ENXIO, true, false, "PRN"}, "Unknown unit on device PRN.  Abort or Retry? "},
  };
  for (const Case& c : cases) EXPECT_EQ(crit_question(c.error), c.question);
  // The directory is 105 characters long. The question must come out at 79, with the front of the
  // name replaced by dots and its end kept.
  std::string long_dir(100, 'd');
  std::string cut = crit_question({EIO, false, true, long_dir + "/kin/"});
  EXPECT_EQ(cut.size(), 79u);
  EXPECT_NE(cut.find("on drive ...ddd"), std::string::npos) << cut;
  EXPECT_NE(cut.find("ddd/kin/.  Abort"), std::string::npos) << cut;
}

TEST(DevicePrompt, RetryAbortAndTheirKeys) {
  ScriptedConsole con;
  DeviceError e{EIO, false, true, "A"};
  con.keys("\"r\"");
  EXPECT_EQ(crit_prompt(e), DeviceAnswer::kRetry);
  EXPECT_EQ(con.row(22), "");
  con.keys("\"a\"");
  EXPECT_THROW(crit_prompt(e), AbortProgram);
  // Return alone retries; with answers needing Return, A then Return aborts.
  con.keys("ENTER");
  EXPECT_EQ(crit_prompt(e), DeviceAnswer::kRetry);
  // The flag stays cleared for the rest of the test, so the shutdown case below needs ENTER as
  // well.
  config().set_flag(cfg::kMenuNoReturn, false);
  con.keys("\"a\" ENTER");
  EXPECT_THROW(crit_prompt(e), AbortProgram);
  // While shutting down Abort only fails the call.
  program_set_shutting_down(true);
  con.keys("\"a\" ENTER");
  EXPECT_EQ(crit_prompt(e), DeviceAnswer::kFail);
  program_set_shutting_down(false);
}

TEST(DevicePrompt, NoHelpOrShellWhileAsking) {
  ScriptedConsole con;
  // Static, so that the lambda can count into it without a capture.
  static int shells = 0;
  kbd_set_shell_hook([] { ++shells; });
  con.keys("F12 ALT-H \"r\"");
  EXPECT_EQ(crit_prompt({EIO, false, true, "A"}), DeviceAnswer::kRetry);
  EXPECT_EQ(shells, 0);
  // Both switches must be on again once the prompt has returned.
  EXPECT_TRUE(help_enabled);
  EXPECT_TRUE(shell_hotkey_enabled);
}
