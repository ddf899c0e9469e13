// What the printing tests share: a stand-in user who answers each wait for a key with the next
// scripted answer and notes the message line at that moment, and a fixture with a fresh
// printing state, a scratch directory and a printer that is a plain file in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "console/field_types.h"
#include "console/screen.h"
#include "platform/headless_host.h"
#include "platform/printer_port.h"
#include "print/page_image.h"
#include "print/print_destination.h"
#include "store/record_file.h"
#include "testing/scripted_console.h"
#include "testing/test_support.h"

class ScriptedUser {
 public:
  ScriptedUser() {
    host_.set_feeder([this](HeadlessHost& h, const ScreenBuffer& screen) {
      std::string line = screen.row_text(22);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      waits.push_back(line);
      if (answers_.empty()) return false;
      std::string next = answers_.front();
      answers_.pop_front();
      if (on_answer) on_answer(waits.size());
      return h.queue_keys(next);
    });
    host_set(&host_);
  }
  ~ScriptedUser() { host_set(nullptr); }
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  // The key tokens typed at the next waits, one entry per wait.
  void answer(std::vector<std::string> answers) {
    for (std::string& a : answers) answers_.push_back(std::move(a));
  }
  std::size_t answers_left() const { return answers_.size(); }
  // Keys typed ahead now, seen by the next read or poll of the keyboard.
  void press(std::string_view keys) { host_.queue_keys(keys); }
  int beeps() const { return host_.beeps(); }

  // The message line at every wait so far.
  std::vector<std::string> waits;
  // Called before an answer is given, with the number of the wait (from 1).
  std::function<void(std::size_t)> on_answer;

 private:
  HeadlessHost host_;
  std::deque<std::string> answers_;
};

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_make_temp_dir() + "/";
    console_ = std::make_unique<ScriptedConsole>();
    user_ = std::make_unique<ScriptedUser>();
    uinit(kRecordSlots);
    store_messages().clear();
    ufile_set_message_sink([](std::string_view line) { store_messages().emplace_back(line); });
    forms_register_builtin_types();
    // The control files shipped with the program, wherever the test runs.
    config().set_text(cfg::kProgramPath, test_source_dir() + "/share/");
    pr_reset();
    printer_ = dir_ + "printer";
    std::ofstream(printer_).flush();
    ::setenv("QLN_PRINTER", printer_.c_str(), 1);
  }
  void TearDown() override {
    pr_reset();
    pr_release();
    ucloseall();
    ufile_set_message_sink(nullptr);
    user_.reset();
    console_.reset();
    std::filesystem::remove_all(dir_);
  }

  static std::vector<std::string>& store_messages() {
    static std::vector<std::string> lines;
    return lines;
  }

  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A file shipped in share/.
  static std::string share_file(const std::string& name) {
    return read_file(test_source_dir() + "/share/" + name);
  }

  // Makes the destination a disk file `name` in the scratch directory.
  void print_to_disk(const std::string& name) {
    pr_set_print_file(dir_, name);
    user_->answer({"\"2\"", "F1"});
    set_print_destination();
    ASSERT_EQ(pr_destination(), PrintDestinationKind::kDiskFile);
  }

  // Composes rows of text into a fresh page; '*' in `bold` marks the bold cells of each row.
  void compose(int lines, int columns, const std::vector<std::string>& rows,
               const std::vector<std::string>& bold = {}) {
    ASSERT_TRUE(pr_size(lines, columns));
    pr_compose_on();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const bool b = r < bold.size() && c < bold[r].size() && bold[r][c] == '*';
        if (b) {
          attr_bold();
        } else {
          attr_normal();
        }
        scr_goto(static_cast<int>(r), static_cast<int>(c));
        scr_putc(static_cast<unsigned char>(rows[r][c]));
      }
    }
    attr_normal();
    pr_compose_off();
  }

  std::string dir_;
  std::string printer_;
  std::unique_ptr<ScriptedConsole> console_;
  std::unique_ptr<ScriptedUser> user_;
};
