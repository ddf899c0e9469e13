// The frame's view of the data files: what every menu closes before it waits.
#pragma once

// Closes the five data files (individuals, marriages, names, patron, title).
void data_close_all();
