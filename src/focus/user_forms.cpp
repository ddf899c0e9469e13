#include "focus/user_forms.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "base/config_block.h"
#include "console/screen.h"
#include "platform/file.h"
#include "print/print_destination.h"
#include "store/record_file.h"

namespace {

constexpr std::string_view kFormSuffix = ".frm";
constexpr std::size_t kTitleScanLimit = 1 << 20;

// A name the record layer opens as itself: no drive letter in front, no backslash.
bool plain_name(std::string_view name) {
  if (name.find('\\') != std::string_view::npos) return false;
  return !(name.size() >= 2 && name[1] == ':');
}

// The program directory as the record layer's prefix while it lives.
class ProgramDirectory {
 public:
  ProgramDirectory() { upushdir(program_directory()); }
  ~ProgramDirectory() { upopdir(); }
  ProgramDirectory(const ProgramDirectory&) = delete;
  ProgramDirectory& operator=(const ProgramDirectory&) = delete;
};

// Up to `size` bytes from `slot`; false after the failure has been shown.
bool read_bytes(int slot, std::span<std::uint8_t> buf, std::size_t* got) {
  const std::int64_t n = uread(slot, buf);
  if (n < 0) {
    ushow_read_failure(slot);
    return false;
  }
  *got = static_cast<std::size_t>(n);
  return true;
}

bool send_margin() {
  for (int i = pr_left_margin(); i > 0; --i) {
    if (!pr_char(' ')) return false;
  }
  return true;
}

}  // namespace

ScopedPrintType::ScopedPrintType(char type, bool normal_margin) : type_(type) {
  if (type_ == 'C') {
    pr_compressed_on();
  } else if (type_ == 'E') {
    pr_elite_on();
  } else if (normal_margin) {
    pr_normal_margin();
  }
}

ScopedPrintType::~ScopedPrintType() {
  if (type_ == 'C') pr_compressed_off();
  if (type_ == 'E') pr_elite_off();
}

std::vector<FormFile> forms_list() {
  std::vector<FormFile> forms;
  std::vector<std::string> names;
  ProgramDirectory in_program_directory;
  if (file_list_directory(program_directory(), kFormSuffix, &names) != 0) return forms;
  for (const std::string& name : names) {
    if (forms.size() == kMaxFormFiles) break;
    if (!plain_name(name)) continue;
    const int slot = uopen(name, UF_READ);
    if (slot == kNoSlot) continue;
    std::array<std::uint8_t, 1 + kFormTitleWidth> head{};
    std::size_t got = 0;
    const bool ok = read_bytes(slot, head, &got);
    uclose(slot);
    if (!ok) continue;
    std::string title;
    for (std::size_t i = 1; i < got; ++i) {
      if (head[i] == '\r' || head[i] == '\n') break;
      // Other control bytes would move the cursor of the pick list: they show as blanks.
      title.push_back(head[i] < ' ' ? ' ' : static_cast<char>(head[i]));
    }
    forms.push_back({.name = name, .title = title});
  }
  return forms;
}

bool form_read(std::string_view name, FormText* form) {
  *form = FormText{};
  ProgramDirectory in_program_directory;
  const int slot = uopen(name, UF_READ);
  if (slot == kNoSlot) return false;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 4096> chunk{};
  // The type letter and the title line, then at most kFormTextLimit bytes of text. A title line
  // is looked for in the first kTitleScanLimit bytes only.
  bool ok = true;
  std::size_t title_end = 0;  // the title line's line feed; 0 until found
  for (;;) {
    std::size_t got = 0;
    if (!read_bytes(slot, chunk, &got)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    const std::size_t from = bytes.empty() ? 1 : bytes.size();
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    if (title_end == 0) {
      const auto lf =
          std::find(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from, bytes.size())),
                    bytes.end(), '\n');
      if (lf != bytes.end()) title_end = static_cast<std::size_t>(lf - bytes.begin());
    }
    if (title_end != 0 && bytes.size() - title_end - 1 >= kFormTextLimit) break;
    if (title_end == 0 && bytes.size() >= kTitleScanLimit) break;
  }
  uclose(slot);
  if (!ok) return false;
  if (bytes.empty()) return true;
  form->type = static_cast<char>(bytes[0]);
  if (title_end == 0) return true;
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(title_end + 1);
  const auto size =
      std::min<std::size_t>(static_cast<std::size_t>(bytes.end() - begin), kFormTextLimit);
  form->text.assign(begin, begin + static_cast<std::ptrdiff_t>(size));
  return true;
}

bool form_send(const FormText& form, int copies) {
  ScopedPrintType type(form.type, true);
  const std::string& text = form.text;
  for (int copy = 0; copy < copies; ++copy) {
    if (!send_margin()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (kbd_break_pressed()) return false;
      if (!pr_char(static_cast<std::uint8_t>(text[i]))) return false;
      if (text[i] == '\n' && i + 1 < text.size() && !send_margin()) return false;
    }
  }
  return true;
}
