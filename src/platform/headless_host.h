// The headless backend: a host without a terminal, for tests and scripted runs. Keys come from a
// script; the screen goes out as text frames. It runs in lock step: when the program needs a key
// and none is queued, the host hands the current frame to its feeder and waits for more input.
//
// Two feeders exist. In-process (tests): a callback that may queue more events and returns
// false when the input has ended. Protocol (QLN_BACKEND=headless): "FRAME n", 25 lines of text,
// 25 lines of attribute letters, "CURSOR r c visible shape", "END" on the output stream, then
// one command line from the input stream: KEYS tokens, TTY hex bytes, MOUSE r c left|right|move,
// EOF.
// Log lines "BEEP", "TONE hz ticks", "EXEC argv", "EXIT code" go out as they happen. The clock is
// virtual: nothing sleeps.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

class KeyDecoderBox;

class HeadlessHost : public Host {
 public:
  // Called when a wait finds no input queued; returns false when the input has ended.
  using Feeder = std::function<bool(HeadlessHost& host, const ScreenBuffer& screen)>;

  HeadlessHost();
  ~HeadlessHost() override;

  void set_feeder(Feeder feeder) { feeder_ = std::move(feeder); }
  // A feeder speaking the line protocol over the two streams.
  void use_protocol(std::FILE* in, std::FILE* out);

  // Queues KEYS tokens; false (and nothing queued) on an unknown token, with the reason.
  bool queue_keys(std::string_view tokens, std::string* error = nullptr);
  // Queues terminal bytes that go through the key decoder.
  void queue_tty(std::string_view bytes);
  void queue_event(const InputEvent& event) { queue_.push_back(event); }
  // A click: press and release of the button at a cell (0 left, 1 right).
  void queue_click(int row, int col, int button);
  // The pointer moved to a cell with no button held.
  void queue_move(int row, int col);
  std::size_t queued() const { return queue_.size(); }

  const ScreenBuffer& screen() const { return shown_; }
  const std::vector<std::string>& log() const { return log_; }
  int beeps() const { return beeps_; }
  const AttrNames& attr_names() const { return names_; }
  // Adds a log line (the protocol prints it at once).
  void log_line(std::string line);
  // The frame text of the protocol.
  std::string frame_text(const ScreenBuffer& screen, int number) const;

  // Host
  void present(const ScreenBuffer& screen) override { shown_ = screen; }
  // Frames go out only when the program waits for input, so polls show nothing.
  void present_poll(const ScreenBuffer& screen) override { (void)screen; }
  std::optional<InputEvent> read_event(bool wait) override;
  bool input_ended() const override { return ended_; }
  void set_mouse_mode(MouseMode mode) override { mouse_mode_ = mode; }
  bool mouse_available() const override { return mouse_available_; }
  void set_mouse_available(bool on) { mouse_available_ = on; }
  void beep() override;
  void tone(int hz, std::uint32_t ticks) override;
  std::uint32_t ticks() override { return clock_; }
  int run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env_extra,
                const std::string& dir) override;
  void set_attr_names(const AttrNames& names) override { names_ = names; }
  MouseMode mouse_mode() const { return mouse_mode_; }
  // The status run_child reports (the headless host starts nothing).
  void set_child_status(int status) { child_status_ = status; }

 private:
  bool protocol_feed();

  std::deque<InputEvent> queue_;
  Feeder feeder_;
  ScreenBuffer shown_;
  AttrNames names_{};
  std::vector<std::string> log_;
  int beeps_ = 0;
  bool ended_ = false;
  bool mouse_available_ = true;
  MouseMode mouse_mode_ = MouseMode::kOff;
  std::uint32_t clock_ = 0;
  int child_status_ = 0;
  int frames_ = 0;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::unique_ptr<KeyDecoderBox> decoder_;
};

// Parses KEYS tokens into raw PC key events (see HeadlessHost); false on an unknown token.
bool headless_parse_keys(std::string_view tokens, std::vector<InputEvent>* out, std::string* error);
