#include "frame/data_files.h"

// No data file is opened by this release's menus yet, so there is nothing to close.
void data_close_all() {}
