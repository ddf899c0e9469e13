// The key decoder: turns the bytes a terminal sends into PC keys. It is a push decoder that
// knows no terminal: the host feeds it every byte read and tells it when the escape timeout has
// passed with a partial sequence pending; decoded keys and mouse reports queue up until taken.
//
// Model: ordinary bytes become ASCII keys 0-127 at once (the terminal's erase byte is Backspace,
// 8; the other of 8/127 is 127; NUL is the extended key 3). An ESC starts a sequence; complete
// sequences are looked up in one table (xterm, VT220/rxvt, the Linux console and tmux forms) and
// become extended keys (scan codes); ESC + letter is the Alt-letter; a lone ESC becomes the Esc
// key only when the timeout passes. Sequences that are not in the table are dropped whole, and
// one that runs past kMaxSequenceBytes is dropped and decoding resynchronises. Non-ASCII text
// (UTF-8 characters, stray high bytes) has no PC key: it becomes one kRejected event per
// character, never its low 7 bits. Mouse reports (xterm SGR, and the older X10 form some
// terminals fall back to) become kMouse events with the buttons held after the event.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>

#include "platform/input_event.h"

// How long a partial sequence may wait for its next byte before it counts as typed keys.
inline constexpr int kDefaultEscapeDelayMs = 25;
// Longest sequence kept; a longer one is garbage and is dropped.
inline constexpr std::size_t kMaxSequenceBytes = 32;

// One terminal key sequence (starting with ESC) and the PC key it stands for.
struct KeySequence {
  std::string_view bytes;
  InputKind kind;
  std::uint8_t code;
};

// The sequence table, one line per sequence.
std::span<const KeySequence> key_decoder_sequences();

// The PC Alt scan code of a letter (either case), or 0 for any other byte.
std::uint8_t key_decoder_alt_scan(std::uint8_t letter);

class KeyDecoder {
 public:
  // `erase_byte` is the terminal's erase character (termios VERASE); anything but 8 or 127
  // counts as 127, the usual one.
  explicit KeyDecoder(std::uint8_t erase_byte = 127);

  // Input.
  void feed(std::uint8_t byte);
  void feed(std::string_view bytes);
  // The escape timeout passed with nothing more arriving: a pending lone ESC becomes the Esc
  // key, ESC O the Alt-O key, a partial UTF-8 character a rejection; any other partial sequence
  // is dropped. Does nothing when nothing is pending.
  void timeout();
  // True while a partial sequence waits for more bytes (the host then arms the timeout).
  bool pending() const { return state_ != State::kGround; }

  // Output, in arrival order.
  std::optional<InputEvent> next();
  bool has_event() const { return !ready_.empty(); }

  // Forgets any partial sequence and queued events (after a child program had the terminal).
  void reset();

 private:
  enum class State : std::uint8_t {
    kGround,    // no sequence
    kEscape,    // ESC seen
    kCsi,       // ESC [ and parameters
    kCsiLinux,  // ESC [ [ (Linux console function keys)
    kSs3,       // ESC O and parameters
    kX10Mouse,  // ESC [ M and up to three raw bytes
    kSkip,      // an overlong sequence: dropping until its final byte
    kUtf8,      // inside a multi-byte character
  };

  void ground(std::uint8_t byte);
  void escape(std::uint8_t byte);
  void csi(std::uint8_t byte);
  void ss3(std::uint8_t byte);
  void x10_mouse(std::uint8_t byte);
  void skip(std::uint8_t byte);
  void utf8(std::uint8_t byte);

  // Appends to the sequence; false (and the skip state) when it would grow too long.
  bool append(std::uint8_t byte);
  // The sequence is complete: looks it up and queues its key, or drops it.
  void finish();
  void finish_sgr_mouse();
  // Queues a mouse report of button code `b` (xterm encoding) at the 1-based cell x, y.
  void mouse(int b, int x, int y, bool release);
  void emit(const InputEvent& event) { ready_.push_back(event); }
  void to_ground() {
    state_ = State::kGround;
    length_ = 0;
  }
  std::string_view sequence() const {
    return {reinterpret_cast<const char*>(sequence_.data()), length_};
  }

  std::uint8_t erase_;
  State state_ = State::kGround;
  std::array<std::uint8_t, kMaxSequenceBytes> sequence_{};
  std::size_t length_ = 0;
  int utf8_left_ = 0;         // continuation bytes still expected
  std::uint8_t buttons_ = 0;  // mouse buttons held, as the reports told
  std::deque<InputEvent> ready_;
};
