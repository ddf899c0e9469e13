/*
 * Makes changes to the data files undoable: before a covered file is overwritten, the old contents
 * of the records concerned go to a synced journal in the same directory, and removing that journal
 * commits the change. Nested DataChange objects share g_change; cover queues units,
 * journal_before_write flushes them, and the outermost object commits or undoes. A failed change
 * is undone from originals in memory, an interrupted one by journal_recover from the journal file,
 * both through apply. A unit is one record-sized block, counted from 0 at the start of the file,
 * header included.
 */
#include "store/journal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <map>
#include <set>
#include <vector>

#include "base/bytes.h"
#include "platform/file.h"
#include "store/data_set.h"

namespace {

constexpr std::string_view kMagic = "QLNJRNL1";
// The magic is followed by parts, each made of this mark, a 32-bit payload length, the payload and
// a 32-bit checksum over length and payload.
constexpr std::string_view kPartMark = "PART";
constexpr std::int64_t kMaxJournalBytes = std::int64_t{256} * 1024 * 1024;

constexpr std::string_view kCoveredFiles[] = {
    "indiv2.dat", "marr2.dat", "name2.dat", "namadd2.dat", "reptitl2.dat", "notes2.dat",
};

// When off, sync reports success without syncing or counting.
bool g_durable = true;
// When off, covered files are written without a journal; the refusal on a read-only set still
// applies.
bool g_enabled = true;
JournalObserver g_observer = nullptr;
std::uint64_t g_syncs = 0;

// ---- Checksum ----

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  // The table for the reflected CRC-32 polynomial is built once, at the first call.
  static const std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string base_of(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The result is never empty, which matters because an empty g_change.dir means that no directory
// has been chosen yet.
std::string dir_of(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// ---- Messages ----

// Shows a failure of the journal in the record layer's form, unless the program is unwinding
// (a wait for Return is then not allowed; the journal left behind still tells).
void show(std::string_view text, const std::string& path, int err) {
  if (std::uncaught_exceptions() > 0) return;
  std::string shown(text);
  // A transfer that came up short without an error code has nothing to report but the question
  // marks.
  if (shown.empty()) shown = err != 0 ? file_error_text(err) : "???";
  ufile_message("Error: " + shown + ", file: " + path + " (ujournal)");
}

bool sync(HostFile& f, bool whole_disk = false) {
  if (!g_durable) return true;
  ++g_syncs;
  return (whole_disk ? file_sync_disk(f) : file_sync(f)) == 0;
}

// ---- One journal entry ----

struct Entry {
  std::string name;  // file name as found on disk
  // Length before the change; apply cuts the file back to it.
  std::int64_t file_length = 0;
  std::int64_t offset = 0;
  // Old contents; empty when the unit lay wholly beyond the end of the file.
  std::vector<std::uint8_t> bytes;
};

// After the name come 8 + 8 + 4 bytes of fixed fields, the 20 that decode checks for before
// reading them. The single length byte limits a name to 255 bytes.
void encode(const Entry& e, std::vector<std::uint8_t>& out) {
  out.push_back(static_cast<std::uint8_t>(e.name.size()));
  out.insert(out.end(), e.name.begin(), e.name.end());
  append_u64le(out, static_cast<std::uint64_t>(e.file_length));
  append_u64le(out, static_cast<std::uint64_t>(e.offset));
  append_u32le(out, static_cast<std::uint32_t>(e.bytes.size()));
  out.insert(out.end(), e.bytes.begin(), e.bytes.end());
}

// The entries of the whole parts of a journal's bytes; `*whole` false when no part is whole
// (a torn journal: the change never began writing).
std::vector<Entry> decode(std::span<const std::uint8_t> bytes, bool* whole) {
  std::vector<Entry> out;
  *whole = false;
  if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    return out;
  }
  std::size_t at = kMagic.size();
  // Stops at the first damaged or incomplete part and keeps those before it. A data write is let
  // through only after its part was written successfully, so a torn last part protects nothing
  // that was changed.
  while (at + 8 <= bytes.size()) {
    if (!std::equal(kPartMark.begin(), kPartMark.end(), bytes.begin() + static_cast<long>(at))) {
      break;
    }
    std::uint32_t length = get_u32le(bytes, at + 4);
    // Comparing with what remains, instead of adding to length, keeps a huge length from
    // overflowing. With 100 bytes left after the mark and length, a payload of 96 just fits beside
    // the 4-byte checksum and 97 does not.
    if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) break;
    std::span<const std::uint8_t> checked = bytes.subspan(at + 4, 4 + length);
    if (crc32(checked) != get_u32le(bytes, at + 8 + length)) break;
    std::span<const std::uint8_t> payload = bytes.subspan(at + 8, length);
    // Entries are gathered here and join the result only when the whole payload has parsed, so a
    // malformed part contributes nothing.
    std::vector<Entry> part;
    std::size_t p = 0;
    bool ok = true;
    while (p < payload.size() && ok) {
      Entry e;
      std::size_t n = payload[p++];
      if (p + n + 20 > payload.size()) {
        ok = false;
        break;
      }
      e.name.assign(payload.begin() + static_cast<long>(p),
                    payload.begin() + static_cast<long>(p + n));
      p += n;
      e.file_length = static_cast<std::int64_t>(get_u64le(payload, p));
      e.offset = static_cast<std::int64_t>(get_u64le(payload, p + 8));
      std::uint32_t count = get_u32le(payload, p + 16);
      p += 20;
      if (count > payload.size() - p || e.file_length < 0 || e.offset < 0) {
        ok = false;
        break;
      }
      e.bytes.assign(payload.begin() + static_cast<long>(p),
                     payload.begin() + static_cast<long>(p + count));
      p += count;
      part.push_back(std::move(e));
    }
    if (!ok) break;
    for (Entry& e : part) out.push_back(std::move(e));
    *whole = true;
    at += 8 + length + 4;
  }
  return out;
}

// Puts the entries back into the files of directory `dir_path` (a host directory): bytes, then
// lengths, then a sync of each file. `open_name` maps an entry's name to the file to open.
bool apply(const std::vector<Entry>& entries, const std::string& dir_path,
           const std::map<std::string, std::string>& paths) {
  std::map<std::string, std::int64_t> lengths;
  std::map<std::string, HostFile> files;
  bool ok = true;
  for (const Entry& e : entries) {
    // The entries of one change all carry the same starting length for a file, so the first one
    // settles it.
    if (!lengths.contains(e.name)) lengths[e.name] = e.file_length;
    auto it = files.find(e.name);
    if (it == files.end()) {
      auto known = paths.find(e.name);
      FileName fn;
      fn.path = known != paths.end() ? known->second : dir_path + "/" + e.name;
      HostFile f;
      if (int err = file_open(fn, FileAccess::kReadWrite, &f)) {
        if (file_missing_error(err)) {
          // A file that no longer exists is remembered by a closed handle: its later entries are
          // skipped and it does not count as a failure.
          files.emplace(e.name, HostFile{});
          continue;
        }
        show("", fn.path, err);
        // The remaining files are still restored, but the false result makes both callers keep the
        // journal.
        ok = false;
        continue;
      }
      it = files.emplace(e.name, std::move(f)).first;
    }
    HostFile& f = it->second;
    if (!f.is_open()) continue;
    f.offset = e.offset;
    int err = 0;
    if (file_write(f, e.bytes, &err) != static_cast<std::int64_t>(e.bytes.size())) {
      show("", f.path, err);
      ok = false;
    }
  }
  for (auto& [name, f] : files) {
    if (!f.is_open()) continue;
    // Cuts off what the change appended: a file of 1000 bytes that grew to 1100 is 1000 long
    // again.
    if (int err = file_truncate(f, lengths[name])) {
      show("", f.path, err);
      ok = false;
    }
    if (!sync(f)) ok = false;
    (void)file_close(f);
  }
  // Data read ahead earlier may predate the writes above.
  file_discard_read_ahead();
  return ok;
}

// ---- The change in progress ----

struct CoveredFile {
  std::string path;  // host path as the record layer opened it
  std::string name;  // its last component
  int record_size = 0;
  int header_records = 0;
  std::int64_t length = 0;  // at the start of the change
  // Units already journaled in this change. Each is saved once, since a second copy would hold
  // bytes the change has already altered.
  std::set<std::int64_t> units;
  // Opened when old contents are first needed, and kept open for the rest of the change.
  HostFile reader;
  // Set when a write has been let through; commit syncs the data only if some file has it.
  bool written = false;
};

// A unit waiting to be journaled. It names its file by path because adding to Change::files can
// move the elements.
struct Pending {
  std::string path;
  std::int64_t unit;
};

struct Change {
  // Number of DataChange objects alive; only the first one opened commits or undoes.
  int depth = 0;
  // Set when a nested change or a journal write fails. It refuses further covered writes and turns
  // the outermost commit into a rollback.
  bool failed = false;
  std::string dir;  // host directory of the journal
  HostFile journal;
  std::vector<CoveredFile> files;
  std::vector<Pending> pending;
  std::vector<Entry> originals;  // everything journaled, for a rollback in place
};

Change g_change;

CoveredFile* covered(const std::string& path) {
  for (CoveredFile& f : g_change.files) {
    if (f.path == path) return &f;
  }
  return nullptr;
}

// The covered file for the slot, set up at its first coverage; nullptr when the slot's file is
// not journaled (or lies outside the change's directory).
CoveredFile* covered_for_slot(int slot) {
  const RecordFile* s = ufile_slot(slot);
  if (s == nullptr || s->header_records == 0 || s->file.device != FileDevice::kDisk) {
    return nullptr;
  }
  const std::string& path = s->file.path;
  if (!journal_covers_file(base_of(path))) return nullptr;
  if (CoveredFile* f = covered(path)) return f;
  std::string dir = dir_of(path);
  // The first file covered fixes the directory, and with it the place of the journal.
  if (g_change.dir.empty()) g_change.dir = dir;
  if (dir != g_change.dir) return nullptr;
  CoveredFile f;
  f.path = path;
  f.name = base_of(path);
  f.record_size = s->record_size;
  f.header_records = s->header_records;
  if (file_size(s->file, &f.length) != 0) f.length = 0;
  g_change.files.push_back(std::move(f));
  CoveredFile& added = g_change.files.back();
  // The header is queued along with the first coverage, so a rollback restores it together with
  // the records.
  for (int u = 0; u < added.header_records; ++u) g_change.pending.push_back({path, u});
  return &added;
}

// Leaves depth alone: it counts living objects, and commit and rollback run while their own object
// is still counted.
void clear_change() {
  g_change.failed = false;
  g_change.dir.clear();
  if (g_change.journal.is_open()) (void)file_close(g_change.journal);
  g_change.journal = HostFile{};
  g_change.files.clear();
  g_change.pending.clear();
  g_change.originals.clear();
}

std::string journal_path() { return g_change.dir + "/" + std::string(kJournalFileName); }

// Writes the pending units that are not journaled yet as one part and syncs it.
bool flush_pending() {
  std::vector<Entry> part;
  for (const Pending& p : g_change.pending) {
    CoveredFile* f = covered(p.path);
    if (f == nullptr || f->units.contains(p.unit)) continue;
    // Marking the unit at once drops duplicates later in the queue. After a failure below it is
    // not tried again, because the caller fails the whole change.
    f->units.insert(p.unit);
    Entry e;
    e.name = f->name;
    e.file_length = f->length;
    e.offset = p.unit * f->record_size;
    // A unit is cut at the file's original end. With length 1000 and records of 300, unit 3 starts
    // at 900 and saves 100 bytes; unit 4 starts at 1200 and saves none, so only the length is
    // recorded for it.
    std::int64_t end = std::min(f->length, e.offset + f->record_size);
    if (end > e.offset) {
      if (!f->reader.is_open()) {
        FileName fn;
        fn.path = f->path;
        if (int err = file_open(fn, FileAccess::kRead, &f->reader)) {
          show("", f->path, err);
          return false;
        }
      }
      e.bytes.resize(static_cast<std::size_t>(end - e.offset));
      // The file still holds the old bytes here, because the write waits for journal_before_write
      // to return true.
      f->reader.offset = e.offset;
      int err = 0;
      if (file_read(f->reader, e.bytes, &err) != static_cast<std::int64_t>(e.bytes.size())) {
        show("", f->path, err);
        return false;
      }
    }
    part.push_back(std::move(e));
  }
  g_change.pending.clear();
  if (part.empty()) return true;
  std::vector<std::uint8_t> out;
  // The journal is created with the first part, so a change that writes to no covered file leaves
  // none behind. The magic goes out in the same write.
  if (!g_change.journal.is_open()) {
    FileName fn;
    fn.path = journal_path();
    if (int err = file_create(fn, &g_change.journal)) {
      show("", fn.path, err);
      return false;
    }
    out.insert(out.end(), kMagic.begin(), kMagic.end());
  }
  std::vector<std::uint8_t> payload;
  for (const Entry& e : part) encode(e, payload);
  out.insert(out.end(), kPartMark.begin(), kPartMark.end());
  // The checksum begins at the length field, the same range decode verifies, so a damaged length
  // is caught as well.
  std::size_t checked_from = out.size();
  append_u32le(out, static_cast<std::uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  append_u32le(out, crc32(std::span<const std::uint8_t>(out).subspan(checked_from)));
  int err = 0;
  if (file_write(g_change.journal, out, &err) != static_cast<std::int64_t>(out.size())) {
    show(err == ENOSPC ? "Disk may be full" : "", g_change.journal.path, err);
    return false;
  }
  // This must succeed before the data is touched; otherwise a crash could leave new data on disk
  // without the old contents to undo it.
  if (!sync(g_change.journal)) {
    show("", g_change.journal.path, errno);
    return false;
  }
  // Only entries whose part is fully journaled are kept for a rollback in place.
  for (Entry& e : part) g_change.originals.push_back(std::move(e));
  return true;
}

// Removes the journal of the change (the commit point). False when it could not be removed or
// emptied: it would undo the change at the next open.
bool remove_journal() {
  if (!g_change.journal.is_open()) return true;
  FileName fn;
  fn.path = g_change.journal.path;
  // The handle stays open across the unlink because the fallback empties the file through it.
  if (file_unlink(fn) == 0) {
    (void)file_close(g_change.journal);
    return true;
  }
  // An empty journal is a torn one: it undoes nothing.
  bool emptied = file_truncate(g_change.journal, 0) == 0 && sync(g_change.journal);
  (void)file_close(g_change.journal);
  return emptied;
}

// Undoes everything the change wrote, from the originals kept in memory.
void roll_back_in_place() {
  // Without originals no journaled write was let through, so there is nothing to restore.
  if (!g_change.originals.empty()) {
    std::map<std::string, std::string> paths;
    // Maps names back to the paths the record layer used, so the same files are opened again.
    for (const CoveredFile& f : g_change.files) paths[f.name] = f.path;
    if (apply(g_change.originals, g_change.dir, paths)) {
      (void)remove_journal();
    }
    // When the data could not be put back the journal stays: the next open plays it back.
    for (const CoveredFile& f : g_change.files) ufile_reload_header(f.path);
  }
  clear_change();
}

}  // namespace

bool journal_covers_file(std::string_view name) {
  return std::any_of(std::begin(kCoveredFiles), std::end(kCoveredFiles),
                     [&](std::string_view f) { return file_name_equal(f, name); });
}

// An object made while another is alive joins the running change. Only the first clears the shared
// state and becomes the outer one.
DataChange::DataChange() {
  if (g_change.depth == 0) {
    clear_change();
    outer_ = true;
  }
  ++g_change.depth;
}

// An object that ends without commit or rollback, as on an early return or an exception, counts as
// failed: the outer one undoes everything, a nested one leaves a mark that makes the outer one do
// so.
DataChange::~DataChange() {
  --g_change.depth;
  if (done_) return;
  if (outer_) {
    roll_back_in_place();
  } else {
    g_change.failed = true;
  }
}

// Only queues the record; the next journal_before_write saves it. Records covered ahead of the
// first write therefore share one part and one sync, where uncovered ones would need a sync at
// each write.
void DataChange::cover(int slot, RecordNumber n) {
  if (!g_enabled || n == kNoRecord) return;
  CoveredFile* f = covered_for_slot(slot);
  if (f == nullptr) return;
  // Records count from 1 and follow the header: with one header record, record 1 is unit 1; with
  // two, it is unit 2.
  g_change.pending.push_back({f->path, static_cast<std::int64_t>(n) + f->header_records - 1});
}

bool DataChange::commit() {
  // Set before anything can fail, so the destructor does not undo a second time.
  done_ = true;
  // A nested commit makes nothing permanent; it only reports whether the shared change is still
  // intact.
  if (!outer_) return !g_change.failed;
  if (g_change.failed) {
    roll_back_in_place();
    return false;
  }
  if (g_change.journal.is_open()) {
    bool ok = true;
    // The data must be on disk before the journal goes. A crash between the two still finds the
    // journal and undoes the change, while the opposite order could leave half-written data with
    // nothing to restore it.
    if (g_durable) {
      std::vector<CoveredFile*> written;
      for (CoveredFile& f : g_change.files) {
        if (f.written) written.push_back(&f);
      }
      if (!written.empty()) {
        // One sync for the whole change: of the one file written, or of the disk for several.
        FileName fn;
        fn.path = written.front()->path;
        HostFile h;
        ok = file_open(fn, FileAccess::kRead, &h) == 0 && sync(h, written.size() > 1);
        if (!ok) show("", fn.path, errno);
      }
    }
    // While the journal still holds entries the change is not committed, so failing to remove it
    // means undoing the data too.
    if (!ok || !remove_journal()) {
      roll_back_in_place();
      return false;
    }
  }
  clear_change();
  // Runs after each successful outermost commit, even one that journaled nothing; nested commits
  // do not reach it.
  if (g_observer != nullptr) g_observer();
  return true;
}

void DataChange::rollback() {
  done_ = true;
  if (outer_) {
    roll_back_in_place();
  } else {
    // Nested and outer writes share one journal, so a nested rollback restores nothing itself and
    // dooms the whole change instead.
    g_change.failed = true;
  }
}

// Decides whether the given bytes of a slot's file may be written. True means the old contents of
// the units they touch are journaled or need no journal; on false the write must not take place.
bool journal_before_write(int slot, std::int64_t offset, std::int64_t length) {
  const RecordFile* s = ufile_slot(slot);
  if (s == nullptr || s->header_records == 0) return true;
  const std::string name = base_of(s->file.path);
  // Comes before the journal's own conditions, so it holds outside a change, with journaling off,
  // and for data set files the journal does not cover.
  if (data_set_read_only() && data_set_file(name)) {
    data_set_refuse_change();
    return false;
  }
  if (!journal_covers_file(name)) return true;
  if (!g_enabled || g_change.depth == 0) return true;
  // Once the change has failed it will be undone, so further writes to covered files are refused
  // until it ends.
  if (g_change.failed) return false;
  CoveredFile* f = covered_for_slot(slot);
  if (f == nullptr) return true;
  // Visits each unit the range touches: with records of 100 bytes, offset 250 and length 100 cover
  // bytes 250 to 349, units 2 and 3. A length of 0 counts as one byte, which still journals a unit
  // and the file's length.
  for (std::int64_t u = offset / f->record_size;
       u <= (offset + std::max<std::int64_t>(length, 1) - 1) / f->record_size; ++u) {
    if (!f->units.contains(u)) g_change.pending.push_back({f->path, u});
  }
  // Also saves what cover queued earlier, including units of other files.
  if (!flush_pending()) {
    g_change.failed = true;
    return false;
  }
  f->written = true;
  return true;
}

// Tells only whether the file can be opened; an empty or torn journal counts as present too.
bool journal_present(std::string_view dir) {
  FileName fn = file_path(kJournalFileName, dir);
  if (fn.error != 0) return false;
  HostFile f;
  if (file_open(fn, FileAccess::kRead, &f) != 0) return false;
  (void)file_close(f);
  return true;
}

// False means that recovery did not finish and the data must not be used. Entries hold fixed
// offsets and old contents, so playing the same journal again after an interruption gives the same
// result.
bool journal_recover(std::string_view dir, bool* played) {
  if (played != nullptr) *played = false;
  FileName fn = file_path(kJournalFileName, dir);
  if (fn.error != 0) return true;
  HostFile f;
  if (int err = file_open(fn, FileAccess::kRead, &f)) {
    if (file_missing_error(err)) return true;
    show("", fn.path, err);
    return false;
  }
  std::int64_t size = 0;
  if (int err = file_size(f, &size)) {
    show("", f.path, err);
    return false;
  }
  if (size > kMaxJournalBytes) size = kMaxJournalBytes;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  int err = 0;
  if (file_read(f, bytes, &err) != size) {
    show("", f.path, err);
    return false;
  }
  std::string path = f.path;
  (void)file_close(f);
  bool whole = false;
  std::vector<Entry> entries = decode(bytes, &whole);
  // Without a whole part no covered write was let through, so the journal is just removed.
  if (whole) {
    // With no paths given, apply looks for each named file in the journal's own directory.
    if (!apply(entries, dir_of(path), {})) return false;
    if (played != nullptr) *played = true;
  }
  FileName at;
  at.path = path;
  // Removed only after apply has restored and synced the files, so a crash before this point
  // leaves the journal to be played again.
  if (int e = file_unlink(at)) {
    show("", path, e);
    return false;
  }
  return true;
}

void journal_set_durable(bool on) { g_durable = on; }
void journal_set_enabled(bool on) { g_enabled = on; }
bool journal_enabled() { return g_enabled; }
void journal_set_commit_observer(JournalObserver observer) { g_observer = observer; }
std::uint64_t journal_sync_count() { return g_syncs; }
