// Field formats: the small display and entry kinds of the forms engine that show record
// numbers as RINs and MRINs, 32-bit and 8-bit numbers, marriage summaries, names in list form
// and padded with dashes, places and dates over two rows, and frames, and the frame drawing
// that help screens and browsers use too.
//
// RINs and MRINs are record numbers shifted by the data disk's starting numbers (RIN = record
// number + start_rin - 1), which the record store keeps (store/records.h).
//
// Frames come in eight styles of six characters (horizontal, vertical, top-left, top-right,
// bottom-left, bottom-right) in code page 437.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/keys.h"
#include "store/records.h"

// Registers kinds 16 (dashed person name), 17 (marriage summary), 19 (place over two rows), 20
// (long place line over two rows), 21 (date over two rows), 22 (list name), 23 (RIN), 24
// (MRIN), 25 (32-bit number), 26 and 27 (family summary columns), 30 (frame) and 32 (small
// number) in the FieldType table, and puts
// the date module behind the forms engine's date hooks (the date kinds of
// console/field_types.h show and parse through them).
void field_format_register_types();

// RINs and MRINs
// The RIN or MRIN of a record number as shown ("%ld"), or an empty text for 0.
std::string rin_text(std::uint16_t record_number);
std::string mrin_text(std::uint16_t record_number);
// The same texts written into a text column of out.size() - 1 characters (cut to fit) and a
// terminator, without building a string. REQUIRES: !out.empty().
void rin_text_into(std::uint16_t record_number, std::span<char> out);
void mrin_text_into(std::uint16_t record_number, std::span<char> out);
// Lets the user type a RIN (MRIN) at the cursor, five digits at most, starting from the RIN of
// the record number in *value (0 for 0), and stores the record number of the typed RIN in
// *value: RIN - start_rin + 1 when the RIN is at least start_rin, else 0 (not on this disk).
// Returns the key that ended the entry.
KeyCode rin_entry(long* value, int width);
KeyCode mrin_entry(long* value, int width);

// Numbers
// The largest number the five-digit entry shows and takes.
inline constexpr long kLongEntryMax = 99999;
// Kind 25: a 32-bit number "%-5ld" (the field width, 1 to 5, as the width digit), blank for 0,
// shown as 99999 when larger.
void long_display(const void* value, int width);
// Edits it as up to five digits; a text left as it was shown keeps the stored value.
KeyCode long_edit(void* value, int width);
// Kind 32: an 8-bit number "%-3d" (width digit as above), edited as up to three digits. A typed
// number above 255 is stored as 255, with a beep.
void small_number_display(const void* value, int width);
KeyCode small_number_edit(void* value, int width);
// Kinds 23 and 24: a 16-bit record number as its RIN or MRIN, "%-5ld", blank for 0.
void rin_display(const void* value, int width);
void mrin_display(const void* value, int width);

// Marriage summaries
// Kind 17. The value holds the marriage's record number (16 bits at offset 0), its date (the
// packed date and its second-year byte at offset 2) and its divorce flag (offset 14). In a
// field of width w: the date in w characters, 10 fewer when MRINs are printed and 5 fewer
// again when divorced (never below 0), then "(div)" when divorced and "   --" and the MRIN
// when MRINs are printed. A record number of 0 shows blanks.
inline constexpr int kSummaryDateOffset = 2;
inline constexpr int kSummaryDivorcedOffset = 14;
std::string marriage_summary_text(const std::uint8_t* summary, int width);
void marriage_summary_display(const void* value, int width);

// Frames
inline constexpr int kFrameStyles = 8;
struct FrameChars {
  std::uint8_t horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};
extern const std::array<FrameChars, kFrameStyles> kFrameChars;
// Draws a frame of `style` (0-7; others draw nothing) with its corners at (top, left) and
// (bottom, right); with `clear` the inside is blanked (styles 0-5 by scrolling the window,
// 6 and 7 by writing spaces row by row).
void draw_frame(int style, int top, int left, int bottom, int right, bool clear);
// Kind 30: a frame from the field's position, its height in the high byte and its width in
// the low byte of the 16-bit value (both counting the frame's own rows and columns); the field
// width is the style.
void frame_display(const void* value, int width);

// Names
// The list name of an individual (the alphabetic index sorts by it): surname, ',' and the given
// names and title joined by spaces ("Smith,John Henry"; "Smith" without given names), room
// handed out in that order, in at most `width` characters. The surname is in capitals when the
// configuration asks for capital surnames. When the configuration asks for numbers on names and
// the buffer holds a record, "-%ld" with the RIN is appended, or "-%s" with the ID number
// (trailing blanks removed) when ID numbers are chosen instead.
[[nodiscard]] std::string list_name(const IndividualBuffer& buffer, int width);
// The same held in place, without a string of its own (for the lists, which make many); `number`
// is the record's (kNoRecord: no RIN or ID number appended).
struct ListNameText {
  std::array<char, 96> chars;
  std::size_t size = 0;
  std::string heap;  // a line too wide for chars
  bool on_heap = false;
  bool complete = true;  // false when a text could not be read (the failure was shown)
  std::string_view view() const {
    return on_heap ? std::string_view(heap) : std::string_view(chars.data(), size);
  }
  operator std::string_view() const { return view(); }
};
[[nodiscard]] ListNameText list_name_text(const IndividualRecord& r, RecordNumber number,
                                          int width);
// The same from an alphabetic-index entry, laid out as the first 12 bytes of an individual
// buffer: the record number, then surname, given1, given2, given3 and title (16 bits each).
// REQUIRES: entry.size() >= 12.
[[nodiscard]] std::string list_name_of_entry(std::span<const std::uint8_t> entry, int width);
// Kind 22: `value` is an IndividualBuffer.
void list_name_display(const void* value, int width);
// Kind 16: the person name (store/name_dictionary.h person_name) of the IndividualBuffer at
// `value`, the rest of the field filled with '-' instead of blanks.
[[nodiscard]] std::string dashed_name_text(const IndividualBuffer& buffer, int width);
void dashed_name_display(const void* value, int width);

// Texts over two rows
struct TwoRows {
  std::string first;
  std::string second;
  bool operator==(const TwoRows&) const = default;
};
// A text that does not fit one row of `width` characters is broken at the last blank that
// leaves at most `width` characters on the first row (the blank itself is dropped); without
// such a blank after the last comma that does, else after `width` characters. The second row is
// cut to `width`.
[[nodiscard]] TwoRows wrap_two_rows(std::string_view text, int width);
// Kind 19: the place of the event (12 bytes) at `value`, joined in up to two rows' worth of
// characters and wrapped as wrap_two_rows does; the second row goes below the first.
[[nodiscard]] TwoRows place_two_rows(const EventData& event, int width);
void place_two_rows_display(const void* value, int width);
// Kind 20: the place of the event at `value` in up to 75 characters. When longer than 33 the
// first row ends after the last comma among its first 33 characters (after 33 without one) and
// the rest is the second row. Each row is written over `width` cells (0: as long as its text).
inline constexpr int kPlaceLineMax = 75;
inline constexpr int kPlaceLineFirstRow = 33;
[[nodiscard]] TwoRows place_line_rows(const EventData& event);
void place_line_display(const void* value, int width);
// Kind 21: the event date (the packed date and its second-year byte) at `value` in the compact
// form on the first row (day, three-letter month and year; a status word as itself) and, on the
// second row, the qualifier word ("AFTER", "BEFORE", "ABOUT") and "/" with the second year of a
// double-dated year. Each row at most `width` characters.
// REQUIRES: date.size() >= 4.
[[nodiscard]] TwoRows date_two_rows(std::span<const std::uint8_t> date, int width);
void date_two_rows_display(const void* value, int width);

// Date texts of printed forms
// An event's date with its second year in `width` columns (date_format with width + 1).
[[nodiscard]] std::string event_date_text(const EventData& event, int width);
// An ordinance's date or status word in `width` columns.
[[nodiscard]] std::string ordinance_date_text(const OrdinanceData& ordinance, int width);
// An event's date followed by a five-character mark ("(div)", "(Bur)"), the date 5 narrower.
[[nodiscard]] std::string marked_date_text(const EventData& event, int width,
                                           std::string_view mark);
// A marriage date: with "(div)" for a divorced couple.
[[nodiscard]] std::string marriage_date_text(const EventData& event, bool divorced, int width);

// Family summary columns
// The children of a family in two columns of fifteen, the oldest first: kind 26 shows children
// 1 to 15 and kind 27 children 16 to 30, one a row downwards from the field, each as its number
// ("%2d-") and, 3 columns further, its display name in `width` columns. Rows past the last
// child are blanked. `value` is a FamilyColumns.
inline constexpr int kFamilyColumnChildren = 15;
struct FamilyColumns {
  std::array<IndividualBuffer, 2 * kFamilyColumnChildren> children{};
  int count = 0;
};
void family_column1_display(const void* value, int width);
void family_column2_display(const void* value, int width);
