// Note storage: every individual may carry free-text notes, kept either in the shared file
// notes2.dat as a chain of fixed records, or, when the configuration asks for separate files,
// in one plain text file per individual named after the ID number. Both forms pass notes around
// as a list of NoteLines.
//
// A note line is a paragraph flag and up to 80 characters of text without trailing blanks.
// Blank lines are never stored: they live only as the flag of the line after them, so any
// number of blank lines between two lines comes back as one. The first line of a note always
// carries the flag. A line with an empty text is the end marker.
//
// notes2.dat: a record file with header, records of 256 bytes.
//
//   record 1     the free-chain anchor: bytes 0-1 the first free note record (0: none), the
//                rest zero. Record 1 never belongs to a note.
//   record N>1   belongs to one note chain or to the free chain:
//     0    2  next      next record of the chain; 0 in the last record
//     2  254  lines     note lines packed one after another, each as its flag byte, its text
//                       and a zero byte; a line may continue in the next record of the chain;
//                       after the end marker the rest of the record is zero
//
// The free chain uses the same next word, and the header's own free head stays 0. An
// individual's notes_record names the first record of its chain; 0 means no notes.
//
// Saving is copy-on-write: the new chain is written into records taken from the free chain or
// appended, while the old chain stays untouched; only when the new chain is whole and the
// individual's notes_record names it is the old chain freed. The whole save is one change under
// the rollback journal (store/journal.h): a failed write, an Abort or a killed process leaves
// the old note and the free chain as they were.
//
// Separate note files: the text file named by the ID number (trailing blanks removed) in the
// data directory. Lines end with CR LF; a flagged line other than the first is preceded by one
// empty line. Reading turns every empty line into the flag of the next line, expands a tab to
// the next multiple of 8 columns, skips characters other than 32 to 126 (carriage returns
// included) and cuts a line at 255 characters. A file is replaced whole: the new text goes to a
// temporary file in the same directory, which is synced and renamed over the old one.
//
// Failures are shown through the record layer's message sink before they are returned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

// ---- Lines ----

struct NoteLine {
  bool paragraph = false;
  std::string text;  // without trailing blanks; empty: the end marker
  bool operator==(const NoteLine&) const = default;
};

// The longest text a line of notes2.dat holds, and one of a separate note file.
inline constexpr std::size_t kNoteLineWidth = 80;
inline constexpr std::size_t kNoteFileLineWidth = 255;

// ---- notes2.dat ----

inline constexpr std::string_view kNotesFileName = "notes2.dat";
inline constexpr int kNoteRecordSize = 256;
namespace note_layout {
inline constexpr std::size_t kNext = 0;
inline constexpr std::size_t kLines = 2;
inline constexpr std::size_t kLinesSize = 254;
static_assert(kLines + kLinesSize == static_cast<std::size_t>(kNoteRecordSize));
}  // namespace note_layout
// The free-chain anchor.
inline constexpr RecordNumber kNoteAnchor = 1;
using NoteRecordBytes = std::array<std::uint8_t, kNoteRecordSize>;

// Opens notes2.dat for reading and writing unless it is open; false after the failure has been
// shown (quiet: a missing file is not shown, u_missing tells it).
[[nodiscard]] bool notes_open(bool quiet = false);
// Closes it if it is open.
void notes_close();

// Reading a chain: notes_read_begin(first) then notes_read_line until the end marker, which
// closes the file. False from notes_read_begin for 0 or a failed open; false from
// notes_read_line after a record could not be read or the chain is damaged (a link out of
// range, a loop, a record 1 in it), shown and the file closed. A stored text longer than 80
// characters is cut there.
[[nodiscard]] bool notes_read_begin(RecordNumber first);
[[nodiscard]] bool notes_read_line(NoteLine* line);

// Puts the whole chain `first` on the free chain. Returns first, or 0 after a failure (the
// chain is then left as it was). The file is closed afterwards.
[[nodiscard]] RecordNumber notes_delete(RecordNumber first);

// ---- Separate note files ----

// The file name an ID number gives (trailing blanks removed), or "" after the refusal has been
// shown: "Must have an ID NO. to edit note." for an empty ID, "\aThis ID NO. cannot be used as
// a note file name." for one that is not printable ASCII, holds '/', '\' or ':', starts with
// '.', or names a file of the data set or a device.
[[nodiscard]] std::string note_file_name(std::string_view id_number);
// The same test without a message.
[[nodiscard]] bool note_file_name_usable(std::string_view name);
// Reads the file `name` (a name note_file_name accepted). A missing file is an empty note: true
// with no lines. False after a failure has been shown.
[[nodiscard]] bool note_file_read(std::string_view name, std::vector<NoteLine>* lines);
// Replaces the file with `lines`; false after the failure has been shown (the old file is then
// as it was), also when the data set is read-only.
[[nodiscard]] bool note_file_write(std::string_view name, std::span<const NoteLine> lines);

// ---- One individual's notes ----

// The note of `person` as the configuration keeps it (separate files or notes2.dat), read whole
// into `lines` (without the end marker). A person without notes gives no lines. False after a
// failure has been shown; *lines then holds nothing. `quiet_name`: an unusable ID is not shown
// (displays that only peek at a note).
[[nodiscard]] bool notes_load(const IndividualRecord& person, std::vector<NoteLine>* lines,
                              bool quiet_name = false);

// The first `max_lines` lines of the note of `person` (fewer when it is shorter), without
// reading the rest: the reader the information displays' note preview uses. False, with
// nothing shown for an unusable ID, when the notes cannot be read.
[[nodiscard]] bool notes_read_lines(const IndividualBuffer& person, int max_lines,
                                    std::vector<NoteLine>* lines);

// Saves `lines` (the end marker is added unless the last line is one) as the note of person
// buffer `person` in notes2.dat, as one change: the new chain (records from the free chain or
// appended, never the old chain's), then the pointer (notes_record in the buffer and on disk),
// then the old chain goes on the free chain. "\aAll note records are in use." when notes2.dat
// would pass 65535 records. notes2.dat is created when missing. With
// write_back the whole buffer is written as the record; without, only the notes_record of the
// record on disk changes (the caller writes the rest), and a record still reserved for a new
// individual is not written at all. False after a failure has been shown: the buffer, the
// record and the old note are then as they were.
[[nodiscard]] bool notes_save(IndividualBuffer* person, std::span<const NoteLine> lines,
                              bool write_back);

// Deletes all notes of `person` in notes2.dat and writes the record with notes_record 0 (the
// buffer too). False after a failure has been shown; nothing changed then.
[[nodiscard]] bool notes_delete_all(IndividualBuffer* person);
