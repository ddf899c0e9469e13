#include "console/help.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/config_block.h"
#include "console/field_format.h"
#include "console/menu.h"
#include "console/screen.h"
#include "platform/file.h"

namespace {

constexpr int kTopics = kHelpTopics;
constexpr std::size_t kEntryBytes = 6;
constexpr std::size_t kIndexBytes = kTopics * kEntryBytes;
static_assert(kIndexBytes == 756);
// The most of one screen that is read; the rest is cut.
constexpr std::size_t kMaxScreenBytes = 1839;
constexpr std::size_t kReadBlock = 4096;
constexpr char kSeparator = '~';
constexpr std::string_view kPressAnyKey = "Press any key to continue";
constexpr std::uint8_t kShadowAttr = 8;
constexpr int kWindowStyle = 2;

struct HelpEntry {
  std::uint32_t offset = 0;
  std::uint16_t length = 0;
};
using HelpIndex = std::array<HelpEntry, kTopics>;

HelpIndex g_index{};
std::string g_name;

FileName text_name() { return file_path(g_name, program_directory()); }
FileName index_name() { return file_path(g_name + ".NDX", program_directory()); }

std::vector<std::uint8_t> encode(const HelpIndex& index) {
  std::vector<std::uint8_t> out;
  out.reserve(kIndexBytes);
  for (const HelpEntry& e : index) {
    append_u32le(out, e.offset);
    append_u16le(out, e.length);
  }
  return out;
}

HelpIndex decode(std::span<const std::uint8_t> bytes) {
  HelpIndex index{};
  for (std::size_t i = 0; i < index.size(); ++i) {
    index[i].offset = get_u32le(bytes, i * kEntryBytes);
    index[i].length = get_u16le(bytes, i * kEntryBytes + 4);
  }
  return index;
}

// The byte of the open text at `offset`, or -1 past its end.
int byte_at(HostFile& text, std::int64_t offset) {
  int err = 0;
  if (file_seek(text, offset, 0, &err) < 0) return -1;
  std::uint8_t b = 0;
  return file_read(text, {&b, 1}, &err) == 1 ? b : -1;
}

// An index written for another text (or damaged) names screens that are not there: each screen
// must lie inside the text and end at a separator, and start just after one (or at the start).
bool index_fits(const HelpIndex& index, HostFile& text, std::int64_t size) {
  for (const HelpEntry& e : index) {
    if (e.length == 0) continue;
    const std::int64_t end = static_cast<std::int64_t>(e.offset) + e.length;
    if (end >= size) return false;
    if (byte_at(text, end) != kSeparator) return false;
    if (e.offset > 0 && byte_at(text, e.offset - 1) != kSeparator) return false;
  }
  return true;
}

// The index the text holds: entry i is the screen before the (i+1)-th separator. A screen longer
// than an entry can count is taken as the longest it can.
HelpIndex build_index(HostFile& text) {
  HelpIndex index{};
  int err = 0;
  if (file_seek(text, 0, 0, &err) < 0) return index;
  std::vector<std::uint8_t> block(kReadBlock);
  std::uint64_t pos = 0;
  std::uint64_t start = 0;
  std::size_t next = 0;
  while (next < index.size()) {
    std::int64_t got = file_read(text, block, &err);
    if (got <= 0) break;
    for (std::int64_t i = 0; i < got && next < index.size(); ++i, ++pos) {
      if (block[static_cast<std::size_t>(i)] != kSeparator) continue;
      if (start <= UINT32_MAX) {
        index[next].offset = static_cast<std::uint32_t>(start);
        index[next].length =
            static_cast<std::uint16_t>(std::min<std::uint64_t>(pos - start, 0xFFFF));
      }
      ++next;
      start = pos + 1;
    }
  }
  return index;
}

// Reads the index file into *out when it is newer than the text and fits it.
bool load_index(HostFile& text, std::int64_t text_ns, std::int64_t text_size, HelpIndex* out) {
  HostFile file;
  if (file_open(index_name(), FileAccess::kRead, &file) != 0) return false;
  std::int64_t index_ns = 0;
  if (file_modified_ns(file, &index_ns) != 0 || index_ns <= text_ns) return false;
  std::vector<std::uint8_t> bytes(kIndexBytes + 1);
  int err = 0;
  if (file_read(file, bytes, &err) != static_cast<std::int64_t>(kIndexBytes)) return false;
  HelpIndex index = decode(bytes);
  if (!index_fits(index, text, text_size)) return false;
  *out = index;
  return true;
}

void write_index(const HelpIndex& index) {
  const FileName name = index_name();
  HostFile file;
  if (file_create(name, &file) != 0) return;  // a read-only program directory: rebuilt each run
  const std::vector<std::uint8_t> bytes = encode(index);
  int err = 0;
  const bool whole = file_write(file, bytes, &err) == static_cast<std::int64_t>(bytes.size());
  const bool closed = file_close(file) == 0;
  if (whole && closed) return;
  (void)file_unlink(name);
  msg_wait("Unable to initialize help file - disk may be full.");
}

// One line of a screen as the window shows it: tabs expanded to 8-column stops, at most 80
// columns, control bytes as blanks.
struct HelpLine {
  std::string text;
};

// The window's corner from the coordinate line and the lines after it.
struct HelpScreen {
  int row = 0;
  int col = 0;
  std::vector<HelpLine> lines;
};

// Reads a decimal number of text[*pos, end), skipping anything before it; 0 when there is none.
int read_number(std::string_view text, std::size_t end, std::size_t* pos) {
  while (*pos < end && (text[*pos] < '0' || text[*pos] > '9')) ++*pos;
  int value = 0;
  while (*pos < end && text[*pos] >= '0' && text[*pos] <= '9') {
    value = std::min(value * 10 + (text[*pos] - '0'), 999);
    ++*pos;
  }
  return value;
}

bool is_line_end(unsigned char c) { return c < 14 && c != '\t'; }

HelpScreen parse_screen(std::string_view text) {
  HelpScreen screen;
  std::size_t pos = 0;
  // The line end that follows the separator of the screen before belongs to no line.
  while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
  // The first line gives the corner; anything else on it is skipped.
  std::size_t eol = pos;
  while (eol < text.size() && !is_line_end(static_cast<unsigned char>(text[eol]))) ++eol;
  screen.row = read_number(text, eol, &pos);
  screen.col = read_number(text, eol, &pos);
  pos = eol;
  auto skip_line_end = [&] {
    if (pos >= text.size()) return;
    const unsigned char c = static_cast<unsigned char>(text[pos++]);
    if (pos < text.size()) {
      const unsigned char d = static_cast<unsigned char>(text[pos]);
      if ((c == '\r' && d == '\n') || (c == '\n' && d == '\r')) ++pos;
    }
  };
  skip_line_end();
  while (pos < text.size()) {
    HelpLine line;
    while (pos < text.size() && !is_line_end(static_cast<unsigned char>(text[pos]))) {
      const unsigned char c = static_cast<unsigned char>(text[pos++]);
      const std::size_t width = line.text.size();
      if (c == '\t') {
        const std::size_t stop = (width + 8) & ~std::size_t{7};
        if (stop < 80) line.text.append(stop - width, ' ');
      } else if (width < 80) {
        line.text.push_back(c < 32 ? ' ' : static_cast<char>(c));
      }
    }
    skip_line_end();
    screen.lines.push_back(std::move(line));
  }
  return screen;
}

// Reads screen `topic` of the text; empty when there is none.
std::string read_screen(int topic) {
  if (topic < 0 || topic >= kTopics) return {};
  const HelpEntry& e = g_index[static_cast<std::size_t>(topic)];
  if (e.length == 0) return {};
  HostFile text;
  if (file_open(text_name(), FileAccess::kRead, &text) != 0) return {};
  int err = 0;
  if (file_seek(text, e.offset, 0, &err) < 0) return {};
  std::string bytes(std::min<std::size_t>(e.length, kMaxScreenBytes), '\0');
  const std::int64_t got =
      file_read(text, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()}, &err);
  if (got <= 0) return {};
  bytes.resize(static_cast<std::size_t>(got));
  // A text changed since its index was read: a screen that does not end where the index says
  // is not shown.
  if (bytes.find(kSeparator) != std::string::npos) return {};
  return bytes;
}

void put_text(int row, int col, std::string_view text) {
  scr_goto(row, col);
  for (char c : text) scr_putc(static_cast<unsigned char>(c));
}

}  // namespace

void help_open(std::string_view name) {
  g_name = std::string(name.substr(0, 8));
  g_index = HelpIndex{};
  HostFile text;
  if (file_open(text_name(), FileAccess::kRead, &text) != 0) return;
  std::int64_t text_ns = 0;
  std::int64_t text_size = 0;
  if (file_modified_ns(text, &text_ns) != 0 || file_size(text, &text_size) != 0) return;
  if (load_index(text, text_ns, text_size, &g_index)) return;
  msg_show("Help file is being initialized.  Please wait...");
  g_index = build_index(text);
  write_index(g_index);
  msg_clear();
  attr_normal();
}

bool help_has_topic(int topic) {
  return topic >= 0 && topic < kTopics && g_index[static_cast<std::size_t>(topic)].length > 0;
}

void help_show(int topic) {
  const std::string bytes = read_screen(topic);
  if (bytes.empty()) {
    msg_show("No help available.  Press any key to continue.");
    return;
  }
  const HelpScreen screen = parse_screen(bytes);
  std::size_t widest = kPressAnyKey.size();
  for (const HelpLine& line : screen.lines) widest = std::max(widest, line.text.size());
  const int top = std::min(screen.row, 22);
  const int left = std::min(screen.col, 74);
  const int bottom = std::min(top + static_cast<int>(screen.lines.size()) + 1, 24);
  // The last cell of the screen is never written: the screen would scroll.
  const int right = std::min(left + static_cast<int>(widest) + 3, bottom == 24 ? 78 : 79);

  // The shadow: the column right of the window and the row below it.
  const std::uint8_t attr = attr_current();
  attr_set_current(kShadowAttr);
  const int shadow_bottom = std::min(bottom + 1, 24);
  const int shadow_right = std::min(right + 1, 79);
  for (int r = top + 1; r <= shadow_bottom; ++r) {
    for (int c = left + 1; c <= shadow_right; ++c) {
      const bool visible = c > right || r > bottom;
      if (!visible || (r == 24 && c == 79)) continue;
      scr_goto(r, c);
      scr_putc(' ');
    }
  }
  attr_set_current(attr);

  attr_normal();
  draw_frame(kWindowStyle, top, left, bottom, right, true);
  const int text_width = right - (left + 2);
  for (std::size_t i = 0; i < screen.lines.size(); ++i) {
    const int row = top + 1 + static_cast<int>(i);
    if (row >= bottom || row >= 23) break;
    put_text(row, left + 2,
             std::string_view(screen.lines[i].text)
                 .substr(0, static_cast<std::size_t>(std::max(text_width, 0))));
  }
  const std::string_view prompt =
      kPressAnyKey.substr(0, static_cast<std::size_t>(std::max(text_width, 0)));
  put_text(bottom, left + 2 + (text_width - static_cast<int>(prompt.size())) / 2, prompt);
}
