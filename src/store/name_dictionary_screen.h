// The name dictionary on the screen: the spelling check of a new name, the entry of a name field
// into the dictionary, and the form field kinds that show and edit names and places.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/keys.h"
#include "store/name_dictionary.h"

// The spelling check of a new text: given the text typed into a name field of `field_width`
// columns, returns the text the user typed again to confirm it (empty to give the name up), and
// the key that ended that input through *key.
using NameVerifier = std::string (*)(std::string_view typed, int field_width, KeyCode* key);
// The verifier of the program: "Please verify name spelling: " on the message line and an empty
// field at column 29, 16 characters wide when the name field is wider than 15 columns, else as
// wide as the name field. The message line stays shown: name_enter clears it.
std::string name_verify_on_screen(std::string_view typed, int field_width, KeyCode* key);
// The verifier name_enter uses (name_verify_on_screen unless a test set another); returns the
// previous one.
NameVerifier name_set_verifier(NameVerifier verifier);

// The record number for the text typed into a name field at (row, col) of `width` columns,
// adding a record when needed; 0 when the field ends up empty or after a failure. `field` is the
// field's text buffer (NUL-terminated within its size): on return it holds the text the number
// stands for (the corrected spelling, or nothing). A text that is not in the dictionary is
// confirmed through the verifier unless the configuration turns verification off; a
// confirmation that differs is searched again, an empty one gives the name up. A text found
// with other capitals rewrites the stored record: the spelling last typed wins for everyone who
// uses it. The key that ended a verification input is written to *key (untouched when none was
// asked).
[[nodiscard]] RecordNumber name_enter(std::span<char> field, int row, int col, int width,
                                      KeyCode* key);

// ---- Field kinds ----
// The display routines of the forms engine's field kinds 2, 14 and 15, called with the cursor at
// the field and its attribute selected.

// Kind 2: `value` is the address of a 16-bit little-endian name number inside a record; shows its
// text (through the cache) in `width` columns.
void name_field_display(const void* value, int width);
// Kind 14: `value` is an IndividualBuffer; shows person_name in `width` columns.
void person_name_field_display(const void* value, int width);
// Kind 15: `value` is the address of an event's 12 bytes inside a record; shows place_text.
void place_field_display(const void* value, int width);

// The name editors a screen installs as the edit routine of kind 2 (form_set_name_editor), both
// working on the field's cache slot; a field without a slot is passed over as if Return had been
// pressed. Each returns the KeyCode that ended the editing.
//
// Record screens (individual, marriage): the text is edited (16 characters, or one more than a
// field of 15 columns or fewer); the quit key puts the stored text back; a changed text becomes
// the field's number through name_enter, with the spelling check for a new text.
KeyCode name_field_edit(void* value, int width);
// Search and focus forms, where a name must already be in the dictionary: an empty text gives
// number 0, an unchanged one keeps the number, and a text that is not found is refused with
// "\aCould not find the name: %s", blanked and edited again.
KeyCode name_field_find_edit(void* value, int width);

// ---- Start-up ----

// Registers the display routines of kinds 2, 14 and 15 in the forms engine's field-type table
// (kind 2 with the engine's name hook as its edit routine) and the dictionary's look-up for the
// line editor's look-up key and ditto copies. Call after forms_register_builtin_types.
void name_register_field_types();
