#include "store/name_dictionary_screen.h"

#include <algorithm>

#include "base/config_block.h"
#include "base/format.h"
#include "console/field_types.h"
#include "console/form.h"
#include "console/form_hooks.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/screen.h"

namespace {

constexpr std::string_view kVerifyPrompt = "Please verify name spelling: ";
constexpr int kVerifyColumn = 29;
// A name field wider than this gets the full 16 characters of text to edit.
constexpr int kNarrowNameField = 15;

NameVerifier g_verifier = &name_verify_on_screen;

// The bytes of a text field up to its NUL, at most `width` of them.
std::string_view bounded(const char* text, std::size_t width) {
  std::size_t n = 0;
  while (n < width && text[n] != '\0') ++n;
  return {text, n};
}

// Copies text into a NUL-terminated char field, cut to fit.
void set_field(std::span<char> field, std::string_view text) {
  if (field.empty()) return;
  std::size_t n = std::min(text.size(), field.size() - 1);
  std::fill(field.begin(), field.end(), '\0');
  std::copy_n(text.begin(), n, field.begin());
}

// Shows `text` in the name field at (row, col).
void show_in_field(std::string_view text, int row, int col, int width) {
  scr_goto(row, col);
  scr_putn(text, width);
}

// Edit width of a name field's text: 16 characters and the terminator for a wide field, one
// more than the field for a narrow one.
int text_edit_size(int width) {
  return width > kNarrowNameField ? static_cast<int>(name_layout::kTextWidth) : width + 1;
}

}  // namespace

std::string name_verify_on_screen(std::string_view /*typed*/, int field_width, KeyCode* key) {
  msg_show(kVerifyPrompt);
  std::array<char, name_layout::kTextWidth> answer{};
  scr_goto(msg_row(), kVerifyColumn);
  *key = edit_line(answer.data(), std::min(text_edit_size(field_width),
                                           static_cast<int>(name_layout::kTextWidth)));
  return std::string(bounded(answer.data(), answer.size()));
}

NameVerifier name_set_verifier(NameVerifier verifier) {
  NameVerifier old = g_verifier;
  g_verifier = verifier != nullptr ? verifier : &name_verify_on_screen;
  return old;
}

RecordNumber name_enter(std::span<char> field, int row, int col, int width, KeyCode* key) {
  std::string working(bounded(field.data(), field.size()).substr(0, kNameTextMax));
  if (working.empty()) return kNoRecord;
  bool asked = false;
  RecordNumber result = kNoRecord;
  for (;;) {
    RecordNumber found = name_find(working);
    if (name_error) break;
    show_in_field(working, row, col, width);
    if (found != kNoRecord) {
      set_field(field, working);
      // The spelling last typed wins for every individual that uses the record.
      if (name_current_text() != working) {
        name_set_current_text(working);
        if (!name_save(found)) break;
      }
      result = found;
      break;
    }
    std::string confirmed = working;
    if (!config().flag(cfg::kNoNameVerify)) {
      asked = true;
      KeyCode ended = KEY_NONE;
      confirmed = g_verifier(working, width, &ended).substr(0, kNameTextMax);
      if (key != nullptr) *key = ended;
    }
    if (confirmed.empty()) {
      set_field(field, "");
      show_in_field("", row, col, width);
      break;
    }
    if (name_compare(confirmed, working) == 0) {
      // The parent left by the failed search may have been replaced while the user typed.
      result = name_add(confirmed);
      if (result != kNoRecord) {
        set_field(field, confirmed);
        show_in_field(confirmed, row, col, width);
      }
      break;
    }
    working = confirmed;
  }
  if (asked) {
    std::uint8_t attr = attr_current();
    msg_clear();
    attr_set_current(attr);
  }
  return result;
}

// ---- Field kinds ----

void name_field_display(const void* value, int width) {
  const NameSlot* slot = name_slot_for(value);
  scr_putn(slot != nullptr ? bounded(slot->text.data(), slot->text.size()) : std::string_view(),
           width);
}

void person_name_field_display(const void* value, int width) {
  const auto* buffer = static_cast<const IndividualBuffer*>(value);
  scr_putn(person_name(*buffer, width), width);
}

void place_field_display(const void* value, int width) {
  std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(value), event_layout::kSize);
  scr_putn(place_text(event_decode(bytes, 0), width), width);
}

KeyCode name_field_edit(void* value, int width) {
  NameSlot* slot = name_slot_of(value);
  if (slot == nullptr) return KEY_ENTER;
  int row = scr_row(), col = scr_col();
  std::array<char, name_layout::kTextWidth> before = slot->text;
  KeyCode key = edit_line(slot->text.data(), text_edit_size(width));
  if (key == KEY_QUIT) {
    name_slot_load(*slot, value);
    show_in_field(bounded(slot->text.data(), slot->text.size()), row, col, width);
    return key;
  }
  if (bounded(slot->text.data(), slot->text.size()) != bounded(before.data(), before.size())) {
    RecordNumber n = name_enter(slot->text, row, col, width, &key);
    if (n == kNoRecord && slot->text[0] != '\0') {
      // The dictionary failed (and said so): the field keeps the name it had rather than show a
      // text that no number stands for.
      slot->text = before;
      show_in_field(bounded(slot->text.data(), slot->text.size()), row, col, width);
      return key;
    }
    put_u16le(std::span<std::uint8_t>(static_cast<std::uint8_t*>(value), 2), 0, n);
  }
  return key;
}

KeyCode name_field_find_edit(void* value, int width) {
  NameSlot* slot = name_slot_of(value);
  if (slot == nullptr) return KEY_ENTER;
  int row = scr_row(), col = scr_col();
  std::array<char, name_layout::kTextWidth> before = slot->text;
  std::span<std::uint8_t> word(static_cast<std::uint8_t*>(value), 2);
  for (;;) {
    scr_goto(row, col);
    KeyCode key = edit_line(slot->text.data(), text_edit_size(width));
    std::string_view text = bounded(slot->text.data(), slot->text.size());
    if (key == KEY_QUIT) return key;
    if (text.empty()) {
      put_u16le(word, 0, kNoRecord);
      return key;
    }
    if (text == bounded(before.data(), before.size())) return key;
    RecordNumber n = name_find(text);
    if (n != kNoRecord) {
      put_u16le(word, 0, n);
      return key;
    }
    if (!name_error) msg_wait(str_printf("\aCould not find the name: %s", std::string(text)));
    slot->text.fill(' ');
    slot->text.back() = '\0';
    show_in_field("", row, col, width);
  }
}

// ---- Start-up ----

namespace {
bool lookup_text_of(std::uint16_t number, std::string* text) {
  if (!name_load(number)) return false;
  *text = name_current_text();
  return true;
}
std::uint16_t lookup_find(std::string_view text) { return name_find(text); }
}  // namespace

void name_register_field_types() {
  field_type_register(kFieldName, &name_field_display, &name_hook_edit);
  field_type_register(kFieldPersonName, &person_name_field_display, nullptr);
  field_type_register(kFieldPlace, &place_field_display, nullptr);
  form_set_name_lookup({.text_of = &lookup_text_of, .find = &lookup_find});
}
