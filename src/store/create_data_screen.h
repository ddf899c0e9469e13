// "Create Kinvault Data Files" of the System Utilities menu: makes an empty data set in the
// current data directory, after a warning and a question when the directory already holds one.
#pragma once

// The menu handler. Closes the data files, warns when indiv2.dat exists and asks whether to go
// on, creates the files (data_files_create) and waits for Return on the completion message.
void create_data_set();
