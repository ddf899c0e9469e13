/*
 * Offers the form files by title and prints the chosen one, round after round, until the choice is
 * not a form. The list is gathered once by forms_menu, while print_form reads the chosen file
 * afresh each time.
 */
#include "focus/user_forms_screen.h"

#include <string>
#include <vector>

#include "console/help.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/screen.h"
#include "focus/user_forms.h"
#include "print/page_control.h"
#include "print/print_destination.h"
#include "store/records.h"

void print_form(std::string_view name) {
  msg_show("How many copies?");
  scr_goto(msg_row(), 17);
  long copies = edit_number_at_cursor(2);
  msg_clear();
  if (copies <= 0) copies = 1;
  if (!pr_begin()) return;
  msg_show("Printing...");
  FormText form;
  // A failed read, a break or a send failure still goes on to pr_end_job.
  if (form_read(name, &form)) (void)form_send(form, static_cast<int>(copies));
  msg_clear();
  pr_end_job();
}

void forms_menu() {
  data_close_all();
  msg_show("Searching for forms...");
  const std::vector<FormFile> forms = forms_list();
  msg_clear();
  if (forms.empty()) {
    msg_wait("No forms found for printing.");
    return;
  }
  // The items point into the titles held by forms, which must not change while the menu runs.
  std::vector<const char*> items;
  for (const FormFile& f : forms) items.push_back(f.title.c_str());
  items.push_back("Return to Printed Reports Menu");
  items.push_back(nullptr);
  for (;;) {
    const int choice =
        menu_pick(items.data(), "PRINT USER-DEFINED FORMS", "Which form do you want to print?", 28);
    // Choices count from 1: with 3 forms, 4 is the return entry and leaves.
    if (choice <= 0 || static_cast<std::size_t>(choice) > forms.size()) return;
    print_form(forms[static_cast<std::size_t>(choice) - 1].name);
  }
}
