#include "platform/key_decoder.h"

namespace {

constexpr std::uint8_t kEsc = 0x1B;

constexpr KeySequence ext(std::string_view bytes, std::uint8_t scan_code) {
  return {bytes, InputKind::kExtended, scan_code};
}
constexpr KeySequence key(std::string_view bytes, std::uint8_t ascii) {
  return {bytes, InputKind::kKey, ascii};
}

// Every form of every key the terminals in use send, one line each.
constexpr KeySequence kSequences[] = {
    // F1-F4: xterm (SS3), VT220/rxvt, Linux console.
    ext("\x1bOP", scan::kF1),
    ext("\x1bOQ", scan::kF1 + 1),
    ext("\x1bOR", scan::kF1 + 2),
    ext("\x1bOS", scan::kF1 + 3),
    ext("\x1b[11~", scan::kF1),
    ext("\x1b[12~", scan::kF1 + 1),
    ext("\x1b[13~", scan::kF1 + 2),
    ext("\x1b[14~", scan::kF1 + 3),
    ext("\x1b[[A", scan::kF1),
    ext("\x1b[[B", scan::kF1 + 1),
    ext("\x1b[[C", scan::kF1 + 2),
    ext("\x1b[[D", scan::kF1 + 3),
    // F5-F10.
    ext("\x1b[15~", scan::kF1 + 4),
    ext("\x1b[[E", scan::kF1 + 4),
    ext("\x1b[17~", scan::kF1 + 5),
    ext("\x1b[18~", scan::kF1 + 6),
    ext("\x1b[19~", scan::kF1 + 7),
    ext("\x1b[20~", scan::kF1 + 8),
    ext("\x1b[21~", scan::kF10),
    // F11, and F12, which stands for the shell chord.
    ext("\x1b[23~", scan::kF11),
    ext("\x1b[24~", scan::kF12),
    // Arrows, normal and application cursor mode.
    ext("\x1b[A", scan::kUp),
    ext("\x1b[B", scan::kDown),
    ext("\x1b[C", scan::kRight),
    ext("\x1b[D", scan::kLeft),
    ext("\x1bOA", scan::kUp),
    ext("\x1bOB", scan::kDown),
    ext("\x1bOC", scan::kRight),
    ext("\x1bOD", scan::kLeft),
    // Home and End in all their forms.
    ext("\x1b[H", scan::kHome),
    ext("\x1bOH", scan::kHome),
    ext("\x1b[1~", scan::kHome),
    ext("\x1b[7~", scan::kHome),
    ext("\x1b[F", scan::kEnd),
    ext("\x1bOF", scan::kEnd),
    ext("\x1b[4~", scan::kEnd),
    ext("\x1b[8~", scan::kEnd),
    // The editing block.
    ext("\x1b[5~", scan::kPgUp),
    ext("\x1b[6~", scan::kPgDn),
    ext("\x1b[2~", scan::kIns),
    ext("\x1b[3~", scan::kDel),
    // Control-modified keys: xterm, then rxvt.
    ext("\x1b[1;5D", scan::kCtrlLeft),
    ext("\x1b[1;5C", scan::kCtrlRight),
    ext("\x1bOd", scan::kCtrlLeft),
    ext("\x1bOc", scan::kCtrlRight),
    ext("\x1b[1;5H", scan::kCtrlHome),
    ext("\x1b[1;5F", scan::kCtrlEnd),
    ext("\x1b[1;5~", scan::kCtrlHome),
    ext("\x1b[4;5~", scan::kCtrlEnd),
    ext("\x1b[7^", scan::kCtrlHome),
    ext("\x1b[8^", scan::kCtrlEnd),
    ext("\x1b[Z", scan::kShiftTab),
    // The keypad Enter in application keypad mode is Return.
    key("\x1bOM", 13),
};

// PC Alt scan codes of the letters A-Z.
constexpr std::uint8_t kAltScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

constexpr bool is_parameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
constexpr bool is_intermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
constexpr bool is_final(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// Mouse coordinates are capped while parsing so that no report can overflow.
constexpr int kCoordinateCap = 10000;

}  // namespace

std::span<const KeySequence> key_decoder_sequences() { return kSequences; }

std::uint8_t key_decoder_alt_scan(std::uint8_t letter) {
  if (letter >= 'a' && letter <= 'z') return kAltScan[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kAltScan[letter - 'A'];
  return 0;
}

KeyDecoder::KeyDecoder(std::uint8_t erase_byte) : erase_(erase_byte == 8 ? 8 : 127) {}

void KeyDecoder::feed(std::string_view bytes) {
  for (char c : bytes) feed(static_cast<std::uint8_t>(c));
}

void KeyDecoder::feed(std::uint8_t byte) {
  switch (state_) {
    case State::kGround:
      ground(byte);
      break;
    case State::kEscape:
      escape(byte);
      break;
    case State::kCsi:
    case State::kCsiLinux:
      csi(byte);
      break;
    case State::kSs3:
      ss3(byte);
      break;
    case State::kX10Mouse:
      x10_mouse(byte);
      break;
    case State::kSkip:
      skip(byte);
      break;
    case State::kUtf8:
      utf8(byte);
      break;
  }
}

void KeyDecoder::ground(std::uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    sequence_[0] = byte;
    length_ = 1;
  } else if (byte == 0) {
    emit(InputEvent::extended(scan::kCtrl2));
  } else if (byte == erase_) {
    emit(InputEvent::key(8));
  } else if (byte == 8 || byte == 127) {
    emit(InputEvent::key(127));
  } else if (byte < 0x80) {
    emit(InputEvent::key(byte));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    // The lead byte of a multi-byte character: the whole character is one rejection.
    utf8_left_ = byte <= 0xDF ? 1 : byte <= 0xEF ? 2 : 3;
    state_ = State::kUtf8;
  } else {
    emit({InputKind::kRejected, 0, {}});
  }
}

void KeyDecoder::utf8(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0xBF) {
    if (--utf8_left_ == 0) {
      emit({InputKind::kRejected, 0, {}});
      to_ground();
    }
    return;
  }
  // A cut-off character: reject what came, then decode the byte afresh.
  emit({InputKind::kRejected, 0, {}});
  to_ground();
  ground(byte);
}

void KeyDecoder::escape(std::uint8_t byte) {
  if (byte == kEsc) {
    // ESC ESC: the first is the Esc key, the second may start a sequence.
    emit(InputEvent::key(27));
    return;
  }
  if (byte == '[') {
    append(byte);
    state_ = State::kCsi;
    return;
  }
  if (byte == 'O') {
    append(byte);
    state_ = State::kSs3;
    return;
  }
  if (std::uint8_t alt = key_decoder_alt_scan(byte); alt != 0) {
    emit(InputEvent::extended(alt));
    to_ground();
    return;
  }
  // Esc typed just before another key.
  emit(InputEvent::key(27));
  to_ground();
  ground(byte);
}

void KeyDecoder::csi(std::uint8_t byte) {
  if (state_ == State::kCsi && length_ == 2) {
    if (byte == '[') {
      append(byte);
      state_ = State::kCsiLinux;
      return;
    }
    if (byte == 'M') {
      // X10 mouse report: three raw bytes follow.
      append(byte);
      state_ = State::kX10Mouse;
      return;
    }
  }
  if (state_ == State::kCsiLinux) {
    // ESC [ [ takes exactly one more byte.
    if (is_final(byte)) {
      append(byte);
      finish();
    } else {
      to_ground();
      ground(byte);
    }
    return;
  }
  if (is_parameter(byte) || is_intermediate(byte)) {
    // rxvt ends its shifted editing keys with '$' (ESC [ 2 $): take it as their final byte so
    // that the next key is not swallowed.
    if (byte == '$' && length_ > 2 && is_parameter(sequence_[length_ - 1])) {
      to_ground();
      return;
    }
    append(byte);
    return;
  }
  if (is_final(byte)) {
    if (append(byte)) finish();
    return;
  }
  // A control or non-ASCII byte cannot be part of a sequence: the sequence was cut off.
  to_ground();
  ground(byte);
}

void KeyDecoder::ss3(std::uint8_t byte) {
  if (is_parameter(byte)) {
    append(byte);
    return;
  }
  if (is_final(byte)) {
    if (append(byte)) finish();
    return;
  }
  if (length_ == 2) emit(InputEvent::extended(key_decoder_alt_scan('O')));
  to_ground();
  ground(byte);
}

void KeyDecoder::x10_mouse(std::uint8_t byte) {
  append(byte);
  if (length_ < 6) return;
  int b = sequence_[3] - 32;
  int x = sequence_[4] - 32;
  int y = sequence_[5] - 32;
  to_ground();
  if (b < 0 || x < 1 || y < 1) return;
  mouse(b, x, y, false);
}

void KeyDecoder::skip(std::uint8_t byte) {
  if (is_parameter(byte) || is_intermediate(byte)) return;
  to_ground();
  if (!is_final(byte)) ground(byte);
}

bool KeyDecoder::append(std::uint8_t byte) {
  if (length_ >= sequence_.size()) {
    state_ = State::kSkip;
    length_ = 0;
    skip(byte);
    return false;
  }
  sequence_[length_++] = byte;
  return true;
}

void KeyDecoder::finish() {
  std::string_view seq = sequence();
  if (seq.size() > 3 && seq[1] == '[' && seq[2] == '<') {
    finish_sgr_mouse();
  } else {
    for (const KeySequence& entry : kSequences) {
      if (entry.bytes == seq) {
        emit({entry.kind, entry.code, {}});
        break;
      }
    }
  }
  to_ground();
}

void KeyDecoder::finish_sgr_mouse() {
  // ESC [ < b ; x ; y M (press or motion) or m (release).
  std::string_view seq = sequence();
  char final_byte = seq.back();
  if (final_byte != 'M' && final_byte != 'm') return;
  int values[3] = {0, 0, 0};
  int count = 0;
  bool digits = false;
  for (char c : seq.substr(3, seq.size() - 4)) {
    if (c >= '0' && c <= '9') {
      if (count >= 3) return;
      values[count] = values[count] * 10 + (c - '0');
      if (values[count] > kCoordinateCap) values[count] = kCoordinateCap;
      digits = true;
    } else if (c == ';' && digits) {
      ++count;
      digits = false;
    } else {
      return;
    }
  }
  if (!digits || count != 2) return;
  if (values[1] < 1 || values[2] < 1) return;
  mouse(values[0], values[1], values[2], final_byte == 'm');
}

void KeyDecoder::mouse(int b, int x, int y, bool release) {
  // Wheel and the extra buttons have no PC meaning.
  if (b & (64 | 128)) return;
  bool motion = (b & 32) != 0;
  int button = b & 3;
  std::uint8_t bit = button == 0 ? 1 : button == 2 ? 2 : 0;
  if (motion) {
    // A motion report names the button held, or 3 for none.
    if (button == 3) {
      buttons_ = 0;
    } else {
      buttons_ |= bit;
    }
  } else if (button == 3) {
    // The X10 form reports every release as button 3, without saying which.
    buttons_ = 0;
  } else if (bit == 0) {
    return;  // the middle button
  } else if (release) {
    buttons_ &= static_cast<std::uint8_t>(~bit);
  } else {
    buttons_ |= bit;
  }
  InputEvent event{InputKind::kMouse, 0, {}};
  event.mouse.row = y - 1;
  event.mouse.col = x - 1;
  event.mouse.buttons = buttons_;
  event.mouse.motion = motion;
  emit(event);
}

void KeyDecoder::timeout() {
  switch (state_) {
    case State::kEscape:
      emit(InputEvent::key(27));
      break;
    case State::kSs3:
      if (length_ == 2) emit(InputEvent::extended(key_decoder_alt_scan('O')));
      break;
    case State::kUtf8:
      emit({InputKind::kRejected, 0, {}});
      break;
    default:
      break;
  }
  to_ground();
}

std::optional<InputEvent> KeyDecoder::next() {
  if (ready_.empty()) return std::nullopt;
  InputEvent event = ready_.front();
  ready_.pop_front();
  return event;
}

void KeyDecoder::reset() {
  to_ground();
  ready_.clear();
}
