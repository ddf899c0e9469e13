/*
 * Feeds a program scripted input and logs its sounds and child commands, with no terminal. Key
 * tokens, terminal bytes and mouse commands all become events in one queue, which read_event
 * empties. When a wait finds the queue empty, read_event turns to the line protocol if an output
 * stream is set, otherwise to the callback, and either one supplies more input or reports its end.
 * Time is a counter moved by polls and tones.
 */
#include "platform/headless_host.h"

#include "platform/key_decoder.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

struct NamedKey {
  std::string_view name;
  InputKind kind;
  std::uint8_t code;
};

constexpr NamedKey kNamedKeys[] = {
    {"ENTER", InputKind::kKey, 13},
    {"RETURN", InputKind::kKey, 13},
    {"ESC", InputKind::kKey, 27},
    {"TAB", InputKind::kKey, 9},
    {"BKSP", InputKind::kKey, 8},
    {"BACKSPACE", InputKind::kKey, 8},
    {"RUBOUT", InputKind::kKey, 127},
    {"SPACE", InputKind::kKey, 32},
    {"DEL", InputKind::kExtended, scan::kDel},
    {"INS", InputKind::kExtended, scan::kIns},
    {"HOME", InputKind::kExtended, scan::kHome},
    {"END", InputKind::kExtended, scan::kEnd},
    {"UP", InputKind::kExtended, scan::kUp},
    {"DOWN", InputKind::kExtended, scan::kDown},
    {"LEFT", InputKind::kExtended, scan::kLeft},
    {"RIGHT", InputKind::kExtended, scan::kRight},
    {"PGUP", InputKind::kExtended, scan::kPgUp},
    {"PGDN", InputKind::kExtended, scan::kPgDn},
    {"CTRL-HOME", InputKind::kExtended, scan::kCtrlHome},
    {"CTRL-END", InputKind::kExtended, scan::kCtrlEnd},
    {"CTRL-LEFT", InputKind::kExtended, scan::kCtrlLeft},
    {"CTRL-RIGHT", InputKind::kExtended, scan::kCtrlRight},
    {"SHIFT-TAB", InputKind::kExtended, scan::kShiftTab},
    {"F11", InputKind::kExtended, scan::kF11},
    {"F12", InputKind::kExtended, scan::kF12},
};

// PC Alt-letter scan codes, A to Z.
constexpr std::uint8_t kAltScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Appends exactly one event and returns true, or appends nothing and returns false. The table goes
// first, so F11 and F12 are found there before the F branch, which stops at 10.
bool parse_token(std::string_view t, std::vector<InputEvent>* out) {
  for (const NamedKey& k : kNamedKeys) {
    if (t == k.name) {
      out->push_back({k.kind, k.code, {}});
      return true;
    }
  }
  if (t.size() >= 2 && t.size() <= 3 && t[0] == 'F' &&
      std::isdigit(static_cast<unsigned char>(t[1]))) {
    int n = std::atoi(std::string(t.substr(1)).c_str());
    if (n >= 1 && n <= 10) {
      out->push_back(InputEvent::extended(static_cast<std::uint8_t>(scan::kF1 + n - 1)));
      return true;
    }
  }
  if (t.size() == 2 && t[0] == '^') {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[1])));
    // The range '@' to '_' gives control codes 0 to 31: ^C is 'C' - '@' = 3. Code 0 goes out as
    // the extended kCtrl2 event instead of a plain key.
    if (c >= '@' && c <= '_') {
      std::uint8_t code = static_cast<std::uint8_t>(c - '@');
      out->push_back(code == 0 ? InputEvent::extended(scan::kCtrl2) : InputEvent::key(code));
      return true;
    }
  }
  if (t.size() == 5 && t.substr(0, 4) == "ALT-") {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[4])));
    if (c >= 'A' && c <= 'Z') {
      out->push_back(InputEvent::extended(kAltScan[c - 'A']));
      return true;
    }
  }
  return false;
}

}  // namespace

// Events gather in a local list and reach out only when the whole string has parsed, so a bad
// token leaves out as it was. The input "Ab" ENTER, with the quotes, gives keys 65, 98 and 13.
// Blank input succeeds with no events.
bool headless_parse_keys(std::string_view tokens, std::vector<InputEvent>* out,
                         std::string* error) {
  std::vector<InputEvent> events;
  std::size_t i = 0;
  while (i < tokens.size()) {
    if (std::isspace(static_cast<unsigned char>(tokens[i]))) {
      ++i;
      continue;
    }
    if (tokens[i] == '"') {
      ++i;
      bool closed = false;
      while (i < tokens.size()) {
        char c = tokens[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < tokens.size()) c = tokens[i++];
        unsigned char uc = static_cast<unsigned char>(c);
        // Bytes from 128 up are queued as kRejected, one event per byte, so a two-byte UTF-8
        // letter later costs two beeps in read_event.
        events.push_back(uc < 128 ? InputEvent::key(uc) : InputEvent{InputKind::kRejected, uc, {}});
      }
      if (!closed) {
        if (error) *error = "unterminated text";
        return false;
      }
      continue;
    }
    std::size_t end = i;
    while (end < tokens.size() && !std::isspace(static_cast<unsigned char>(tokens[end]))) ++end;
    std::string_view t = tokens.substr(i, end - i);
    if (!parse_token(t, &events)) {
      if (error) *error = "unknown key " + std::string(t);
      return false;
    }
    i = end;
  }
  out->insert(out->end(), events.begin(), events.end());
  return true;
}

HeadlessHost::HeadlessHost() = default;
HeadlessHost::~HeadlessHost() = default;

bool HeadlessHost::queue_keys(std::string_view tokens, std::string* error) {
  std::vector<InputEvent> events;
  if (!headless_parse_keys(tokens, &events, error)) return false;
  queue_.insert(queue_.end(), events.begin(), events.end());
  return true;
}

void HeadlessHost::queue_click(int row, int col, int button) {
  // The third mouse value is a mask of held buttons: 1 for left, 2 for right, 0 once released. A
  // button number other than 1 counts as left.
  InputEvent press{
      InputKind::kMouse, 0, {row, col, static_cast<std::uint8_t>(button == 1 ? 2 : 1), false}};
  InputEvent release{InputKind::kMouse, 0, {row, col, 0, false}};
  queue_.push_back(press);
  queue_.push_back(release);
}

void HeadlessHost::queue_move(int row, int col) {
  queue_.push_back({InputKind::kMouse, 0, {row, col, 0, true}});
}

void HeadlessHost::log_line(std::string line) {
  if (out_ != nullptr) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
  }
  log_.push_back(std::move(line));
}

void HeadlessHost::beep() {
  ++beeps_;
  log_line("BEEP");
}

void HeadlessHost::tone(int hz, std::uint32_t ticks) {
  log_line("TONE " + std::to_string(hz) + " " + std::to_string(ticks));
  // A 1300 Hz tone of at most 2 ticks also counts as a beep, though its log line stays TONE. The
  // clock then advances by the tone's length in place of sleeping.
  if (hz == 1300 && ticks <= 2) ++beeps_;
  clock_ += ticks;
}

int HeadlessHost::run_child(const std::vector<std::string>& argv,
                            const std::vector<std::string>& env_extra, const std::string& dir) {
  (void)env_extra;
  (void)dir;
  std::string line = "EXEC";
  for (const std::string& a : argv) line += " " + a;
  log_line(std::move(line));
  return child_status_;
}

std::optional<InputEvent> HeadlessHost::read_event(bool wait) {
  // Each poll costs one tick, so a loop that polls until a time has passed still ends. Waiting
  // leaves the clock alone.
  if (!wait) ++clock_;
  while (queue_.empty()) {
    if (ended_ || !wait) return std::nullopt;
    bool more = false;
    if (out_ != nullptr) {
      more = protocol_feed();
    } else if (feeder_) {
      more = feeder_(*this, shown_);
    }
    // A feeder may queue its last events and return false: they are delivered first, and it is
    // asked again once they run out. If it returns true without queuing anything, the loop asks
    // again at once.
    if (!more && queue_.empty()) {
      ended_ = true;
      return std::nullopt;
    }
  }
  InputEvent ev = queue_.front();
  queue_.pop_front();
  if (ev.kind == InputKind::kRejected) {
    // Input without a PC key is dropped with a beep, as the terminal host does.
    beep();
    // Starts over so that the caller never receives a kRejected event; in a poll, each dropped
    // event adds another tick.
    return read_event(wait);
  }
  return ev;
}

std::string HeadlessHost::frame_text(const ScreenBuffer& screen, int number) const {
  std::string out = "FRAME " + std::to_string(number) + "\n";
  out += screen.to_text();
  out += screen.attr_text(names_);
  out += "CURSOR " + std::to_string(screen.cursor_row) + " " + std::to_string(screen.cursor_col) +
         " " + (screen.cursor_visible ? "1" : "0") + " " +
         (screen.cursor_shape == CursorShape::kInsert ? "insert" : "overstrike") + "\n";
  out += "END\n";
  return out;
}

void HeadlessHost::use_protocol(std::FILE* in, std::FILE* out) {
  in_ = in;
  out_ = out;
}

// Sends one frame, then reads lines until one is accepted as input or the stream ends. A bad
// command is answered with an ERROR line, and reading goes on without a new frame.
bool HeadlessHost::protocol_feed() {
  std::string frame = frame_text(shown_, ++frames_);
  std::fputs(frame.c_str(), out_);
  std::fflush(out_);
  for (;;) {
    std::string line;
    int c;
    while ((c = std::fgetc(in_)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF && line.empty()) return false;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    std::string_view cmd(line);
    if (cmd.empty()) continue;
    if (cmd == "EOF") return false;
    if (cmd.substr(0, 5) == "KEYS ") {
      std::string error;
      if (queue_keys(cmd.substr(5), &error)) return true;
      log_line("ERROR " + error);
      continue;
    }
    if (cmd.substr(0, 4) == "TTY ") {
      std::string bytes;
      std::string_view hex = cmd.substr(4);
      for (std::size_t i = 0; i < hex.size();) {
        if (std::isspace(static_cast<unsigned char>(hex[i]))) {
          ++i;
          continue;
        }
        std::size_t j = i;
        while (j < hex.size() && std::isxdigit(static_cast<unsigned char>(hex[j]))) ++j;
        std::string digits(hex.substr(i, j - i));
        if (digits.empty()) break;
        // Digits are taken in pairs and an odd last digit stands alone: "1b5" gives 0x1b and 0x05.
        for (std::size_t k = 0; k + 1 < digits.size() + 1; k += 2) {
          bytes += static_cast<char>(std::strtol(digits.substr(k, 2).c_str(), nullptr, 16));
        }
        i = j;
      }
      queue_tty(bytes);
      // The queue was empty on entry, so what it holds now came from this line. Bytes that yield
      // no event lead on to the next line.
      if (!queue_.empty()) return true;
      continue;
    }
    if (cmd.substr(0, 6) == "MOUSE ") {
      int row = 0;
      int col = 0;
      char button[16] = {0};
      if (std::sscanf(line.c_str() + 6, "%d %d %15s", &row, &col, button) == 3) {
        if (std::strcmp(button, "move") == 0) {
          queue_move(row, col);
        } else {
          queue_click(row, col, std::strcmp(button, "right") == 0 ? 1 : 0);
        }
        return true;
      }
      log_line("ERROR bad MOUSE command");
      continue;
    }
    log_line("ERROR unknown command");
  }
}

// Terminal bytes typed into a script go through the real key decoder, as from a terminal.
class KeyDecoderBox {
 public:
  KeyDecoder decoder;
};

void HeadlessHost::queue_tty(std::string_view bytes) {
  // The decoder is made on first use and kept for later calls, but each call ends with a timeout,
  // so an escape sequence has to arrive whole in one call.
  if (!decoder_) decoder_ = std::make_unique<KeyDecoderBox>();
  KeyDecoder& d = decoder_->decoder;
  d.feed(bytes);
  // A script has no pauses inside a line: what is pending at its end has timed out.
  d.timeout();
  while (std::optional<InputEvent> ev = d.next()) queue_.push_back(*ev);
}
