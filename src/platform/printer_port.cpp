#include "platform/printer_port.h"

#include <algorithm>
#include "platform/spawn_attr.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace {

constexpr const char* kDefaultDevice = "/dev/usb/lp0";
// Bytes taken before they are written out: a page of the widest report fits.
constexpr std::size_t kPortChunk = 16 * 1024;

struct Job {
  bool running = false;
  PrinterTarget target;
  int fd = -1;
  pid_t child = -1;
  bool broken = false;  // the device or spooler failed: the job ends at the next status request
  int last_error = 0;
};

Job g_job;
// Bytes taken and not yet written. They belong to the print job, not to one spooler: after a
// failure they go to the one started for the rest of the job.
std::vector<std::uint8_t> g_pending;
std::vector<pid_t> g_unfinished;   // spoolers whose end has not been seen
std::vector<int> g_failed_status;  // exit statuses of failed spoolers not yet taken

bool on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest(path);
  while (true) {
    std::size_t colon = rest.find(':');
    // An empty entry is the current directory.
    const std::string_view dir = rest.substr(0, colon);
    std::string candidate(dir.empty() ? std::string_view(".") : dir);
    candidate += '/';
    candidate += program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

std::vector<std::string> split_blanks(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

// Collects the spoolers that have ended, keeping a failure's exit status (128 + the signal for
// one that was killed); with wait_ms > 0 waits up to that long for them all.
void collect_spoolers(int wait_ms) {
  for (int waited = 0;; waited += 10) {
    for (std::size_t k = 0; k < g_unfinished.size();) {
      int status = 0;
      pid_t r = ::waitpid(g_unfinished[k], &status, WNOHANG);
      if (r == g_unfinished[k] || (r < 0 && errno == ECHILD)) {
        if (r == g_unfinished[k]) {
          if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            g_failed_status.push_back(WEXITSTATUS(status));
          } else if (WIFSIGNALED(status)) {
            g_failed_status.push_back(128 + WTERMSIG(status));
          }
        }
        g_unfinished.erase(g_unfinished.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        ++k;
      }
    }
    if (g_unfinished.empty() || waited >= wait_ms) return;
    timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

int errno_status(int err) {
  switch (err) {
    case ENOSPC:
      return kPrinterOutOfPaper;
    case EAGAIN:
    case ETIMEDOUT:
    case EBUSY:
      return kPrinterTimeOut;
    default:
      return kPrinterIoError;
  }
}

bool start_spooler(Job& job) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  // The spooler's own output (a job number, complaints) would land in the middle of the screen.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  spawn_attr_child_signals(&attr);

  std::vector<char*> argv;
  for (std::string& a : job.target.argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return false;
  }
  job.fd = fds[1];
  job.child = pid;
  return true;
}

// Starts a job for the printer QLN_PRINTER names; false when there is nothing to print on.
bool start_job() {
  Job job;
  job.target = printer_target(std::getenv("QLN_PRINTER"));
  switch (job.target.kind) {
    case PrinterTarget::Kind::kNone:
      return false;
    case PrinterTarget::Kind::kDevice:
      job.fd = ::open(job.target.device.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
      if (job.fd < 0) return false;
      break;
    case PrinterTarget::Kind::kSpooler:
      if (job.target.argv.empty() || !start_spooler(job)) return false;
      break;
  }
  job.running = true;
  g_job = std::move(job);
  return true;
}

// The device's status lines in PC bits; a file that is not a printer is always ready.
int device_status(int fd) {
  int lines = 0;
  if (::ioctl(fd, LPGETSTATUS, &lines) != 0) return kPrinterSelected | kPrinterNotBusy;
  int status = 0;
  if (lines & LP_PBUSY) status |= kPrinterNotBusy;
  if (!(lines & LP_PACK)) status |= kPrinterAck;
  if (lines & LP_POUTPA) status |= kPrinterOutOfPaper;
  if (lines & LP_PSELECD) status |= kPrinterSelected;
  if (!(lines & LP_PERRORP)) status |= kPrinterIoError;
  return status;
}

// Writes without being killed by a spooler that has gone: SIGPIPE is held back for the call
// and a pending one is taken away again.
ssize_t write_held(int fd, const std::uint8_t* data, std::size_t n) {
  sigset_t pipe_set;
  sigset_t old;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  ssize_t put = ::write(fd, data, n);
  int err = errno;
  if (put < 0 && err == EPIPE) {
    timespec zero{0, 0};
    ::sigtimedwait(&pipe_set, nullptr, &zero);
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return put;
}

}  // namespace

PrinterTarget printer_target(const char* setting) {
  PrinterTarget t;
  std::string_view s = setting != nullptr ? std::string_view(setting) : std::string_view();
  if (setting == nullptr || s.empty()) {
    if (on_path("lp")) {
      t.kind = PrinterTarget::Kind::kSpooler;
      t.argv = {"lp"};
    } else if (struct stat st; ::stat(kDefaultDevice, &st) == 0) {
      t.kind = PrinterTarget::Kind::kDevice;
      t.device = kDefaultDevice;
    }
    return t;
  }
  if (s.front() == '|') {
    t.argv = split_blanks(s.substr(1));
    if (!t.argv.empty()) t.kind = PrinterTarget::Kind::kSpooler;
    return t;
  }
  t.kind = PrinterTarget::Kind::kDevice;
  t.device = std::string(s);
  return t;
}

int printer_status() {
  if (!g_job.running && !start_job()) return kPrinterTimeOut | kPrinterIoError;
  if (g_job.broken) return errno_status(g_job.last_error) | kPrinterSelected;
  if (g_job.target.kind == PrinterTarget::Kind::kDevice) return device_status(g_job.fd);
  return kPrinterSelected | kPrinterNotBusy;
}

namespace {

// Marks the job broken by a failed write; the status the caller sees.
int job_failed(int err) {
  g_job.last_error = err;
  g_job.broken = true;
  return errno_status(err) | kPrinterSelected;
}

// Closes the job's device or pipe; a spooler is collected later, never waited for here.
void close_job() {
  if (g_job.fd >= 0) ::close(g_job.fd);
  if (g_job.child > 0) g_unfinished.push_back(g_job.child);
  g_job = Job{};
}

}  // namespace

int printer_write(std::uint8_t byte) {
  if (!g_job.running && !start_job()) return kPrinterTimeOut | kPrinterIoError;
  if (g_job.broken) return errno_status(g_job.last_error) | kPrinterSelected;
  if (g_pending.size() >= kPortChunk) {
    const int status = printer_flush();
    if ((status & kPrinterNotReady) != 0) return status;
  }
  g_pending.push_back(byte);
  return kPrinterSelected | kPrinterNotBusy;
}

int printer_write_run(std::span<const std::uint8_t> bytes, std::size_t* taken) {
  *taken = 0;
  if (!g_job.running && !start_job()) return kPrinterTimeOut | kPrinterIoError;
  while (*taken < bytes.size()) {
    if (g_job.broken) return errno_status(g_job.last_error) | kPrinterSelected;
    if (g_pending.size() >= kPortChunk) {
      const int status = printer_flush();
      if ((status & kPrinterNotReady) != 0) return status;
    }
    const std::size_t n = std::min(bytes.size() - *taken, kPortChunk - g_pending.size());
    g_pending.insert(g_pending.end(), bytes.begin() + static_cast<std::ptrdiff_t>(*taken),
                     bytes.begin() + static_cast<std::ptrdiff_t>(*taken + n));
    *taken += n;
  }
  return kPrinterSelected | kPrinterNotBusy;
}

int printer_flush() {
  if (g_pending.empty()) return kPrinterSelected | kPrinterNotBusy;
  if (!g_job.running && !start_job()) return kPrinterTimeOut | kPrinterIoError;
  if (g_job.broken) return errno_status(g_job.last_error) | kPrinterSelected;
  std::size_t sent = 0;
  while (sent < g_pending.size()) {
    ssize_t put = write_held(g_job.fd, g_pending.data() + sent, g_pending.size() - sent);
    if (put > 0) {
      sent += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    const int err = put < 0 ? errno : EIO;
    g_pending.erase(g_pending.begin(), g_pending.begin() + static_cast<std::ptrdiff_t>(sent));
    return job_failed(err);
  }
  g_pending.clear();
  return kPrinterSelected | kPrinterNotBusy;
}

void printer_end_job() {
  if (g_job.running && !g_job.broken) (void)printer_flush();
  g_pending.clear();
  if (!g_job.running) return;
  close_job();
  collect_spoolers(0);
}

bool printer_job_running() { return g_job.running; }

void printer_recover() {
  // The bytes not taken wait for the device or spooler the next status request or byte starts.
  if (g_job.running && g_job.broken) close_job();
  collect_spoolers(0);
}

std::optional<int> printer_take_failure() {
  collect_spoolers(0);
  if (g_failed_status.empty()) return std::nullopt;
  const int status = g_failed_status.front();
  g_failed_status.erase(g_failed_status.begin());
  return status;
}

void printer_wait_spoolers(int wait_ms) { collect_spoolers(wait_ms); }

int printer_error() { return g_job.running && g_job.last_error != 0 ? g_job.last_error : ENXIO; }
