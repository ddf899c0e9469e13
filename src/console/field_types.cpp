/*
 * Draws and edits the values that the form engine hands over as an address and a width. The engine
 * places the cursor, looks up the pair of routines registered for the field's kind and calls one
 * of them; an editor returns the key that ended it, which decides where the form goes next.
 * Number, choice and flag editors write the value only when its text changed. Dates pass through a
 * shared set of text slots: drawing fills a slot and editing needs it, so a date must be drawn
 * before it can be edited.
 */
#include "console/field_types.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/bytes.h"
#include "console/form_hooks.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/screen.h"
#include "platform/clock.h"

namespace {

constexpr int kSexTopic = 64;
constexpr int kYesNoTopic = 65;

// Looked up at each edit, so a screen can change it without registering the name kind again.
FieldEdit g_name_editor = nullptr;

// The address is only a key for comparison, and nullptr marks a free slot. The text is not
// refreshed when the date's bytes change elsewhere; date_edit refills it and date_cache_on drops
// it.
struct DateSlot {
  const void* address = nullptr;
  char text[kDateTextSize + 1] = {};  // always terminated
};
std::array<DateSlot, kDateCacheSlots> g_date_slots{};
bool g_date_cache_on = false;

// A fixed text: up to its first zero byte or its width (0: no limit).
std::string_view fixed_text(const void* value, int width) {
  if (value == nullptr) return {};
  const char* p = static_cast<const char*>(value);
  // The bounded length lets a text fill its whole width without a zero byte: ABC in a field of 3
  // is read no further than the C.
  return width > 0 ? std::string_view(p, strnlen(p, static_cast<std::size_t>(width)))
                   : std::string_view(p);
}

// The choice editors keep the byte as it was unless the user picked another character.
KeyCode choice_edit(void* value, std::string_view allowed, int topic) {
  if (record_screen_mode() != kRecordScreenNone) help_topic = topic;
  char* byte = static_cast<char*>(value);
  // A zero byte is offered as a blank, which both choice lists contain. If the user leaves the
  // blank, the byte stays zero.
  const char shown = *byte == '\0' ? ' ' : *byte;
  char answer = shown;
  pick_char_no_auto_accept();
  const KeyCode key = pick_char(&answer, allowed);
  if (answer != shown) *byte = answer;
  return key;
}

// Shared by both number editors; redraw is the display routine that settles the justification
// afterwards.
KeyCode number_edit_as(void* value, int width, FieldDisplay redraw) {
  const int row = scr_row();
  const int col = scr_col();
  const std::uint16_t old_value = get_u16le(bytes_at(value, 2), 0);
  char text[6] = {};
  buf_printf(text, "%u", old_value);
  // n counts the terminator: width 3 gives 4 bytes, and widths of 5 or more give 6, enough for
  // 65535.
  const int n = std::min(width + 1, 6);
  // What the user sees is the number cut to n - 1 digits. At width 3 a stored 1234 shows as 123;
  // if that text comes back unchanged, 1234 is kept and not replaced by 123.
  const std::string shown(text, strnlen(text, static_cast<std::size_t>(std::max(n - 1, 0))));
  const KeyCode key = edit_digits(text, n);
  const std::string_view typed(text);
  if (typed != shown) {
    long number = 0;
    // The digits up to the first blank count; an empty text is 0.
    for (std::size_t i = 0; i < typed.size() && typed[i] >= '0' && typed[i] <= '9'; ++i) {
      number = number * 10 + (typed[i] - '0');
    }
    // Five digits can exceed 16 bits. 70000 is stored as 65535, where a bare cast would wrap it to
    // 4464.
    put_u16le(bytes_at(value, 2), 0, static_cast<std::uint16_t>(std::min(number, 65535L)));
  }
  scr_goto(row, col);
  redraw(value, width);
  return key;
}

// Searching for nullptr finds the first free slot, and date_display relies on that. Callers
// looking for a date must therefore rule out a null address first.
DateSlot* date_slot_of(const void* value) {
  for (DateSlot& slot : g_date_slots) {
    if (slot.address == value) return &slot;
  }
  return nullptr;
}

void date_fill(DateSlot& slot, const void* value, int width, int kind) {
  // The size includes the terminator, so width 25 and anything wider give 26 bytes, or 25
  // characters. Width 0 gives 1, which leaves the text empty.
  const int size = std::clamp(width + 1, 1, kDateTextSize);
  const std::string text =
      form_date_text(static_cast<const std::uint8_t*>(value), size, kind == kFieldEventDate);
  // Zeroing first supplies the terminator, since copy does not write one, and removes the rest of
  // a longer earlier text.
  std::memset(slot.text, 0, sizeof slot.text);
  text.copy(slot.text, std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1)));
}

// A registered routine receives only the address and the width, so the kind is fixed at compile
// time, with one pair of functions for each date kind.
template <int Kind>
void date_display_of(const void* value, int width) {
  date_display(value, width, Kind);
}

template <int Kind>
KeyCode date_edit_of(void* value, int width) {
  return date_edit(value, width, Kind);
}

template <int Kind>
void register_date_kind() {
  field_type_register(Kind, &date_display_of<Kind>, &date_edit_of<Kind>);
}

constexpr const char* kMonthAbbreviations[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

}  // namespace

void text_display(const void* value, int width) { scr_putn(fixed_text(value, width), width); }

KeyCode text_edit(void* value, int width) { return edit_line(static_cast<char*>(value), width); }

KeyCode text_full_edit(void* value, int width) {
  return edit_line_full(static_cast<char*>(value), width);
}

// The value is the single character to repeat, not a text, and the width is the length of the
// line.
void rule_display(const void* value, int width) {
  if (value == nullptr) return;
  scr_repeat(*static_cast<const std::uint8_t*>(value), width);
}

void vertical_rule_display(const void* value, int width) {
  if (value == nullptr) return;
  const int row = scr_row();
  const int col = scr_col();
  // Here the width counts rows. The cursor is set anew for each one, because printing moves it
  // along the row and not down.
  for (int i = 0; i < width; ++i) {
    scr_goto(row + i, col);
    scr_putc(*static_cast<const std::uint8_t*>(value));
  }
}

void number_display(const void* value, int width) {
  const int w = std::clamp(width, 1, 5);
  const unsigned v = value != nullptr ? get_u16le(bytes_at(value, 2), 0) : 0;
  // Zero is drawn as blanks over the full width, so that a number shown there before is wiped out.
  if (v == 0) {
    scr_putn("", w);
  } else {
    scr_printf("%*u", w, v);
  }
}

void number_left_display(const void* value, int width) {
  const int w = std::clamp(width, 1, 5);
  const unsigned v = value != nullptr ? get_u16le(bytes_at(value, 2), 0) : 0;
  // The padding follows the number: 42 in width 5 is written with three blanks after it, which
  // cover the digits of a longer old value.
  scr_printf("%-*u", w, v);
}

KeyCode number_edit(void* value, int width) {
  return number_edit_as(value, width, &number_display);
}

KeyCode number_left_edit(void* value, int width) {
  return number_edit_as(value, width, &number_left_display);
}

void signed_display(const void* value, int width) {
  const int w = std::clamp(width, 1, 10);
  const long v = value != nullptr ? get_i32le(bytes_at(value, 4), 0) : 0;
  if (v == 0) {
    scr_putn("", w);
  } else {
    scr_printf("%*ld", w, v);
  }
}

KeyCode sex_edit(void* value, int /*width*/) { return choice_edit(value, " MF", kSexTopic); }

KeyCode yes_no_char_edit(void* value, int /*width*/) {
  return choice_edit(value, " YN", kYesNoTopic);
}

void flag_display(const void* value, int width) {
  if (value == nullptr) return;
  const bool set = *static_cast<const std::uint8_t*>(value) != 0;
  // Width 1 turns the meaning round: byte 0 shows Y there and N at any other width. Any byte other
  // than 0 counts as set.
  scr_putc(set != (width == 1) ? 'Y' : 'N');
}

KeyCode flag_edit(void* value, int width) {
  auto* byte = static_cast<std::uint8_t*>(value);
  const bool inverted = width == 1;
  const char shown = (*byte != 0) != inverted ? 'Y' : 'N';
  char answer = shown;
  const KeyCode key = pick_char(&answer, "YN");
  // An unchanged answer leaves the byte alone, so a flag stored as 5 stays 5. A new answer is
  // stored as 0 or 1; with width 1, Y stores 0.
  if (answer != shown) *byte = (answer == 'Y') != inverted ? 1 : 0;
  return key;
}

KeyCode path_edit(void* value, int width) {
  // With fewer than two bytes there is no room to add a separator, so the text is edited as it is.
  if (width < 2) return edit_line(static_cast<char*>(value), width);
  const int row = scr_row();
  const int col = scr_col();
  char* text = static_cast<char*>(value);
  // Editing one byte less than the field holds keeps room for the separator added below.
  const KeyCode key = edit_line(text, width - 1);
  const std::size_t length = std::strlen(text);
  // A path that already ends in a separator or a drive colon is kept; any other gets the
  // host's '/', or '\\' when it is written the DOS way (a drive or backslashes).
  if (length > 0 && std::strchr("\\/:", text[length - 1]) == nullptr) {
    // C:\DATA gets a backslash and data gets a slash, while C: is left alone by the test above.
    const bool dos = std::strpbrk(text, "\\:") != nullptr;
    text[length] = dos ? '\\' : '/';
    text[length + 1] = '\0';
  }
  // The editor finished before the separator was added, so the field is drawn again from its
  // start.
  scr_goto(row, col);
  scr_putn(fixed_text(text, width), width - 2);
  return key;
}

std::string today_text() {
  const CalendarDate d = today();
  // The range check keeps an odd month number from reading outside the table. The day has no
  // leading zero, as in 5 MAR 1850.
  const char* month = d.month >= 1 && d.month <= 12 ? kMonthAbbreviations[d.month - 1] : "???";
  return str_printf("%d %s %d", d.day, month, d.year);
}

void today_display(const void* /*value*/, int width) { scr_putn(today_text(), width); }

void date_cache_on() {
  // Slots left from an earlier screen could match an address that now holds another date and show
  // its old text.
  g_date_slots.fill({});
  g_date_cache_on = true;
}

// Only the switch changes. The slots keep their contents, and date_cache_text and date_edit can
// still find them.
void date_cache_off() { g_date_cache_on = false; }

bool date_cache_enabled() { return g_date_cache_on; }

const char* date_cache_text(const void* value) {
  // A null address would match a free slot, so it is ruled out before the search.
  const DateSlot* slot = value != nullptr ? date_slot_of(value) : nullptr;
  return slot != nullptr ? slot->text : nullptr;
}

void date_display(const void* value, int width, int kind) {
  if (value == nullptr) {
    scr_putn("", width);
    return;
  }
  // With the cache off, slot 0 is overwritten by each date, so it holds just the last one drawn.
  DateSlot* slot = &g_date_slots[0];
  DateSlot scratch;
  if (g_date_cache_on) {
    // A held text is shown without formatting the date again.
    if (DateSlot* held = date_slot_of(value)) {
      scr_putn(held->text, width);
      return;
    }
    // A screen with more dates than slots still shows them; only the first seven are editable.
    slot = date_slot_of(nullptr);
    // When all slots are taken, the text is built in a local slot that is gone on return, so
    // date_edit finds nothing for that date and passes over it.
    if (slot == nullptr) slot = &scratch;
  }
  slot->address = value;
  date_fill(*slot, value, width, kind);
  scr_putn(slot->text, width);
}

KeyCode date_edit(void* value, int width, int kind) {
  DateSlot* slot = value != nullptr ? date_slot_of(value) : nullptr;
  // Return as the answer makes the form move on to the next field, with the date untouched.
  if (slot == nullptr || !form_can_parse_dates()) return KEY_ENTER;
  const int row = scr_row();
  const int col = scr_col();
  const int n = std::clamp(width, 0, kDateTextSize);
  KeyCode key;
  for (;;) {
    scr_goto(row, col);
    key = edit_line_full(slot->text, n);
    // Quitting skips the parse, so the stored date stays. The refill below then replaces whatever
    // was typed with that date.
    if (key == KEY_QUIT) break;
    std::string_view text(slot->text, static_cast<std::size_t>(n));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const std::string message = form_date_parse(text, static_cast<std::uint8_t*>(value), kind);
    if (message.empty()) break;
    // The slot keeps the refused text, so the user corrects it rather than typing it again. The
    // loop ends only with an accepted date or KEY_QUIT.
    msg_wait(message);
    attr_bold();
  }
  scr_goto(row, col);
  // Formatting from the stored bytes shows the date as it was understood, not as it was typed.
  date_fill(*slot, value, width, kind);
  scr_putn(slot->text, width);
  return key;
}

void form_set_name_editor(FieldEdit edit) { g_name_editor = edit; }

FieldEdit form_name_editor() { return g_name_editor; }

KeyCode name_hook_edit(void* value, int width) {
  // Without an installed editor the form treats the name field as left with Return.
  if (g_name_editor == nullptr) return KEY_ENTER;
  return g_name_editor(value, width);
}

void forms_register_builtin_types() {
  field_type_register(kFieldText, &text_display, &text_edit);
  field_type_register(kFieldRule, &rule_display, nullptr);
  // Registering replaces both routines, so the display already in the table is read and passed
  // back in. An owner that registers the name kind later has to supply name_hook_edit itself.
  field_type_register(kFieldName, field_type(kFieldName).display, &name_hook_edit);
  field_type_register(kFieldNumber, &number_display, &number_edit);
  field_type_register(kFieldTextFull, &text_display, &text_full_edit);
  register_date_kind<kFieldEventDate>();
  register_date_kind<kFieldEndowmentDate>();
  register_date_kind<kFieldBaptismDate>();
  register_date_kind<kFieldSealParentsDate>();
  register_date_kind<kFieldSealSpouseDate>();
  register_date_kind<kFieldOrdinanceDate>();
  // A null edit routine marks a kind as shown only: the form engine leaves such fields out of the
  // cursor's path.
  field_type_register(kFieldVerticalRule, &vertical_rule_display, nullptr);
  field_type_register(kFieldSex, &text_display, &sex_edit);
  field_type_register(kFieldYesNoChar, &text_display, &yes_no_char_edit);
  field_type_register(kFieldToday, &today_display, nullptr);
  field_type_register(kFieldFlag, &flag_display, &flag_edit);
  field_type_register(kFieldPath, &text_display, &path_edit);
  field_type_register(kFieldSigned, &signed_display, nullptr);
  field_type_register(kFieldNumberLeft, &number_left_display, &number_left_edit);
}
