// The field types the forms engine itself provides: text, rules, numbers, dates through the
// date text cache, the single-character choices, Y/N flags, paths and today's date, and the
// hook through which the current screen supplies the editing of name fields.
//
// Date fields show their text through a cache of seven slots, one per date value on the
// screen: the first drawing formats the date into the slot, later drawings show the slot's
// text, and the date editor edits that text and parses it back. A screen with date fields
// turns the cache on before it draws and off after it has been edited; with the cache off every
// date is drawn through slot 0.
#pragma once

#include <cstdint>
#include <string>

#include "console/form.h"

// Registers the types below in the FieldType table. Left to their owners: the display of kind 2
// (name; its edit routine here calls the hook below), 14 (display name), 15 (place), 16
// (dashed person name), 19 and 20 (places over two rows), 21 (date over two rows), 22 (list
// name); and the field formats of console/field_format.h (17, 23, 24, 25, 26, 27, 30, 32),
// registered by field_format_register_types.
void forms_register_builtin_types();

// The name editor hook: the edit routine of kind 2 calls the routine the current screen
// installed (nullptr: the field is passed over as if Return had been pressed).
void form_set_name_editor(FieldEdit edit);
FieldEdit form_name_editor();
// The edit routine of kind 2: calls the installed name editor. The owner of the name kind
// registers its display routine together with this one.
KeyCode name_hook_edit(void* value, int width);

// The date text cache
inline constexpr int kDateCacheSlots = 7;
inline constexpr int kDateTextSize = 26;
// Clears all slots and turns the cache on.
void date_cache_on();
void date_cache_off();
bool date_cache_enabled();
// The text held for the date at `value`, or nullptr when no slot holds it.
const char* date_cache_text(const void* value);

// The routines, for screens that call them directly
void text_display(const void* value, int width);
KeyCode text_edit(void* value, int width);
KeyCode text_full_edit(void* value, int width);
void rule_display(const void* value, int width);
void vertical_rule_display(const void* value, int width);
// A 16-bit unsigned number, right-justified in width (at most 5) columns, blank when 0.
void number_display(const void* value, int width);
// The same left-justified and shown also when 0.
void number_left_display(const void* value, int width);
// Edit a 16-bit unsigned number as up to min(width, 5) digits, 65535 at most, and redraw it
// as number_display or number_left_display shows it. A text left as it was shown keeps the
// stored value.
KeyCode number_edit(void* value, int width);
KeyCode number_left_edit(void* value, int width);
// A 32-bit signed number right-justified in width (at most 10) columns, blank when 0.
void signed_display(const void* value, int width);
// One character out of " MF" or " YN" (the field's own text is shown by text_display).
KeyCode sex_edit(void* value, int width);
KeyCode yes_no_char_edit(void* value, int width);
// Y or N from a flag byte; with width 1 the flag is shown and stored inverted.
void flag_display(const void* value, int width);
KeyCode flag_edit(void* value, int width);
// A directory path: edited over width - 1 bytes, then a separator is appended unless the text
// is empty or ends in a separator or a drive colon.
KeyCode path_edit(void* value, int width);
// Today's date as day, the month's first three letters in capitals, and the year.
void today_display(const void* value, int width);
std::string today_text();

// Shows a date field of `kind` (5-9, 31) through the cache.
void date_display(const void* value, int width, int kind);
// Edits a date field of `kind` through its cache slot.
KeyCode date_edit(void* value, int width, int kind);
