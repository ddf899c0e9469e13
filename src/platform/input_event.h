// What the keyboard and mouse deliver, in PC terms: a raw key is an ASCII code 0-127 or an
// extended key (a scan code); a mouse event is a cell position and the buttons.
#pragma once

#include <cstdint>

// Standard PC scan codes of the extended keys the decoder produces.
namespace scan {
inline constexpr std::uint8_t kCtrl2 = 3;  // the NUL key
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kAltQ = 16;
inline constexpr std::uint8_t kF1 = 59;
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;  // stands for the Ctrl+both-Shifts shell chord
}  // namespace scan

enum class InputKind : std::uint8_t {
  kKey,       // code is an ASCII value 0-127
  kExtended,  // code is a scan code
  kMouse,     // mouse holds the event
  kRejected,  // input that has no PC key (non-ASCII text): dropped with a beep
};

struct MouseEvent {
  int row = 0;
  int col = 0;
  std::uint8_t buttons = 0;  // bit 0 left, bit 1 right: the buttons held after this event
  bool motion = false;       // the pointer moved without a button change
};

struct InputEvent {
  InputKind kind = InputKind::kKey;
  std::uint8_t code = 0;
  MouseEvent mouse{};

  static InputEvent key(std::uint8_t c) { return {InputKind::kKey, c, {}}; }
  static InputEvent extended(std::uint8_t s) { return {InputKind::kExtended, s, {}}; }
  friend bool operator==(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.code == b.code && a.mouse.row == b.mouse.row &&
           a.mouse.col == b.mouse.col && a.mouse.buttons == b.mouse.buttons &&
           a.mouse.motion == b.mouse.motion;
  }
};
