// Statistics and the command shell. "Statistics" shows the free space of the data disk, the
// work memory the program can have, and for each data file its record count, size and time of
// its last change. The command shell (F12, the Ctrl+both-Shifts key of a PC) lets the user
// work at the command line at any moment the program waits for a key, and come back to the
// same screen.
#pragma once

#include <cstdint>
#include <string>

// "Statistics" (System Utilities).
void statistics();

// Runs the user's shell ($SHELL, else /bin/sh) with a prompt that says how to come back, and
// redraws the screen afterwards. Installed as the console's shell hook.
void command_shell();

// One file's line of the statistics screen.
struct FileStatistics {
  std::uint32_t records = 0;
  std::int64_t size = 0;
  std::string modified;  // "Wed Jan 02 10:11:12 2026"
};
