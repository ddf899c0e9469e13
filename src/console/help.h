// Context help: every menu and most screens set help_topic; the help key shows that topic's
// screen over the current one. The help text "frhelp" in the program directory is a plain text
// file of screens separated by '~' (screen 0 is the help about help); each screen's first line
// gives the row and column of its window, the lines after it are shown. An index of the screens'
// offsets ("frhelp.NDX" beside it) is rebuilt whenever the text is newer or does not fit it.
#pragma once

#include <string_view>

// Topics 0 to kHelpTopics - 1 have screens; any other topic has no help.
inline constexpr int kHelpTopics = 126;

// Makes sure the help index for the text `name` (at most 8 characters) is loaded, rebuilding
// it from the text when needed.
void help_open(std::string_view name);
// Draws the help screen of a topic over the current screen in a framed window with a shadow, or
// "No help available." on the message line; the caller waits for the key that closes it.
void help_show(int topic);
// True when the loaded index has a screen for `topic`.
bool help_has_topic(int topic);
