#include "notes/note_store.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "base/config_block.h"
#include "platform/file.h"
#include "store/data_set.h"
#include "store/journal.h"
#include "store/record_file.h"

namespace {

constexpr std::uint32_t kMaxNoteRecord = 65535;
constexpr OpenFlags kNotesFlags = UF_RDWR | UF_HEADER;
// The name a separate note file is written under before it replaces the old one. No ID can
// give it: an ID may not start with '.'.
constexpr std::string_view kNoteTempName = ".qln-note.tmp";

int g_slot = kNoSlot;

// The record numbers a walk has met, so a damaged chain that loops ends.
class RecordSet {
 public:
  RecordSet() : seen_(kMaxNoteRecord + 1, false) {}
  bool contains(RecordNumber n) const { return seen_[n]; }
  void add(RecordNumber n) { seen_[n] = true; }

 private:
  std::vector<bool> seen_;
};

// The one report of a damaged note chain.
void show_damage(RecordNumber n) {
  std::string path = g_slot != kNoSlot ? ufile_slot(g_slot)->path : std::string(kNotesFileName);
  ufile_message("Error: Damaged note chain (record " + std::to_string(n) + "), file: " + path +
                " (notes)");
}

// A record that may belong to a chain: past the anchor and within the file.
bool link_in_range(std::uint32_t n) { return n > kNoteAnchor && n < ubeof(g_slot); }

bool read_record(RecordNumber n, NoteRecordBytes& bytes) { return ubread(g_slot, bytes, n); }
bool write_record(RecordNumber n, const NoteRecordBytes& bytes) {
  return ubwrite(g_slot, bytes, n);
}

bool read_free_head(RecordNumber* head) {
  NoteRecordBytes anchor{};
  if (!read_record(kNoteAnchor, anchor)) return false;
  *head = get_u16le(anchor, note_layout::kNext);
  return true;
}

bool write_free_head(RecordNumber head) {
  NoteRecordBytes anchor{};
  put_u16le(anchor, note_layout::kNext, head);
  return write_record(kNoteAnchor, anchor);
}

// Opens notes2.dat, making it (with its zeroed anchor) when it is missing.
bool open_or_create() {
  if (notes_open(true)) return true;
  if (!u_missing) return false;
  g_slot = ucreat(kNotesFileName, kNotesFlags, kNoteRecordSize);
  if (g_slot == kNoSlot) return false;
  if (write_record(kNoteAnchor, NoteRecordBytes{})) return true;
  notes_close();
  return false;
}

// The records of the chain `first` in order, read and checked; false after the report.
bool walk_chain(RecordNumber first, std::vector<RecordNumber>* chain) {
  RecordSet seen;
  RecordNumber n = first;
  while (n != kNoRecord) {
    if (!link_in_range(n) || seen.contains(n)) {
      show_damage(n);
      return false;
    }
    seen.add(n);
    chain->push_back(n);
    NoteRecordBytes bytes{};
    if (!read_record(n, bytes)) return false;
    n = get_u16le(bytes, note_layout::kNext);
  }
  return true;
}

// ---- Reading ----

struct ReadState {
  RecordNumber next = kNoRecord;
  std::size_t offset = note_layout::kLinesSize;  // in the record's line bytes
  NoteRecordBytes record{};
  RecordSet seen;
};
std::unique_ptr<ReadState> g_read;  // the chain being read, if any

void read_end() {
  g_read.reset();
  notes_close();
}

// The next byte of the chain being read; false after a failure has been shown.
bool next_byte(std::uint8_t* out) {
  ReadState& r = *g_read;
  if (r.offset == note_layout::kLinesSize) {
    RecordNumber n = r.next;
    if (!link_in_range(n) || r.seen.contains(n)) {
      show_damage(n);
      return false;
    }
    r.seen.add(n);
    if (!read_record(n, r.record)) return false;
    r.next = get_u16le(r.record, note_layout::kNext);
    r.offset = 0;
  }
  *out = r.record[note_layout::kLines + r.offset++];
  return true;
}

// ---- Writing ----

// The note as the bytes of its chain: each line as flag, text, zero; the end marker last.
std::vector<std::uint8_t> pack_lines(std::span<const NoteLine> lines) {
  std::vector<std::uint8_t> out;
  bool ended = false;
  for (const NoteLine& line : lines) {
    out.push_back(line.paragraph || out.empty() ? 1 : 0);
    std::size_t n = std::min(line.text.size(), kNoteLineWidth);
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<std::uint8_t>(line.text[i]);
      out.push_back(c < ' ' ? ' ' : c);
    }
    out.push_back(0);
    if (line.text.empty()) {
      ended = true;
      break;
    }
  }
  if (!ended) {
    out.push_back(out.empty() ? 1 : 0);
    out.push_back(0);
  }
  return out;
}

// A new chain being written: the records it takes from the free chain (in free-chain order,
// so each one's link to the next is the link the free chain already had), then those it
// appends; the free chain's head before and the rest of the free chain after the records taken.
struct NewChain {
  std::vector<RecordNumber> taken;
  std::vector<RecordNumber> appended;
  RecordNumber old_head = kNoRecord;
  RecordNumber rest = kNoRecord;
};

// Chooses the records for `count` records of note, never one of `keep`.
bool choose_records(std::size_t count, const RecordSet& keep, NewChain* chain) {
  if (!read_free_head(&chain->old_head)) return false;
  RecordSet seen;
  RecordNumber n = chain->old_head;
  while (chain->taken.size() < count && n != kNoRecord) {
    // A free chain that leaves the file, loops or runs into the note being kept is not followed
    // further: its rest is given up rather than written over.
    if (!link_in_range(n) || seen.contains(n) || keep.contains(n)) {
      n = kNoRecord;
      break;
    }
    seen.add(n);
    NoteRecordBytes bytes{};
    if (!read_record(n, bytes)) return false;
    chain->taken.push_back(n);
    n = get_u16le(bytes, note_layout::kNext);
  }
  chain->rest = n;
  const std::uint32_t end = ubeof(g_slot);
  const std::size_t more = count - chain->taken.size();
  if (more > 0 && end + more - 1 > kMaxNoteRecord) {
    ufile_message("\aAll note records are in use.");
    return false;
  }
  for (std::size_t i = 0; i < more; ++i) {
    chain->appended.push_back(static_cast<RecordNumber>(end + i));
  }
  return true;
}

// Record i of the new chain with its link.
NoteRecordBytes chain_record(const std::vector<std::uint8_t>& packed, std::size_t i,
                             RecordNumber next) {
  NoteRecordBytes bytes{};
  put_u16le(bytes, note_layout::kNext, next);
  const std::size_t from = i * note_layout::kLinesSize;
  const std::size_t n = std::min(note_layout::kLinesSize, packed.size() - from);
  std::copy_n(packed.begin() + static_cast<std::ptrdiff_t>(from), n,
              bytes.begin() + note_layout::kLines);
  return bytes;
}

// Writes the new chain. The appended records come first and the free chain's head changes
// before the last record taken from it gets its new link, so at every point the free chain is
// whole; the change around the save puts every byte back after a failure.
bool write_chain(const std::vector<std::uint8_t>& packed, const NewChain& chain) {
  std::vector<RecordNumber> order = chain.taken;
  order.insert(order.end(), chain.appended.begin(), chain.appended.end());
  auto write_at = [&](std::size_t i) {
    const RecordNumber next = i + 1 < order.size() ? order[i + 1] : kNoRecord;
    return write_record(order[i], chain_record(packed, i, next));
  };
  const std::size_t m = chain.taken.size();
  for (std::size_t i = m; i < order.size(); ++i) {
    if (!write_at(i)) return false;
  }
  if (m == 0) return true;
  // Records taken from the free chain but its last keep the free chain's own links.
  for (std::size_t i = 0; i + 1 < m; ++i) {
    if (!write_at(i)) return false;
  }
  return write_free_head(chain.rest) && write_at(m - 1);
}

// A chain read whole: its records in order and the bytes of its last one.
struct OldChain {
  std::vector<RecordNumber> records;
  NoteRecordBytes last{};
};

bool read_old_chain(RecordNumber first, OldChain* old) {
  if (first == kNoRecord) return true;
  return walk_chain(first, &old->records) && read_record(old->records.back(), old->last);
}

// Links the chain in front of the free chain whose head is `head`.
bool free_chain(const OldChain& old, RecordNumber head) {
  NoteRecordBytes last = old.last;
  put_u16le(last, note_layout::kNext, head);
  return write_record(old.records.back(), last) && write_free_head(old.records.front());
}

// Takes the records for `lines` and writes them as a chain, never touching `keep`. The file is
// open. Returns the chain's first record and the free chain's head afterwards.
bool write_new_chain(std::span<const NoteLine> lines, const OldChain& keep, RecordNumber* first,
                     RecordNumber* head_after) {
  RecordSet kept;
  for (RecordNumber n : keep.records) kept.add(n);
  const std::vector<std::uint8_t> packed = pack_lines(lines);
  const std::size_t count = (packed.size() + note_layout::kLinesSize - 1) / note_layout::kLinesSize;
  NewChain chain;
  if (!choose_records(count, kept, &chain)) return false;
  // Every record the save overwrites is journaled at once (appends are covered by the file's
  // old length).
  DataChange cover;
  cover.cover(g_slot, kNoteAnchor);
  for (RecordNumber n : chain.taken) cover.cover(g_slot, n);
  if (!keep.records.empty()) cover.cover(g_slot, keep.records.back());
  if (!write_chain(packed, chain)) return false;
  *first = chain.taken.empty() ? chain.appended.front() : chain.taken.front();
  *head_after = chain.taken.empty() ? chain.old_head : chain.rest;
  return cover.commit();
}

// ---- Separate note files ----

// Names of the data set's own files and of the files the program keeps beside them.
constexpr std::string_view kReservedNames[] = {
    "indiv2.dat",   "marr2.dat",  "name2.dat", "alpha.dat", "namadd2.dat",
    "reptitl2.dat", "notes2.dat", "qln.lck",   "merge.tmp", "print.dat",
};
constexpr std::string_view kDeviceNames[] = {"CON", "PRN", "LPT1", "LPT2", "LPT3",
                                             "NUL", "AUX", "COM1", "COM2"};

std::string trim_right(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

void show_file_failure(std::string_view text, std::string_view name, std::string_view op) {
  ufile_message("Error: " + std::string(text) + ", file: " + upath(name).path + " (" +
                std::string(op) + ")");
}

// Turns the bytes of a note file into lines.
void parse_note_file(const std::vector<std::uint8_t>& bytes, std::vector<NoteLine>* lines) {
  bool paragraph = true;
  std::string text;
  auto end_line = [&] {
    std::string line = trim_right(text);
    text.clear();
    if (line.empty()) {
      paragraph = true;
      return;
    }
    lines->push_back({.paragraph = paragraph || lines->empty(), .text = std::move(line)});
    paragraph = false;
  };
  for (std::uint8_t c : bytes) {
    if (c == '\n') {
      end_line();
    } else if (c == '\t') {
      do {
        if (text.size() < kNoteFileLineWidth) text.push_back(' ');
      } while (text.size() % 8 != 0 && text.size() < kNoteFileLineWidth);
    } else if (c >= ' ' && c <= '~' && text.size() < kNoteFileLineWidth) {
      text.push_back(static_cast<char>(c));
    }
  }
  end_line();
}

bool write_all(int slot, std::string_view name, const std::string& text) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int64_t put = uwrite(slot, std::span<const std::uint8_t>(data, text.size()));
  if (put == static_cast<std::int64_t>(text.size())) return true;
  show_file_failure(put >= 0 ? "Disk may be full" : "Write fault", name, "uwrite");
  return false;
}

}  // namespace

// ---- notes2.dat ----

bool notes_open(bool quiet) {
  if (g_slot != kNoSlot) return true;
  g_slot = uopen(kNotesFileName, kNotesFlags | (quiet ? UF_QUIET : 0), kNoteRecordSize);
  return g_slot != kNoSlot;
}

void notes_close() {
  if (g_slot == kNoSlot) return;
  uclose(g_slot);
  g_slot = kNoSlot;
}

bool notes_read_begin(RecordNumber first) {
  if (g_read != nullptr) read_end();
  if (first == kNoRecord || !notes_open()) return false;
  g_read = std::make_unique<ReadState>();
  g_read->next = first;
  return true;
}

bool notes_read_line(NoteLine* line) {
  if (g_read == nullptr) return false;
  line->paragraph = false;
  line->text.clear();
  std::uint8_t flag = 0;
  if (!next_byte(&flag)) {
    read_end();
    return false;
  }
  line->paragraph = flag != 0;
  for (;;) {
    std::uint8_t c = 0;
    if (!next_byte(&c)) {
      read_end();
      return false;
    }
    if (c == 0) break;
    if (line->text.size() < kNoteLineWidth) line->text.push_back(static_cast<char>(c));
  }
  line->text = trim_right(line->text);
  if (line->text.empty()) read_end();
  return true;
}

RecordNumber notes_delete(RecordNumber first) {
  if (first == kNoRecord || !notes_open()) return kNoRecord;
  DataChange change;
  OldChain chain;
  RecordNumber head = kNoRecord;
  bool ok = read_old_chain(first, &chain) && read_free_head(&head);
  if (ok) {
    change.cover(g_slot, kNoteAnchor);
    change.cover(g_slot, chain.records.back());
    ok = free_chain(chain, head) && change.commit();
  }
  notes_close();
  return ok ? first : kNoRecord;
}

// ---- Separate note files ----

bool note_file_name_usable(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    if (c < ' ' || c > '~' || c == '/' || c == '\\' || c == ':') return false;
  }
  for (std::string_view reserved : kReservedNames) {
    if (file_name_equal(name, reserved)) return false;
  }
  std::string_view base = name.substr(0, name.find('.'));
  for (std::string_view device : kDeviceNames) {
    if (file_name_equal(base, device)) return false;
  }
  return name != kNoteTempName;
}

std::string note_file_name(std::string_view id_number) {
  std::string name = trim_right(id_number);
  if (name.empty()) {
    ufile_message("Must have an ID NO. to edit note.");
    return {};
  }
  if (!note_file_name_usable(name)) {
    ufile_message("\aThis ID NO. cannot be used as a note file name.");
    return {};
  }
  return name;
}

bool note_file_read(std::string_view name, std::vector<NoteLine>* lines) {
  lines->clear();
  int slot = uopen(name, UF_READ | UF_QUIET);
  if (slot == kNoSlot) return u_missing;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 4096> chunk{};
  for (;;) {
    std::int64_t got = uread(slot, chunk);
    if (got < 0) {
      show_file_failure("Read fault", name, "uread");
      uclose(slot);
      return false;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  uclose(slot);
  parse_note_file(bytes, lines);
  return true;
}

bool note_file_write(std::string_view name, std::span<const NoteLine> lines) {
  if (data_set_read_only()) {
    data_set_refuse_change();
    return false;
  }
  std::string text;
  for (const NoteLine& line : lines) {
    if (line.text.empty()) break;
    if (line.paragraph && !text.empty()) text += "\r\n";
    text += line.text.substr(0, kNoteFileLineWidth);
    text += "\r\n";
  }
  int slot = ucreat(kNoteTempName, UF_WRITE);
  if (slot == kNoSlot) return false;
  bool ok = write_all(slot, kNoteTempName, text);
  if (ok) {
    if (int err = file_sync(ufile_slot(slot)->file); err != 0) {
      show_file_failure(file_error_text(err), kNoteTempName, "fsync");
      ok = false;
    }
  }
  uclose(slot);
  if (ok) {
    if (int err = file_rename(upath(kNoteTempName), upath(name)); err != 0) {
      show_file_failure(file_error_text(err), name, "rename");
      ok = false;
    }
  }
  if (!ok) (void)uunlink(kNoteTempName);
  return ok;
}

// ---- One individual's notes ----

bool notes_load(const IndividualRecord& person, std::vector<NoteLine>* lines, bool quiet_name) {
  lines->clear();
  if (config().flag(cfg::kSeparateNoteFiles)) {
    std::string name = trim_right(person.id_number());
    if (quiet_name ? !note_file_name_usable(name) : (name = note_file_name(name)).empty()) {
      return false;
    }
    return note_file_read(name, lines);
  }
  if (person.notes_record() == kNoRecord) return true;
  if (!notes_read_begin(person.notes_record())) return false;
  NoteLine line;
  while (notes_read_line(&line)) {
    if (line.text.empty()) return true;
    lines->push_back(line);
  }
  lines->clear();
  return false;
}

bool notes_read_lines(const IndividualBuffer& person, int max_lines, std::vector<NoteLine>* lines) {
  lines->clear();
  if (config().flag(cfg::kSeparateNoteFiles) || person.record.notes_record() == kNoRecord) {
    if (!notes_load(person.record, lines, true)) return false;
    if (lines->size() > static_cast<std::size_t>(max_lines)) {
      lines->resize(static_cast<std::size_t>(max_lines));
    }
    return true;
  }
  if (!notes_read_begin(person.record.notes_record())) return false;
  NoteLine line;
  while (static_cast<int>(lines->size()) < max_lines) {
    if (!notes_read_line(&line)) return false;
    if (line.text.empty()) return true;
    lines->push_back(line);
  }
  read_end();
  return true;
}

namespace {

// Makes the record on disk name the buffer's notes_record: the whole buffer with write_back,
// else only the notes_record of the live record on disk. *written tells whether a record was
// written.
bool write_pointer(const IndividualBuffer& person, bool write_back, bool* written) {
  *written = false;
  if (write_back) {
    *written = indiv_write(person, person.number);
    return *written;
  }
  IndividualBuffer on_disk;
  ScopedDeletedCheckOff reserved_ok;
  if (!indiv_read(on_disk, person.number)) return false;
  // A record reserved for a new individual: its owner writes it with the note.
  if (on_disk.record.deleted()) return true;
  on_disk.record.set_notes_record(person.record.notes_record());
  *written = indiv_write(on_disk, person.number);
  return *written;
}

}  // namespace

bool notes_save(IndividualBuffer* person, std::span<const NoteLine> lines, bool write_back) {
  if (g_read != nullptr) read_end();
  const RecordNumber old_first = person->record.notes_record();
  // notes2.dat is made (empty) before the change when it is missing.
  if (!open_or_create()) return false;
  bool ok = false;
  {
    DataChange change;
    OldChain old;
    RecordNumber new_first = kNoRecord;
    RecordNumber head = kNoRecord;
    bool written = false;
    if (indiv_open(false)) change.cover(data_files.indiv, person->number);
    if (read_old_chain(old_first, &old) && write_new_chain(lines, old, &new_first, &head)) {
      person->record.set_notes_record(new_first);
      // The old chain goes once the record names the new one. A record not written (still
      // reserved for a new individual) had no notes to free.
      ok = write_pointer(*person, write_back, &written) &&
           (old.records.empty() || !written || free_chain(old, head)) && change.commit();
    }
    if (!ok) person->record.set_notes_record(old_first);
  }
  notes_close();
  return ok;
}

bool notes_delete_all(IndividualBuffer* person) {
  const RecordNumber old_first = person->record.notes_record();
  if (old_first == kNoRecord) return true;
  if (!notes_open()) return false;
  bool ok = false;
  {
    DataChange change;
    OldChain old;
    RecordNumber head = kNoRecord;
    if (read_old_chain(old_first, &old) && read_free_head(&head)) {
      person->record.set_notes_record(kNoRecord);
      ok = indiv_write(*person, person->number) && free_chain(old, head) && change.commit();
    }
    if (!ok) person->record.set_notes_record(old_first);
  }
  notes_close();
  return ok;
}
