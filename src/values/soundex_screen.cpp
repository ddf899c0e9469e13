#include "values/soundex_screen.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "base/keys.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/screen.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/records.h"
#include "values/soundex.h"

namespace {

// The first character of a text as the dictionary orders it: a-z as their capitals, every
// other byte by its unsigned value.
int order_key(std::string_view text) {
  if (text.empty()) return 0;
  const auto c = static_cast<unsigned char>(text[0]);
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Writes the listed texts four to a line.
class NameColumns {
 public:
  void add(const std::string& text) { scr_printf("%-18s%s", text, ++count_ % 4 == 0 ? "\n" : ""); }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

// Walks the name tree in order from the root. With a typed name only the subtrees that can hold
// texts of its first character are entered, and only texts of its code are listed. A link to a
// record met before or beyond the end of the file is damage: it is reported and not followed.
void list_names(std::string_view typed, NameColumns& out) {
  if (!name_open()) return;
  const std::uint32_t records = ubeof(data_files.name) - 1;
  const std::string code = soundex_code(typed);
  const int first = order_key(typed);
  std::vector<bool> seen(records + 1u, false);
  // Each entry is a record number; a record is pushed once to descend (visit = false) and once
  // more to be listed and to go right (visit = true).
  struct Step {
    RecordNumber n;
    bool visit;
    RecordNumber right;
    std::string text;
  };
  std::vector<Step> stack;
  auto descend = [&](RecordNumber n) {
    if (n == kNoRecord) return;
    if (n > records || seen[n]) {
      name_damaged(n, "soundex");
      return;
    }
    seen[n] = true;
    stack.push_back({.n = n, .visit = false, .right = kNoRecord, .text = {}});
  };
  descend(kNameRoot);
  while (!stack.empty()) {
    Step step = std::move(stack.back());
    stack.pop_back();
    if (step.visit) {
      if (typed.empty() || soundex_code(step.text) == code) out.add(step.text);
      descend(step.right);
      continue;
    }
    if (!name_load(step.n)) continue;
    const std::string text = name_current_text();
    const RecordNumber left = name_current_left();
    const RecordNumber right = name_current_right();
    const int here = order_key(text);
    if (!typed.empty() && first < here) {
      descend(left);
    } else if (!typed.empty() && first > here) {
      descend(right);
    } else {
      stack.push_back({.n = step.n, .visit = true, .right = right, .text = text});
      descend(left);
    }
  }
}

}  // namespace

void soundex_screen() {
  attr_normal();
  scr_clear();
  help_topic = 72;
  scr_printf("Enter name to search for or press <%s> for all names: ",
             config().text(cfg::kKeyNameReturn));
  std::array<char, kNameTextMax + 1> typed{};
  const KeyCode key = edit_line(typed.data(), static_cast<int>(typed.size()));
  if (key == KEY_QUIT) return;
  const std::string name(typed.data());
  scr_goto(2, 0);
  if (name.empty()) {
    scr_puts("Names in file:");
  } else {
    scr_printf("SOUNDEX code is %s and matches with the following names:", soundex_code(name));
  }
  help_topic = 73;
  scr_goto(3, 0);
  NameColumns columns;
  list_names(name, columns);
  if (columns.count() > 0) {
    for (int i = 0; i < 3; ++i) scr_putc(10);
    msg_wait("");
  } else {
    msg_wait("No matches found.");
  }
  data_close_all();
}
