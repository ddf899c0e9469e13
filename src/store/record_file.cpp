#include "store/record_file.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/bytes.h"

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
// concerned and the system error of the last failed transfer (0: none).
const char* g_op = "";
std::string g_file;
int g_sys_err = 0;

// Shows "Error: text, file: ... (op)"; an empty text stands for the pending system error.
void show_failure(std::string_view text) {
  std::string shown(text);
  if (shown.empty()) shown = g_sys_err != 0 ? file_error_text(g_sys_err) : "???";
  g_sys_err = 0;
  ufile_message("Error: " + shown + ", file: " + g_file + " (" + g_op + ")");
}

// The open slot `slot`, or nullptr after "Bad file number" has been shown.
RecordFile* slot_of(int slot) {
  if (slot < 0 || slot >= static_cast<int>(g_slots.size()) || !g_slots[slot].file.is_open()) {
    g_file = "*UNKNOWN*";
    show_failure("Bad file number");
    return nullptr;
  }
  g_file = g_slots[slot].path;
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

// One header number: blanks and digits only; leading blanks skipped, the digits up to the
// first blank taken.
bool header_number(std::span<const std::uint8_t> text, int from, std::int64_t* out) {
  std::int64_t value = 0;
  bool digits_ended = false;
  bool started = false;
  for (int i = from; i < from + kFieldWidth; ++i) {
    std::uint8_t c = text[i];
    if (c == ' ') {
      if (started) digits_ended = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    started = true;
    if (!digits_ended) value = value * 10 + (c - '0');
  }
  *out = value;
  return true;
}

// Reads and checks the header of a freshly opened record file into the slot. On failure
// *problem is the text to show: "Damaged file header", or empty for the pending system error
// of a read that failed.
bool read_header(RecordFile& s, std::string* problem) {
  std::array<std::uint8_t, kHeaderTextSize> text{};
  int err = 0;
  s.file.offset = 0;
  std::int64_t got = file_read(s.file, text, &err);
  if (got != kHeaderTextSize && err != 0) {
    g_sys_err = err;
    problem->clear();
    return false;
  }
  *problem = "Damaged file header";
  if (got != kHeaderTextSize) return false;
  std::int64_t count = 0;
  std::int64_t head = 0;
  if (!header_number(text, kCountField, &count) || !header_number(text, kFreeField, &head)) {
    return false;
  }
  if (count > kMaxRecords || head > count) return false;
  std::int64_t size = 0;
  if (int e = file_size(s.file, &size)) {
    g_sys_err = e;
    problem->clear();
    return false;
  }
  if (static_cast<std::int64_t>(s.record_size) * (s.header_records + count) > size) return false;
  s.record_count = static_cast<std::int32_t>(count);
  s.free_head = static_cast<std::int32_t>(head);
  return true;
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
  g_file = std::string(name);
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
  g_file = host.path;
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
  HostFile opened;
  if (int err = file_open(host, access_of(flags), &opened)) {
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
  std::string problem;
  if (!read_header(s, &problem)) {
    (void)file_close(s.file);
    free_slot(s);
    u_missing = false;
    show_failure(problem);
    return kNoSlot;
  }
  return slot;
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
  g_op = op;
  g_file = s.path;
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
    if (g_slots[i].file.is_open()) uclose(static_cast<int>(i));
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

void uclose(int slot) {
  g_op = "uclose";
  RecordFile* s = slot_of(slot);
  if (s == nullptr) return;
  if (s->header_dirty && !write_header(*s)) {
    g_op = "uclose";
    show_failure("Disk may be full");
  }
  if (int err = file_close(s->file)) {
    g_op = "uclose";
    g_file = s->path;
    g_sys_err = err;
    show_failure("");
  }
  free_slot(*s);
}

bool uunlink(std::string_view name) {
  g_op = "uunlink";
  FileName host = upath(name);
  g_file = host.path;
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
  if (useek(slot, static_cast<std::int32_t>(record_offset(*s, n)), 0) < 0) return false;
  if (uread(slot, buf.first(size)) != static_cast<std::int64_t>(size)) {
    show_failure("");
    return false;
  }
  return true;
}

bool ubwrite(int slot, std::span<const std::uint8_t> buf, RecordNumber n) {
  g_op = "ubwrite";
  RecordFile* s = slot_of(slot);
  if (s == nullptr || !valid_record(*s, n, true)) return false;
  std::size_t size = static_cast<std::size_t>(s->record_size);
  assert(buf.size() >= size);
  if (buf.size() < size) return false;
  if (useek(slot, static_cast<std::int32_t>(record_offset(*s, n)), 0) < 0) return false;
  if (uwrite(slot, buf.first(size)) != static_cast<std::int64_t>(size)) {
    show_failure("Disk may be full");
    return false;
  }
  if (n == static_cast<std::int64_t>(s->record_count) + 1) {
    ++s->record_count;
    if (!header_through(*s, "ubwrite")) {
      --s->record_count;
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
  if (useek(slot, static_cast<std::int32_t>(record_offset(*s, n)), 0) < 0) return false;
  std::array<std::uint8_t, 4> link{};
  put_u32le(link, 0, static_cast<std::uint32_t>(s->free_head));
  if (uwrite(slot, link) != static_cast<std::int64_t>(link.size())) {
    show_failure("Disk write error");
    return false;
  }
  std::int32_t old_head = s->free_head;
  s->free_head = n;
  if (!header_through(*s, "ubdelete")) {
    s->free_head = old_head;
    return false;
  }
  return true;
}

std::uint32_t uballoc(int slot, FreeRecordCheck check) {
  g_op = "uballoc";
  RecordFile* s = slot_of(slot);
  if (s == nullptr) return 0;
  std::uint32_t end = static_cast<std::uint32_t>(s->record_count) + 1;
  if (s->free_head == 0) return end;
  RecordNumber head = static_cast<RecordNumber>(s->free_head);
  std::vector<std::uint8_t> record(check != nullptr ? static_cast<std::size_t>(s->record_size) : 4);
  if (useek(slot, static_cast<std::int32_t>(record_offset(*s, head)), 0) < 0) return 0;
  if (uread(slot, record) != static_cast<std::int64_t>(record.size())) {
    show_failure("Disk read error");
    return 0;
  }
  g_op = "uballoc";
  std::uint32_t link = get_u32le(record, 0);
  if (link <= static_cast<std::uint32_t>(s->record_count) && (check == nullptr || check(record))) {
    s->free_head = static_cast<std::int32_t>(link);
    if (!header_through(*s, "uballoc")) {
      s->free_head = head;
      return 0;
    }
    return head;
  }
  // The chain is damaged: abandon it; its records are never reused, the new record goes to the
  // end.
  show_failure("Deleted records lost");
  s->free_head = 0;
  s->header_dirty = true;
  (void)write_header(*s);
  g_sys_err = 0;
  return end;
}

const RecordFile* ufile_slot(int slot) {
  if (slot < 0 || slot >= static_cast<int>(g_slots.size())) return nullptr;
  const RecordFile& s = g_slots[slot];
  return s.file.is_open() ? &s : nullptr;
}
