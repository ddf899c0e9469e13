// The host on a real terminal: the screen goes out through the renderer, keys and mouse reports
// come in through the key decoder, the speaker is the Linux console's (or the terminal bell),
// the clock is the monotonic clock, and child programs get the terminal in its own modes.
//
// A terminal of at least 80x25 shows the screen at its top left; a smaller one shows only a
// one-line notice until it grows, and every resize repaints in full. Non-ASCII input rings the
// bell and is never passed on. Input that ends (end of file, a read error, a hang-up) ends for
// good: read_event returns nullopt from then on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/key_decoder.h"
#include "platform/renderer.h"
#include "platform/terminal.h"

inline constexpr const char* kTerminalTooSmall =
    "QLN needs a terminal of at least 80 columns and 25 rows.";

class TerminalHost : public Host {
 public:
  // Takes the terminal on `in_fd`/`out_fd`; check ok(). The mouse is offered only when
  // `want_mouse` is set, input is a terminal and the terminal is not dumb.
  TerminalHost(int in_fd, int out_fd, const TerminalTraits& traits, bool want_mouse);
  ~TerminalHost() override;

  bool ok() const { return terminal_.ok(); }

  void present(const ScreenBuffer& screen) override;
  void present_poll(const ScreenBuffer& screen) override;

  std::optional<InputEvent> read_event(bool wait) override;
  bool input_ended() const override { return ended_; }
  void set_mouse_mode(MouseMode mode) override;
  bool mouse_available() const override { return mouse_available_; }

  void beep() override;
  void tone(int hz, std::uint32_t ticks) override;
  void error_tone(int hz, std::uint32_t ticks) override;
  std::uint32_t ticks() override;

  int run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env_extra,
                const std::string& dir) override;

 private:
  // Shows `last_` (or the too-small notice) on the terminal.
  void paint();
  void handle_resize();
  // The terminal is smaller than the screen: the notice shows instead.
  bool too_small() const;
  // The next decoded event worth returning: rejections ring the bell and are dropped, mouse
  // reports are dropped while the mouse is off and kept inside the 80x25 screen.
  std::optional<InputEvent> take_decoded();
  // The bell, at most a few times a second.
  void ring();

  TerminalTraits traits_;
  Terminal terminal_;
  Renderer renderer_;
  KeyDecoder decoder_;
  ScreenBuffer last_;
  bool have_last_ = false;
  std::string out_;
  std::optional<TerminalSize> size_;
  bool notice_shown_ = false;
  bool ended_ = false;
  bool mouse_available_ = false;
  MouseMode mouse_mode_ = MouseMode::kOff;
  std::int64_t escape_deadline_ns_ = 0;
  std::int64_t last_frame_ns_ = 0;
  // When a look for input without waiting last found none: the next look within
  // kIdlePollIntervalNs finds none without asking the terminal again.
  std::int64_t last_idle_poll_ns_ = 0;
  std::int64_t last_bell_ns_ = 0;
  std::int64_t last_error_tone_ns_ = 0;
  std::int64_t start_ns_ = 0;
};

// The host for the program's own terminal (standard input and output). Returns nullptr, after a
// message on standard error, when they are not a terminal.
std::unique_ptr<Host> terminal_host_create(bool want_mouse);
