// The name dictionary: every surname, given name, title, place level and temple code of a data
// set is stored once, as a NameRecord of name2.dat, and the individual and marriage records hold
// only the record numbers of these texts (0: no text). Two people called Smith share one record;
// a town that occurs in a thousand events is stored once.
//
// The records form an unbalanced binary search tree rooted at record 1, which holds "NAME" from
// the moment the data set is created, so the first texts entered split into two halves at once.
// Texts compare case-insensitively (a-z count as their capitals, every other byte by its value)
// and keep the capitalisation most recently typed. A record, once written, keeps its number for
// as long as the data set exists: texts are never deleted or moved, and nothing counts their
// uses.
//
// NameRecord (name2.dat, 21 bytes; the file has the usual record-file header):
//
//   0   2  left   record number of the subtree of texts that compare lower, 0 = none
//   2  17  text   at most 16 characters, zero-terminated and zero-padded
//  19   2  right  record number of the subtree of texts that compare higher, 0 = none
//
// All operations load into one shared current name buffer (name_current); the records read stay
// decoded while name2.dat is open and unchanged, so a list or a search reads each text once. A form
// that shows name fields keeps their texts in the 24-slot name field cache (name_slots), so that
// redrawing the screen does not read name2.dat again and the field editors work on the cached text.
//
// Names are joined into display lines by name_format: person names (given names, surname, title)
// and places (four levels, town first) give out the room of a field by priority, so a narrow
// field keeps the surname whole and shortens the given names to initials.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/keys.h"
#include "store/record_file.h"
#include "store/records.h"

// ---- The record ----

namespace name_layout {
inline constexpr std::size_t kLeft = 0;
inline constexpr std::size_t kText = 2;
inline constexpr std::size_t kTextWidth = 17;
inline constexpr std::size_t kRight = 19;
inline constexpr std::size_t kSize = 21;
static_assert(kLeft + 2 == kText);
static_assert(kText + kTextWidth == kRight);
static_assert(kRight + 2 == kSize);
}  // namespace name_layout

inline constexpr std::string_view kNameFileName = "name2.dat";
// Characters a stored text may have (the 17th byte of the field is its terminator).
inline constexpr std::size_t kNameTextMax = 16;
// The root of the tree, and its text.
inline constexpr RecordNumber kNameRoot = 1;
inline constexpr std::string_view kNameRootText = "NAME";
// The most records name2.dat can have: record numbers are 16-bit.
inline constexpr std::uint32_t kNameRecordsMax = 65535;

struct NameRecord {
  RecordNumber left = kNoRecord;
  std::string text;  // at most kNameTextMax characters when encoded
  RecordNumber right = kNoRecord;
  bool operator==(const NameRecord&) const = default;
};

// REQUIRES: bytes.size() >= name_layout::kSize. The text stops at its NUL or at the field's
// 17 bytes, whichever comes first.
[[nodiscard]] NameRecord name_record_decode(std::span<const std::uint8_t> bytes);
// Writes the 21 bytes; the text is cut to 16 characters and zero-padded.
void name_record_encode(const NameRecord& record, std::span<std::uint8_t> bytes);

// The dictionary's order: negative, 0 or positive as a sorts before, equal to or after b, with
// the letters a-z taken as their capitals and every other byte compared as unsigned.
[[nodiscard]] int name_compare(std::string_view a, std::string_view b);

// ---- The file and the current name buffer ----

// Opens name2.dat (read/write, with header) unless it is open; true when it is open. The slot
// is data_files.name, closed with the other data files by data_close_all.
[[nodiscard]] bool name_open();

// The last record loaded: its number (kNoRecord when none) and its 21 bytes.
struct NameBuffer {
  using Bytes = std::array<std::uint8_t, name_layout::kSize>;
  RecordNumber number = kNoRecord;
  Bytes bytes{};
};
NameBuffer& name_current();
// The current buffer's text, left and right links.
[[nodiscard]] std::string name_current_text();
// Puts `text`, cut to 16 characters, into the current buffer (not written).
void name_set_current_text(std::string_view text);
[[nodiscard]] RecordNumber name_current_left();
[[nodiscard]] RecordNumber name_current_right();

// Clears the current buffer and reads record n into it (n = 0: an empty text, no read). False
// after the record layer has shown the failure.
[[nodiscard]] bool name_load(RecordNumber n);
// Writes the current buffer's bytes as record n. False after the failure has been shown.
[[nodiscard]] bool name_save(RecordNumber n);
// The text of record n (empty for 0 or when the read fails; the failure has been shown).
[[nodiscard]] std::string name_text(RecordNumber n);

// ---- Looking up and adding texts ----

// Set when a look-up or an addition stopped because name2.dat could not be read or is damaged;
// cleared at the start of each.
extern bool name_error;

// Reports damage of the name tree that the record layer cannot see (a loop, a link beyond the
// end of the file) at record `at`, in the record layer's error form, and sets name_error.
void name_damaged(RecordNumber at, std::string_view operation);

// Searches the tree from the root; the record number whose text compares equal, or 0. The
// current buffer then holds the last record visited: the would-be parent when the text is not
// there. A read failure, or a walk of more steps than the file has records (a cycle in damaged
// links), returns 0 with name_error set, after the damage has been shown.
[[nodiscard]] RecordNumber name_find(std::string_view text);

// The record number of `text` (cut to 16 characters), adding a record when it is not in the
// dictionary; 0 for an empty text or after a failure has been shown ("All name records are in
// use." when name2.dat is full). A text found with other capitals keeps the stored ones: only
// name_enter rewrites them. No screen is involved.
[[nodiscard]] RecordNumber name_add(std::string_view text);

// ---- Display lines ----

// One entry of a composition table: a text and the separator that follows it (0: none).
struct NamePart {
  std::string_view text;
  char separator = 0;
};

// Room is handed out by entry number (1-based) in priority order.
inline constexpr std::array<std::uint8_t, 5> kPersonNamePriority = {4, 1, 2, 3, 5};
inline constexpr std::array<std::uint8_t, 4> kPlacePriorityWithLevel4 = {4, 1, 2, 3};
inline constexpr std::array<std::uint8_t, 4> kPlacePriorityWithoutLevel4 = {3, 1, 2, 4};

// Joins the texts of `table` into one line of at most `width` characters, `suffix` included.
// One character is reserved for each gap between the prioritised entries; then each entry in
// priority order gets its whole length when it fits, one character (an initial) when only some
// room is left, else nothing. Entries are written in table order; a separator follows an entry
// when something has been written and the next entry has a length, and always when it is ','
// (so places keep their level positions: "Boston,,Massachusetts,USA"). Trailing commas are
// removed, then the suffix is appended. Nothing at all (not even the suffix) when every entry
// got nothing. An initial of a text that starts with neither letter nor digit (a quotation mark,
// a parenthesis) is its second character.
[[nodiscard]] std::string name_format(int width, std::span<const std::uint8_t> priority,
                                      std::span<const NamePart> table, std::string_view suffix);
// The same line written to `out`, which holds at least name_format_bound characters; its length.
std::size_t name_format_into(char* out, int width, std::span<const std::uint8_t> priority,
                             std::span<const NamePart> table, std::string_view suffix);
[[nodiscard]] std::size_t name_format_bound(int width, std::size_t entries, std::size_t suffix);
// The line name_format_into writes when every entry is ranked and the whole texts fit: their
// lengths, one character for each gap between the entries and the suffix together within
// `width` (name_whole_length). Nothing is shortened then, so the texts are joined in table order
// with the same separators, trailing commas removed and the suffix appended; nothing when every
// text is empty. `out` holds name_whole_length characters; the length written.
// (Inline, so that a caller's fixed table is joined without a loop over it.)
[[nodiscard]] inline std::size_t name_whole_length(std::span<const NamePart> table,
                                                   std::string_view suffix) {
  std::size_t length = suffix.size() + (table.empty() ? 0 : table.size() - 1);
  for (const NamePart& part : table) length += part.text.size();
  return length;
}

inline std::size_t name_join_whole(char* start, std::span<const NamePart> table,
                                   std::string_view suffix) {
  // name_format_into's second half with every entry's length its text's.
  char* out = start;
  bool any = false;
#pragma GCC unroll 6  // a fixed table of a caller becomes straight-line code
  for (std::size_t j = 0; j < table.size(); ++j) {
    const std::string_view text = table[j].text;
    copy_short(out, text.data(), text.size());
    out += text.size();
    any = any || !text.empty();
    const char separator = table[j].separator;
    if (separator == ',') {
      *out++ = ',';
    } else if (separator != 0 && out != start && j + 1 < table.size() &&
               !table[j + 1].text.empty()) {
      *out++ = separator;
    }
  }
  if (!any) return 0;
  while (out != start && out[-1] == ',') --out;
  copy_short(out, suffix.data(), suffix.size());
  out += suffix.size();
  return static_cast<std::size_t>(out - start);
}

// The texts of `numbers` into out (same size), each at most 16 characters. A person name (five
// numbers: surname, given1, given2, given3, title) has its surname in capitals when the
// configuration asks for capital surnames. False when a text could not be read (the failure has
// been shown and that text is empty).
bool name_texts(std::span<std::string> out, std::span<const std::uint16_t> numbers);
// The same texts (at most 16) as views, with no string of their own, that hold until the next
// call into the dictionary.
bool name_text_views(std::span<std::string_view> out, std::span<const std::uint16_t> numbers);
// The same for the five numbers of a person name, quicker when every text was read before (as
// in a list, which names thousands of people from a few hundred texts).
inline constexpr std::size_t kPersonNameParts = 5;
bool name_person_text_views(std::span<std::string_view, kPersonNameParts> out,
                            std::span<const std::uint16_t, kPersonNameParts> numbers);

// The display name of an individual: given names, surname and title by the person-name
// priority, in at most `width` characters, followed, when the configuration asks for numbers on
// names and the buffer holds a record, by "-%ld" with the RIN, or "-%s" with the ID number
// (trailing blanks removed) when ID numbers are chosen instead of RINs.
[[nodiscard]] std::string person_name(const IndividualBuffer& buffer, int width);
// The display text of an event's place in at most `width` characters: the four levels by the
// place priority (the level-4 one when the fourth level is given).
[[nodiscard]] std::string place_text(const EventData& event, int width);
// The same into *out; false when a level's text could not be read (the failure has been shown
// and that level is empty), so a caller keeping texts can leave that one out.
bool place_text_read(const EventData& event, int width, std::string* out);

// ---- The name field cache ----

inline constexpr int kNameSlots = 24;

// One cached field: the address of a name-number word inside the record a form shows, and its
// text (NUL-terminated).
struct NameSlot {
  const void* word = nullptr;  // nullptr: free
  std::array<char, name_layout::kTextWidth> text{};
};

// Clears all slots and switches the cache on (forms with name fields, before drawing).
void name_slots_on();
// Switches it off (when the form is left).
void name_slots_off();
[[nodiscard]] bool name_slots_enabled();
// The slot of the name word at `word`, or nullptr.
[[nodiscard]] NameSlot* name_slot_of(const void* word);
// The slot a display of the word at `word` uses, its text loaded: with the cache on the slot of
// that word, or the first free one (nullptr when all 24 are taken: the field shows empty); with
// the cache off the first slot, read again from name2.dat.
[[nodiscard]] NameSlot* name_slot_for(const void* word);
// Loads the slot for the word at `word` with its text from name2.dat.
void name_slot_load(NameSlot& slot, const void* word);
// The slots themselves (tests).
std::span<NameSlot, kNameSlots> name_slots();
