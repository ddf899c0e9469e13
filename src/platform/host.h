// The machine as the program sees it: a screen to show, keys and mouse events to read, a
// speaker, a clock and child programs. Two implementations exist: the real terminal and the
// headless backend used by tests and scripted runs. Exactly one host is current.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_event.h"
#include "platform/screen_buffer.h"

enum class MouseMode : std::uint8_t { kOff, kClicks, kMotion };

class Host {
 public:
  virtual ~Host() = default;

  // Screen. `present` makes the terminal show `screen`; it is called before every blocking read,
  // wait and child program. `present_poll` is the same from polling loops: it may skip frames
  // so that at most one goes out every 50 ms.
  virtual void present(const ScreenBuffer& screen) = 0;
  virtual void present_poll(const ScreenBuffer& screen) { present(screen); }
  // Shows the whole screen again from scratch (after a child program used the terminal).
  virtual void repaint(const ScreenBuffer& screen) { present(screen); }
  // The attribute bytes of the four named attributes, for hosts that name them.
  virtual void set_attr_names(const AttrNames& names) { (void)names; }

  // Input. With wait, blocks until an event arrives; returns nullopt when the input has ended
  // for good. Without wait, returns nullopt at once when nothing is ready.
  virtual std::optional<InputEvent> read_event(bool wait) = 0;
  // True once the input has ended for good (end of the script, terminal gone).
  virtual bool input_ended() const = 0;
  virtual void set_mouse_mode(MouseMode mode) = 0;
  // Whether a mouse can be used at all on this host.
  virtual bool mouse_available() const = 0;

  // Speaker and clock. `tone` sounds the frequency and returns after `ticks` clock ticks.
  virtual void beep() = 0;
  virtual void tone(int hz, std::uint32_t ticks) = 0;
  // The error beep: the same tone, except that a host whose bell stands in for the speaker
  // rings it without waiting, and a burst of beeps (each within a moment of the one before,
  // as keys typed ahead make them) sounds once.
  virtual void error_tone(int hz, std::uint32_t ticks) { tone(hz, ticks); }
  // The 18.2 Hz tick count; it never goes backwards.
  virtual std::uint32_t ticks() = 0;

  // Child programs: runs argv (never through a shell string) with `env_extra` ("NAME=value")
  // added to its environment, in the working directory `dir` ("" this program's), with the
  // terminal handed over; returns its exit status, or -1 when it could not be started. The
  // screen must be repainted afterwards.
  virtual int run_child(const std::vector<std::string>& argv,
                        const std::vector<std::string>& env_extra, const std::string& dir) = 0;
};

// The current host. REQUIRES: host_set was called with a live host.
Host& host();
// Makes `h` the current host (nullptr: none). The caller keeps ownership.
void host_set(Host* h);
bool host_present();

// Clock ticks per second, as the PC timer counted them.
inline constexpr double kTicksPerSecond = 1193180.0 / 65536.0;
