// Record files: every file the program keeps is reached through a small table of numbered
// slots. Two kinds of file share it: record files of fixed-length records addressed by record
// number (counting from 1) that begin with a short text header, and plain byte files that are
// only opened, read, written, positioned and closed.
//
// Header area: the first `header_records` records (21 / record_size, rounded up). Its first 21
// bytes are text, the rest spaces:
//
//   byte 0       a space
//   bytes 1-10   record_count in decimal, left-aligned, space-padded
//   bytes 11-20  free_head in decimal, left-aligned, space-padded (0: no free record)
//
// Record N starts at record_size * (N + header_records - 1). A free (deleted) record holds in
// its first 4 bytes the 32-bit little-endian number of the next free record, 0 ending the chain.
// The header is written through after every change of the counts (an append, a delete, a record
// taken from the free chain), after the record itself, so a program that dies between two
// changes leaves a consistent file.
//
// Failures are shown before they are returned: the layer formats "Error: %s, file: %s (%s)"
// with the error text, the file's full path and the name of the innermost operation that
// failed, and hands the line to the message sink (the message line with its wait for Return in
// the program; a collecting sink in tests). Callers then only abandon their work.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

using RecordNumber = std::uint16_t;  // counts from 1
inline constexpr RecordNumber kNoRecord = 0;
inline constexpr int kNoSlot = -1;
// The size of the slot table the program runs with.
inline constexpr int kRecordSlots = 7;
// Bytes of the header text; every header area is at least this long.
inline constexpr int kHeaderTextSize = 21;

// Open flags: the low byte is the access mode; the two layer flags above it.
using OpenFlags = unsigned;
inline constexpr OpenFlags UF_READ = 0;
inline constexpr OpenFlags UF_WRITE = 1;
inline constexpr OpenFlags UF_RDWR = 2;
inline constexpr OpenFlags UF_HEADER = 0x100;  // a record file with header
inline constexpr OpenFlags UF_QUIET = 0x200;   // no message when the file does not exist

// One slot of the table. Read-only for callers (see ufile_slot).
struct RecordFile {
  std::string path;               // the full path the file was opened with; never cut
  HostFile file;                  // not open: the slot is free
  OpenFlags open_flags = 0;       // the caller's access mode, the layer flags removed
  int record_size = 0;            // bytes per record
  int header_records = 0;         // records taken by the header area; 0 without header
  std::int32_t record_count = 0;  // highest record number ever written
  std::int32_t free_head = 0;     // first record of the free chain, 0 when empty
  bool header_dirty = false;      // the slot's counts differ from the header on disk
  bool chain_checked = false;     // the free chain has been walked and found sound
};

// Messages

// Receives each failure line ("Error: ...") and the store's other messages; it shows the line
// and waits for Return. Without a sink the lines go to standard error.
using RecordMessageSink = void (*)(std::string_view line);
// Installs the sink (nullptr: standard error); returns the previous one.
RecordMessageSink ufile_set_message_sink(RecordMessageSink sink);
// Shows a line through the sink (the record store's own messages use it too).
void ufile_message(std::string_view line);

// What the store says to the user besides failures: a notice that waits for Return, a progress
// line that stays up, the clearing of that line, and a look at the Break key. A console installs
// them (console/store_console.h); left unset, notices go to the message sink, progress is not
// shown and Break is never seen.
struct StoreConsole {
  void (*notice)(std::string_view line) = nullptr;
  void (*progress)(std::string_view line) = nullptr;
  void (*clear)() = nullptr;
  bool (*break_pressed)() = nullptr;
};
// Installs the console (all unset: none); returns the previous one.
StoreConsole ufile_set_console(StoreConsole console);
void ufile_notice(std::string_view line);
void ufile_progress(std::string_view line);
void ufile_progress_clear();
[[nodiscard]] bool ufile_break_pressed();

// Slots and the directory prefix

// Sets the table to n slots, all free; open slots are closed first. The table starts with
// kRecordSlots slots.
void uinit(int n);
// Closes every open slot (uclose). Called at program exit.
void ucloseall();
// The directory prefix that bare names are completed with ("" at start: the current
// directory). usetdir replaces the current prefix; upushdir saves it and makes `dir` current,
// upopdir brings back the one saved by the matching upushdir. Pushes and pops come in pairs.
void usetdir(std::string_view dir);
void upushdir(std::string_view dir);
void upopdir();
const std::string& u_data_dir();
// The host name of `name` under the current prefix (see file_path).
FileName upath(std::string_view name);
// Set by every failed open (and uunlink): true when the file does not exist, false for any
// other failure. A successful open leaves it unchanged.
extern bool u_missing;

// Opening and closing

// Opens an existing file; returns the slot (0 to n - 1), or kNoSlot after the error has been
// shown (not shown for a missing file under UF_QUIET). With UF_HEADER the header is read and
// checked: a header that is not digits and blanks, counts beyond 65535, a free head beyond the
// count, or a count the file is too short for, is refused as "Damaged file header".
// record_size may be omitted without UF_HEADER.
[[nodiscard]] int uopen(std::string_view name, OpenFlags flags, int record_size = 0);
// Creates the file (or truncates it) with owner read/write permission, then opens it as uopen
// does; with UF_HEADER an empty header (count 0, free head 0) is written at once.
[[nodiscard]] int ucreat(std::string_view name, OpenFlags flags, int record_size = 0);
// Writes the header if it is out of date, closes the file and frees the slot. Failures are shown
// (false); the slot is free afterwards either way.
bool uclose(int slot);
// Deletes a file (name completed as in uopen); true when it was deleted. A missing file is not
// reported (u_missing tells it), any other failure is shown.
[[nodiscard]] bool uunlink(std::string_view name);

// Bytes

// Read or write buf.size() bytes at the current position; return the number transferred, or -1
// for an invalid slot (shown) or a failure before any byte. Short transfers are not shown: the
// caller judges. The error of a failed transfer is kept for the caller's message.
std::int64_t uread(int slot, std::span<std::uint8_t> buf);
std::int64_t uwrite(int slot, std::span<const std::uint8_t> buf);
// Shows the failure of the last uwrite on `slot` that came up short, as every record-file
// error is shown ("Error: %s, file: %s (uwrite)"); one that stopped without an error is a full
// disk.
void ushow_short_write(int slot);
// Shows the failure of the last uread on `slot` that failed ("Error: %s, file: %s (uread)").
void ushow_read_failure(int slot);
// Sets the position (whence 0 start, 1 current, 2 end); returns it, negative after a failure
// has been shown.
std::int64_t useek(int slot, std::int32_t offset, int whence);

// Records. REQUIRES: buf holds at least record_size bytes.

// Reads record n; false after the failure has been shown.
[[nodiscard]] bool ubread(int slot, std::span<std::uint8_t> buf, RecordNumber n);
// Reads consecutive records from record `first` in one transfer (buf holds a whole number of
// records, all of them at most record_count). Nothing is shown: false when any of them cannot be
// read, and the caller reads them one by one with ubread, which meets and shows the failure.
[[nodiscard]] bool ubread_many_quiet(int slot, std::span<std::uint8_t> buf, RecordNumber first);
// A scan of consecutive records of a slot in runs, each run read in one transfer long enough to
// pass by the handle's blocks (kFileBlockReadMax), so a scan of a whole file keeps no copy of it.
// Records are asked for in ascending order; a run that cannot be read in one transfer gives no
// bytes, and the caller reads each of its records by itself (ubread), which meets and shows the
// failure exactly as a scan record by record would.
class RecordRuns {
 public:
  // Records up to `last` (at most record_count).
  RecordRuns(int slot, std::uint32_t last);
  // Record n's bytes, or empty when its run could not be read.
  std::span<const std::uint8_t> record(std::uint32_t n);

 private:
  int slot_;
  std::uint32_t last_;
  std::size_t size_ = 0;
  std::uint32_t per_run_ = 0;
  std::vector<std::uint8_t> run_;
  std::uint32_t first_ = 0;
  std::uint32_t count_ = 0;
  bool read_ = false;
};
// Writes record n, which may be at most record_count + 1 (that one is appended).
[[nodiscard]] bool ubwrite(int slot, std::span<const std::uint8_t> buf, RecordNumber n);
// Writes consecutive records from record `first` (at most record_count + 1) in one transfer:
// buf holds a whole number of records. The header is written through once, after the records,
// so a program that dies on the way leaves the count as it was.
[[nodiscard]] bool ubwrite_many(int slot, std::span<const std::uint8_t> buf, RecordNumber first);
// record_count + 1: one past the last record, the bound of a scan from 1. 0 for an invalid slot.
std::uint32_t ubeof(int slot);
// Puts record n on the free chain (its first 4 bytes become the link). Deleting the record just
// past the end succeeds and changes nothing.
[[nodiscard]] bool ubdelete(int slot, RecordNumber n);
// Judges the bytes of a record about to be taken from the free chain: true when it really is a
// free record.
using FreeRecordCheck = bool (*)(std::span<const std::uint8_t> record);
// The record number a new record is to be written to: the head of the free chain, else
// record_count + 1; 0 after a failure has been shown. A chain whose link points beyond the end,
// or whose head record fails `check`, is abandoned with "Deleted records lost" and the new record
// goes to the end.
[[nodiscard]] std::uint32_t uballoc(int slot, FreeRecordCheck check = nullptr);

// The journal's side: reads the header of every open slot of host path `path` again (after
// the journal put the file back as it was).
void ufile_reload_header(std::string_view path);

// Damaged headers are reported once per file while a data set is open; a new opening (or a new
// set) reports them again.
void ufile_reset_reports();

// Inspection

// The slot's state, or nullptr when the number is out of range or the slot is free.
const RecordFile* ufile_slot(int slot);
