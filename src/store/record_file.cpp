#include "store/record_file.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <set>
#include <vector>

#include "base/bytes.h"
#include "store/data_set.h"
#include "store/journal.h"

bool u_missing = false;

namespace {

constexpr std::int32_t kMaxRecords = 65535;
constexpr int kCountField = 1;  // header byte where record_count starts
constexpr int kFreeField = 11;  // header byte where free_head starts
constexpr int kFieldWidth = 10;

std::vector<RecordFile> g_slots(kRecordSlots);
std::string g_dir;
std::vector<std::string> g_saved_dirs;
RecordMessageSink g_sink = nullptr;
StoreConsole g_console;

// The failure being reported: the operation that was running when it was found, the file
// concerned (an open slot, whose path is looked up only when a message is built, or a path of
// its own) and the system error of the last failed transfer (0: none).
const char* g_op = "";
int g_file_slot = kNoSlot;
std::string g_file;
int g_sys_err = 0;

void set_file(std::string_view path) {
  g_file_slot = kNoSlot;
  g_file = std::string(path);
}

// Shows "Error: text, file: ... (op)"; an empty text stands for the pending system error.
void show_failure(std::string_view text) {
  std::string shown(text);
  if (shown.empty()) shown = g_sys_err != 0 ? file_error_text(g_sys_err) : "???";
  g_sys_err = 0;
  const bool in_slot = g_file_slot >= 0 && g_file_slot < static_cast<int>(g_slots.size());
  const std::string& file = in_slot ? g_slots[static_cast<std::size_t>(g_file_slot)].path : g_file;
  ufile_message("Error: " + shown + ", file: " + file + " (" + g_op + ")");
}

// The open slot `slot`, or nullptr after "Bad file number" has been shown.
RecordFile* slot_of(int slot) {
  if (slot < 0 || slot >= static_cast<int>(g_slots.size()) || !g_slots[slot].file.is_open()) {
    set_file("*UNKNOWN*");
    show_failure("Bad file number");
    return nullptr;
  }
  g_file_slot = slot;
  return &g_slots[slot];
}

void free_slot(RecordFile& s) { s = RecordFile{}; }

std::int64_t record_offset(const RecordFile& s, RecordNumber n) {
  return static_cast<std::int64_t>(s.record_size) *
         (static_cast<std::int64_t>(n) + s.header_records - 1);
}

// Writes the header area at offset 0, leaving the position where it was. Failures are left
// to the caller to show; the pending system error is set.
bool write_header(RecordFile& s) {
  if (s.header_records == 0) {
    s.header_dirty = false;
    return true;
  }
  std::vector<std::uint8_t> area(static_cast<std::size_t>(s.header_records * s.record_size), ' ');
  std::string count = std::to_string(s.record_count);
  std::string head = std::to_string(s.free_head);
  for (std::size_t i = 0; i < count.size(); ++i) area[kCountField + i] = count[i];
  for (std::size_t i = 0; i < head.size(); ++i) area[kFreeField + i] = head[i];
  if (!journal_before_write(static_cast<int>(&s - g_slots.data()), 0,
                            static_cast<std::int64_t>(area.size()))) {
    g_sys_err = 0;
    return false;
  }
  std::int64_t saved = s.file.offset;
  s.file.offset = 0;
  int err = 0;
  std::int64_t put = file_write(s.file, area, &err);
  s.file.offset = saved;
  if (put == static_cast<std::int64_t>(area.size())) {
    s.header_dirty = false;
    return true;
  }
  g_sys_err = err;
  return false;
}

// One header number: leading blanks, at least one digit, then blanks to the end of the field.
bool header_number(std::span<const std::uint8_t> text, int from, std::int64_t* out) {
  std::int64_t value = 0;
  int i = from;
  const int end = from + kFieldWidth;
  while (i < end && text[i] == ' ') ++i;
  if (i == end || text[i] < '0' || text[i] > '9') return false;
  while (i < end && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
  while (i < end && text[i] == ' ') ++i;
  if (i != end) return false;
  *out = value;
  return true;
}

// The bytes of a record an interrupted append can leave past the count: all zero, or zero but
// for one deletion mark (a reservation's placeholder).
bool benign_trailing(std::span<const std::uint8_t> bytes) {
  int marks = 0;
  for (std::uint8_t b : bytes) {
    if (b == 'D') {
      ++marks;
    } else if (b != 0) {
      return false;
    }
  }
  return marks <= 1;
}

// Headers already reported as damaged in this session (shown once each).
std::set<std::string> g_damage_shown;

enum class HeaderState { kSound, kDamaged, kFailed };

// Reads and checks the header of a freshly opened record file into the slot. The numbers must
// be digits with leading blanks, the free head at most the count, the count at most 65535 and
// the file exactly as long as the count says, but for one trailing record an interrupted
// append leaves (a placeholder or zeros), which is cut off when the file may be written.
// kDamaged: the slot holds the counts the file's length allows (free chain abandoned).
// kFailed: a read failed (the pending system error is set).
HeaderState read_header(RecordFile& s) {
  std::array<std::uint8_t, kHeaderTextSize> text{};
  int err = 0;
  s.file.offset = 0;
  std::int64_t got = file_read(s.file, text, &err);
  if (got != kHeaderTextSize && err != 0) {
    g_sys_err = err;
    return HeaderState::kFailed;
  }
  std::int64_t size = 0;
  if (int e = file_size(s.file, &size)) {
    g_sys_err = e;
    return HeaderState::kFailed;
  }
  const std::int64_t rs = s.record_size;
  const std::int64_t held = size / rs - s.header_records;  // whole records in the file
  s.record_count = static_cast<std::int32_t>(std::clamp<std::int64_t>(held, 0, kMaxRecords));
  s.free_head = 0;
  std::int64_t count = 0;
  std::int64_t head = 0;
  if (got != kHeaderTextSize || !header_number(text, kCountField, &count) ||
      !header_number(text, kFreeField, &head) || count > kMaxRecords || head > count) {
    return HeaderState::kDamaged;
  }
  const std::int64_t expected = rs * (s.header_records + count);
  if (expected > size) return HeaderState::kDamaged;
  if (size > expected) {
    if (size - expected > rs) return HeaderState::kDamaged;
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - expected));
    s.file.offset = expected;
    if (file_read(s.file, tail, &err) != static_cast<std::int64_t>(tail.size())) {
      g_sys_err = err;
      return HeaderState::kFailed;
    }
    if (!benign_trailing(tail)) return HeaderState::kDamaged;
    if (s.open_flags != UF_READ) (void)file_truncate(s.file, expected);
  }
  s.record_count = static_cast<std::int32_t>(count);
  s.free_head = static_cast<std::int32_t>(head);
  return HeaderState::kSound;
}

// The last component of a path.
std::string_view base_name(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

FileAccess access_of(OpenFlags flags) {
  switch (flags & 0xFF) {
    case UF_READ:
      return FileAccess::kRead;
    case UF_WRITE:
      return FileAccess::kWrite;
    default:
      return FileAccess::kReadWrite;
  }
}

int open_slot(std::string_view name, OpenFlags flags, int record_size, bool create) {
  g_op = create ? "ucreat" : "uopen";
  set_file(name);
  int slot = kNoSlot;
  for (std::size_t i = 0; i < g_slots.size(); ++i) {
    if (!g_slots[i].file.is_open()) {
      slot = static_cast<int>(i);
      break;
    }
  }
  if (slot == kNoSlot) {
    show_failure("Too many files open");
    return kNoSlot;
  }
  FileName host = upath(name);
  set_file(host.path);
  bool header = (flags & UF_HEADER) != 0;
  assert(!header || record_size > 0);
  if (header && record_size <= 0) {
    g_sys_err = EINVAL;
    show_failure("");
    return kNoSlot;
  }
  if (create) {
    HostFile made;
    if (int err = file_create(host, &made)) {
      u_missing = file_missing_error(err);
      g_sys_err = err;
      show_failure("");
      return kNoSlot;
    }
    if (int err = file_close(made)) {
      u_missing = false;
      g_sys_err = err;
      show_failure("");
      return kNoSlot;
    }
  }
  // A read-only data set is opened for reading only: no write is ever attempted on it.
  const bool data_file = header && journal_covers_file(base_name(host.path));
  FileAccess access = access_of(flags);
  if (data_set_read_only() && data_set_file(base_name(host.path))) access = FileAccess::kRead;
  HostFile opened;
  if (int err = file_open(host, access, &opened)) {
    u_missing = file_missing_error(err);
    if (!u_missing || (flags & UF_QUIET) == 0) {
      g_sys_err = err;
      show_failure("");
    }
    g_sys_err = 0;
    return kNoSlot;
  }
  RecordFile& s = g_slots[slot];
  s.path = host.path;
  s.file = std::move(opened);
  s.open_flags = flags & 0xFF;
  s.record_size = record_size;
  s.chain_checked = false;
  if (!header) return slot;
  s.header_records = (kHeaderTextSize + record_size - 1) / record_size;
  if (create) {
    s.header_dirty = true;
    if (!write_header(s)) {
      (void)file_close(s.file);
      free_slot(s);
      show_failure("Disk may be full");
      return kNoSlot;
    }
    return slot;
  }
  if (access == FileAccess::kRead) s.open_flags = UF_READ;
  const HeaderState state = read_header(s);
  if (state == HeaderState::kSound) return slot;
  if (state == HeaderState::kDamaged && data_file) {
    // The user can still browse and print; every change is refused.
    data_set_set_read_only(true);
    if (g_damage_shown.insert(s.path).second) show_failure("Damaged file header");
    return slot;
  }
  (void)file_close(s.file);
  free_slot(s);
  u_missing = false;
  show_failure(state == HeaderState::kDamaged ? "Damaged file header" : "");
  return kNoSlot;
}

// Checks a record number for reading or, with `writing`, for writing (one past the end
// allowed); shows "Bad record number (%u)" when it is not valid.
bool valid_record(const RecordFile& s, RecordNumber n, bool writing) {
  bool ok = n != 0;
  if (ok && s.header_records != 0) {
    std::int64_t limit = static_cast<std::int64_t>(s.record_count) + (writing ? 1 : 0);
    ok = limit > kMaxRecords || n <= limit;
  }
  if (!ok) show_failure("Bad record number (" + std::to_string(n) + ")");
  return ok;
}

// Writes the changed counts through; on failure shows "Disk may be full" under `op`.
bool header_through(RecordFile& s, const char* op) {
  s.header_dirty = true;
  if (write_header(s)) return true;
  // A write the journal refused has been reported already.
  if (g_sys_err == 0) return false;
  g_op = op;
  set_file(s.path);
  show_failure("Disk may be full");
  return false;
}

}  // namespace

RecordMessageSink ufile_set_message_sink(RecordMessageSink sink) {
  RecordMessageSink old = g_sink;
  g_sink = sink;
  return old;
}

void ufile_message(std::string_view line) {
  if (g_sink != nullptr) {
    g_sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

StoreConsole ufile_set_console(StoreConsole console) {
  StoreConsole old = g_console;
  g_console = console;
  return old;
}

void ufile_notice(std::string_view line) {
  if (g_console.notice != nullptr) {
    g_console.notice(line);
  } else {
    ufile_message(line);
  }
}

void ufile_progress(std::string_view line) {
  if (g_console.progress != nullptr) g_console.progress(line);
}

void ufile_progress_clear() {
  if (g_console.clear != nullptr) g_console.clear();
}

bool ufile_break_pressed() {
  return g_console.break_pressed != nullptr && g_console.break_pressed();
}

void uinit(int n) {
  ucloseall();
  g_slots.clear();
  g_slots.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
}

void ucloseall() {
  for (std::size_t i = 0; i < g_slots.size(); ++i) {
    if (g_slots[i].file.is_open()) (void)uclose(static_cast<int>(i));
  }
}

void usetdir(std::string_view dir) { g_dir = std::string(dir); }

void upushdir(std::string_view dir) {
  g_saved_dirs.push_back(g_dir);
  g_dir = std::string(dir);
}

void upopdir() {
  assert(!g_saved_dirs.empty());
  if (g_saved_dirs.empty()) return;
  g_dir = std::move(g_saved_dirs.back());
  g_saved_dirs.pop_back();
}

const std::string& u_data_dir() { return g_dir; }

FileName upath(std::string_view name) { return file_path(name, g_dir); }

int uopen(std::string_view name, OpenFlags flags, int record_size) {
  return open_slot(name, flags, record_size, false);
}

int ucreat(std::string_view name, OpenFlags flags, int record_size) {
  return open_slot(name, flags, record_size, true);
}

bool uclose(int slot) {
  g_op = "uclose";
  RecordFile* s = slot_of(slot);
  if (s == nullptr) return false;
  bool ok = true;
  if (s->header_dirty) {
    DataChange change;
    if (!write_header(*s) || !change.commit()) {
      g_op = "uclose";
      if (g_sys_err != 0) show_failure("Disk may be full");
      ok = false;
    }
  }
  if (int err = file_close(s->file)) {
    g_op = "uclose";
    set_file(s->path);
    g_sys_err = err;
    show_failure("");
    ok = false;
  }
  free_slot(*s);
  return ok;
}

bool uunlink(std::string_view name) {
  g_op = "uunlink";
  FileName host = upath(name);
  set_file(host.path);
  int err = file_unlink(host);
  if (err == 0) return true;
  u_missing = file_missing_error(err);
  if (!u_missing) {
    g_sys_err = err;
    show_failure("");
  }
  return false;
}

std::int64_t uread(int slot, std::span<std::uint8_t> buf) {
  g_op = "uread";
  RecordFile* s = slot_of(slot);
  if (s == nullptr) return -1;
  int err = 0;
  std::int64_t got = file_read(s->file, buf, &err);
  g_sys_err = err;
  return got;
}

std::int64_t uwrite(int slot, std::span<const std::uint8_t> buf) {
  g_op = "uwrite";
  RecordFile* s = slot_of(slot);
  if (s == nullptr) return -1;
  // Bytes written into a record file go through the journal (and are refused on a read-only
  // data set) like its records.
  if (s->header_records != 0 &&
      !journal_before_write(slot, s->file.offset, static_cast<std::int64_t>(buf.size()))) {
    return -1;
  }
  int err = 0;
  std::int64_t put = file_write(s->file, buf, &err);
  g_sys_err = err;
  return put;
}

void ushow_short_write(int slot) {
  const int err = g_sys_err;
  g_op = "uwrite";
  if (slot_of(slot) == nullptr) return;
  g_sys_err = err != 0 ? err : ENOSPC;
  show_failure("");
}

void ushow_read_failure(int slot) {
  const int err = g_sys_err;
  g_op = "uread";
  if (slot_of(slot) == nullptr) return;
  g_sys_err = err != 0 ? err : EIO;
  show_failure("");
}

std::int64_t useek(int slot, std::int32_t offset, int whence) {
  g_op = "useek";
  RecordFile* s = slot_of(slot);
  if (s == nullptr) return -1;
  int err = 0;
  std::int64_t pos = file_seek(s->file, offset, whence, &err);
  if (pos < 0) {
    g_sys_err = err;
    show_failure("");
  }
  return pos;
}

bool ubread(int slot, std::span<std::uint8_t> buf, RecordNumber n) {
  g_op = "ubread";
  RecordFile* s = slot_of(slot);
  if (s == nullptr || !valid_record(*s, n, false)) return false;
  std::size_t size = static_cast<std::size_t>(s->record_size);
  assert(buf.size() >= size);
  if (buf.size() < size) return false;
  // The seek and the read of useek and uread, on the slot resolved once.
  g_op = "useek";
  int err = 0;
  if (file_seek(s->file, static_cast<std::int32_t>(record_offset(*s, n)), 0, &err) < 0) {
    g_sys_err = err;
    show_failure("");
    return false;
  }
  g_op = "uread";
  const std::int64_t got = file_read(s->file, buf.first(size), &err);
  g_sys_err = err;
  if (got != static_cast<std::int64_t>(size)) {
    show_failure("");
    return false;
  }
  return true;
}

bool ubread_many_quiet(int slot, std::span<std::uint8_t> buf, RecordNumber first) {
  if (slot < 0 || slot >= static_cast<int>(g_slots.size())) return false;
  RecordFile& s = g_slots[static_cast<std::size_t>(slot)];
  if (!s.file.is_open() || s.record_size <= 0 || first == 0) return false;
  const auto size = static_cast<std::size_t>(s.record_size);
  if (buf.size() % size != 0) return false;
  const std::int64_t last =
      static_cast<std::int64_t>(first) + static_cast<std::int64_t>(buf.size() / size) - 1;
  if (s.header_records != 0 && last > s.record_count) return false;
  const std::int64_t at = record_offset(s, first);
  int err = 0;
  const std::int64_t saved = s.file.offset;
  s.file.offset = at;
  const std::int64_t got = file_read(s.file, buf, &err);
  if (got != static_cast<std::int64_t>(buf.size())) {
    s.file.offset = saved;
    return false;
  }
  return true;
}

RecordRuns::RecordRuns(int slot, std::uint32_t last) : slot_(slot), last_(last) {
  const RecordFile* s = ufile_slot(slot);
  if (s == nullptr || s->record_size <= 0) return;
  size_ = static_cast<std::size_t>(s->record_size);
  // Runs of 64 KiB: four times the longest read the blocks serve.
  constexpr std::size_t kRunBytes = 4 * kFileBlockReadMax;
  per_run_ = static_cast<std::uint32_t>(std::max<std::size_t>(1, kRunBytes / size_));
}

std::span<const std::uint8_t> RecordRuns::record(std::uint32_t n) {
  if (per_run_ == 0 || n == 0 || n > last_) return {};
  if (n < first_ || n >= first_ + count_) {
    // The last run ends at the last record and is as long as the others when the file is, so
    // it too passes by the blocks.
    first_ = last_ >= per_run_ ? std::min(n, last_ - per_run_ + 1) : 1;
    count_ = std::min(per_run_, last_ - first_ + 1);
    run_.resize(count_ * size_);
    read_ = ubread_many_quiet(slot_, run_, static_cast<RecordNumber>(first_));
  }
  if (!read_) return {};
  return std::span<const std::uint8_t>(run_).subspan((n - first_) * size_, size_);
}

namespace {

// Keeps a slot's counts as they were unless the operation that changed them succeeds: a failed
// write, and an Abort unwinding through the operation, leave them as the file has them.
class CountsGuard {
 public:
  explicit CountsGuard(RecordFile& s) : s_(s), count_(s.record_count), head_(s.free_head) {}
  ~CountsGuard() {
    if (keep_) return;
    s_.record_count = count_;
    s_.free_head = head_;
    s_.header_dirty = false;
  }
  CountsGuard(const CountsGuard&) = delete;
  CountsGuard& operator=(const CountsGuard&) = delete;
  void keep() { keep_ = true; }

 private:
  RecordFile& s_;
  std::int32_t count_;
  std::int32_t head_;
  bool keep_ = false;
};

// Writes one record's bytes (or its first bytes) at record n; false after the write failed
// (`short_text` shown for a short write; nothing more when the journal refused it).
bool write_at(int slot, RecordFile& s, RecordNumber n, std::span<const std::uint8_t> bytes,
              const char* short_text) {
  const std::int64_t at = record_offset(s, n);
  if (!journal_before_write(slot, at, static_cast<std::int64_t>(bytes.size()))) return false;
  if (useek(slot, static_cast<std::int32_t>(at), 0) < 0) return false;
  if (uwrite(slot, bytes) != static_cast<std::int64_t>(bytes.size())) {
    show_failure(short_text);
    return false;
  }
  return true;
}

// Checks the whole free chain before the first record is taken from it: every record on it
// must be marked free (`check`), lie within the file and be met once. False when it is damaged.
// A read failure has been shown (*failed set).
bool chain_sound(int slot, RecordFile& s, FreeRecordCheck check, bool* failed) {
  *failed = false;
  std::vector<bool> seen(static_cast<std::size_t>(s.record_count) + 1, false);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(s.record_size));
  std::int64_t n = s.free_head;
  while (n != 0) {
    if (n < 0 || n > s.record_count || seen[static_cast<std::size_t>(n)]) return false;
    seen[static_cast<std::size_t>(n)] = true;
    if (useek(slot, static_cast<std::int32_t>(record_offset(s, static_cast<RecordNumber>(n))), 0) <
        0) {
      *failed = true;
      return false;
    }
    if (uread(slot, record) != static_cast<std::int64_t>(record.size())) {
      show_failure("Disk read error");
      *failed = true;
      return false;
    }
    if (check != nullptr && !check(record)) return false;
    n = get_u32le(record, 0);
  }
  return true;
}

}  // namespace

bool ubwrite(int slot, std::span<const std::uint8_t> buf, RecordNumber n) {
  g_op = "ubwrite";
  RecordFile* s = slot_of(slot);
  if (s == nullptr || !valid_record(*s, n, true)) return false;
  std::size_t size = static_cast<std::size_t>(s->record_size);
  assert(buf.size() >= size);
  if (buf.size() < size) return false;
  DataChange change;
  change.cover(slot, n);
  CountsGuard counts(*s);
  if (!write_at(slot, *s, n, buf.first(size), "Disk may be full")) return false;
  if (n == static_cast<std::int64_t>(s->record_count) + 1) {
    ++s->record_count;
    if (!header_through(*s, "ubwrite")) {
      // The record appended goes again, so the file agrees with its header (a data file's
      // journal puts it back as it was in any case).
      (void)file_truncate(s->file, record_offset(*s, n));
      return false;
    }
  }
  if (!change.commit()) return false;
  counts.keep();
  return true;
}

bool ubwrite_many(int slot, std::span<const std::uint8_t> buf, RecordNumber first) {
  g_op = "ubwrite";
  RecordFile* s = slot_of(slot);
  if (s == nullptr || !valid_record(*s, first, true)) return false;
  const std::size_t size = static_cast<std::size_t>(s->record_size);
  assert(size > 0 && buf.size() % size == 0);
  if (size == 0 || buf.size() % size != 0) return false;
  const std::int64_t last =
      static_cast<std::int64_t>(first) + static_cast<std::int64_t>(buf.size() / size) - 1;
  if (last > kMaxRecords) {
    show_failure("Bad record number (" + std::to_string(last) + ")");
    return false;
  }
  if (buf.empty()) return true;
  if (useek(slot, static_cast<std::int32_t>(record_offset(*s, first)), 0) < 0) return false;
  if (uwrite(slot, buf) != static_cast<std::int64_t>(buf.size())) {
    show_failure("Disk may be full");
    return false;
  }
  if (last > s->record_count) {
    const std::int32_t before = s->record_count;
    s->record_count = static_cast<std::int32_t>(last);
    if (!header_through(*s, "ubwrite")) {
      s->record_count = before;
      return false;
    }
  }
  return true;
}

std::uint32_t ubeof(int slot) {
  g_op = "ubeof";
  RecordFile* s = slot_of(slot);
  if (s == nullptr) return 0;
  return static_cast<std::uint32_t>(s->record_count) + 1;
}

bool ubdelete(int slot, RecordNumber n) {
  g_op = "ubdelete";
  RecordFile* s = slot_of(slot);
  if (s == nullptr) return false;
  // Record 0 is refused before the past-the-end test, so it can never pass as "one past".
  if (n == 0) return valid_record(*s, n, false);
  if (n == static_cast<std::int64_t>(s->record_count) + 1) return true;
  if (!valid_record(*s, n, false)) return false;
  // The head of the chain is free already: linking it to itself would hand it out twice.
  if (n == s->free_head) return true;
  DataChange change;
  change.cover(slot, n);
  CountsGuard counts(*s);
  std::array<std::uint8_t, 4> link{};
  put_u32le(link, 0, static_cast<std::uint32_t>(s->free_head));
  if (!write_at(slot, *s, n, link, "Disk write error")) return false;
  s->free_head = n;
  if (!header_through(*s, "ubdelete") || !change.commit()) return false;
  counts.keep();
  return true;
}

std::uint32_t uballoc(int slot, FreeRecordCheck check) {
  g_op = "uballoc";
  RecordFile* s = slot_of(slot);
  if (s == nullptr) return 0;
  std::uint32_t end = static_cast<std::uint32_t>(s->record_count) + 1;
  if (s->free_head == 0) return end;
  RecordNumber head = static_cast<RecordNumber>(s->free_head);
  if (!s->chain_checked) {
    bool failed = false;
    const bool sound = chain_sound(slot, *s, check, &failed);
    g_op = "uballoc";
    if (failed) return 0;
    if (!sound) {
      // The chain is damaged: abandon it; its records are never reused, the new record goes to
      // the end.
      show_failure("Deleted records lost");
      DataChange change;
      CountsGuard counts(*s);
      s->free_head = 0;
      if (!header_through(*s, "uballoc") || !change.commit()) return 0;
      counts.keep();
      s->chain_checked = true;
      g_sys_err = 0;
      return end;
    }
    s->chain_checked = true;
  }
  std::array<std::uint8_t, 4> link_bytes{};
  if (useek(slot, static_cast<std::int32_t>(record_offset(*s, head)), 0) < 0) return 0;
  if (uread(slot, link_bytes) != static_cast<std::int64_t>(link_bytes.size())) {
    show_failure("Disk read error");
    return 0;
  }
  g_op = "uballoc";
  DataChange change;
  CountsGuard counts(*s);
  s->free_head = static_cast<std::int32_t>(get_u32le(link_bytes, 0));
  if (!header_through(*s, "uballoc") || !change.commit()) return 0;
  counts.keep();
  return head;
}

void ufile_reload_header(std::string_view path) {
  for (RecordFile& s : g_slots) {
    if (!s.file.is_open() || s.header_records == 0 || (s.path != path && s.file.path != path)) {
      continue;
    }
    (void)read_header(s);
    s.header_dirty = false;
    s.chain_checked = false;
  }
}

void ufile_reset_reports() { g_damage_shown.clear(); }

const RecordFile* ufile_slot(int slot) {
  if (slot < 0 || slot >= static_cast<int>(g_slots.size())) return nullptr;
  const RecordFile& s = g_slots[slot];
  return s.file.is_open() ? &s : nullptr;
}
