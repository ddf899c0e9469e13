#include "platform/terminal_host.h"
#include "platform/spawn_attr.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

extern char** environ;

namespace {

constexpr std::int64_t kNsPerMs = 1000000;
constexpr std::int64_t kNsPerSecond = 1000000000;
// Polling loops send at most one frame in this time.
constexpr std::int64_t kFrameIntervalNs = 50 * kNsPerMs;
// Loops that look for a key between steps (a report checking for Ctrl-C after every printed row)
// would otherwise make a system call per step; a key is still seen within this time.
constexpr std::int64_t kIdlePollIntervalNs = kNsPerMs;
// The bell rings at most this often.
constexpr std::int64_t kBellIntervalNs = 250 * kNsPerMs;
// Tones outside this range are rests (silence of the same length).
constexpr int kLowestTone = 20;
constexpr int kHighestTone = 20000;

std::int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

void sleep_until(std::int64_t deadline_ns) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(deadline_ns / kNsPerSecond);
  ts.tv_nsec = static_cast<long>(deadline_ns % kNsPerSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// The child's environment: ours, with every variable `extra` sets replaced by its value there.
std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
  auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    bool replaced = std::any_of(extra.begin(), extra.end(),
                                [&](const std::string& x) { return name_of(x) == name_of(entry); });
    if (!replaced) env.emplace_back(entry);
  }
  for (const std::string& x : extra) env.push_back(x);
  return env;
}

// Runs argv and waits for it. SIGINT and SIGQUIT are ignored here meanwhile (the child's
// Ctrl-C is the child's), and reset to their defaults in the child.
int spawn_and_wait(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
                   const std::string& dir) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env = child_environment(extra);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_int {};
  struct sigaction old_quit {};
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  posix_spawnattr_t attr;
  spawn_attr_child_signals(&attr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  pid_t pid = 0;
  int result = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data()) == 0) {
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited == pid) {
      if (WIFEXITED(status)) {
        result = WEXITSTATUS(status);
      } else if (WIFSIGNALED(status)) {
        result = 128 + WTERMSIG(status);
      }
    }
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return result;
}

}  // namespace

TerminalHost::TerminalHost(int in_fd, int out_fd, const TerminalTraits& traits, bool want_mouse)
    : traits_(traits),
      terminal_(in_fd, out_fd, traits.cursor_style),
      renderer_({.utf8 = traits.utf8, .mono = traits.mono, .cursor_style = traits.cursor_style}),
      decoder_(terminal_.erase_byte()),
      last_bell_ns_(now_ns() - kBellIntervalNs),
      last_error_tone_ns_(now_ns() - kBellIntervalNs),
      start_ns_(now_ns()) {
  mouse_available_ = want_mouse && terminal_.ok() && isatty(in_fd) && !traits.dumb;
  size_ = terminal_.size();
}

TerminalHost::~TerminalHost() {
  if (mouse_mode_ != MouseMode::kOff) terminal_.write_all(terminal_mouse_bytes(false, false));
  terminal_.restore();
}

void TerminalHost::paint() {
  if (!terminal_.ok() || terminal_.hung_up()) return;
  if (too_small()) {
    if (!notice_shown_) {
      std::string notice = "\x1b[0m\x1b[?25l\x1b[2J\x1b[1;1H";
      notice +=
          std::string_view(kTerminalTooSmall).substr(0, static_cast<std::size_t>(size_->cols));
      terminal_.write_all(notice);
      notice_shown_ = true;
      renderer_.invalidate();
    }
    return;
  }
  notice_shown_ = false;
  out_.clear();
  renderer_.render(last_, out_);
  if (!out_.empty()) terminal_.write_all(out_);
}

void TerminalHost::handle_resize() {
  size_ = terminal_.size();
  // Terminals redraw or reflow what they show when resized: paint it all again.
  renderer_.invalidate();
  notice_shown_ = false;
  if (have_last_) paint();
}

void TerminalHost::present(const ScreenBuffer& screen) {
  last_ = screen;
  have_last_ = true;
  if (terminal_.take_resize()) {
    handle_resize();
  } else {
    paint();
  }
  last_frame_ns_ = now_ns();
}

void TerminalHost::present_poll(const ScreenBuffer& screen) {
  if (now_ns() - last_frame_ns_ < kFrameIntervalNs) return;
  present(screen);
}

std::optional<InputEvent> TerminalHost::take_decoded() {
  while (std::optional<InputEvent> event = decoder_.next()) {
    if (event->kind == InputKind::kRejected) {
      ring();
      continue;
    }
    if (event->kind == InputKind::kMouse) {
      if (mouse_mode_ == MouseMode::kOff) continue;
      // Outside the 80x25 screen counts as its nearest edge, so a release there is not lost.
      event->mouse.row = std::clamp(event->mouse.row, 0, kScreenRows - 1);
      event->mouse.col = std::clamp(event->mouse.col, 0, kScreenCols - 1);
    }
    return event;
  }
  return std::nullopt;
}

bool TerminalHost::too_small() const {
  return size_ && (size_->rows < kScreenRows || size_->cols < kScreenCols);
}

std::optional<InputEvent> TerminalHost::read_event(bool wait) {
  for (;;) {
    if (std::optional<InputEvent> event = take_decoded()) {
      // While the too-small notice hides the screen, a key would act on what nobody sees: none
      // is delivered.
      if (too_small()) continue;
      return event;
    }
    if (ended_ || !terminal_.ok()) {
      ended_ = true;
      return std::nullopt;
    }
    if (terminal_.hung_up()) {
      ended_ = true;
      decoder_.timeout();
      continue;
    }
    if (!wait && !decoder_.pending() && now_ns() - last_idle_poll_ns_ < kIdlePollIntervalNs) {
      return std::nullopt;
    }
    int timeout_ms = wait ? -1 : 0;
    if (decoder_.pending()) {
      std::int64_t left = escape_deadline_ns_ - now_ns();
      if (left <= 0) {
        decoder_.timeout();
        continue;
      }
      if (wait) timeout_ms = static_cast<int>((left + kNsPerMs - 1) / kNsPerMs);
    }
    pollfd fds[2] = {{terminal_.in_fd(), POLLIN, 0}, {terminal_.notice_fd(), POLLIN, 0}};
    int ready = poll(fds, terminal_.notice_fd() >= 0 ? 2 : 1, timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      ended_ = true;
      decoder_.timeout();
      continue;
    }
    if (ready == 0) {
      if (!wait) {
        last_idle_poll_ns_ = now_ns();
        return std::nullopt;
      }
      continue;  // the escape timeout passed: handled at the top
    }
    if (fds[1].revents & POLLIN) {
      if (terminal_.take_resize()) handle_resize();
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      unsigned char buf[256];
      ssize_t n = read(terminal_.in_fd(), buf, sizeof buf);
      if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) decoder_.feed(buf[i]);
        escape_deadline_ns_ = now_ns() + traits_.escape_delay_ms * kNsPerMs;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // End of file or a dead terminal (EIO after a hang-up): input is over for good.
        ended_ = true;
        decoder_.timeout();
      }
    }
  }
}

void TerminalHost::set_mouse_mode(MouseMode mode) {
  if (!mouse_available_ || mode == mouse_mode_) return;
  mouse_mode_ = mode;
  terminal_.write_all(terminal_mouse_bytes(mode != MouseMode::kOff, mode == MouseMode::kMotion));
}

void TerminalHost::ring() {
  std::int64_t now = now_ns();
  if (now - last_bell_ns_ < kBellIntervalNs) return;
  last_bell_ns_ = now;
  terminal_.write_all("\a");
}

void TerminalHost::beep() { ring(); }

void TerminalHost::tone(int hz, std::uint32_t ticks) {
  std::int64_t deadline =
      now_ns() + static_cast<std::int64_t>(std::llround(ticks / kTicksPerSecond * 1e9));
  bool audible = hz >= kLowestTone && hz <= kHighestTone;
  bool speaker = audible && terminal_.speaker(hz);
  if (audible && !speaker) ring();
  // The wait is kept whatever sounds, so that music keeps its time.
  sleep_until(deadline);
  if (speaker) (void)terminal_.speaker(0);
}

void TerminalHost::error_tone(int hz, std::uint32_t ticks) {
  const std::int64_t now = now_ns();
  const bool burst = now - last_error_tone_ns_ < kBellIntervalNs;
  last_error_tone_ns_ = now;
  if (burst) return;
  if (hz >= kLowestTone && hz <= kHighestTone && terminal_.speaker(hz)) {
    // A real speaker plays the whole tone.
    sleep_until(now + static_cast<std::int64_t>(std::llround(ticks / kTicksPerSecond * 1e9)));
    (void)terminal_.speaker(0);
    return;
  }
  // The bell cannot play a tone of a length: it rings, and nothing waits.
  ring();
}

std::uint32_t TerminalHost::ticks() {
  double seconds = static_cast<double>(now_ns() - start_ns_) / 1e9;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds * kTicksPerSecond));
}

int TerminalHost::run_child(const std::vector<std::string>& argv,
                            const std::vector<std::string>& env_extra, const std::string& dir) {
  if (argv.empty() || argv[0].empty()) return -1;
  if (mouse_mode_ != MouseMode::kOff) terminal_.write_all(terminal_mouse_bytes(false, false));
  terminal_.suspend();
  int result = spawn_and_wait(argv, env_extra, dir);
  terminal_.resume();
  if (mouse_mode_ != MouseMode::kOff) {
    terminal_.write_all(terminal_mouse_bytes(true, mouse_mode_ == MouseMode::kMotion));
  }
  // Whatever the child left on the terminal is repainted over on the next present; keys half
  // decoded before it ran are stale.
  decoder_.reset();
  terminal_.take_resize();
  size_ = terminal_.size();
  renderer_.invalidate();
  notice_shown_ = false;
  return result;
}

std::unique_ptr<Host> terminal_host_create(bool want_mouse) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("qln: standard input and output must be a terminal\n", stderr);
    return nullptr;
  }
  auto host = std::make_unique<TerminalHost>(STDIN_FILENO, STDOUT_FILENO,
                                             terminal_traits_from_environment(), want_mouse);
  if (!host->ok()) {
    std::fputs("qln: cannot set up the terminal\n", stderr);
    return nullptr;
  }
  return host;
}
