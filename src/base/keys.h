// KeyCodes: what every key press becomes after the configuration's key map. Printable ASCII
// 32-126 are themselves; editing and function keys are 128 and up; 0 is a key without meaning
// (menus and prompts ignore it).
#pragma once

using KeyCode = int;

inline constexpr KeyCode KEY_NONE = 0;
inline constexpr KeyCode KEY_ENTER = 128;
inline constexpr KeyCode KEY_PREV = 129;
inline constexpr KeyCode KEY_ESC = 130;
inline constexpr KeyCode KEY_HOME = 131;
inline constexpr KeyCode KEY_END = 132;
inline constexpr KeyCode KEY_FIRST = 135;
inline constexpr KeyCode KEY_LAST = 136;
inline constexpr KeyCode KEY_UP = 137;
inline constexpr KeyCode KEY_DOWN = 138;
inline constexpr KeyCode KEY_PGUP = 139;
inline constexpr KeyCode KEY_PGDN = 140;
inline constexpr KeyCode KEY_INS = 141;
inline constexpr KeyCode KEY_DEL = 142;
inline constexpr KeyCode KEY_BACKSPACE = 143;
inline constexpr KeyCode KEY_LEFT = 144;
inline constexpr KeyCode KEY_RIGHT = 145;
inline constexpr KeyCode KEY_LEFT8 = 146;
inline constexpr KeyCode KEY_RIGHT8 = 147;
inline constexpr KeyCode KEY_F7 = 150;
inline constexpr KeyCode KEY_F10 = 151;
inline constexpr KeyCode KEY_WORD_RIGHT = 152;
inline constexpr KeyCode KEY_WORD_LEFT = 153;
inline constexpr KeyCode KEY_F4 = 155;
inline constexpr KeyCode KEY_F3 = 156;
inline constexpr KeyCode KEY_ALT_L = 157;
inline constexpr KeyCode KEY_ALT_R = 159;
inline constexpr KeyCode KEY_ALT_M = 160;
inline constexpr KeyCode KEY_ALT_C = 161;
inline constexpr KeyCode KEY_ALT_D = 162;
inline constexpr KeyCode KEY_QUIT = 163;
inline constexpr KeyCode KEY_SAVE = 164;
inline constexpr KeyCode KEY_HELP = 166;
inline constexpr KeyCode KEY_RUBOUT = 167;
inline constexpr KeyCode KEY_F8 = 168;
inline constexpr KeyCode KEY_LOOKUP = 169;
inline constexpr KeyCode KEY_BREAK = 172;
// Not a key: the mouse pointer moved over a spot of the list a display follows (mouse_follow).
inline constexpr KeyCode KEY_POINTER = 173;
