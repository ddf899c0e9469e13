// The forms engine: every fill-in screen and every printed layout is a table of FormField
// entries (labels, rules, editable fields and nested tables), drawn by form_draw and edited by
// form_edit until the user saves (F1) or quits (F2).
//
// Each field names a field type, an index into the 36-entry FieldType table of (display, edit)
// routine pairs. The table is filled at start-up by registration, so the console needs no
// knowledge of the layers that own the name, date, summary and other kinds.
//
// A field's value is an absolute address, or (flag kFormOffset) an offset into the record
// passed to the form call (or a member of it). An absolute value is shown only, unless the field
// was made editable over a non-const object (form_edit_field), whose size the field's kind and
// width are checked against. An entry that is not a field holds a nested table: it is drawn and
// edited with its origin moved by the entry's row and column and with the entry's value as its
// record, so a sub-table can show one part of the record (one event, say).
//
// A table ends at an entry whose row is kFormEndRow, or at the end of its span, whichever comes
// first: a table built at run time can never lose fields to an early end marker, nor run past
// its end when the marker is missing.
//
// While a form is edited its editable fields sit in a position grid of 23 rows by five slots,
// sorted by column; the user moves through it with Return, Ctrl-P, the arrows and Ctrl-Home/End.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "base/keys.h"

// Field types
// Called with the cursor at the field and its attribute selected. The value is nullptr when
// the entry gives none (a kind that needs no value, such as today's date).
using FieldDisplay = void (*)(const void* value, int width);
// The same, for fields that have a value; returns the KeyCode that ended the editing.
using FieldEdit = KeyCode (*)(void* value, int width);

struct FieldType {
  FieldDisplay display = nullptr;
  FieldEdit edit = nullptr;
};

inline constexpr int kFieldTypeCount = 36;

// The kinds and what they hold. Who registers each one is told by forms_register_builtin_types
// (console/field_types.h) and field_format_register_types (console/field_format.h).
enum FieldKind : std::uint8_t {
  kFieldText = 0,       // text, edited with a terminator byte
  kFieldRule = 1,       // a character repeated over the width
  kFieldName = 2,       // a name number shown and edited as its text
  kFieldNumber = 3,     // 16-bit unsigned, right-justified, blank when 0
  kFieldTextFull = 4,   // text over the whole width, no terminator
  kFieldEventDate = 5,  // dates of the five kinds of the date parser
  kFieldEndowmentDate = 6,
  kFieldBaptismDate = 7,
  kFieldSealParentsDate = 8,
  kFieldSealSpouseDate = 9,
  kFieldUnused10 = 10,
  kFieldVerticalRule = 11,  // a character written downwards over `width` rows
  kFieldSex = 12,           // one of " MF"
  kFieldYesNoChar = 13,     // one of " YN"
  kFieldPersonName = 14,    // an individual's display name
  kFieldPlace = 15,         // a place
  kFieldDashedName = 16,    // a person name padded with '-'
  kFieldMarriageSummary = 17,
  kFieldToday = 18,  // today's date
  kFieldPlaceWrapped = 19,
  kFieldPlaceLine = 20,
  kFieldDateTwoRows = 21,
  kFieldListName = 22,
  kFieldRin = 23,   // a RIN from a record number
  kFieldMrin = 24,  // an MRIN from a record number
  kFieldLong = 25,  // 32-bit number, at most five digits
  kFieldFamilySummary1 = 26,
  kFieldFamilySummary2 = 27,
  kFieldFlag = 28,           // Y or N from a flag byte (width 1: inverted)
  kFieldPath = 29,           // a directory path
  kFieldFrame = 30,          // a frame; the width is the style
  kFieldOrdinanceDate = 31,  // a date with the rules of kind 7
  kFieldSmallNumber = 32,    // 8-bit number
  kFieldSigned = 33,         // 32-bit signed, right-justified, blank when 0
  kFieldNumberLeft = 34,     // 16-bit unsigned, left-justified, shown when 0
  kFieldUnused35 = 35,
};

// Makes (display, edit) the routines of `kind` (either may be nullptr). A kind outside 0-35 is
// ignored.
void field_type_register(int kind, FieldDisplay display, FieldEdit edit);
// The table the routines are registered in (read it through field_type).
extern std::array<FieldType, kFieldTypeCount> form_field_types;
// The routines of `kind`; none for a kind outside 0-35.
inline FieldType field_type(int kind) {
  if (kind < 0 || kind >= kFieldTypeCount) return {};
  return form_field_types[static_cast<std::size_t>(kind)];
}
// Empties the table (tests).
void field_types_clear();

// Form tables
inline constexpr std::uint8_t kFormOffset = 0x01;  // value is an offset into the record
inline constexpr std::uint8_t kFormField = 0x02;   // a field (else a nested table)
inline constexpr std::uint8_t kFormNoEdit = 0x08;  // never edited: labels, rules, shown values
inline constexpr std::uint8_t kFormBold = 0x20;
inline constexpr std::uint8_t kFormReverse = 0x40;
inline constexpr std::uint8_t kFormHelpColour = kFormBold | kFormReverse;

inline constexpr std::uint8_t kFormEndRow = 100;

struct FormField {
  std::uint8_t row = 0;  // relative to the origin the table is drawn at
  std::uint8_t col = 0;
  std::uint8_t flags = 0;
  const void* value = nullptr;  // without kFormOffset: shown only
  std::uint16_t offset = 0;     // with kFormOffset
  std::uint8_t width = 0;       // the field width, or the type's parameter
  std::uint8_t type = 0;
  // With member: the size of the record (a struct) the member lies in, so that every byte of
  // it may be read where the text is looked for (0: not known).
  std::uint16_t record_size = 0;
  // An entry without kFormField: the nested table and its length (end marker included).
  const FormField* nested = nullptr;
  std::uint16_t nested_count = 0;
  // Without kFormOffset: the value shown and edited (form_edit_field, an editable form_nested).
  void* target = nullptr;
  // With kFormOffset, instead of the offset: where the member of the record is (form_member).
  const void* (*member)(const void* record) = nullptr;
};

// The bytes the value of `kind` occupies for `width` (0 where the kind keeps no value of its own
// or decides for itself): what an editable field must give.
constexpr std::size_t field_value_size(FieldKind kind, int width) {
  const auto w = static_cast<std::size_t>(width < 0 ? 0 : width);
  switch (kind) {
    case kFieldText:
    case kFieldTextFull:
    case kFieldPath:
      return w;
    case kFieldName:
    case kFieldNumber:
    case kFieldNumberLeft:
    case kFieldRin:
    case kFieldMrin:
      return 2;
    case kFieldLong:
    case kFieldSigned:
      return 4;
    case kFieldEventDate:
      return 4;  // the packed date and the second year of a double-dated year
    case kFieldEndowmentDate:
    case kFieldBaptismDate:
    case kFieldSealParentsDate:
    case kFieldSealSpouseDate:
    case kFieldOrdinanceDate:
      return 3;
    case kFieldSex:
    case kFieldYesNoChar:
    case kFieldFlag:
    case kFieldSmallNumber:
      return 1;
    default:
      return 0;
  }
}

// Not constexpr on purpose: a table built at compile time that calls it does not compile.
[[noreturn]] void form_field_refused(const char* why);

// Table building helpers.
constexpr FormField form_end() { return {.row = kFormEndRow}; }

constexpr FormField form_label(int row, int col, const char* text, std::uint8_t flags = 0) {
  return {.row = static_cast<std::uint8_t>(row),
          .col = static_cast<std::uint8_t>(col),
          .flags = static_cast<std::uint8_t>(kFormField | kFormNoEdit | flags),
          .value = text,
          .type = kFieldText};
}

// A field shown from an absolute address; the forms engine never edits it.
constexpr FormField form_field(int row, int col, FieldKind type, int width, const void* value,
                               std::uint8_t flags = 0) {
  return {.row = static_cast<std::uint8_t>(row),
          .col = static_cast<std::uint8_t>(col),
          .flags = static_cast<std::uint8_t>(kFormField | flags),
          .value = value,
          .width = static_cast<std::uint8_t>(width),
          .type = type};
}

// An editable field over `object`, which must hold the bytes its kind takes for the width
// (field_value_size): a table that asks for more does not compile (at run time it aborts).
template <typename T>
constexpr FormField form_edit_field(int row, int col, FieldKind type, int width, T& object,
                                    std::uint8_t flags = 0) {
  static_assert(!std::is_pointer_v<T>, "an editable field takes the object, not a pointer to it");
  static_assert(!std::is_const_v<T>, "an editable field needs an object it may change");
  static_assert(std::is_trivially_copyable_v<T>, "an editable field holds plain bytes");
  if (field_value_size(type, width) > sizeof(T)) form_field_refused("field wider than its object");
  return {.row = static_cast<std::uint8_t>(row),
          .col = static_cast<std::uint8_t>(col),
          .flags = static_cast<std::uint8_t>(kFormField | flags),
          .value = &object,
          .width = static_cast<std::uint8_t>(width),
          .type = type,
          .target = &object};
}

// A field at an offset into the record of its table.
constexpr FormField form_record_field(int row, int col, FieldKind type, int width, int offset,
                                      std::uint8_t flags = 0) {
  return {.row = static_cast<std::uint8_t>(row),
          .col = static_cast<std::uint8_t>(col),
          .flags = static_cast<std::uint8_t>(kFormField | kFormOffset | flags),
          .offset = static_cast<std::uint16_t>(offset),
          .width = static_cast<std::uint8_t>(width),
          .type = type};
}

template <typename T>
struct FormMemberOf;
template <typename S, typename M>
struct FormMemberOf<M S::*> {
  using Struct = S;
  using Type = M;
};

// A text shown from a char-array member of the table's record (a struct), as wide as the member
// without its terminator: form_text_member<&Line::name>(0, 7). Never edited. The member lies at
// the same place in every record, and the field knows the size of the record.
template <auto Member>
constexpr FormField form_text_member(int row, int col, std::uint8_t flags = 0) {
  using S = typename FormMemberOf<decltype(Member)>::Struct;
  using M = typename FormMemberOf<decltype(Member)>::Type;
  static_assert(std::is_array_v<M> && std::is_same_v<std::remove_extent_t<M>, char>,
                "a text member is a char array");
  static_assert(std::extent_v<M> >= 2 && std::extent_v<M> <= 256, "a text member of 1-255 chars");
  return {.row = static_cast<std::uint8_t>(row),
          .col = static_cast<std::uint8_t>(col),
          .flags = static_cast<std::uint8_t>(kFormField | kFormOffset | kFormNoEdit | flags),
          .width = static_cast<std::uint8_t>(std::extent_v<M> - 1),
          .type = kFieldText,
          .record_size = static_cast<std::uint16_t>(sizeof(S) <= 0xFFFF ? sizeof(S) : 0),
          .member = [](const void* record) -> const void* {
            return static_cast<const S*>(record)->*Member;
          }};
}

// A nested table at (row, col) whose record is at an absolute address: shown only, or (a record
// that may change) shown and edited.
template <std::size_t N>
constexpr FormField form_nested(int row, int col, const FormField (&table)[N], const void* record) {
  return {.row = static_cast<std::uint8_t>(row),
          .col = static_cast<std::uint8_t>(col),
          .value = record,
          .nested = table,
          .nested_count = static_cast<std::uint16_t>(N)};
}
template <std::size_t N>
constexpr FormField form_nested(int row, int col, const FormField (&table)[N], void* record) {
  return {.row = static_cast<std::uint8_t>(row),
          .col = static_cast<std::uint8_t>(col),
          .value = record,
          .nested = table,
          .nested_count = static_cast<std::uint16_t>(N),
          .target = record};
}

template <std::size_t N>
constexpr FormField form_nested(int row, int col, const FormField (&table)[N], std::nullptr_t) {
  return form_nested(row, col, table, static_cast<const void*>(nullptr));
}

// A nested table whose record is at an offset into the enclosing table's record.
template <std::size_t N>
constexpr FormField form_nested_at(int row, int col, const FormField (&table)[N], int offset) {
  return {.row = static_cast<std::uint8_t>(row),
          .col = static_cast<std::uint8_t>(col),
          .flags = kFormOffset,
          .offset = static_cast<std::uint16_t>(offset),
          .nested = table,
          .nested_count = static_cast<std::uint16_t>(N)};
}

// Drawing
// Draws every entry of the table (nested tables included) at origin (row, col): each field in
// its attribute (help colour, reverse, bold or normal) through its type's display routine.
// Entries whose type has no display routine are skipped, and so are offset fields when there
// is no record.
void form_draw(int row, int col, std::span<const FormField> table, const void* record);
// The value an entry shows within `record`: its absolute address, or its place in the record
// (nullptr without a record).
inline const void* form_shown_value(const FormField& entry, const void* record) {
  if ((entry.flags & kFormOffset) == 0) return entry.value;
  if (record == nullptr) return nullptr;
  if (entry.member != nullptr) return entry.member(record);
  return static_cast<const std::uint8_t*>(record) + entry.offset;
}
// True for the entry that ends a table.
inline bool form_is_end(const FormField& entry) { return entry.row == kFormEndRow; }

// Editing
// A validator is called with the record of its table when the user saves or leaves the table;
// 0 keeps the user in the form.
using FormCheck = int (*)(void* record);
struct FormValidator {
  const FormField* table = nullptr;  // nullptr ends the list
  FormCheck check = nullptr;
};
// The validators of the next form_edit calls (nullptr: none). The list must stay alive while set.
void form_set_validators(const FormValidator* list);
const FormValidator* form_validators();

// Called on F3 with the form's record; 0 ends the form as a quit.
using FormF3Routine = int (*)(void* record);

// Edits the table's fields at origin (row, col). The caller has drawn the form and its key
// line. Returns KEY_SAVE (saved, every validator agreed), KEY_QUIT (F2, or the F3 routine
// returned 0), or 0 when the table has no editable field. Without an F3 routine F3 does nothing.
KeyCode form_edit(int row, int col, std::span<const FormField> table, FormF3Routine f3,
                  void* record);

// The position grid
inline constexpr int kGridRows = 23;
inline constexpr int kGridSlots = 5;
inline constexpr int kGridEmpty = 100;
// The columns of the editable fields of the table at origin (row, col), as form_edit sees them:
// grid[r][s] is a column or kGridEmpty.
using FormGrid = std::array<std::array<int, kGridSlots>, kGridRows>;
FormGrid form_grid(int row, int col, std::span<const FormField> table, void* record);
