#include "console/device_prompt.h"

#include "base/format.h"
#include "console/menu.h"
#include "console/screen.h"

std::string crit_question(const DeviceError& error) {
  const char* text = device_error_text(error.err, error.write);
  // Errors without a device text of their own are named by the general one.
  if (text == nullptr) text = "General failure";
  constexpr std::string_view kTail = ".  Abort or Retry? ";
  if (!error.disk) return str_printf("%s on device %s", text, error.where) + std::string(kTail);
  // A data path without a drive letter names its directory instead of the drive; a long one
  // keeps its end, so the question and the answer still fit the message line.
  std::string head = str_printf("%s while %sing on drive ", text, error.write ? "writ" : "read");
  std::string where = error.where.empty() ? std::string("?") : error.where;
  std::size_t room = 79 - head.size() - kTail.size();
  if (where.size() > room) where = "..." + where.substr(where.size() - (room - 3));
  return head + where + std::string(kTail);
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
