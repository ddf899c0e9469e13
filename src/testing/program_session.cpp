/*
 * Runs the whole program on a second thread and hands it keys in lock step with the test. The
 * feeder, called on the program's thread when it wants input, blocks there until keys() or
 * end_input() wakes it; the test's thread in turn sleeps until the program waits again or has
 * ended. One mutex and one condition variable guard the flags both sides share.
 */
#include "testing/program_session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "base/config_block.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "frame/program.h"
#include "platform/device_error.h"
#include "platform/file.h"
#include "store/journal.h"
#include "store/record_file.h"
#include "testing/test_support.h"

ProgramSession::ProgramSession(std::vector<std::string> args, std::string dir)
    : dir_(dir.empty() ? test_make_temp_dir() : std::move(dir)) {
  if (chdir(dir_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir_;
  // A kill loses nothing the kernel holds: sessions need no syncs to the disk.
  journal_set_durable(false);
  host_.set_feeder([this](HeadlessHost& h, const ScreenBuffer&) {
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return has_pending_ || eof_; });
    waiting_ = false;
    // Keys are looked at before the end of input, so any still pending are delivered first.
    // Returning false tells the host that no more will come.
    if (has_pending_) {
      for (const InputEvent& ev : pending_) h.queue_event(ev);
      pending_.clear();
      has_pending_ = false;
      return true;
    }
    return false;
  });
  thread_ = std::thread([this, args] {
    // Stays -1 as the exit code if AbortProgram gets out of qln_run.
    int code = -1;
    try {
      code = qln_run(args, host_);
    } catch (const AbortProgram&) {
      ADD_FAILURE() << "AbortProgram escaped the program";
    }
    std::lock_guard<std::mutex> lock(mutex_);
    exit_code_ = code;
    ended_ = true;
    cv_.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex_);
  wait_for_program(lock);
}

ProgramSession::~ProgramSession() {
  end_input();
  // The thread must be finished before the resets below, since the program uses that process-wide
  // state while it runs.
  if (thread_.joinable()) thread_.join();
  // The next session in this process starts from the delivered state.
  config_reset();
  console_reset();
  mouse_reset();
  file_faults_clear();
  ucloseall();
  usetdir("");
}

void ProgramSession::wait_for_program(std::unique_lock<std::mutex>& lock) {
  // waiting_ alone is not enough: just after keys() has added events it is still true from the
  // previous wait, until the feeder wakes. Without the check on has_pending_, keys() would return
  // before the program had seen them.
  cv_.wait(lock, [this] { return (waiting_ && !has_pending_) || ended_; });
}

void ProgramSession::keys(std::string_view script) {
  std::vector<InputEvent> events;
  std::string error;
  if (!headless_parse_keys(script, &events, &error)) {
    ADD_FAILURE() << "bad key script: " << error;
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (ended_) {
    ADD_FAILURE() << "the program has ended; keys not typed: " << script;
    return;
  }
  pending_.insert(pending_.end(), events.begin(), events.end());
  has_pending_ = true;
  cv_.notify_all();
  wait_for_program(lock);
}

void ProgramSession::end_input() {
  std::unique_lock<std::mutex> lock(mutex_);
  // eof_ is never cleared, so every later wait for input also ends at once and the program can
  // unwind through nested prompts. A second call returns immediately, because ended_ stays true.
  eof_ = true;
  cv_.notify_all();
  cv_.wait(lock, [this] { return ended_; });
}

std::string ProgramSession::screen() const {
  // The program draws without holding this mutex. The picture stands still because keys() and the
  // constructor return only when the program is blocked in the feeder or has ended.
  std::lock_guard<std::mutex> lock(mutex_);
  return host_.screen().to_text();
}

std::string ProgramSession::row(int r) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text = host_.screen().row_text(r);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string ProgramSession::attrs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return host_.screen().attr_text(host_.attr_names());
}

int ProgramSession::cursor_row() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return host_.screen().cursor_row;
}

int ProgramSession::cursor_col() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return host_.screen().cursor_col;
}

bool ProgramSession::ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

int ProgramSession::exit_code() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return exit_code_;
}

std::vector<std::string> ProgramSession::log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return host_.log();
}
