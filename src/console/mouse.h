// The mouse: screens register hot spots (cell rectangles that each stand for a key); while the
// keyboard reader waits, a click inside a spot is delivered as that spot's key. Without a mouse
// every operation does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "base/keys.h"
#include "platform/input_event.h"

// One spot: first row, first column, last row, last column, and the KeyCode it stands for. A
// list ends with a first row of kHotSpotEnd.
struct HotSpot {
  std::uint8_t top = 0;
  std::uint8_t left = 0;
  std::uint8_t bottom = 0;
  std::uint8_t right = 0;
  std::uint8_t key = 0;
};
inline constexpr std::uint8_t kHotSpotEnd = 255;

// A spot list built at run time (menus build theirs).
class HotSpotList {
 public:
  void clear() { spots_.clear(); }
  void add(int top, int left, int bottom, int right, KeyCode key);
  // The list ended by the end marker, for mouse_spots.
  const HotSpot* data();
  std::size_t size() const { return spots_.size(); }

 private:
  std::vector<HotSpot> spots_;
  std::vector<HotSpot> terminated_;
};

// The whole-screen spot standing for Return (message waits and yes/no questions use it).
extern const HotSpot kWholeScreenSpot[];

// Starts the mouse if the host has one.
void mouse_init();
bool mouse_present();
// Makes `spots` the active list (nullptr: none) and shows the pointer.
void mouse_spots(const HotSpot* spots);
// No active list; the pointer hidden.
void mouse_off();
// Besides the active list (clicks), follows the pointer: while it moves with no button held over
// a spot of `spots`, each move is delivered as that spot's key (a display that follows the
// pointer uses KEY_POINTER and reads mouse_row and mouse_col). nullptr stops following;
// mouse_off stops it too.
void mouse_follow(const HotSpot* spots);
// Feeds a mouse event from the host; returns the KeyCode of the spot clicked, or -1. A click
// counts when the button goes down inside a spot and is released; it switches menus to act on
// a single key for the rest of the run.
KeyCode mouse_event(const MouseEvent& event);
// Last known position and buttons (bit 0 left, bit 1 right) and the buttons of the last click.
int mouse_row();
int mouse_col();
std::uint8_t mouse_buttons();
std::uint8_t mouse_click_buttons();
void mouse_save();
void mouse_restore();
// Back to the start state (tests).
void mouse_reset();
