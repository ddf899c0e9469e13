/*
 * Gives the program DOS-style file access on a POSIX host: names with backslashes, drive letters,
 * device names and any letter case are mapped by file_path and then opened, created, renamed or
 * deleted. A HostFile carries its own offset, and small reads come from cached blocks that a
 * change stamp marks as stale. Calls report an errno value, and device errors first go through the
 * retry prompt. Rules for injected faults and a kill point at the nth write are shared by all the
 * operations, as are the change counters and the single directory lock.
 */
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/device_error.h"

namespace {

constexpr std::size_t kErrorTextWidth = 39;
constexpr const char* kLockFileName = "qln.lck";

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string with_slashes(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

bool has_drive(std::string_view s) { return s.size() >= 2 && is_ascii_letter(s[0]) && s[1] == ':'; }

// The directory part of a host path ("." when it has none) and its last component.
std::string dir_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Maps a name that already uses '/' onto the host: drive letters through QLN_DRIVE_x.
FileName map_drive(std::string s) {
  FileName out;
  if (!has_drive(s)) {
    out.path = std::move(s);
    return out;
  }
  std::string var = "QLN_DRIVE_";
  var += ascii_upper(s[0]);
  const char* root = std::getenv(var.c_str());
  // An unset drive is reported through the name's error field, so the calls that take a FileName
  // return ENOENT without touching the disk.
  if (root == nullptr || *root == '\0') {
    out.path = std::move(s);
    out.error = ENOENT;
    return out;
  }
  std::string rest = s.substr(2);
  // Leading slashes are dropped, so "C:/DATA" and "C:DATA" both mean DATA below the drive's root.
  std::size_t skip = rest.find_first_not_of('/');
  rest = skip == std::string::npos ? std::string() : rest.substr(skip);
  out.path = root;
  if (out.path.back() != '/') out.path += '/';
  out.path += rest;
  return out;
}

// Recognises the DOS device names as a last component.
bool device_of(std::string_view last, FileName* out) {
  // The DOS spelling with a colon, such as "PRN:", names the same device.
  if (!last.empty() && last.back() == ':') last.remove_suffix(1);
  struct Device {
    const char* name;
    FileDevice device;
    int unit;
  };
  static constexpr Device kDevices[] = {
      {"CON", FileDevice::kConsole, 0},  {"PRN", FileDevice::kPrinter, 1},
      {"LPT1", FileDevice::kPrinter, 1}, {"LPT2", FileDevice::kPrinter, 2},
      {"LPT3", FileDevice::kPrinter, 3}, {"NUL", FileDevice::kDisk, 0},
  };
  for (const Device& d : kDevices) {
    if (!file_name_equal(last, d.name)) continue;
    out->device = d.device;
    out->unit = d.unit;
    // NUL stays a disk file on /dev/null and is opened with a real descriptor. The other devices
    // keep their name as the path, which is also what fault rules match against.
    out->path = d.device == FileDevice::kDisk ? "/dev/null" : d.name;
    return true;
  }
  return false;
}

// A file in the directory of `path` whose name differs from the last component only in letter
// case; "" when there is none. Of several, the first in byte order is taken, so the choice does
// not depend on the directory's order.
std::string find_case_variant(const std::string& path) {
  std::string base = base_of(path);
  if (base.empty()) return {};
  std::string dir = dir_of(path);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (const dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (entry == base || !file_name_equal(entry, base)) continue;
    // The entry points into memory that the next readdir may reuse, so the best name so far is
    // kept as a copy.
    if (best.empty() || entry < best) best = entry;
  }
  ::closedir(d);
  if (best.empty()) return {};
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? best : path.substr(0, slash + 1) + best;
}

// Fault injection

struct FaultRule {
  std::string name;
  FileOp op;
  int nth;
  int err;
  // Counts the matching operations so far; the rule fires once, when this reaches nth, and is
  // ignored afterwards.
  int seen = 0;
  bool fired = false;
};

std::vector<FaultRule> g_faults;
bool g_faults_loaded = false;

void faults_load_env() {
  if (g_faults_loaded) return;
  // Set before parsing, so a malformed setting is reported only once and the environment is not
  // read again.
  g_faults_loaded = true;
  if (const char* text = std::getenv("QLN_FAULTS")) {
    if (!file_faults_parse(text)) {
      static constexpr char kNote[] = "QLN_FAULTS: malformed entry, no faults injected\n";
      [[maybe_unused]] ssize_t ignored = ::write(2, kNote, sizeof kNote - 1);
    }
  }
}

// The injected errno for this operation on `path`, or 0.
int fault_for(std::string_view path, FileOp op) {
  faults_load_env();
  if (g_faults.empty()) return 0;
  std::string base = base_of(path);
  int err = 0;
  // The loop does not stop at the first rule that fires, because later rules must still count this
  // operation. When several fire together, the earliest in the list supplies the error.
  for (FaultRule& rule : g_faults) {
    if (rule.fired || rule.op != op || !file_name_equal(rule.name, base)) continue;
    if (++rule.seen == rule.nth) {
      rule.fired = true;
      if (err == 0) err = rule.err;
    }
  }
  return err;
}

bool parse_int(std::string_view s, int* out) {
  // Nine digits at most keep the value within an int; signs and blanks are refused.
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

bool parse_errno(std::string_view s, int* out) {
  // Zero is refused because fault_for uses it for "no fault". Anything that is not a number is
  // looked up as a symbolic name such as "EIO".
  if (parse_int(s, out)) return *out > 0;
  for (int e = 1; e < 200; ++e) {
    const char* name = ::strerrorname_np(e);
    if (name != nullptr && s == name) {
      *out = e;
      return true;
    }
  }
  return false;
}

bool parse_op(std::string_view s, FileOp* out) {
  static constexpr std::pair<const char*, FileOp> kOps[] = {
      {"open", FileOp::kOpen},     {"read", FileOp::kRead},     {"write", FileOp::kWrite},
      {"create", FileOp::kCreate}, {"close", FileOp::kClose},   {"unlink", FileOp::kUnlink},
      {"sync", FileOp::kSync},     {"rename", FileOp::kRename}, {"access", FileOp::kAccess},
  };
  for (const auto& [name, op] : kOps) {
    if (s == name) {
      *out = op;
      return true;
    }
  }
  return false;
}

// Device errors: asks the prompt; true when the caller is to reissue the call.
bool retry_device_error(int err, bool write, FileDevice device, const std::string& path) {
  // Errors without a prompt text, ENOENT or ENOSPC for instance, never reach the user here and go
  // straight back to the caller.
  if (device_error_text(err, write) == nullptr) return false;
  DeviceError error;
  error.err = err;
  error.write = write;
  error.disk = device == FileDevice::kDisk;
  if (error.disk) {
    // A relative path (an empty data path) names the directory it stands for, not ".".
    error.where = dir_of(path);
    if (error.where.empty() || error.where[0] != '/') {
      if (char* real = ::realpath(error.where.c_str(), nullptr)) {
        error.where = real;
        std::free(real);
      }
    }
  } else {
    error.where = path;
  }
  return device_error_report(error) == DeviceAnswer::kRetry;
}

FileDeviceWriter g_device_writer = nullptr;

// Kill tests.
int g_kill_at = 0;
KillPoint g_kill_point = KillPoint::kBefore;
int g_disk_writes = 0;

[[noreturn]] void kill_now() {
  ::raise(SIGKILL);
  ::_exit(137);
}

// Counts one write to a disk file; true when this is the one to kill at.
bool kill_write_due() {
  // Counted even when no kill is set, because file_disk_writes reports this number.
  ++g_disk_writes;
  return g_kill_at != 0 && g_disk_writes == g_kill_at;
}

// Kill before or after a whole write without a middle: truncations and deletions.
void kill_around(bool after) {
  if (g_kill_at == 0 || g_disk_writes != g_kill_at) return;
  // With no middle to stop in, kMiddle is treated like a kill after the operation: only kBefore
  // dies on the first of the two calls.
  if (after == (g_kill_point != KillPoint::kBefore)) kill_now();
}

// Changes to files: a count per host path, bumped by every write, create and unlink of that
// path, and an epoch bumped when files may have changed behind the program's back. Blocks a
// handle read under an older stamp are stale.
std::unordered_map<std::string, std::uint64_t> g_path_changes;
std::uint64_t g_change_epoch = 1;

void note_change(const std::string& path) { ++g_path_changes[path]; }

// The counter of a path's changes; it stays where it is for the rest of the run.
const std::uint64_t* changes_of(const std::string& path) { return &g_path_changes[path]; }

std::uint64_t change_stamp(const HostFile& file) {
  // Both parts only ever rise, so a change in either gives a new sum. The epoch starts at 1, which
  // keeps the stamp apart from the 0 that a moved-from handle holds.
  return g_change_epoch + (file.changes != nullptr ? *file.changes : 0);
}
// Small reads (records) are served from aligned blocks of the file kept per handle: a record
// file of the largest size (65,535 records of 92 bytes) fits in the blocks a handle may keep.
constexpr std::size_t kBlockSize = 64 * 1024;
// 128 blocks of 65,536 bytes are 8,388,608 bytes, against 6,029,220 for the largest record file.
// Reads beyond that go to the file directly.
constexpr std::size_t kMaxBlocks = 128;

std::int64_t pread_all(HostFile& file, std::span<std::uint8_t> buf, std::int64_t at, int injected,
                       int* err);

// The handle's block `index`, read when missing; nullptr when it cannot be read or lies beyond
// the blocks a handle keeps.
const std::vector<std::uint8_t>* file_block(HostFile& file, std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(kMaxBlocks)) return nullptr;
  std::uint64_t stamp = change_stamp(file);
  // A stale stamp drops all blocks of the handle at once, since the counter does not tell which
  // part of the file changed.
  if (file.blocks_generation != stamp) {
    file.blocks.clear();
    file.blocks_generation = stamp;
  }
  auto at = static_cast<std::size_t>(index);
  if (at < file.blocks.size() && !file.blocks[at].empty()) return &file.blocks[at];
  std::vector<std::uint8_t> block(kBlockSize);
  int err = 0;
  std::int64_t filled =
      pread_all(file, block, index * static_cast<std::int64_t>(kBlockSize), 0, &err);
  // An error or an empty result is not cached. The caller then reads directly, which also settles
  // the case of an offset exactly at the end of the file.
  if (err != 0 || filled == 0) return nullptr;
  // Only the last block of a file comes out shorter than kBlockSize; read_from_blocks takes a
  // short block as the end. The returned pointer holds only until the next call for this handle,
  // which may clear or resize the list.
  block.resize(static_cast<std::size_t>(filled));
  if (file.blocks.size() <= at) file.blocks.resize(at + 1);
  file.blocks[at] = std::move(block);
  return &file.blocks[at];
}

// Serves a read from the handle's blocks; false when a block could not be read (the read is then
// made as asked, so its error is met by the read that was asked for).
bool read_from_blocks(HostFile& file, std::span<std::uint8_t> buf, std::int64_t* got) {
  std::size_t done = 0;
  // A read may span two blocks: 92 bytes at offset 65,500 take 36 from block 0 and 56 from block
  // 1. The offset is left alone here, so after a false return the same read can start again from
  // the beginning.
  while (done < buf.size()) {
    std::int64_t at = file.offset + static_cast<std::int64_t>(done);
    std::int64_t index = at / static_cast<std::int64_t>(kBlockSize);
    const std::vector<std::uint8_t>* block = file_block(file, index);
    if (block == nullptr) return false;
    std::size_t from = static_cast<std::size_t>(at - index * static_cast<std::int64_t>(kBlockSize));
    if (from >= block->size()) break;  // the end of the file
    std::size_t n = std::min(block->size() - from, buf.size() - done);
    std::copy_n(block->begin() + static_cast<std::ptrdiff_t>(from), n,
                buf.begin() + static_cast<std::ptrdiff_t>(done));
    done += n;
    if (block->size() < kBlockSize) break;
  }
  *got = static_cast<std::int64_t>(done);
  return true;
}

// Reads buf.size() bytes at `at` (fewer at the end of the file), over partial transfers and
// device-error retries. `injected`: an injected error that stands for the first attempt's.
// Returns the count, or -1 when an error stopped it before any byte (*err set).
std::int64_t pread_all(HostFile& file, std::span<std::uint8_t> buf, std::int64_t at, int injected,
                       int* err) {
  *err = 0;
  std::size_t total = 0;
  while (total < buf.size()) {
    // The injected error is used up by the first attempt, so a retry performs a real read.
    int e = std::exchange(injected, 0);
    ssize_t got = 0;
    if (e == 0) {
      got = ::pread(file.fd, buf.data() + total, buf.size() - total,
                    static_cast<off_t>(at + static_cast<std::int64_t>(total)));
      if (got < 0) e = errno;
    }
    if (e == 0) {
      if (got == 0) break;
      total += static_cast<std::size_t>(got);
      continue;
    }
    if (e == EINTR) continue;
    if (retry_device_error(e, false, file.device, file.path)) continue;
    *err = e;
    break;
  }
  // An error after some bytes yields the short count with *err still set, so a caller has to look
  // at both.
  return total == 0 && *err != 0 ? -1 : static_cast<std::int64_t>(total);
}

struct LockState {
  int fd = -1;
  std::string dir;  // the locked directory, resolved
};
// Only one directory is locked at a time; fd is -1 while none is.
LockState g_lock;

// The resolved directory a prefix stands for ("" when it cannot be resolved).
std::string lock_dir_of(std::string_view dir, std::string* lock_path) {
  // The lock file's name goes through file_path like any other, so drive letters in the prefix
  // work here too. Resolving the directory lets different spellings of it compare equal.
  FileName lock = file_path(kLockFileName, dir);
  if (lock.error != 0 || lock.device != FileDevice::kDisk) return {};
  *lock_path = lock.path;
  char* real = ::realpath(dir_of(lock.path).c_str(), nullptr);
  if (real == nullptr) return {};
  std::string out = real;
  std::free(real);
  return out;
}

}  // namespace

FileName file_path(std::string_view name, std::string_view prefix) {
  std::string n = with_slashes(name);
  FileName device;
  // Only the last component is looked at, so a device name is recognised behind a directory as
  // well: "DATA\PRN" is the printer.
  if (device_of(base_of(n), &device)) return device;
  // A name with a drive or a leading slash is complete in itself and ignores the prefix.
  if (has_drive(n) || (!n.empty() && n[0] == '/')) return map_drive(std::move(n));
  std::string p = with_slashes(prefix);
  if (!p.empty() && p.back() != '/') p += '/';
  return map_drive(p + n);
}

bool file_name_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

HostFile::~HostFile() {
  if (fd >= 0) ::close(fd);
}

// The assignment looks at fd first, so this relies on a new HostFile starting with a negative one.
HostFile::HostFile(HostFile&& other) noexcept { *this = std::move(other); }

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(other.fd, -1);
    device = std::exchange(other.device, FileDevice::kDisk);
    unit = std::exchange(other.unit, 0);
    offset = std::exchange(other.offset, 0);
    path = std::move(other.path);
    blocks = std::move(other.blocks);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly; otherwise the
    // old handle might still seem to hold blocks.
    other.blocks.clear();
    blocks_generation = std::exchange(other.blocks_generation, 0);
    changes = std::exchange(other.changes, nullptr);
  }
  return *this;
}

int file_open(const FileName& name, FileAccess access, HostFile* out) {
  if (name.error != 0) return name.error;
  bool write = access != FileAccess::kRead;
  if (name.device != FileDevice::kDisk) {
    // Devices get no descriptor: the handle only records device and unit, and file_write passes
    // the data to the installed writer.
    if (int err = fault_for(name.path, FileOp::kOpen)) return err;
    HostFile f;
    f.device = name.device;
    f.unit = name.unit;
    f.path = name.path;
    *out = std::move(f);
    return 0;
  }
  int flags = O_CLOEXEC;
  flags |=
      access == FileAccess::kRead ? O_RDONLY : (access == FileAccess::kWrite ? O_WRONLY : O_RDWR);
  for (;;) {
    // Each round starts from the name as asked for and counts as a new open for the fault rules,
    // so a retry after a disk change searches for the case variant afresh.
    std::string path = name.path;
    int err = fault_for(path, FileOp::kOpen);
    int fd = -1;
    if (err == 0) {
      fd = ::open(path.c_str(), flags);
      if (fd < 0) err = errno;
      if (fd < 0 && err == ENOENT) {
        std::string variant = find_case_variant(path);
        if (!variant.empty()) {
          path = variant;
          fd = ::open(path.c_str(), flags);
          err = fd < 0 ? errno : 0;
        }
      }
    }
    if (fd >= 0) {
      HostFile f;
      f.fd = fd;
      f.path = std::move(path);
      // The counter belongs to the path that was really opened, which may be the case variant, so
      // that handles on the same path share it.
      f.changes = changes_of(f.path);
      *out = std::move(f);
      return 0;
    }
    if (err == EINTR) continue;
    if (retry_device_error(err, write, FileDevice::kDisk, path)) continue;
    return err;
  }
}

int file_create(const FileName& name, HostFile* out) {
  if (name.error != 0) return name.error;
  if (name.device != FileDevice::kDisk) return file_open(name, FileAccess::kReadWrite, out);
  for (;;) {
    std::string path = name.path;
    struct stat st;
    // Looks for an existing file that differs only in case, so that "DATA.DAT" overwrites
    // "data.dat" instead of standing beside it. lstat counts a dangling symbolic link as existing.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
      std::string variant = find_case_variant(path);
      if (!variant.empty()) path = variant;
    }
    int err = fault_for(path, FileOp::kCreate);
    int fd = -1;
    if (err == 0) {
      // Truncating an existing file destroys data, so a create counts as one disk write for the
      // kill point. An injected error comes before this and is not counted.
      bool due = kill_write_due();
      if (due) kill_around(false);
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      // errno is saved before any other call can change it.
      if (fd < 0) err = errno;
      note_change(path);
      if (due) kill_around(true);
    }
    if (fd >= 0) {
      HostFile f;
      f.fd = fd;
      f.path = std::move(path);
      f.changes = changes_of(f.path);
      *out = std::move(f);
      return 0;
    }
    if (err == EINTR) continue;
    if (retry_device_error(err, true, FileDevice::kDisk, path)) continue;
    return err;
  }
}

// A close is never reissued: the descriptor is gone once close returns, whatever it reports.
int file_close(HostFile& file) {
  int err = fault_for(file.path, FileOp::kClose);
  if (file.fd >= 0) {
    // An injected error takes precedence over the real one, but the descriptor is closed in either
    // case.
    if (::close(file.fd) != 0 && err == 0 && errno != EINTR) err = errno;
  }
  file.fd = -1;
  file.device = FileDevice::kDisk;
  file.unit = 0;
  file.offset = 0;
  return err;
}

int file_unlink(const FileName& name) {
  if (name.error != 0) return name.error;
  if (name.device != FileDevice::kDisk) return EACCES;
  for (;;) {
    std::string path = name.path;
    int err = fault_for(path, FileOp::kUnlink);
    if (err == 0) {
      note_change(path);
      bool due = kill_write_due();
      if (due) kill_around(false);
      if (::unlink(path.c_str()) == 0) {
        if (due) kill_around(true);
        return 0;
      }
      err = errno;
      // The exact name is tried first; only when it does not exist is a file with other letter
      // case deleted in its place.
      if (err == ENOENT) {
        std::string variant = find_case_variant(path);
        if (!variant.empty()) {
          path = variant;
          note_change(path);
          if (::unlink(path.c_str()) == 0) return 0;
          err = errno;
        }
      }
    }
    if (err == EINTR) continue;
    if (retry_device_error(err, true, FileDevice::kDisk, path)) continue;
    return err;
  }
}

int file_sync(const HostFile& file) {
  // Devices and closed handles have nothing to flush and count as success.
  if (file.device != FileDevice::kDisk || file.fd < 0) return 0;
  if (int err = fault_for(file.path, FileOp::kSync); err != 0) return err;
  while (::fsync(file.fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int file_rename(const FileName& from, const FileName& to) {
  if (from.error != 0) return from.error;
  if (to.error != 0) return to.error;
  if (from.device != FileDevice::kDisk || to.device != FileDevice::kDisk) return EACCES;
  std::string target = to.path;
  struct stat st;
  // An existing target in other letter case is the one to be replaced, so its spelling is kept.
  if (::lstat(target.c_str(), &st) != 0 && errno == ENOENT) {
    std::string variant = find_case_variant(target);
    if (!variant.empty()) target = variant;
  }
  if (int err = fault_for(target, FileOp::kRename); err != 0) return err;
  // Both paths get new stamps, because handles open on either would otherwise go on serving blocks
  // read before the rename.
  note_change(from.path);
  note_change(target);
  if (::rename(from.path.c_str(), target.c_str()) != 0) return errno;
  // The new directory entry survives a power loss only once the directory itself is flushed. An
  // error returned from here on comes after the rename has taken place.
  std::string dir = dir_of(target);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;  // the rename is done; only its durability is unknown
  int err = 0;
  while (::fsync(fd) != 0) {
    if (errno != EINTR) {
      err = errno;
      break;
    }
  }
  ::close(fd);
  // fsync gives EINVAL where a directory cannot be synced, and that is not held against a
  // completed rename.
  return err == EINVAL ? 0 : err;
}

std::int64_t file_read(HostFile& file, std::span<std::uint8_t> buf, int* err) {
  *err = 0;
  if (file.device != FileDevice::kDisk) return 0;  // CON and the printers give no input
  int injected = fault_for(file.path, FileOp::kRead);
  std::int64_t got = -1;
  // An injected error skips the blocks, so that it is met even when the data is already cached.
  if (injected == 0 && !buf.empty() && buf.size() <= kFileBlockReadMax &&
      !read_from_blocks(file, buf, &got)) {
    got = -1;
  }
  // Large reads, and a block that could not be read, are read as asked, so that an error is
  // met and reported by the read that was asked for.
  if (got < 0) got = pread_all(file, buf, file.offset, injected, err);
  if (got > 0) file.offset += got;
  return got;
}

std::int64_t file_write(HostFile& file, std::span<const std::uint8_t> buf, int* err) {
  *err = 0;
  std::size_t total = 0;
  while (total < buf.size()) {
    int e = fault_for(file.path, FileOp::kWrite);
    std::int64_t put = 0;
    if (e == 0) {
      std::span<const std::uint8_t> rest = buf.subspan(total);
      if (file.device != FileDevice::kDisk) {
        if (g_device_writer == nullptr) {
          e = ENXIO;
        } else {
          put = g_device_writer(file.device, file.unit, rest, &e);
          // A count of zero or more from the writer overrides any error it may have set.
          if (put >= 0) e = 0;
        }
      } else {
        // Only the first part of a write is counted, so a write continued after a partial transfer
        // stays one write.
        bool due = total == 0 && kill_write_due();
        if (due && g_kill_point == KillPoint::kBefore) kill_now();
        std::size_t n = rest.size();
        // Half of the buffer goes out before the kill below: of a 92-byte record, 46 bytes reach
        // the file.
        if (due && g_kill_point == KillPoint::kMiddle) n = n / 2;
        put = ::pwrite(file.fd, rest.data(), n,
                       static_cast<off_t>(file.offset + static_cast<std::int64_t>(total)));
        if (put < 0) e = errno;
        if (due) kill_now();
      }
    }
    if (e == 0) {
      if (put == 0) {
        // A write that makes no progress is taken as a full disk. ENOSPC has no prompt text, so
        // the loop ends with a short write instead of asking or spinning.
        e = ENOSPC;
      } else {
        total += static_cast<std::size_t>(put);
        continue;
      }
    }
    if (e == EINTR) continue;
    if (retry_device_error(e, true, file.device, file.path)) continue;
    *err = e;
    break;
  }
  // Even a partly failed write changed the file, so the cached blocks of every handle on this path
  // become stale.
  if (total > 0) note_change(file.path);
  file.offset += static_cast<std::int64_t>(total);
  return total == 0 && *err != 0 ? -1 : static_cast<std::int64_t>(total);
}

std::int64_t file_seek(HostFile& file, std::int64_t offset, int whence, int* err) {
  *err = 0;
  if (file.device != FileDevice::kDisk) return 0;
  std::int64_t base = 0;
  if (whence == 1) {
    base = file.offset;
  } else if (whence == 2) {
    if (int e = file_size(file, &base)) {
      *err = e;
      return -1;
    }
  } else if (whence != 0) {
    *err = EINVAL;
    return -1;
  }
  // Refuses a position before the start and leaves the offset unchanged: from 100, -92 leads to 8
  // and -101 gives EINVAL. Positions past the end are accepted. Nothing is sought on the
  // descriptor, since reads and writes pass the offset themselves.
  if (offset < 0 && base < -offset) {
    *err = EINVAL;
    return -1;
  }
  file.offset = base + offset;
  return file.offset;
}

int file_size(const HostFile& file, std::int64_t* size) {
  *size = 0;
  if (file.device != FileDevice::kDisk) return 0;
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return errno;
  *size = st.st_size;
  return 0;
}

int file_modified_ns(const HostFile& file, std::int64_t* ns) {
  *ns = 0;
  if (file.device != FileDevice::kDisk) return 0;
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return errno;
  *ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return 0;
}

int file_truncate(HostFile& file, std::int64_t length) {
  if (file.device != FileDevice::kDisk) return 0;
  int err = fault_for(file.path, FileOp::kWrite);
  // A truncation uses the write rules of fault injection and counts as one disk write, unless an
  // injected error stops it.
  bool due = err == 0 && kill_write_due();
  if (due) kill_around(false);
  while (err == 0 && ::ftruncate(file.fd, static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) err = errno;
  }
  note_change(file.path);
  if (due) kill_around(true);
  return err;
}

int file_sync_disk(const HostFile& file) {
  if (file.device != FileDevice::kDisk || file.fd < 0) return 0;
  if (int err = fault_for(file.path, FileOp::kSync); err != 0) return err;
  // syncfs flushes the whole file system that holds the file, not just the file.
  return ::syncfs(file.fd) == 0 ? 0 : errno;
}

int file_list_directory(std::string_view dir, std::string_view suffix,
                        std::vector<std::string>* names) {
  names->clear();
  const FileName where = file_path("", dir);
  if (where.error != 0) return where.error;
  // An empty prefix means the current directory, which opendir needs spelled out.
  const std::string path = where.path.empty() ? std::string("./") : where.path;
  DIR* d = ::opendir(path.c_str());
  if (d == nullptr) return errno;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    // At least one character must precede the suffix, so a file named just ".dat" is not listed
    // for ".dat".
    if (name.size() <= suffix.size() ||
        !file_name_equal(name.substr(name.size() - suffix.size()), suffix)) {
      continue;
    }
    struct stat st {};
    const std::string full = path + (path.back() == '/' ? "" : "/") + std::string(name);
    // stat follows symbolic links, so a link to a regular file is listed; directories and entries
    // that vanished meanwhile are not.
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names->emplace_back(name);
  }
  ::closedir(d);
  // readdir gives no fixed order; sorting makes the list repeatable.
  std::sort(names->begin(), names->end());
  return 0;
}

std::string file_canonical(const std::string& path) {
  auto real = [](const std::string& p) {
    std::string out;
    if (char* r = ::realpath(p.c_str(), nullptr)) {
      out = r;
      std::free(r);
    }
    return out;
  };
  std::string whole = real(path.empty() ? "." : path);
  if (!whole.empty()) return whole;
  // A file that does not exist yet cannot be resolved whole, so its directory is resolved and the
  // name put back. The result is empty when the directory is missing too.
  std::string dir = real(dir_of(path));
  if (dir.empty()) return {};
  return (dir == "/" ? dir : dir + "/") + base_of(path);
}

bool file_same(const std::string& a, const std::string& b) {
  struct stat sa;
  struct stat sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  // Device and inode together identify a file, so links and different spellings of a path compare
  // equal. A path that cannot be examined is never the same as another.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool file_is_special(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // Directories count as special too; a missing path does not.
  return !S_ISREG(st.st_mode);
}

bool file_writable(const std::string& path) {
  if (fault_for(path.empty() ? "." : path, FileOp::kAccess) != 0) return false;
  return ::access(path.empty() ? "." : path.c_str(), W_OK) == 0;
}

void file_kill_at_write(int nth, KillPoint point) {
  g_kill_at = nth;
  g_kill_point = point;
  // Restarting the count makes nth relative to this call, with 1 for the next disk write and 0 for
  // no kill.
  g_disk_writes = 0;
}

int file_disk_writes() { return g_disk_writes; }

void file_set_device_writer(FileDeviceWriter writer) { g_device_writer = writer; }

// Raising the epoch makes the blocks of all handles stale at once; each handle drops its own at
// its next small read.
void file_discard_read_ahead() { ++g_change_epoch; }

std::uint64_t file_change_stamp(const HostFile& file) { return change_stamp(file); }

std::string file_error_text(int err) {
  const char* desc = ::strerrordesc_np(err);
  std::string text = desc != nullptr ? desc : "Unknown error " + std::to_string(err);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.size() > kErrorTextWidth) text.resize(kErrorTextWidth);
  return text;
}

// ENOTDIR means that a leading part of the path is no directory, so the file cannot exist either.
bool file_missing_error(int err) { return err == ENOENT || err == ENOTDIR; }

int file_status(const HostFile& file, FileStatus* out) {
  *out = {};
  if (file.fd < 0) return EBADF;
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return errno;
  out->size = static_cast<std::int64_t>(st.st_size);
  out->modified = static_cast<std::int64_t>(st.st_mtime);
  return 0;
}

std::string file_time_text(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return {};
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &local);
  return std::string(text, n);
}

int file_free_space(std::string_view dir, std::uint64_t* bytes) {
  *bytes = 0;
  FileName d = file_path("", dir);
  if (d.error != 0) return d.error;
  std::string path = d.path.empty() ? "." : d.path;
  struct statvfs st;
  if (::statvfs(path.c_str(), &st) != 0) return errno;
  *bytes = static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
  return 0;
}

DirLock file_lock_directory(std::string_view dir) {
  std::string lock_path;
  std::string real = lock_dir_of(dir, &lock_path);
  if (real.empty()) return DirLock::kUnavailable;
  // flock treats a second open of the same file as a rival, even within one process, so asking
  // again for the directory already held would come back as busy.
  if (g_lock.fd >= 0 && g_lock.dir == real) return DirLock::kLocked;
  if (fault_for(lock_path, FileOp::kOpen) != 0) return DirLock::kUnavailable;
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // flock also works on a read-only descriptor, so an existing lock file without write permission
  // can still be locked.
  if (fd < 0) fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DirLock::kUnavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? DirLock::kBusy : DirLock::kUnavailable;
  }
  // The old lock is given up only after the new one is held, so a failed attempt leaves the
  // previous directory locked.
  file_unlock_directory();
  g_lock.fd = fd;
  g_lock.dir = real;
  return DirLock::kLocked;
}

void file_unlock_directory() {
  // Closing the descriptor releases the lock; the lock file itself stays in the directory.
  if (g_lock.fd >= 0) ::close(g_lock.fd);
  g_lock.fd = -1;
  g_lock.dir.clear();
}

std::string file_lock_busy_text(std::string_view dir) {
  std::string lock_path;
  std::string shown = lock_dir_of(dir, &lock_path);
  if (shown.empty()) shown = dir.empty() ? "." : std::string(dir);
  // One line of the message line, with room for its "Press <Return>".
  std::string head = "Another QLN is using the data in ";
  constexpr std::size_t kRoom = 79 - 15;
  if (head.size() + shown.size() + 1 > kRoom) {
    // The fixed text takes 33 characters, which leaves 30 for the directory. A longer one keeps
    // its last 27 behind "...", so the line comes to exactly 64.
    shown = "..." + shown.substr(shown.size() - (kRoom - head.size() - 4));
  }
  return head + shown + ".";
}

void file_fault_inject(std::string_view name, FileOp op, int nth, int err) {
  // Loading the environment first puts its rules ahead of this one in the list, where they win
  // when several fire together.
  faults_load_env();
  g_faults.push_back(FaultRule{.name = std::string(name), .op = op, .nth = nth, .err = err});
}

bool file_faults_parse(std::string_view text) {
  // Rules are collected aside and added only when the whole text is valid, so one bad entry means
  // none of them takes effect.
  std::vector<FaultRule> parsed;
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string_view entry = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (entry.empty()) continue;
    // name:op:nth:errno, split from the right so that only the name is free text.
    std::string_view parts[4];
    // "A:B:read:2:EIO" becomes the name "A:B", operation read, second time, EIO.
    for (int i = 3; i > 0; --i) {
      std::size_t colon = entry.rfind(':');
      if (colon == std::string_view::npos) return false;
      parts[i] = entry.substr(colon + 1);
      entry = entry.substr(0, colon);
    }
    parts[0] = entry;
    FaultRule rule{.name = std::string(parts[0])};
    if (rule.name.empty() || !parse_op(parts[1], &rule.op) || !parse_int(parts[2], &rule.nth) ||
        rule.nth < 1 || !parse_errno(parts[3], &rule.err)) {
      return false;
    }
    parsed.push_back(std::move(rule));
  }
  for (FaultRule& r : parsed) g_faults.push_back(std::move(r));
  return true;
}

void file_faults_clear() {
  // Marks the environment as already read, since the next operation would otherwise bring its
  // rules back.
  g_faults_loaded = true;
  g_faults.clear();
}

int file_faults_unfired() {
  return static_cast<int>(
      std::count_if(g_faults.begin(), g_faults.end(), [](const FaultRule& r) { return !r.fired; }));
}
