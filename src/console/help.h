// Context help: every menu and most screens set help_topic; the help key shows that topic's
// screen over the current one. The help text is read from the program directory.
#pragma once

#include <string_view>

// Makes sure the help index for the text `name` is loaded.
void help_open(std::string_view name);
// Draws the help screen of a topic; the caller waits for the key that closes it.
void help_show(int topic);
