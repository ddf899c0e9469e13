// Field formats: the small display and entry kinds of the forms engine that show record
// numbers as RINs and MRINs, 32-bit and 8-bit numbers, marriage summaries and frames, and the
// frame drawing that help screens and browsers use too.
//
// RINs and MRINs are record numbers shifted by the data disk's starting numbers (RIN = record
// number + start_rin - 1), which the record store keeps (store/records.h).
//
// Frames come in eight styles of six characters (horizontal, vertical, top-left, top-right,
// bottom-left, bottom-right) in code page 437.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/keys.h"

// Registers kinds 17 (marriage summary), 23 (RIN), 24 (MRIN), 25 (32-bit number), 30 (frame)
// and 32 (small number) in the FieldType table, and puts the date module behind the forms
// engine's date hooks (the date kinds of console/field_types.h show and parse through them).
void field_format_register_types();

// RINs and MRINs
// The RIN or MRIN of a record number as shown ("%ld"), or an empty text for 0.
std::string rin_text(std::uint16_t record_number);
std::string mrin_text(std::uint16_t record_number);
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
