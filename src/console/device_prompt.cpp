#include "console/device_prompt.h"

#include "console/format.h"
#include "console/menu.h"
#include "console/screen.h"

std::string crit_question(const DeviceError& error) {
  const char* text = device_error_text(error.err, error.write);
  // Errors without a device text of their own are named by the general one.
  if (text == nullptr) text = "General failure";
  std::string question;
  if (!error.disk) {
    question = str_printf("%s on device %s", text, error.where);
  } else {
    // A data path without a drive letter names its directory instead of the drive.
    std::string where = error.where.empty() ? std::string("?") : error.where;
    question = str_printf("%s while %sing on drive %s", text, error.write ? "writ" : "read", where);
  }
  question += ".  Abort or Retry? ";
  if (question.size() > 79) {
    // A long directory is cut from the front so the question and its answer still fit the line.
    std::string tail = question.substr(question.size() - 60);
    question = question.substr(0, 16) + "..." + tail;
  }
  return question;
}

DeviceAnswer crit_prompt(const DeviceError& error) {
  ScopedScreenOutput on_screen;
  bool hotkey = shell_hotkey_enabled;
  bool help = help_enabled;
  shell_hotkey_enabled = false;
  help_enabled = false;
  msg_show(crit_question(error));
  char answer = 'R';
  while (pick_char(&answer, "AR") != KEY_ENTER) {
  }
  shell_hotkey_enabled = hotkey;
  help_enabled = help;
  msg_clear();
  attr_normal();
  if (answer == 'R') return DeviceAnswer::kRetry;
  if (!abort_allowed()) return DeviceAnswer::kFail;
  throw AbortProgram{};
}

void crit_install() {
  device_error_set_handler(&crit_prompt);
  break_off();
}

void crit_remove() {
  break_restore();
  device_error_set_handler(nullptr);
}
