#include "store/data_set.h"

#include <algorithm>
#include <vector>

#include "platform/file.h"
#include "store/journal.h"
#include "store/records.h"

namespace {

bool g_read_only = false;

// Every file name of a data set (the journal covers the first six).
constexpr std::string_view kDataSetFiles[] = {
    "indiv2.dat", "marr2.dat", "name2.dat",      "namadd2.dat", "reptitl2.dat",
    "notes2.dat", "alpha.dat", kJournalFileName, kLockFileName,
};

// False when a data file of the directory exists but cannot be written, or the directory
// itself cannot (the journal is made there).
bool data_writable(std::string_view dir) {
  FileName here = file_path("", dir);
  if (here.error != 0 || !file_writable(here.path)) return false;
  for (std::string_view name : kDataSetFiles) {
    if (!journal_covers_file(name)) continue;
    FileName fn = file_path(name, dir);
    HostFile f;
    if (file_open(fn, FileAccess::kRead, &f) != 0) continue;
    const std::string path = f.path;
    (void)file_close(f);
    if (!file_writable(path)) return false;
  }
  return true;
}

// The records of one data file that carry the deletion mark but are on no free chain: what an
// add screen that never ended leaves reserved. A damaged chain is left to allocation (which
// reports and abandons it). -1 after a failure.
int reclaim_file(bool individuals) {
  if (!(individuals ? indiv_open(true) : marr_open(true))) return u_missing ? 0 : -1;
  // A damaged header found on the way made the set read-only: nothing is put back then.
  if (data_set_read_only()) return 0;
  const int slot = individuals ? data_files.indiv : data_files.marr;
  const RecordFile* f = ufile_slot(slot);
  if (f == nullptr) return -1;
  const std::int32_t count = f->record_count;
  ScopedDeletedCheckOff scan;
  std::vector<bool> on_chain(static_cast<std::size_t>(count) + 1, false);
  IndividualBuffer person;
  MarriageBuffer marriage;
  auto read = [&](RecordNumber n, bool* deleted, std::uint32_t* link) {
    bool ok = individuals ? indiv_read(person, n) : marr_read(marriage, n);
    if (!ok) return false;
    std::span<const std::uint8_t> bytes =
        individuals ? person.record.bytes() : marriage.record.bytes();
    *deleted = individuals ? person.record.deleted() : marriage.record.deleted();
    *link = get_u32le(bytes, 0);
    return true;
  };
  // Every record's deletion mark and link are read first, in runs that leave no blocks behind.
  // A record of a run that cannot be read is read by itself where the walk of the chain or the
  // scan for reservations needs it, and shows its failure there, as a walk and a scan record by
  // record meet it.
  struct Mark {
    bool known = false;
    bool deleted = false;
    std::uint32_t link = 0;
  };
  std::vector<Mark> marks(static_cast<std::size_t>(count) + 1);
  {
    RecordRuns runs(slot, static_cast<std::uint32_t>(count));
    const std::size_t mark = individuals ? indiv_layout::kSex : marr_layout::kDivorced;
    for (std::int32_t r = 1; r <= count; ++r) {
      const std::span<const std::uint8_t> bytes = runs.record(static_cast<std::uint32_t>(r));
      if (!bytes.empty()) {
        marks[static_cast<std::size_t>(r)] = {true, bytes[mark] == kDeletedMark,
                                              get_u32le(bytes, 0)};
      }
    }
  }
  auto mark_of = [&](std::int64_t r, bool* deleted, std::uint32_t* link) {
    const Mark& m = marks[static_cast<std::size_t>(r)];
    if (!m.known) return read(static_cast<RecordNumber>(r), deleted, link);
    *deleted = m.deleted;
    *link = m.link;
    return true;
  };
  std::int64_t n = f->free_head;
  for (std::int32_t steps = 0; n != 0; ++steps) {
    if (n < 0 || n > count || steps > count || on_chain[static_cast<std::size_t>(n)]) return 0;
    bool deleted = false;
    std::uint32_t link = 0;
    if (!mark_of(n, &deleted, &link)) return -1;
    if (!deleted) return 0;
    on_chain[static_cast<std::size_t>(n)] = true;
    n = link;
  }
  std::vector<RecordNumber> orphans;
  for (std::int32_t r = 1; r <= count; ++r) {
    if (on_chain[static_cast<std::size_t>(r)]) continue;
    bool deleted = false;
    std::uint32_t link = 0;
    if (!mark_of(r, &deleted, &link)) return -1;
    if (deleted) orphans.push_back(static_cast<RecordNumber>(r));
  }
  if (orphans.empty()) return 0;
  DataChange change;
  for (RecordNumber r : orphans) change.cover(slot, r);
  for (RecordNumber r : orphans) {
    if (!(individuals ? indiv_delete(r) : marr_delete(r))) return -1;
  }
  return change.commit() ? static_cast<int>(orphans.size()) : -1;
}

}  // namespace

bool data_set_file(std::string_view name) {
  return std::any_of(std::begin(kDataSetFiles), std::end(kDataSetFiles),
                     [&](std::string_view f) { return file_name_equal(f, name); });
}

bool data_set_read_only() { return g_read_only; }
void data_set_set_read_only(bool on) { g_read_only = on; }
void data_set_refuse_change() { ufile_message(kReadOnlyText); }

int data_set_reclaim_reservations() {
  data_close_all();
  int total = 0;
  for (bool individuals : {true, false}) {
    int n = reclaim_file(individuals);
    if (n < 0) {
      data_close_all();
      return -1;
    }
    total += n;
  }
  data_close_all();
  return total;
}

DataSetOpen data_set_open() {
  data_close_all();
  g_read_only = false;
  ufile_reset_reports();
  const std::string dir = u_data_dir();
  const DirLock lock = file_lock_directory(dir);
  if (lock == DirLock::kBusy) {
    ufile_message(file_lock_busy_text(dir));
    return DataSetOpen::kRefused;
  }
  if (lock != DirLock::kLocked || !data_writable(dir)) {
    g_read_only = true;
    if (journal_present(dir)) {
      // The text fills the message line: the wait for Return is the caller's, on the line below.
      ufile_progress(kJournalReadOnlyText);
      return DataSetOpen::kRefusedShown;
    }
    ufile_message(kReadOnlyText);
    return DataSetOpen::kReadOnly;
  }
  if (!journal_recover(dir)) return DataSetOpen::kRefused;
  if (data_set_reclaim_reservations() < 0) return DataSetOpen::kRefused;
  return DataSetOpen::kOpen;
}

void data_set_close() {
  data_close_all();
  file_unlock_directory();
  g_read_only = false;
  ufile_reset_reports();
}

bool data_set_owns_path(const std::string& path, std::string_view data_dir) {
  if (file_is_special(path)) return true;
  // The files themselves, under any name (a hard link).
  for (std::string_view name : kDataSetFiles) {
    HostFile f;
    if (file_open(file_path(name, data_dir), FileAccess::kRead, &f) != 0) continue;
    const std::string found = f.path;
    (void)file_close(f);
    if (file_same(path, found)) return true;
  }
  const std::string real = file_canonical(path);
  FileName here = file_path("", data_dir);
  const std::string dir = file_canonical(here.path.empty() ? "." : here.path);
  if (real.empty() || dir.empty()) return false;
  const std::size_t slash = real.rfind('/');
  const std::string parent = slash == 0 ? "/" : real.substr(0, slash);
  const std::string_view base = std::string_view(real).substr(slash + 1);
  return parent == dir && data_set_file(base);
}
