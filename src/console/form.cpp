#include "console/form.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/line_editor.h"
#include "console/screen.h"

namespace {

const FormValidator* g_validators = nullptr;

// Nested tables deeper than this are not followed (a table that contains itself would
// otherwise never end).
constexpr int kMaxNesting = 16;

bool is_end(const FormField& entry) { return form_is_end(entry); }

// The value an entry shows within `record`: the absolute address, or the place in the record
// (none without a record).
const void* shown_value(const FormField& entry, const void* record) {
  return form_shown_value(entry, record);
}

// The value an entry edits within `record`: its editable absolute address, or the place in the
// record (none without a record, and none for members, which are shown only).
void* edit_value(const FormField& entry, void* record) {
  if ((entry.flags & kFormOffset) == 0) return entry.target;
  if (record == nullptr || entry.member != nullptr) return nullptr;
  return static_cast<std::uint8_t*>(record) + entry.offset;
}

std::span<const FormField> nested_span(const FormField& entry) {
  if (entry.nested == nullptr) return {};
  return {entry.nested, entry.nested_count};
}

void select_draw_attribute(std::uint8_t flags) {
  if ((flags & kFormHelpColour) == kFormHelpColour) {
    attr_help();
  } else if (flags & kFormReverse) {
    attr_reverse();
  } else if (flags & kFormBold) {
    attr_bold();
  } else {
    attr_normal();
  }
}

void select_edit_attribute(std::uint8_t flags) {
  if (flags & kFormBold) {
    attr_bold();
  } else if (flags & kFormReverse) {
    attr_reverse();
  } else {
    attr_normal();
  }
}

void draw_table(int row, int col, std::span<const FormField> table, const void* record, int depth) {
  for (const FormField& entry : table) {
    if (is_end(entry)) break;
    const void* value = shown_value(entry, record);
    if ((entry.flags & kFormField) == 0) {
      if (depth < kMaxNesting) {
        draw_table(row + entry.row, col + entry.col, nested_span(entry), value, depth + 1);
      }
      continue;
    }
    const FieldDisplay display = field_type(entry.type).display;
    if (display == nullptr || ((entry.flags & kFormOffset) != 0 && record == nullptr)) continue;
    select_draw_attribute(entry.flags);
    scr_goto(row + entry.row, col + entry.col);
    display(value, entry.width);
  }
}

// One table as it is edited: the top table is instance 0, every nested table drawn from an
// entry is an instance of its own (the same table nested twice is two instances).
struct TableInstance {
  const FormField* table = nullptr;
  void* record = nullptr;
  int parent = -1;
};

struct EditableField {
  int row = 0;
  int col = 0;
  const FormField* entry = nullptr;
  void* value = nullptr;
  int instance = 0;
};

struct GridPos {
  int row = 0;
  int slot = 0;
  friend bool operator==(const GridPos&, const GridPos&) = default;
};

class FormLayout {
 public:
  FormLayout(int row, int col, std::span<const FormField> table, void* record) {
    for (auto& r : grid_) r.fill(kGridEmpty);
    instances_.push_back({table.data(), record, -1});
    collect(row, col, table, record, 0, 0);
  }

  const FormGrid& grid() const { return grid_; }
  int column(GridPos p) const { return grid_[p.row][p.slot]; }
  bool empty(GridPos p) const { return column(p) == kGridEmpty; }

  // The first field in table order at the grid position.
  const EditableField* field_at(GridPos p) const {
    const int col = column(p);
    for (const EditableField& f : fields_) {
      if (f.row == p.row && f.col == col) return &f;
    }
    return nullptr;
  }
  const TableInstance& instance(int i) const { return instances_[static_cast<std::size_t>(i)]; }
  // The instances that hold the field, innermost first, the top table last.
  std::vector<int> chain(const EditableField& f) const {
    std::vector<int> out;
    for (int i = f.instance; i >= 0; i = instance(i).parent) out.push_back(i);
    return out;
  }

  bool first(GridPos* out) const {
    for (int r = 0; r < kGridRows; ++r) {
      for (int s = 0; s < kGridSlots; ++s) {
        if (grid_[r][s] != kGridEmpty) {
          *out = {r, s};
          return true;
        }
      }
    }
    return false;
  }
  GridPos next(GridPos p) const {
    for (int step = 0; step < kGridRows * kGridSlots; ++step) {
      if (++p.slot == kGridSlots) {
        p.slot = 0;
        p.row = (p.row + 1) % kGridRows;
      }
      if (!empty(p)) break;
    }
    return p;
  }
  GridPos prev(GridPos p) const {
    for (int step = 0; step < kGridRows * kGridSlots; ++step) {
      if (--p.slot < 0) {
        p.slot = kGridSlots - 1;
        p.row = (p.row + kGridRows - 1) % kGridRows;
      }
      if (!empty(p)) break;
    }
    return p;
  }
  // The next row with a field in direction dir (+1 down, -1 up), wrapping; in it the field
  // nearest the current column, scanning from the left and stopping as soon as the distance
  // grows, so that a tie goes to the right.
  GridPos vertical(GridPos p, int dir) const {
    const int col = column(p);
    int r = p.row;
    for (int step = 0; step < kGridRows; ++step) {
      r = (r + dir + kGridRows) % kGridRows;
      if (grid_[r][0] != kGridEmpty) break;
    }
    int best = 0;
    for (int s = 1; s < kGridSlots && grid_[r][s] != kGridEmpty; ++s) {
      if (std::abs(grid_[r][s] - col) > std::abs(grid_[r][best] - col)) break;
      best = s;
    }
    return {r, best};
  }

 private:
  void collect(int row, int col, std::span<const FormField> table, void* record, int instance,
               int depth) {
    for (const FormField& entry : table) {
      if (is_end(entry)) break;
      void* value = edit_value(entry, record);
      const int r = row + entry.row;
      const int c = col + entry.col;
      if ((entry.flags & kFormField) == 0) {
        if (depth >= kMaxNesting || entry.nested == nullptr) continue;
        instances_.push_back({entry.nested, value, instance});
        collect(r, c, nested_span(entry), value, static_cast<int>(instances_.size()) - 1,
                depth + 1);
        continue;
      }
      // A field shown from a const address in a form that is edited was meant to be edited
      // (form_edit_field) or to be marked kFormNoEdit.
      assert((entry.flags & (kFormOffset | kFormNoEdit)) != 0 || entry.target != nullptr ||
             entry.value == nullptr || field_type(entry.type).edit == nullptr);
      if ((entry.flags & kFormNoEdit) != 0 || field_type(entry.type).edit == nullptr ||
          value == nullptr || r < 0 || r >= kGridRows || c < 0 || c >= kGridEmpty) {
        continue;
      }
      if (enter(r, c)) fields_.push_back({r, c, &entry, value, instance});
    }
  }

  // Puts column c into row r, kept sorted and at most five long; false when the position is
  // taken already (the first field there is the one edited).
  bool enter(int r, int c) {
    auto& slots = grid_[r];
    if (std::find(slots.begin(), slots.end(), c) != slots.end()) return false;
    std::array<int, kGridSlots + 1> wider{};
    std::copy(slots.begin(), slots.end(), wider.begin());
    wider[kGridSlots] = c;
    std::sort(wider.begin(), wider.end());
    std::copy(wider.begin(), wider.begin() + kGridSlots, slots.begin());
    return true;
  }

  FormGrid grid_{};
  std::vector<TableInstance> instances_;
  std::vector<EditableField> fields_;
};

FormCheck validator_of(const FormField* table) {
  for (const FormValidator* v = g_validators; v != nullptr && v->table != nullptr; ++v) {
    if (v->table == table) return v->check;
  }
  return nullptr;
}

bool instance_agrees(const FormLayout& layout, int i) {
  const TableInstance& inst = layout.instance(i);
  const FormCheck check = validator_of(inst.table);
  return check == nullptr || check(inst.record) != 0;
}

// Restores the exit-key list on every way out of form_edit.
class SavedExitKeys {
 public:
  SavedExitKeys() : saved_(exit_keys()) {}
  ~SavedExitKeys() { set_exit_keys(saved_); }
  SavedExitKeys(const SavedExitKeys&) = delete;
  SavedExitKeys& operator=(const SavedExitKeys&) = delete;

 private:
  const KeyCode* saved_;
};

constexpr KeyCode kFormKeysWithF3[] = {KEY_F3, KEY_SAVE, KEY_QUIT,  KEY_ENTER, KEY_PREV,
                                       KEY_UP, KEY_DOWN, KEY_FIRST, KEY_LAST,  0};
constexpr KeyCode kFormKeys[] = {KEY_SAVE, KEY_QUIT,  KEY_ENTER, KEY_PREV, KEY_UP,
                                 KEY_DOWN, KEY_FIRST, KEY_LAST,  0};

}  // namespace

void form_field_refused(const char* why) {
  std::fprintf(stderr, "form table refused: %s\n", why);
  std::abort();
}

std::array<FieldType, kFieldTypeCount> form_field_types{};

void field_type_register(int kind, FieldDisplay display, FieldEdit edit) {
  if (kind < 0 || kind >= kFieldTypeCount) return;
  form_field_types[static_cast<std::size_t>(kind)] = {display, edit};
}

void field_types_clear() { form_field_types.fill({}); }

void form_draw(int row, int col, std::span<const FormField> table, const void* record) {
  draw_table(row, col, table, record, 0);
}

void form_set_validators(const FormValidator* list) { g_validators = list; }

const FormValidator* form_validators() { return g_validators; }

FormGrid form_grid(int row, int col, std::span<const FormField> table, void* record) {
  return FormLayout(row, col, table, record).grid();
}

KeyCode form_edit(int row, int col, std::span<const FormField> table, FormF3Routine f3,
                  void* record) {
  SavedExitKeys saved;
  set_exit_keys(f3 != nullptr ? kFormKeysWithF3 : kFormKeys);
  const FormLayout layout(row, col, table, record);
  GridPos pos;
  if (!layout.first(&pos)) return 0;

  for (;;) {
    const EditableField* field = layout.field_at(pos);
    if (field == nullptr) return 0;  // cannot happen: every grid column names a field
    const GridPos last_good = pos;
    scr_goto(field->row, field->col);
    select_edit_attribute(field->entry->flags);
    const KeyCode key = field_type(field->entry->type).edit(field->value, field->entry->width);
    const std::vector<int> chain = layout.chain(*field);

    if (key == KEY_QUIT) return KEY_QUIT;
    if (key == KEY_SAVE) {
      // The tables that hold the field, innermost first, must all agree.
      const bool agreed = std::all_of(chain.begin(), chain.end(),
                                      [&](int i) { return instance_agrees(layout, i); });
      if (agreed) return KEY_SAVE;
      continue;
    }

    GridPos target = pos;
    switch (key) {
      case KEY_ENTER:
        target = layout.next(pos);
        break;
      case KEY_PREV:
        target = layout.prev(pos);
        break;
      case KEY_FIRST:
        layout.first(&target);
        break;
      case KEY_LAST:
        layout.first(&target);
        target = layout.prev(target);
        break;
      case KEY_UP:
        target = layout.vertical(pos, -1);
        break;
      case KEY_DOWN:
        target = layout.vertical(pos, +1);
        break;
      case KEY_F3:
        if (f3 != nullptr && f3(record) == 0) return KEY_QUIT;
        break;
      default:
        break;
    }
    if (target == pos) continue;

    // Leaving a nested table asks its validator; a refusal keeps the user where he was.
    const EditableField* to = layout.field_at(target);
    const std::vector<int> to_chain = to != nullptr ? layout.chain(*to) : std::vector<int>{};
    for (int i : chain) {
      if (i == 0) break;
      if (std::find(to_chain.begin(), to_chain.end(), i) != to_chain.end()) break;
      if (!instance_agrees(layout, i)) {
        target = last_good;
        break;
      }
    }
    pos = target;
  }
}
