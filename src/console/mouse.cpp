/*
 * Turns pointer events into key codes by looking up the pointer's cell in lists of rectangles. All
 * state sits in g_mouse; mouse_spots, mouse_follow and mouse_event do nothing until mouse_init has
 * found a mouse. mouse_event records position and buttons, answers moves from the follow list, and
 * pairs a press with its release for the active list. mouse_save and mouse_restore set both lists
 * aside around an overlay.
 */
#include "console/mouse.h"

#include "base/config_block.h"
#include "platform/host.h"

namespace {

struct MouseState {
  bool present = false;
  const HotSpot* active = nullptr;
  const HotSpot* follow = nullptr;  // pointer moves over these spots are delivered as keys
  int row = 0;
  int col = 0;
  std::uint8_t buttons = 0;
  std::uint8_t click_buttons = 0;
  int pressed_key = -1;  // the spot under the button that went down
  bool saved = false;
  const HotSpot* saved_active = nullptr;
  const HotSpot* saved_follow = nullptr;
};

MouseState g_mouse;

const HotSpot* find_spot(const HotSpot* list, int row, int col) {
  // All four edges are inclusive and the first match wins, so where spots overlap the earlier one
  // in the list is taken.
  for (const HotSpot* s = list; s != nullptr && s->top != kHotSpotEnd; ++s) {
    if (s->top <= row && row <= s->bottom && s->left <= col && col <= s->right) return s;
  }
  return nullptr;
}

}  // namespace

const HotSpot kWholeScreenSpot[] = {{0, 0, 24, 79, static_cast<std::uint8_t>(KEY_ENTER)},
                                    {kHotSpotEnd, 0, 0, 0, 0}};

void HotSpotList::add(int top, int left, int bottom, int right, KeyCode key) {
  // Stops at 254 because 255 in `top` is kHotSpotEnd: a larger row would end the list early.
  auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 254 ? 254 : v)); };
  spots_.push_back(
      {clamp(top), clamp(left), clamp(bottom), clamp(right), static_cast<std::uint8_t>(key)});
}

// Works on a copy, so add can go on afterwards; the pointer holds until the next data call or the
// end of this object.
const HotSpot* HotSpotList::data() {
  terminated_ = spots_;
  terminated_.push_back({kHotSpotEnd, 0, 0, 0, 0});
  return terminated_.data();
}

void mouse_init() {
  g_mouse = MouseState{};
  g_mouse.present = host_present() && host().mouse_available();
}

bool mouse_present() { return g_mouse.present; }

void mouse_spots(const HotSpot* spots) {
  if (!g_mouse.present) return;
  g_mouse.active = spots;
  host().set_mouse_mode(g_mouse.follow != nullptr ? MouseMode::kMotion : MouseMode::kClicks);
}

void mouse_off() {
  if (!g_mouse.present) return;
  g_mouse.active = nullptr;
  g_mouse.follow = nullptr;
  g_mouse.pressed_key = -1;
  host().set_mouse_mode(MouseMode::kOff);
}

void mouse_follow(const HotSpot* spots) {
  if (!g_mouse.present) return;
  g_mouse.follow = spots;
  host().set_mouse_mode(spots != nullptr ? MouseMode::kMotion : MouseMode::kClicks);
}

KeyCode mouse_event(const MouseEvent& event) {
  if (!g_mouse.present) return -1;
  g_mouse.row = event.row;
  g_mouse.col = event.col;
  std::uint8_t before = g_mouse.buttons;
  g_mouse.buttons = event.buttons;
  if (g_mouse.follow != nullptr && event.buttons == 0 && before == 0) {
    const HotSpot* s = find_spot(g_mouse.follow, event.row, event.col);
    return s ? s->key : -1;
  }
  if (g_mouse.active == nullptr) return -1;
  // Only a button that was up before counts as a press: 1 to 3 gives 3 & ~1 = 2, a new press,
  // while 3 to 1 gives 0.
  if (event.buttons != 0 && (event.buttons & ~before) != 0) {
    const HotSpot* s = find_spot(g_mouse.active, event.row, event.col);
    g_mouse.pressed_key = s ? s->key : -1;
    g_mouse.click_buttons = event.buttons;
    return -1;
  }
  // Where the release happens is not checked; the key was fixed at the press.
  if (event.buttons == 0 && before != 0 && g_mouse.pressed_key >= 0) {
    KeyCode key = g_mouse.pressed_key;
    g_mouse.pressed_key = -1;
    config().set_flag(cfg::kMenuNoReturn, true);
    return key;
  }
  return -1;
}

int mouse_row() { return g_mouse.row; }
int mouse_col() { return g_mouse.col; }
std::uint8_t mouse_buttons() { return g_mouse.buttons; }
std::uint8_t mouse_click_buttons() { return g_mouse.click_buttons; }

void mouse_save() {
  if (!g_mouse.present || g_mouse.saved) return;
  g_mouse.saved = true;
  g_mouse.saved_active = g_mouse.active;
  g_mouse.saved_follow = g_mouse.follow;
  mouse_off();
}

void mouse_restore() {
  if (!g_mouse.present || !g_mouse.saved) return;
  g_mouse.saved = false;
  // A display that followed the pointer follows it again.
  if (g_mouse.saved_follow != nullptr) mouse_follow(g_mouse.saved_follow);
  // Runs after mouse_follow, so mouse_spots sees the restored follow list and keeps motion
  // reporting on.
  if (g_mouse.saved_active != nullptr) mouse_spots(g_mouse.saved_active);
}

void mouse_reset() { g_mouse = MouseState{}; }
