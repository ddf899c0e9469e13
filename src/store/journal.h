// The rollback journal: changes to the data set that survive a killed process, a closed
// terminal, a power failure and a failed write whole or not at all.
//
// A change is what one confirmation of the user writes: one individual saved, one marriage
// stored with its links, one child linked, one structure change, one deletion, one name entered,
// one record reserved for an add screen. Such a change writes several records (and the headers
// that count them), and the data set is sound only when all of them are written. So every write
// the record layer makes to a file of the data set while a change is open goes through the
// journal: before the first write to a record (or to a file's header) the record's bytes as they
// were, the header area and the file's length at the start of the change are written to the
// journal file "qln.jnl" in the data directory, with a checksum, and synced to disk; then the
// record is written. Committing syncs the data files and deletes the journal.
//
// A change that ends without a commit (a failed write, an Abort at the device-error prompt, any
// exception) is rolled back at once: every byte it wrote gets its old value back and every file
// its old length, and the record layer's slots take their old counts. A change cut short by a
// killed process or a power failure leaves the journal behind; journal_recover, called when the
// data set is opened (see data_set.h), plays a whole journal back and removes it, so the data
// set is again as it was before the change. A torn journal (its last part incomplete or with a
// bad checksum) was cut short before the writes it would cover began: that part is not played.
// The data files' formats do not change; the journal stays with the data and must be copied
// with it.
//
// Using it (any module that writes the data set; the record layer's own operations each open a
// change of their own, so a lone ubwrite is already whole):
//
//   DataChange change;                // opens a change; inside an open one it joins that one
//   change.cover(data_files.indiv, n);  // optional: records about to be written, journaled
//   change.cover(data_files.marr, m);   //   together, so the change costs one journal sync
//   ... indiv_write / marr_write / ubdelete / uballoc ...
//   if (!change.commit()) ...         // false: the change was rolled back (reason shown)
//
// A record written without having been covered is journaled when first written (one more
// journal sync). An inner DataChange that ends uncommitted marks the whole change failed: the
// outer commit then rolls back and returns false. Only the outermost change commits.
//
// Files of the data set: indiv2.dat, marr2.dat, name2.dat, namadd2.dat, reptitl2.dat and
// notes2.dat, in any letter case. Other record files (the alphabetic index, which is rebuilt
// from the data, the sort's scratch file, print files) are written directly.
//
// Journal file: "QLNJRNL1", then one or more parts, each "PART", a 32-bit payload length, the
// payload and a CRC-32 of the length and payload (little-endian numbers). The payload is a list
// of entries: a name length (1 byte), the file's name as found on disk, the file's length at the
// start of the change (64 bits), the offset (64 bits), a byte count (32 bits) and the bytes as
// they were.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/record_file.h"

// The journal's file name, in the data directory.
inline constexpr std::string_view kJournalFileName = "qln.jnl";

// True when `name` (a last path component) is one of the files the journal covers.
bool journal_covers_file(std::string_view name);

class DataChange {
 public:
  DataChange();
  // Rolls back a change that was neither committed nor rolled back.
  ~DataChange();
  DataChange(const DataChange&) = delete;
  DataChange& operator=(const DataChange&) = delete;

  // Record n of the record file in `slot` (and the file's header) will be written by this
  // change. Records one past the end (appends) are covered by the file's old length.
  void cover(int slot, RecordNumber n);
  // Commits the change (the outermost one only; an inner one just ends). False when the change
  // could not be made whole: it has been rolled back and the reason shown.
  [[nodiscard]] bool commit();
  // Gives the change up: everything written since the outermost change began is undone.
  void rollback();

 private:
  bool outer_ = false;
  bool done_ = false;
};

// Plays back and removes a journal left in directory `dir` (a prefix as upath takes it; the
// data files there must not be open). Returns false after the message when the journal cannot
// be played back (it is then left in place). `*played` tells whether a change was undone.
[[nodiscard]] bool journal_recover(std::string_view dir, bool* played = nullptr);
// True when a journal file is in directory `dir`.
bool journal_present(std::string_view dir);

// Whether the data files are synced to disk (journal before the data, data before the commit).
// On by default; tests of crashes by kill and bulk generators may switch it off.
void journal_set_durable(bool on);
// Whether changes are journaled at all. On by default; the sample generator, which makes a new
// data set from nothing, switches it off for its run.
void journal_set_enabled(bool on);
bool journal_enabled();

// Switches journaling off for its lifetime: for tools that make a data set from nothing, where
// there is no earlier state to keep.
class ScopedJournalOff {
 public:
  ScopedJournalOff() : was_(journal_enabled()) { journal_set_enabled(false); }
  ~ScopedJournalOff() { journal_set_enabled(was_); }
  ScopedJournalOff(const ScopedJournalOff&) = delete;
  ScopedJournalOff& operator=(const ScopedJournalOff&) = delete;

 private:
  bool was_;
};

// Tests and benchmarks: called after every outermost commit; counts of syncs made.
using JournalObserver = void (*)();
void journal_set_commit_observer(JournalObserver observer);
std::uint64_t journal_sync_count();

// The record layer's side (record_file.cpp): called before it writes `length` bytes at `offset`
// of the record file in `slot`. False when the write must not be made: the journal could not
// be written or the data set is read-only (the message has been shown).
[[nodiscard]] bool journal_before_write(int slot, std::int64_t offset, std::int64_t length);
