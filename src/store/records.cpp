/*
 * Reads, writes, reserves and deletes individual and marriage records, translates between record
 * numbers and the numbers shown to the user, and creates the files of a new data set. Both kinds
 * go through the same helpers, which take a RecordKind describing the file, its slot and its
 * deletion mark. The slots live in the global data_files and are opened on first use, so callers
 * need no separate open. Reservations and deletions touch both a record and the free chain, so
 * each runs inside a DataChange that covers the records before they are altered.
 */
#include "store/records.h"

#include <array>

#include "store/data_set.h"
#include "store/journal.h"
#include "store/title_file.h"

// The number shown for record 1; later records count up from it.
std::uint32_t start_rin = 1;
std::uint32_t start_mrin = 1;
DataFiles data_files;
// While true, reading a record that carries the deletion mark fails with a message; when false
// such a record is handed over like any other.
bool deleted_check = true;

namespace {

constexpr std::uint32_t kMaxRecordNumber = 65535;

// What tells individuals and marriages apart in the operations they share.
struct RecordKind {
  std::string_view file;
  // Points into data_files, so data_close_all, which resets the slots there, also makes the
  // helpers open the file again.
  int* slot;
  int size;
  std::size_t mark;         // offset of the deletion mark
  const char* title_noun;   // "Individual"
  const char* noun;         // "individual"
  const char* number_name;  // "RIN"
  // A pointer, because the starting number can be loaded anew while the program runs; a copy would
  // go stale.
  const std::uint32_t* start;
  FreeRecordCheck free_check;
};

// The length is tested first, so a record too short to hold the mark counts as not free and is
// never indexed past its end.
bool indiv_is_free(std::span<const std::uint8_t> record) {
  return record.size() > indiv_layout::kSex && record[indiv_layout::kSex] == kDeletedMark;
}

bool marr_is_free(std::span<const std::uint8_t> record) {
  return record.size() > marr_layout::kDivorced && record[marr_layout::kDivorced] == kDeletedMark;
}

const RecordKind kIndividuals{
    .file = kIndivFileName,
    .slot = &data_files.indiv,
    .size = static_cast<int>(indiv_layout::kSize),
    .mark = indiv_layout::kSex,
    .title_noun = "Individual",
    .noun = "individual",
    .number_name = "RIN",
    .start = &start_rin,
    .free_check = &indiv_is_free,
};

const RecordKind kMarriages{
    .file = kMarrFileName,
    .slot = &data_files.marr,
    .size = static_cast<int>(marr_layout::kSize),
    .mark = marr_layout::kDivorced,
    .title_noun = "Marriage",
    .noun = "marriage",
    .number_name = "MRIN",
    .start = &start_mrin,
    .free_check = &marr_is_free,
};

// Does nothing when the slot is already taken. `quiet` merely drops the message for a missing
// file; the result is false all the same.
bool open_kind(const RecordKind& kind, bool quiet) {
  if (*kind.slot != kNoSlot) return true;
  *kind.slot = uopen(kind.file, UF_RDWR | UF_HEADER | (quiet ? UF_QUIET : 0), kind.size);
  return *kind.slot != kNoSlot;
}

bool read_kind(const RecordKind& kind, std::span<std::uint8_t> bytes, RecordNumber n,
               RecordNumber* number) {
  *number = kNoRecord;
  // *number is cleared before this, so after any failure the buffer is marked as holding no
  // record, even if its bytes were already overwritten.
  if (!open_kind(kind, false) || !ubread(*kind.slot, bytes, n)) return false;
  if (deleted_check && bytes[kind.mark] == kDeletedMark) {
    std::uint32_t shown = static_cast<std::uint32_t>(n) + *kind.start - 1;
    ufile_message(std::string(kind.title_noun) + " record " + std::to_string(shown) +
                  " has been deleted.");
    return false;
  }
  *number = n;
  return true;
}

bool write_kind(const RecordKind& kind, std::span<const std::uint8_t> bytes, RecordNumber n) {
  return open_kind(kind, false) && ubwrite(*kind.slot, bytes, n);
}

// A zeroed record carrying the deletion mark: what a deleted or reserved record holds.
template <std::size_t kSize>
std::array<std::uint8_t, kSize> deleted_record(std::size_t mark) {
  // The braces zero the whole array, so the mark is the one byte that is not zero.
  std::array<std::uint8_t, kSize> record{};
  record[mark] = kDeletedMark;
  return record;
}

bool delete_kind(const RecordKind& kind, std::span<const std::uint8_t> deleted, RecordNumber n) {
  if (!open_kind(kind, false)) return false;
  DataChange change;
  change.cover(*kind.slot, n);
  // The order matters: ubdelete puts the chain link into the first 4 bytes, and writing the blank
  // record afterwards would wipe it out. The change is committed only if both steps succeeded.
  return ubwrite(*kind.slot, deleted, n) && ubdelete(*kind.slot, n) && change.commit();
}

RecordNumber alloc_kind(const RecordKind& kind, std::span<const std::uint8_t> deleted) {
  if (!open_kind(kind, false)) return kNoRecord;
  int slot = *kind.slot;
  const RecordFile* f = ufile_slot(slot);
  if (f == nullptr) return kNoRecord;
  // Taking the record and writing its placeholder are one change.
  DataChange change;
  // The head comes from the file, so its range is tested before it is narrowed to 16 bits. uballoc
  // may take this record or, if it abandons the chain, the one at the end, so both candidates are
  // covered beforehand.
  if (f->free_head > 0 && f->free_head <= static_cast<std::int32_t>(kMaxRecordNumber)) {
    change.cover(slot, static_cast<RecordNumber>(f->free_head));
  }
  std::uint32_t end = ubeof(slot);
  // In a full file `end` is 65536, which would become 0 as a RecordNumber, so it is not covered.
  if (end <= kMaxRecordNumber) change.cover(slot, static_cast<RecordNumber>(end));
  std::uint32_t n = uballoc(slot, kind.free_check);
  if (n == 0) return kNoRecord;
  // Reached when the chain gives nothing and all 65535 records exist: uballoc then returns 65536.
  if (n > kMaxRecordNumber) {
    ufile_message(std::string("\aAll ") + kind.noun + " records are in use.");
    return kNoRecord;
  }
  RecordNumber number = static_cast<RecordNumber>(n);
  // The number shown would be n + start - 1, so this refuses it once it exceeds kMaxRin. The sum
  // is formed in 64 bits because start may be large enough to wrap a 32-bit one.
  if (static_cast<std::uint64_t>(n) + *kind.start > kMaxRin + 1) {
    // Refusing loses nothing: a record taken from the chain goes back on it with the change.
    change.rollback();
    ufile_message(std::string("\aCannot add -- ") + kind.number_name + " would be too large.");
    return kNoRecord;
  }
  // Writing the placeholder is what raises the count for a record at the end, so the next
  // reservation gets a different number. Until real data is written, the record reads as deleted.
  if (!ubwrite(slot, deleted, number) || !change.commit()) return kNoRecord;
  return number;
}

std::uint32_t number_of(RecordNumber n, std::uint32_t start) {
  return static_cast<std::uint32_t>(n) + start - 1;
}

// The inverse of number_of: with a start of 100, record 5 is shown as 104, and 104 gives 5 again.
// Numbers below the start are turned away first, since the unsigned subtraction would wrap.
RecordNumber record_of(std::uint32_t shown, std::uint32_t start) {
  if (shown < start) return kNoRecord;
  std::uint32_t n = shown - start + 1;
  return n > kMaxRecordNumber ? kNoRecord : static_cast<RecordNumber>(n);
}

}  // namespace

// `offset` is where the event begins within the record; the caller must make sure that the whole
// event fits behind it. Places are 16-bit little-endian values, two bytes apart.
EventData event_decode(std::span<const std::uint8_t> bytes, std::size_t offset) {
  EventData e;
  for (std::size_t i = 0; i < e.date.size(); ++i)
    e.date[i] = bytes[offset + event_layout::kDate + i];
  e.alt_year_offset = bytes[offset + event_layout::kAltYearOffset];
  for (std::size_t i = 0; i < event_layout::kPlaceLevels; ++i) {
    e.place[i] = get_u16le(bytes, offset + event_layout::kPlace + 2 * i);
  }
  return e;
}

// Writes the same fields at the same offsets as event_decode reads them, and leaves the other
// bytes of the record alone.
void event_encode(std::span<std::uint8_t> bytes, std::size_t offset, const EventData& event) {
  for (std::size_t i = 0; i < event.date.size(); ++i) {
    bytes[offset + event_layout::kDate + i] = event.date[i];
  }
  bytes[offset + event_layout::kAltYearOffset] = event.alt_year_offset;
  for (std::size_t i = 0; i < event_layout::kPlaceLevels; ++i) {
    put_u16le(bytes, offset + event_layout::kPlace + 2 * i, event.place[i]);
  }
}

OrdinanceData ordinance_decode(std::span<const std::uint8_t> bytes, std::size_t offset) {
  OrdinanceData o;
  for (std::size_t i = 0; i < o.date.size(); ++i) {
    o.date[i] = bytes[offset + ordinance_layout::kDate + i];
  }
  o.temple = get_u16le(bytes, offset + ordinance_layout::kTemple);
  return o;
}

// Must stay in step with ordinance_decode: a field added to one and not the other would be lost
// when a record is read and written back.
void ordinance_encode(std::span<std::uint8_t> bytes, std::size_t offset,
                      const OrdinanceData& ordinance) {
  for (std::size_t i = 0; i < ordinance.date.size(); ++i) {
    bytes[offset + ordinance_layout::kDate + i] = ordinance.date[i];
  }
  put_u16le(bytes, offset + ordinance_layout::kTemple, ordinance.temple);
}

std::uint32_t rin_of(RecordNumber n) { return number_of(n, start_rin); }
std::uint32_t mrin_of(RecordNumber n) { return number_of(n, start_mrin); }
RecordNumber record_of_rin(std::uint32_t rin) { return record_of(rin, start_rin); }
RecordNumber record_of_mrin(std::uint32_t mrin) { return record_of(mrin, start_mrin); }

bool data_close_all() {
  bool ok = true;
  for (int* slot : {&data_files.indiv, &data_files.marr, &data_files.name, &data_files.patron,
                    &data_files.title}) {
    // A failure does not stop the loop, so the remaining files are still closed. The slot is
    // forgotten either way, because uclose frees it even when it fails and the number may soon
    // belong to another file.
    if (*slot != kNoSlot && !uclose(*slot)) ok = false;
    *slot = kNoSlot;
  }
  return ok;
}

bool indiv_open(bool quiet) { return open_kind(kIndividuals, quiet); }
bool marr_open(bool quiet) { return open_kind(kMarriages, quiet); }

bool indiv_read(IndividualBuffer& buffer, RecordNumber n) {
  return read_kind(kIndividuals, buffer.record.bytes(), n, &buffer.number);
}

bool marr_read(MarriageBuffer& buffer, RecordNumber n) {
  return read_kind(kMarriages, buffer.record.bytes(), n, &buffer.number);
}

// The target is `n`, not buffer.number, so a record just reserved can be written from a buffer
// that was never read.
bool indiv_write(const IndividualBuffer& buffer, RecordNumber n) {
  return write_kind(kIndividuals, buffer.record.bytes(), n);
}

bool marr_write(const MarriageBuffer& buffer, RecordNumber n) {
  return write_kind(kMarriages, buffer.record.bytes(), n);
}

RecordNumber indiv_alloc() {
  return alloc_kind(kIndividuals, deleted_record<indiv_layout::kSize>(indiv_layout::kSex));
}

RecordNumber marr_alloc() {
  return alloc_kind(kMarriages, deleted_record<marr_layout::kSize>(marr_layout::kDivorced));
}

bool indiv_delete(RecordNumber n) {
  return delete_kind(kIndividuals, deleted_record<indiv_layout::kSize>(indiv_layout::kSex), n);
}

bool marr_delete(RecordNumber n) {
  return delete_kind(kMarriages, deleted_record<marr_layout::kSize>(marr_layout::kDivorced), n);
}

void RecordReservation::release() {
  const RecordNumber n = number_;
  // Cleared before the delete, so a second release does nothing and cannot free a record that has
  // since been given to someone else.
  number_ = kNoRecord;
  if (n == kNoRecord) return;
  (void)(individual_ ? indiv_delete(n) : marr_delete(n));
}

namespace {

// Record sizes of the other files a new data set holds; their owners describe the layouts.
constexpr int kNameRecordSize = 21;  // name2.dat: left link, 17-byte text, right link
// The text follows the 2-byte left link: 2 + 17 + 2 = 21 bytes.
constexpr std::size_t kNameText = 2;
constexpr std::size_t kNameTextWidth = 17;
constexpr int kPatronRecordSize = 224;  // namadd2.dat
constexpr int kNotesRecordSize = 256;   // notes2.dat
constexpr OpenFlags kDataFlags = UF_RDWR | UF_HEADER;

// Creates `name` empty; with `first`, writes it as record 1. The slot is left in *slot.
bool create_file(std::string_view name, int size, int* slot,
                 std::span<const std::uint8_t> first = {}) {
  *slot = ucreat(name, kDataFlags, size);
  if (*slot == kNoSlot) return false;
  return first.empty() || ubwrite(*slot, first, 1);
}

// The shared notes file is made only when it is missing: notes written under this data
// directory before are kept.
bool ensure_notes_file() {
  int slot = uopen("notes2.dat", kDataFlags | UF_QUIET, kNotesRecordSize);
  if (slot == kNoSlot) {
    // Only a missing file leads to a new one. After any other failure the existing notes may still
    // be there, and creating would truncate them.
    if (!u_missing) return false;
    std::array<std::uint8_t, kNotesRecordSize> anchor{};
    bool ok = create_file("notes2.dat", kNotesRecordSize, &slot, anchor);
    if (slot != kNoSlot && !uclose(slot)) ok = false;
    return ok;
  }
  return uclose(slot);
}

// Each file is closed before the next is begun, so a header or close failure is noticed at once
// and ends the work. A file left open by a failed step is closed by data_files_create.
bool create_steps() {
  // The alphabetic index of earlier data names records of the old individual file; a journal
  // left by a change that could not be undone would put old records into the new files.
  if (!uunlink("alpha.dat") && !u_missing) return false;
  // uunlink also returns false for a file that is not there; u_missing separates that harmless
  // case from a real failure.
  if (!uunlink(kJournalFileName) && !u_missing) return false;
  if (!create_file(kIndivFileName, indiv_layout::kSize, &data_files.indiv)) return false;
  if (!data_close_all()) return false;
  if (!create_file(kMarrFileName, marr_layout::kSize, &data_files.marr)) return false;
  if (!data_close_all()) return false;
  if (!create_file("name2.dat", kNameRecordSize, &data_files.name)) return false;
  if (!data_close_all()) return false;
  std::array<std::uint8_t, kPatronRecordSize> patron{};
  if (!create_file("namadd2.dat", kPatronRecordSize, &data_files.patron, patron)) return false;
  if (!data_close_all()) return false;
  if (!ensure_notes_file()) return false;
  std::array<std::uint8_t, title_layout::kSize> title{};
  put_i32le(title, title_layout::kDiskNumber, 0);
  // Numbering in a new set begins at 1 for both kinds.
  put_i32le(title, title_layout::kFirstRin, 1);
  put_i32le(title, title_layout::kFirstMrin, 1);
  if (!create_file(kTitleFileName, title_layout::kSize, &data_files.title, title)) return false;
  if (!data_close_all()) return false;
  // The root of the name tree.
  data_files.name = uopen("name2.dat", kDataFlags, kNameRecordSize);
  if (data_files.name == kNoSlot) return false;
  // Record 1 of the name file: both links zero and the text "NAME".
  std::array<std::uint8_t, kNameRecordSize> root{};
  put_text(root, kNameText, kNameTextWidth, "NAME");
  if (!ubwrite(data_files.name, root, 1)) return false;
  if (!data_close_all()) return false;
  return true;
}

}  // namespace

bool data_files_create() {
  if (data_set_read_only()) {
    data_set_refuse_change();
    return false;
  }
  // The closing call that follows stands to the left of && so that it runs even when a step has
  // failed.
  bool ok = create_steps();
  // Complete only when every file was written and closed.
  ok = data_close_all() && ok;
  // The session goes on with the new set's starting numbers.
  if (ok) start_numbers_load();
  return ok;
}

namespace {

// The number of records of an open data file, or 0 (with the notice) when it holds none.
std::uint32_t count_records(bool opened, int slot, std::string_view none_text) {
  if (!opened) return 0;
  // ubeof is one past the last record. Freed records are included, so this is the highest record
  // number and not the number of living entries. The early return matters, since an invalid slot
  // gives 0 and the subtraction would wrap.
  std::uint32_t n = ubeof(slot) - 1;
  if (n == 0) ufile_notice(none_text);
  return n;
}

}  // namespace

std::uint32_t count_individuals() {
  // Closing first makes the count come from a fresh reading of the header. The file is left open
  // afterwards for the caller's scan.
  data_close_all();
  bool opened = indiv_open(false);
  return count_records(opened, data_files.indiv, "There are no individuals on this data disk.");
}

std::uint32_t count_marriages() {
  data_close_all();
  bool opened = marr_open(false);
  return count_records(opened, data_files.marr, "There are no marriages on this data disk.");
}
