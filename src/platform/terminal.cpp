/*
 * Switches a terminal between its saved modes and raw full-screen mode, and reports size changes
 * and hang-ups. The constructor stores what a restore needs in one global state, installs the
 * signal handlers and then calls resume(). Handlers, exit and the class's own methods share one
 * restore routine, which acts when the active flag is set, so repeated calls do no harm. Resize
 * and hang-up handlers set a flag and write a byte to a pipe, which lets a loop polling
 * notice_fd() wake up and then ask take_resize() or hung_up().
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The PC timer's input clock; the speaker divisor is this over the frequency.
constexpr int kTimerHz = 1193180;

constexpr char kResizeNotice = 'w';
constexpr char kHangupNotice = 'h';

// Everything the signal handlers touch. It is filled in before `active` is set, and the
// handlers use only async-signal-safe calls on it.
struct SignalState {
  volatile sig_atomic_t active = 0;  // the terminal is in raw mode and full-screen
  volatile sig_atomic_t hung_up = 0;
  volatile sig_atomic_t sounding = 0;
  volatile sig_atomic_t resized = 0;
  int in_fd = -1;
  int out_fd = -1;
  termios saved{};
  // Built ahead of time, because making a std::string may allocate memory, which a signal handler
  // must not do.
  char leave[160] = {};
  std::size_t leave_size = 0;
  int notice_pipe[2] = {-1, -1};
  struct sigaction old_term {};
  struct sigaction old_hup {};
  struct sigaction old_winch {};
  bool installed = false;
};

SignalState g_state;
bool g_atexit_registered = false;

// Puts the terminal back from wherever we are: a signal handler, exit(), or plain code.
void restore_now() {
  if (!g_state.active) return;
  // Cleared first, so a handler that interrupts the work below returns at once instead of sending
  // the leave bytes a second time.
  g_state.active = 0;
  if (g_state.sounding) {
    ioctl(g_state.out_fd, KIOCSOUND, 0);
    g_state.sounding = 0;
  }
  const char* p = g_state.leave;
  std::size_t left = g_state.leave_size;
  while (left > 0) {
    ssize_t n = write(g_state.out_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // TCSADRAIN waits until the leave bytes have gone out before the modes change.
  tcsetattr(g_state.in_fd, TCSADRAIN, &g_state.saved);
}

void notify(char what) {
  // The write end does not block: when the pipe is full the byte is dropped, which loses nothing,
  // since the bytes already there keep the read end readable and the flags carry the news.
  if (g_state.notice_pipe[1] >= 0) {
    ssize_t ignored = write(g_state.notice_pipe[1], &what, 1);
    (void)ignored;
  }
}

void on_terminate(int sig) {
  int saved_errno = errno;
  restore_now();
  // Let the signal do what it would have done without us.
  signal(sig, SIG_DFL);
  // The signal is blocked while its own handler runs, so this one stays pending and takes its
  // default action when the handler returns.
  raise(sig);
  errno = saved_errno;
}

void on_hangup(int) {
  int saved_errno = errno;
  restore_now();
  g_state.hung_up = 1;
  notify(kHangupNotice);
  errno = saved_errno;
}

void on_resize(int) {
  int saved_errno = errno;
  g_state.resized = 1;
  notify(kResizeNotice);
  errno = saved_errno;
}

void restore_at_exit() { restore_now(); }

// Without SA_RESTART in `flags`, a blocking call interrupted by the signal fails with EINTR, so
// its caller gets to look at the flags.
void install(int sig, void (*handler)(int), int flags, struct sigaction* old) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // While one handler restores the terminal, the others wait.
  sigaddset(&sa.sa_mask, SIGTERM);
  sigaddset(&sa.sa_mask, SIGHUP);
  sigaddset(&sa.sa_mask, SIGWINCH);
  sa.sa_flags = flags;
  sigaction(sig, &sa, old);
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool mentions_utf8(std::string_view locale) {
  std::string lower;
  for (char c : locale) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace

TerminalTraits terminal_traits(const std::function<const char*(const char*)>& env) {
  TerminalTraits t;
  const char* term = env("TERM");
  std::string_view term_name = term ? term : "";
  t.dumb = term_name.empty() || term_name == "dumb";
  if (starts_with(term_name, "linux")) t.cursor_style = CursorStyle::kLinuxConsole;
  if (term_name.empty() || term_name == "dumb") t.cursor_style = CursorStyle::kNone;

  t.utf8 = false;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = env(name);
    // An empty variable counts as unset. With LC_ALL empty, LC_CTYPE "C" and LANG "en_US.UTF-8",
    // LC_CTYPE decides and utf8 is false.
    if (value != nullptr && *value != '\0') {
      t.utf8 = mentions_utf8(value);
      break;
    }
  }

  const char* mono = env("QLN_MONO");
  t.mono = mono != nullptr && std::string_view(mono) == "1";

  if (const char* delay = env("QLN_ESCDELAY"); delay != nullptr && *delay != '\0') {
    char* end = nullptr;
    long ms = std::strtol(delay, &end, 10);
    // The whole value must be a number: "5000" is cut to 1000, while "40x" and "-1" leave the
    // default of 25.
    if (end != nullptr && *end == '\0' && ms >= 0)
      t.escape_delay_ms = ms > 1000 ? 1000 : static_cast<int>(ms);
  }
  return t;
}

TerminalTraits terminal_traits_from_environment() {
  return terminal_traits([](const char* name) -> const char* { return std::getenv(name); });
}

std::string terminal_enter_bytes() { return "\x1b[?1049h\x1b[?7l"; }

std::string terminal_leave_bytes(CursorStyle style) {
  std::string out = terminal_mouse_bytes(false, false);
  out += "\x1b[0m";
  if (style == CursorStyle::kDecscusr) out += "\x1b[0 q";
  if (style == CursorStyle::kLinuxConsole) out += "\x1b[?0c";
  out += "\x1b[?7h\x1b[?25h\x1b[?1049l";
  return out;
}

std::string terminal_mouse_bytes(bool clicks, bool motion) {
  if (motion) return "\x1b[?1000h\x1b[?1006h\x1b[?1003h";
  // Motion reporting is switched off first, so going from motion to clicks really stops the motion
  // reports.
  if (clicks) return "\x1b[?1003l\x1b[?1000h\x1b[?1006h";
  return "\x1b[?1003l\x1b[?1006l\x1b[?1000l";
}

Terminal::Terminal(int in_fd, int out_fd, CursorStyle style) : in_fd_(in_fd), out_fd_(out_fd) {
  assert(!g_state.installed && "one Terminal at a time");
  termios saved{};
  // ok_ stays false here, which turns the destructor, resume(), suspend() and restore() into
  // no-ops.
  if (tcgetattr(in_fd_, &saved) != 0) return;
  erase_ = saved.c_cc[VERASE] == 8 ? 8 : 127;

  std::string leave = terminal_leave_bytes(style);
  assert(leave.size() <= sizeof g_state.leave);
  std::memcpy(g_state.leave, leave.data(), leave.size());
  g_state.leave_size = leave.size();
  g_state.saved = saved;
  g_state.in_fd = in_fd_;
  g_state.out_fd = out_fd_;
  g_state.hung_up = 0;
  g_state.resized = 0;
  // O_NONBLOCK serves both ends: a handler cannot get stuck writing, and take_resize() can read
  // until the pipe is empty. O_CLOEXEC keeps the pipe out of child programs.
  if (pipe2(g_state.notice_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_state.notice_pipe[0] = g_state.notice_pipe[1] = -1;
  }
  install(SIGTERM, on_terminate, 0, &g_state.old_term);
  install(SIGHUP, on_hangup, 0, &g_state.old_hup);
  install(SIGWINCH, on_resize, SA_RESTART, &g_state.old_winch);
  g_state.installed = true;
  // An exit function cannot be unregistered, so it is added once per process and shared by later
  // Terminals.
  if (!g_atexit_registered) {
    std::atexit(restore_at_exit);
    g_atexit_registered = true;
  }
  ok_ = true;
  resume();
}

Terminal::~Terminal() {
  if (!ok_) return;
  restore();
  // The old handlers return before the pipe is closed, so no handler of ours can write to a
  // descriptor number that has been reused.
  sigaction(SIGTERM, &g_state.old_term, nullptr);
  sigaction(SIGHUP, &g_state.old_hup, nullptr);
  sigaction(SIGWINCH, &g_state.old_winch, nullptr);
  for (int& fd : g_state.notice_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  g_state.installed = false;
}

void Terminal::resume() {
  if (!ok_ || g_state.hung_up) return;
  // Raw mode is derived afresh from the saved modes each time, so changes a child program made to
  // the terminal do not carry over.
  termios raw = g_state.saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_fd_, TCSADRAIN, &raw);
  // Set before the enter bytes go out, so a signal arriving halfway through them still sends the
  // leave bytes.
  g_state.active = 1;
  write_all(terminal_enter_bytes());
}

void Terminal::suspend() {
  if (!ok_) return;
  restore_now();
}

void Terminal::restore() {
  if (!ok_) return;
  restore_now();
}

bool Terminal::write_all(std::string_view bytes) {
  if (g_state.hung_up) return false;
  while (!bytes.empty()) {
    ssize_t n = write(out_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A non-blocking descriptor: wait until the terminal takes more.
      pollfd p{out_fd_, POLLOUT, 0};
      // A terminal that takes nothing for a whole second counts as failed, and the rest of the
      // bytes are given up.
      if (poll(&p, 1, 1000) > 0) continue;
    }
    return false;
  }
  return true;
}

std::optional<TerminalSize> Terminal::size() const {
  winsize ws{};
  // The input descriptor is the second choice, for when the output one cannot tell the size.
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 && ioctl(in_fd_, TIOCGWINSZ, &ws) != 0) {
    return std::nullopt;
  }
  if (ws.ws_row == 0 || ws.ws_col == 0) return std::nullopt;
  return TerminalSize{ws.ws_row, ws.ws_col};
}

int Terminal::notice_fd() const { return g_state.notice_pipe[0]; }

bool Terminal::take_resize() {
  char buf[64];
  while (g_state.notice_pipe[0] >= 0 && read(g_state.notice_pipe[0], buf, sizeof buf) > 0) {
  }
  // The flag decides, not the bytes drained: several resizes give one true, and a hang-up notice
  // alone gives false.
  bool resized = g_state.resized != 0;
  g_state.resized = 0;
  return resized;
}

bool Terminal::hung_up() const { return g_state.hung_up != 0; }

bool Terminal::speaker(int hz) {
  if (!ok_ || g_state.hung_up) return false;
  // Integer division rounds down: 440 Hz gives 1193180 / 440 = 2711. A divisor of 0 turns the
  // sound off.
  int divisor = hz > 0 ? kTimerHz / hz : 0;
  if (ioctl(out_fd_, KIOCSOUND, divisor) != 0) return false;
  // Remembered so that restore_now() can silence a tone still playing when the program is stopped.
  g_state.sounding = divisor != 0;
  return true;
}
