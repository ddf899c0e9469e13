/*
 * Fills the record store's callback set with lambdas that forward to the message line and the
 * keyboard, and installs it on request.
 */
#include "console/store_console.h"

#include "console/menu.h"
#include "console/screen.h"

StoreConsole store_console() {
  return {.notice = [](std::string_view line) { msg_wait(line); },
          .progress = [](std::string_view line) { msg_show(line); },
          .clear = [] { msg_clear(); },
          .break_pressed = [] { return kbd_break_pressed(); }};
}

StoreConsole store_console_install() { return ufile_set_console(store_console()); }
