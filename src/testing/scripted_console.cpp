/*
 * Puts a headless host under the console code, so that a test can feed input and read the result.
 * Construction resets shared state, installs the host, then opens the screen and the mouse. Input
 * methods queue on the host; reading methods take the screen buffer or the host's own records.
 */
#include "testing/scripted_console.h"

#include <gtest/gtest.h>

#include "base/config_block.h"
#include "console/menu.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "console/store_console.h"
#include "platform/headless_host.h"

namespace {
// The methods reach the host through this one pointer, so only one ScriptedConsole may exist at a
// time.
HeadlessHost* g_host = nullptr;
}

ScriptedConsole::ScriptedConsole(int screen_mode) {
  console_reset();
  config_reset();
  mouse_reset();
  g_host = new HeadlessHost();
  host_set(g_host);
  // Set between the configuration reset and scr_open, so the screen opens in the requested mode.
  config().set_byte(cfg::kScreenMode, static_cast<std::uint8_t>(screen_mode));
  msg_set(22, attr_bold);
  scr_open();
  store_console_install();
  mouse_init();
}

ScriptedConsole::~ScriptedConsole() {
  ufile_set_console({});
  // Detached before deletion, so the platform layer keeps no dangling pointer.
  host_set(nullptr);
  delete g_host;
  g_host = nullptr;
  console_reset();
  mouse_reset();
}

void ScriptedConsole::keys(std::string_view script) {
  std::string error;
  // Records a failure without ending the test; later statements still run.
  if (!g_host->queue_keys(script, &error)) ADD_FAILURE() << "bad key script: " << error;
}

void ScriptedConsole::tty(std::string_view bytes) { g_host->queue_tty(bytes); }

void ScriptedConsole::click(int row, int col, int button) { g_host->queue_click(row, col, button); }
void ScriptedConsole::move(int row, int col) { g_host->queue_move(row, col); }

std::size_t ScriptedConsole::keys_left() const { return g_host->queued(); }

std::string ScriptedConsole::screen() const { return scr_buffer().to_text(); }

std::string ScriptedConsole::row(int r) const {
  std::string text = scr_buffer().row_text(r);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string ScriptedConsole::attrs() const { return scr_buffer().attr_text(attr_names()); }
int ScriptedConsole::cursor_row() const { return scr_buffer().cursor_row; }
int ScriptedConsole::cursor_col() const { return scr_buffer().cursor_col; }
bool ScriptedConsole::cursor_visible() const { return scr_buffer().cursor_visible; }
const std::vector<std::string>& ScriptedConsole::log() const { return g_host->log(); }
int ScriptedConsole::beeps() const { return g_host->beeps(); }
