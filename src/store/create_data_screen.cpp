#include "store/create_data_screen.h"

#include <string>

#include "console/menu.h"
#include "console/screen.h"
#include "store/records.h"

namespace {

constexpr std::string_view kHeading = "CREATE KINVAULT DATA FILES";

void show_centred(int row, std::string_view text) {
  scr_goto(row, (80 - static_cast<int>(text.size())) / 2);
  scr_puts(text);
}

// The warning shown before existing data is overwritten.
void show_warning_panel() {
  attr_normal();
  scr_clear();
  std::string rule(kHeading.size(), '-');
  show_centred(5, rule);
  show_centred(6, kHeading);
  show_centred(7, rule);
  attr_bold();
  show_centred(10, "WARNING!");
  attr_normal();
  show_centred(12, "This disk already contains Kinvault data.");
  show_centred(14, "Creating Kinvault data files clears existing data!");
}

}  // namespace

void create_data_set() {
  data_close_all();
  // Anything under the name indiv2.dat counts as data, also a file that cannot be opened.
  bool exists = indiv_open(true) || !u_missing;
  data_close_all();
  if (exists) {
    show_warning_panel();
    if (!ask_yes_no("Do you wish to continue creating the Kinvault data files?")) {
      data_close_all();
      return;
    }
  }
  msg_show("Please wait while Kinvault data is created.");
  if (!data_files_create()) return;
  msg_wait("Kinvault Data File creation complete. ");
}
