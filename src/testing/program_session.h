// The whole program in-process, driven like a person at the keyboard: QLN runs on a thread of
// its own against the headless host, in lock step with the test. Each keys() call types the keys
// and returns once the program waits for more input (or has ended); the screen is then the one
// the user would see. Each test runs in its own process, so process-wide state starts fresh.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/headless_host.h"

class ProgramSession {
 public:
  // Runs in `dir` (the data directory), or in a fresh empty directory when it is empty.
  explicit ProgramSession(std::vector<std::string> args = {"qln"}, std::string dir = "");
  ~ProgramSession();
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  // Types KEYS tokens (see HeadlessHost) and waits until the program wants more.
  void keys(std::string_view script);
  // Ends the input; the program shuts down as it does at the end of a script. Waits for the end.
  void end_input();

  std::string screen() const;
  std::string row(int r) const;
  std::string attrs() const;
  int cursor_row() const;
  int cursor_col() const;
  bool ended() const;
  int exit_code() const;
  std::vector<std::string> log() const;
  HeadlessHost& host() { return host_; }
  const std::string& dir() const { return dir_; }

 private:
  void wait_for_program(std::unique_lock<std::mutex>& lock);

  std::string dir_;
  HeadlessHost host_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<InputEvent> pending_;
  bool has_pending_ = false;
  bool waiting_ = false;  // the program waits for input
  bool eof_ = false;
  bool ended_ = false;
  int exit_code_ = -1;
  std::thread thread_;
};
