// The one-line text editor under every text-like field of a form and several prompts.
//
// The editor works in place on a fixed-width byte buffer at the cursor position: the text is
// shown and edited in the cells from the cursor on, one cell per byte. By default the last byte
// is kept for the terminator, so a buffer of width w holds w - 1 characters; the no-terminator
// variant uses the whole width (the text is then blank-padded instead of terminated), and the
// digits variant accepts only 0-9 among printable keys. Editing keys move the cursor, insert,
// delete and restore; any other key ends the editing and is returned, unless an exit-key list
// is in force (while a form is edited), in which case only the keys on it end the editing.
//
// On the individual and marriage screens (record-screen mode) two more keys work: the ditto key
// (F8, Ctrl-D) copies the field from the last stored record, and the look-up key (Ctrl-N) turns
// a name into its name number and back. The positions of the fields it can copy are fixed in
// the DittoTable below.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/keys.h"

// Editing
// Edits `buffer` (width bytes; the text ends at the first zero byte or at the width) at the
// cursor. On return the text holds no trailing blanks and is terminated by a zero byte, which
// takes the last byte when the text fills it. Returns the KeyCode that ended the editing.
KeyCode edit_line(char* buffer, int width);
// The same over the whole width without a terminator: on return the text is blank-padded.
KeyCode edit_line_full(char* buffer, int width);
// edit_line that takes only the digits 0-9 among the printable keys.
KeyCode edit_digits(char* buffer, int width);
// Reads a number of up to `digits` digits (at most 9) typed at the cursor; 0 when nothing was
// typed.
long edit_number_at_cursor(int digits);

// Exit keys
// The keys that end a field: a list ended by 0, or nullptr for none (every key the editor does
// not handle itself ends the field). The list must stay alive while it is set.
void set_exit_keys(const KeyCode* list);
const KeyCode* exit_keys();
// True when `key` ends a field under the list in force.
bool is_exit_key(KeyCode key);

// Record-screen mode
// 0 normally, 1 while the individual screen is edited, 2 while the marriage screen is. It turns
// on the ditto and look-up keys and the help topics that depend on the field.
inline constexpr int kRecordScreenNone = 0;
inline constexpr int kRecordScreenIndividual = 1;
inline constexpr int kRecordScreenMarriage = 2;
void set_record_screen_mode(int mode);
int record_screen_mode();

// The ditto table
// Copies the value at `source` (inside the last stored record) into the field being edited:
// at most `length` characters (the editable length), blank-padded to that length.
using DittoCopy = void (*)(char* field, int length, const std::uint8_t* source);

enum class DittoRecord : std::uint8_t { kIndividual, kMarriage };

struct DittoEntry {
  std::uint8_t row = 0;
  std::uint8_t col = 0;
  DittoRecord record = DittoRecord::kIndividual;
  std::uint8_t offset = 0;  // of the field inside the stored record
  DittoCopy copy = nullptr;
  std::uint8_t topic = 0;  // help topic while the field is edited
};

inline constexpr int kDittoEntries = 39;
// Entries 0-31 belong to the individual screen, 32-38 to the marriage screen.
extern const std::array<DittoEntry, kDittoEntries> kDittoTable;
// The entry of the screen in force (record-screen mode 1 or 2) at (row, col), or nullptr.
const DittoEntry* ditto_find(int row, int col);

// The copy routines of the table: a name (the text of the name number at the source), a date
// with its second year, a date without, and the 10-character ID number.
void ditto_copy_name(char* field, int length, const std::uint8_t* source);
void ditto_copy_date_alt(char* field, int length, const std::uint8_t* source);
void ditto_copy_date(char* field, int length, const std::uint8_t* source);
void ditto_copy_id(char* field, int length, const std::uint8_t* source);
