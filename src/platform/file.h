// Host files: the one place where the program's DOS-style file names become host paths and
// where bytes reach the disk. Names are written as the users and the data disks know them
// ("A:\DATA\INDIV2.DAT", "indiv2.dat", "PRN"): `file_path` turns one into a host path under a
// directory prefix, and the open and create calls find a file whatever the case of its letters,
// so a data set copied from a DOS disk is found and no second file differing only in case is
// ever made. The device names CON, PRN, LPT1-LPT3 and NUL stand for the screen, the printers and
// nothing.
//
// Every transfer goes through `pread`/`pwrite` at an offset the handle tracks. Small reads (one
// record) are served from 64 KiB blocks of the file that the handle keeps, so scans and lookups
// cost few system calls; any write, create or unlink of a file (through any handle) discards the
// blocks read from it, so a read never returns bytes older than the last write. A failure is
// returned as an errno value; the caller shows it (`file_error_text` gives the English text
// whatever the locale). Device errors (a write-protected or failing medium) are first offered to
// the device-error prompt; Retry reissues the same call, Abort throws AbortProgram.
//
// Tests make any operation fail through fault injection: QLN_FAULTS in the environment
// ("indiv2.dat:write:3:EIO,marr2.dat:open:1:ENOSPC": file name, operation, the n-th such
// operation on that file, errno) or `file_fault_inject`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Names

// What a name stands for: a file on disk, or one of the DOS devices.
enum class FileDevice : std::uint8_t {
  kDisk,     // an ordinary file (NUL is an ordinary file: /dev/null)
  kConsole,  // CON
  kPrinter,  // PRN (unit 1), LPT1-LPT3 (units 1-3)
};

struct FileName {
  // The host path; for CON, PRN and LPTn the device name in capitals ("PRN", "LPT2").
  std::string path;
  FileDevice device = FileDevice::kDisk;
  int unit = 0;   // printer unit 1-3
  int error = 0;  // non-zero: the name cannot be mapped (ENOENT for a drive without mapping)
};

// Builds the host path of `name` under the directory `prefix`. Backslashes become '/'. A name
// beginning with a drive letter ("A:...") maps through the environment variable QLN_DRIVE_A
// (the directory standing for that drive's root) and fails as missing when it is not set; a
// name beginning with '/' is used as it is; any other name is the prefix followed by the name.
// The prefix follows the same rules (it may itself be "C:\DATA\"), and gets a '/' at its end
// when it has none. A last component CON, PRN, LPT1, LPT2, LPT3 or NUL, in any case and with or
// without a trailing ':', names the device.
FileName file_path(std::string_view name, std::string_view prefix);

// True when a and b are equal with the letters a-z and A-Z taken as the same; no other byte is
// folded and no locale is consulted. The one comparison of file names the program uses.
bool file_name_equal(std::string_view a, std::string_view b);

// Handles

enum class FileAccess : std::uint8_t { kRead, kWrite, kReadWrite };

// An open file (or device). Move-only; a handle still open when destroyed is closed without a
// report. The fields are the handle's state, read by the file layer's callers, set only here.
struct HostFile {
  int fd = -1;
  FileDevice device = FileDevice::kDisk;
  int unit = 0;
  std::int64_t offset = 0;  // where the next read or write starts
  std::string path;         // the host path actually opened (its case may differ from the name)

  // Blocks read from the file, by block number (an empty one has not been read), valid while
  // the file's change stamp is blocks_generation; `changes` counts the changes of this path.
  std::vector<std::vector<std::uint8_t>> blocks;
  std::uint64_t blocks_generation = 0;
  const std::uint64_t* changes = nullptr;

  HostFile() = default;
  ~HostFile();
  HostFile(HostFile&& other) noexcept;
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  bool is_open() const { return fd >= 0 || device != FileDevice::kDisk; }
};

// Opening and closing. Results are 0 on success, else the errno of the failure; `*out` is open
// only on success.

// Opens an existing file. When the exact name does not exist, a file in the same directory whose
// name differs only in letter case is opened instead.
[[nodiscard]] int file_open(const FileName& name, FileAccess access, HostFile* out);
// Creates the file for reading and writing, or truncates it when it exists (also under another
// letter case, which is then kept). A new file gets mode 0600.
[[nodiscard]] int file_create(const FileName& name, HostFile* out);
// Closes the handle; it is closed even when the result reports a failure.
[[nodiscard]] int file_close(HostFile& file);
// Deletes the file (or its case variant).
[[nodiscard]] int file_unlink(const FileName& name);
// The size of an open disk file and when it was last changed (seconds since 1970).
struct FileStatus {
  std::int64_t size = 0;
  std::int64_t modified = 0;
};
[[nodiscard]] int file_status(const HostFile& file, FileStatus* out);
// A time in local time as "Wed Jan 02 10:11:12 2026": weekday, month, two-digit day, time, year.
std::string file_time_text(std::int64_t seconds);
// Makes the file's bytes durable on the disk (fsync).
[[nodiscard]] int file_sync(const HostFile& file);
// Renames `from` to `to`, replacing `to` (or its case variant, which keeps its name) in one
// step, then makes the directory entry durable. Both must be disk files.
[[nodiscard]] int file_rename(const FileName& from, const FileName& to);

// Transfers

// Reads up to buf.size() bytes at the tracked offset and moves the offset past them. Returns the
// number of bytes read, fewer at the end of the file, or -1 when an error stopped the transfer
// before any byte; *err is the errno of that error, 0 when there was none.
std::int64_t file_read(HostFile& file, std::span<std::uint8_t> buf, int* err);
// Writes at the tracked offset the same way; a short count with *err ENOSPC means the disk is
// full.
std::int64_t file_write(HostFile& file, std::span<const std::uint8_t> buf, int* err);
// Sets the tracked offset: whence 0 from the start, 1 from the current offset, 2 from the end.
// Returns the new offset, or -1 with *err set (EINVAL for a position before the start).
std::int64_t file_seek(HostFile& file, std::int64_t offset, int whence, int* err);
// The file's size in bytes (0 for a device); 0 or an errno.
[[nodiscard]] int file_size(const HostFile& file, std::int64_t* size);
// The file's last modification time in nanoseconds; 0 or an errno.
[[nodiscard]] int file_modified_ns(const HostFile& file, std::int64_t* ns);
// Cuts (or extends with zeros) the file to `length` bytes; 0 or an errno.
[[nodiscard]] int file_truncate(HostFile& file, std::int64_t length);
// Makes every file of the file system holding `file` durable (one call for several files);
// 0 or an errno.
[[nodiscard]] int file_sync_disk(const HostFile& file);
// The canonical form of host path `path`: links, "." and ".." resolved; of the file itself when
// it exists, else of its directory followed by the last component. "" when neither resolves.
std::string file_canonical(const std::string& path);
// True when host paths a and b both exist and are the same file (also through a hard link).
bool file_same(const std::string& a, const std::string& b);
// True when `path` exists and is not an ordinary file (a directory, a device, a pipe).
bool file_is_special(const std::string& path);
// True when the existing file (or directory) `path` may be written by this process; asks no
// question and shows nothing (a read-only medium or missing permission gives false).
bool file_writable(const std::string& path);

// The names of the ordinary files in the directory `dir` (a prefix as for file_path) whose
// names end with `suffix`, letter case aside (".frm" finds "A.FRM"), in byte order of their
// names; 0 or an errno (the directory cannot be read).
[[nodiscard]] int file_list_directory(std::string_view dir, std::string_view suffix,
                                      std::vector<std::string>* names);

// Writes to CON and the printers go to the writer the printing code installs. It returns the
// number of bytes taken or -1 with *err set. Without a writer such writes fail with ENXIO.
using FileDeviceWriter = std::int64_t (*)(FileDevice device, int unit,
                                          std::span<const std::uint8_t> data, int* err);
void file_set_device_writer(FileDeviceWriter writer);

// Reads of at most this many bytes are served from the handle's blocks; a longer read passes
// them by and leaves no block behind (a scan that reads whole runs of records keeps no copy of
// the file in memory).
inline constexpr std::size_t kFileBlockReadMax = 16 * 1024;

// Discards every block read ahead (a child program may have changed files behind the handles).
void file_discard_read_ahead();
// The change stamp of the handle's file: it moves with every write, create or unlink of that
// path and with file_discard_read_ahead, so whatever was read under one stamp is current while
// the stamp stays. The blocks a handle keeps are judged by it; a cache of decoded records can be
// too.
[[nodiscard]] std::uint64_t file_change_stamp(const HostFile& file);

// Errors

// The English text of errno `err` whatever the locale, at most 39 characters.
std::string file_error_text(int err);
// True when `err` says the file (or a directory on its path) does not exist.
bool file_missing_error(int err);

// Disks and the data directory

// Free bytes for an ordinary user on the file system holding `dir` (a prefix as above, "" for
// the current directory); 0 or an errno.
[[nodiscard]] int file_free_space(std::string_view dir, std::uint64_t* bytes);

enum class DirLock : std::uint8_t {
  kLocked,       // this program now holds the directory
  kBusy,         // another QLN holds it: the program must not work on this data
  kUnavailable,  // no lock file can be made there (a read-only medium); nothing is locked
};
// Locks the data directory `dir` (a prefix as above) through a lock file "qln.lck" in it, so a
// second QLN on the same data is refused. Locking the directory already held is a no-op; a new
// directory's lock replaces the old one only once it has been taken.
[[nodiscard]] DirLock file_lock_directory(std::string_view dir);
// Releases the lock, if any.
void file_unlock_directory();
// The refusal shown when file_lock_directory returned kBusy.
std::string file_lock_busy_text(std::string_view dir);

// Fault injection (tests)

enum class FileOp : std::uint8_t {
  kOpen,
  kRead,
  kWrite,
  kCreate,
  kClose,
  kUnlink,
  kSync,
  kRename,
  kAccess,  // the test whether a file may be written (file_writable)
};

// Makes the `nth` (from 1) operation `op` on any file whose last path component is `name`
// (letter case ignored), counted from now, fail with errno `err`. One failure per rule.
void file_fault_inject(std::string_view name, FileOp op, int nth, int err);
// Adds the rules of a QLN_FAULTS text; false (and nothing added) when an entry is malformed.
[[nodiscard]] bool file_faults_parse(std::string_view text);
// Removes every rule, QLN_FAULTS ones included.
void file_faults_clear();
// The number of rules that have not fired yet.
int file_faults_unfired();

// Kill tests: the process ends with SIGKILL at the `nth` write (from 1, counted from now) to
// any disk file, truncations and deletions included: before the write, after half of its bytes,
// or after all of them. nth 0 switches it off. file_disk_writes counts those writes since the
// last call of file_kill_at_write (so a run without a kill learns how many writes it makes).
enum class KillPoint : std::uint8_t { kBefore, kMiddle, kAfter };
void file_kill_at_write(int nth, KillPoint point);
int file_disk_writes();
