// "Temporarily Change Configuration": two fill-in screens over a copy of the configuration
// block. A screen saved with F1 is copied into the block and takes effect at once (the data
// directory, the console and its colours, the help index, the starting numbers; the print
// margin and the line characters); nothing is ever written to the program file, so the changes
// last until the program ends.
#pragma once

#include <string_view>

// The handler of the System Utilities entry.
void config_change();

// Makes `dir` the data directory, as the start-up does: the new directory's lock is taken first
// (refused, with the lock message, while another program holds it), its journal is played back
// and its reserved records reclaimed, then the old directory's lock is given up. True when the
// new directory is in use (perhaps read-only); false when it was refused and the old one is
// still the data directory.
bool data_directory_change(std::string_view dir);
