// The record store's talk to the user on this console: notices and progress on the message line,
// Break from the keyboard.
#pragma once

#include "store/record_file.h"

// Notices wait on the message line (msg_wait), progress stays on it (msg_show), clearing is
// msg_clear and Break is kbd_break_pressed.
StoreConsole store_console();
// Installs store_console() into the store; returns the previous one.
StoreConsole store_console_install();
