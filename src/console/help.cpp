#include "console/help.h"

#include "console/menu.h"

// No help text ships yet, so every topic is missing and the user is told so.
void help_open(std::string_view name) { (void)name; }

void help_show(int topic) {
  (void)topic;
  msg_show("No help available.  Press any key to continue.");
}
