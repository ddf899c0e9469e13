#include "frame/program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/config_block.h"
#include "base/format.h"
#include "console/device_prompt.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/help.h"
#include "console/menu.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "console/store_console.h"
#include "frame/menu_tree.h"
#include "frame/statistics.h"
#include "maintain/info_displays.h"
#include "maintain/record_screens.h"
#include "notes/notes_menu.h"
#include "platform/device_error.h"
#include "platform/file.h"
#include "platform/headless_host.h"
#include "platform/host.h"
#include "platform/terminal_host.h"
#include "print/print_destination.h"
#include "store/data_set.h"
#include "store/name_dictionary_screen.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_file.h"

#ifndef QLN_VERSION
#define QLN_VERSION "2.1"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: qln [METHOD [NOMOUSE]]\n"
    "\n"
    "QUILLANE genealogical database, run on the data files of the current directory\n"
    "(or of the configured data path).\n"
    "\n"
    "Arguments:\n"
    "  METHOD    screen method: 0 direct video (default), 1 video services, 2 ANSI console\n"
    "  NOMOUSE   any second argument leaves the mouse off\n"
    "\n"
    "Environment:\n"
    "  QLN              when set, menus act on the digit alone and forms are continuous letter\n"
    "  QLN_TODAY        YYYY-MM-DD: the date reports print as today\n"
    "  QLN_MONO=1       monochrome screen attributes\n"
    "  QLN_ESCDELAY     escape-key timeout in milliseconds (default 25)\n"
    "  QLN_CONFIG_FILE  a 1141-byte configuration image to use instead of the built-in one\n"
    "  QLN_BACKEND      'headless' for the scripted text protocol on stdin/stdout\n"
    "  QLN_PRINTER      printer device or '|command args' spooler pipe\n"
    "  QLN_DRIVE_A...   directory that stands for a drive letter in configured paths\n";

void title_screen() {
  scr_clear();
  auto centred = [](int row, const char* text) {
    scr_goto(row, (80 - static_cast<int>(std::strlen(text))) / 2);
    scr_puts(text);
  };
  centred(11, "Q L N   U T I L I T I E S");
  centred(14, "Release 2.1");
  auto line = [](int row, int col, int count) {
    scr_goto(row, col);
    scr_repeat('-', count);
  };
  line(2, 16, 45);
  line(4, 16, 45);
  scr_goto(3, 16);
  scr_puts("Q U I L L A N E");
  scr_goto(6, 27);
  scr_puts("A GENEALOGICAL MANAGEMENT");
  scr_goto(7, 34);
  scr_puts("SYSTEM FOR");
  scr_goto(8, 32);
  scr_puts("HOME COMPUTERS");
  line(15, 3, 73);
  line(20, 3, 73);
}

void data_disk_prompt() {
  std::string path = config().text(cfg::kDataPath);
  char drive = path.empty() ? '\0' : path[0];
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  if ((drive == 'A' || drive == 'B') && path.size() > 1 && path[1] == ':') {
    std::string text = "Be sure your data disk is in drive x. ";
    text[text.find('x')] = drive;
    msg_wait(text);
  } else {
    msg_wait("");
  }
}

// The record store's failures go to the message line and wait for Return.
void store_message(std::string_view line) { msg_wait(line); }

// A message that fills the message line: "Press <Return>" on the line below, and the wait.
void wait_below_message() {
  scr_clear_line(23);
  scr_goto(23, 0);
  scr_puts(str_printf("Press <%s>", config().text(cfg::kKeyNameReturn)));
  while (kbd_getkey() != KEY_ENTER) {
  }
  msg_clear();
  scr_clear_line(23);
}

void backup_reminder() {
  scr_clear();
  help_topic = 3;
  attr_reverse();
  scr_goto(11, 32);
  scr_puts("BACKUP REMINDER!");
  attr_bold();
  scr_goto(14, 10);
  scr_puts("Please be sure to back up your data disk when you leave QLN.");
  attr_normal();
  scr_beep();
  msg_wait("");
}

}  // namespace

int qln_run(const std::vector<std::string>& args, Host& h) {
  host_set(&h);
  program_set_shutting_down(false);
  if (const char* file = std::getenv("QLN_CONFIG_FILE")) config_load_file(file);
  // The first argument is the screen method; a second one leaves the mouse off.
  if (args.size() > 1) {
    config().set_byte(cfg::kScreenMode,
                      static_cast<std::uint8_t>(std::atoi(args[1].c_str()) & 0xFF));
  }
  bool want_mouse = args.size() <= 2;
  // Chart line characters from the configuration.
  line_chars_load();
  // QLN in the environment: single-key menus, continuous letter-size forms.
  if (std::getenv("QLN") != nullptr) {
    config().set_flag(cfg::kMenuNoReturn, true);
    config().set_byte(cfg::kFormsType, 'C');
    config().set_byte(cfg::kFormsSize, 'L');
  }
  // Message line, console, title screen.
  msg_set(22, attr_bold);
  scr_open();
  kbd_set_help_hook(&help_show);
  kbd_set_shell_hook(&command_shell);
  forms_register_builtin_types();
  name_register_field_types();
  field_format_register_types();
  title_screen();
  // Seven record-file slots, the device-error prompt.
  uinit(kRecordSlots);
  ufile_set_message_sink(&store_message);
  store_console_install();
  pr_startup();
  menu_set_after_handler(&pr_end_job);
  record_screens_set_notes_hook(&notes_after_saving);
  info_set_note_reader(&notes_read_lines);
  crit_install();
  bool reached_menu = false;
  try {
    // The data directory, the mouse, the help file, the data disk, the directory lock and the
    // starting numbers: an Abort here ends the program without the reminder.
    upushdir(config().text(cfg::kDataPath));
    if (want_mouse) mouse_init();
    help_open("frhelp");
    help_topic = 1;
    data_disk_prompt();
    // The data set is locked for this program (or opened read-only) and made whole again.
    const DataSetOpen opened = data_set_open();
    if (opened == DataSetOpen::kRefusedShown) wait_below_message();
    if (opened == DataSetOpen::kRefused || opened == DataSetOpen::kRefusedShown) {
      throw AbortProgram{};
    }
    start_numbers_load();
    help_open("frhelp");
    reached_menu = true;
    try {
      // The main menu, until "Return to System" (or an Abort from anywhere).
      main_menu();
    } catch (const AbortProgram&) {
    }
  } catch (const AbortProgram&) {
  }
  // Nothing may throw from here on: failing calls just fail.
  program_set_shutting_down(true);
  // An open print job ends, an open print file is closed.
  pr_shutdown();
  if (reached_menu) {
    // The orderly shut-down: data files closed, then the backup reminder.
    data_close_all();
    backup_reminder();
  }
  ucloseall();
  upopdir();
  data_set_close();
  ufile_set_message_sink(nullptr);
  ufile_set_console({});
  crit_remove();
  // The mouse and the screen are given back to the terminal.
  mouse_off();
  scr_close();
  return 0;
}

int qln_main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() > 1 && args[1] == "--version") {
    std::printf("qln %s\n", QLN_VERSION);
    return 0;
  }
  const char* backend = std::getenv("QLN_BACKEND");
  if (backend != nullptr && std::strcmp(backend, "headless") == 0) {
    HeadlessHost headless;
    headless.use_protocol(stdin, stdout);
    int code = qln_run(args, headless);
    headless.log_line("EXIT " + std::to_string(code));
    return code;
  }
  std::unique_ptr<Host> terminal = terminal_host_create(args.size() <= 2);
  if (!terminal) return 1;
  return qln_run(args, *terminal);
}
