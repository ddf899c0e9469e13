/*
 * Turns a byte stream with ANSI escape sequences into changes of a ScreenBuffer. put() is a
 * three-state machine: text bytes act at once, an escape byte followed by '[' starts collecting
 * parameters, and the final byte hands them to execute(). The state, the parameters and the
 * current attribute live on between calls, so a sequence may arrive in pieces. The cursor lives in
 * the buffer, which the interpreter does not own.
 */
#include "platform/ansi_interpreter.h"

#include <vector>

namespace {

// An omitted parameter is -1, so the caller can apply its own default: "1;;3" gives 1, -1, 3. The
// result has at least one entry even for empty input.
std::vector<int> split_params(const std::string& params) {
  std::vector<int> out;
  int value = -1;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value);
      // The limit stops further digits at five, so that a long run cannot overflow an int.
      if (value < 10000) value = value * 10 + (c - '0');
    } else if (c == ';') {
      out.push_back(value);
      value = -1;
    }
  }
  out.push_back(value);
  return out;
}

}  // namespace

void AnsiInterpreter::reset() {
  state_ = State::kText;
  params_.clear();
  attr_ = 0x07;
}

bool AnsiInterpreter::put(std::uint8_t byte) {
  switch (state_) {
    case State::kText:
      switch (byte) {
        case 27:
          state_ = State::kEscape;
          return false;
        case 7:
          return true;
        case 8:
          if (screen_->cursor_col > 0) --screen_->cursor_col;
          return false;
        case 13:
          screen_->cursor_col = 0;
          return false;
        case 10:
          line_feed();
          return false;
        default:
          write_char(byte);
          return false;
      }
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        params_.clear();
      } else {
        state_ = State::kText;  // a two-byte escape: swallowed
      }
      return false;
    case State::kCsi:
      if (byte >= 0x40 && byte <= 0x7E) {
        execute(byte);
        state_ = State::kText;
      } else if (params_.size() < 32) {
        params_ += static_cast<char>(byte);
      } else {
        state_ = State::kText;
      }
      return false;
  }
  return false;
}

void AnsiInterpreter::line_feed() {
  if (screen_->cursor_row >= kScreenRows - 1) {
    screen_->scroll_up(1, 0, 0, kScreenRows - 1, kScreenCols - 1, attr_);
  } else {
    ++screen_->cursor_row;
  }
}

void AnsiInterpreter::write_char(std::uint8_t ch) {
  if (screen_->cursor_col >= kScreenCols) {
    screen_->cursor_col = 0;
    line_feed();
  }
  screen_->at(screen_->cursor_row, screen_->cursor_col) = Cell{ch, attr_};
  // The wrap happens as soon as the last column is filled, so writing the bottom right cell
  // scrolls the screen.
  ++screen_->cursor_col;
  if (screen_->cursor_col >= kScreenCols) {
    screen_->cursor_col = 0;
    line_feed();
  }
}

void AnsiInterpreter::execute(std::uint8_t final_byte) {
  bool is_private = !params_.empty() && params_[0] == '?';
  bool space = !params_.empty() && params_.back() == ' ';
  std::vector<int> p = split_params(is_private ? params_.substr(1) : params_);
  auto arg = [&p](std::size_t i, int fallback) {
    return i < p.size() && p[i] >= 0 ? p[i] : fallback;
  };
  switch (final_byte) {
    case 'H':
    case 'f': {
      int row = arg(0, 1) - 1;
      int col = arg(1, 1) - 1;
      screen_->cursor_row = row < 0 ? 0 : (row >= kScreenRows ? kScreenRows - 1 : row);
      screen_->cursor_col = col < 0 ? 0 : (col >= kScreenCols ? kScreenCols - 1 : col);
      break;
    }
    case 'J':
      if (arg(0, 0) == 2) {
        screen_->clear(attr_);
        screen_->cursor_row = 0;
        screen_->cursor_col = 0;
      }
      break;
    case 'K':
      for (int c = screen_->cursor_col; c < kScreenCols; ++c) {
        screen_->at(screen_->cursor_row, c) = Cell{' ', attr_};
      }
      break;
    case 'm':
      // Parameters apply from left to right and an omitted one counts as 0, so a bare CSI m resets
      // the attribute.
      for (std::size_t i = 0; i < p.size(); ++i) {
        int v = p[i] < 0 ? 0 : p[i];
        if (v == 0) attr_ = 0x07;
        if (v == 1) attr_ = static_cast<std::uint8_t>(attr_ | 0x08);
        if (v == 7) {
          // Swaps the two colour fields and keeps bits 0x88 in place: 0x0F becomes 0x78, and a
          // second reverse brings back 0x0F.
          attr_ = static_cast<std::uint8_t>(((attr_ & 0x07) << 4) | ((attr_ >> 4) & 0x07) |
                                            (attr_ & 0x88));
        }
      }
      break;
    case 'h':
    case 'l':
      if (is_private && arg(0, 0) == 25) screen_->cursor_visible = final_byte == 'h';
      break;
    case 'q':
      if (space) {
        int shape = arg(0, 0);
        screen_->cursor_shape =
            (shape == 1 || shape == 2) ? CursorShape::kInsert : CursorShape::kOverstrike;
      }
      break;
    default:
      break;
  }
}
