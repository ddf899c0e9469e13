#include "print/page_control.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <utility>

#include "base/bytes.h"
#include "base/config_block.h"
#include "base/format.h"
#include "console/field_types.h"
#include "console/menu.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "print/page_image.h"
#include "print/print_destination.h"
#include "values/date.h"

namespace {

constexpr int kPaperQuestionTopic = 106;
constexpr int kAdjustPaperTopic = 107;
constexpr int kLargestPageShown = 999;

struct PageState {
  std::optional<std::string> title;
  std::string subtitle;
  std::string heading1;
  std::string heading2;
  int current_line = 1;
  int page_number = 0;
  bool count_known = false;
  int total_pages = 0;
  bool empty_check = false;
  bool added = false;
  char paper = 'Q';
  bool first_sheet = false;
};

PageState g;

int page_length() { return page_image().length; }
int page_width() { return page_image().width; }

void put_centred(const std::string& text) {
  const int spaces = std::max(0, (page_width() - static_cast<int>(text.size())) / 2);
  scr_repeat(' ', spaces);
  scr_puts(text);
}

void rule(std::uint8_t ch) { scr_repeat(ch, page_width()); }

std::string today_heading() {
  const CalendarDate d = today();
  std::string month(date_month_word(d.month).substr(0, 3));
  return str_printf("%d %s %d", d.day, month, d.year);
}

std::string page_text() {
  const int page = std::min(g.page_number, kLargestPageShown);
  if (!g.count_known) return str_printf("Page %-3d", page);
  return str_printf("Page %-3d of %-3d", page, std::min(g.total_pages, kLargestPageShown));
}

// The paper question; the answer in g.paper.
void ask_paper_feed() {
  ScopedScreenOutput on_screen;
  help_topic = kPaperQuestionTopic;
  msg_show("Single sheet feed, continuous form, or quit? (S, C, or Q) ");
  scr_printf("%c\b", g.paper);
  char answer = g.paper;
  while (pick_char(&answer, "SCQ") != KEY_ENTER) {
  }
  g.paper = answer;
  msg_clear();
}

// ---- Blocks of plain text fields ----

// A block whose fields are all text fields in the normal attribute, shown by the text display and
// lying within the page, is stored into the page image directly, one field at a time, where
// form_draw would go through a call per field and per attribute. What the table alone tells
// (that it is such a block, where each text lies, how far the block reaches) is judged once and
// kept as a plan, used again for a table of the same bytes; the page and the block's first row
// are checked against it every time.

static_assert(std::endian::native == std::endian::little, "words are read lowest byte first");

// A text field of a plain block.
struct PlainField {
  const char* text = nullptr;  // an absolute text
  std::ptrdiff_t offset = 0;   // else (in_record) the text's place in the record
  std::uint8_t row = 0;
  std::uint8_t col = 0;
  std::uint8_t width = 0;
  bool in_record = false;
  // The text may be read a word at a time (a text member: its record may be read whole). A
  // field shorter than a word reads the word `back` bytes before its text when the record
  // ends sooner than eight bytes after it.
  bool words = false;
  std::uint8_t back = 0;
  std::uint16_t place = 0;  // the first cell's place from the block's first row
  std::uint64_t end = 0;    // a field shorter than a word: the high bit of the byte at its end
};

constexpr std::size_t kPlanEntries = 32;

struct PlainPlan {
  // The table the plan was made from: where it was, its bytes, and whether the places of its
  // members were found (they take a record).
  const FormField* data = nullptr;
  std::size_t size = 0;
  alignas(FormField) std::array<unsigned char, kPlanEntries * sizeof(FormField)> bytes{};
  bool members_placed = false;
  bool plain = false;  // every entry up to the end is a plain text field
  int rows = 0;        // the block's height: the highest row of a field + 1
  int right = 0;       // the column after the field that reaches furthest
  int page_width = 0;  // the width the fields' places are counted in
  std::size_t count = 0;
  std::array<PlainField, kPlanEntries> fields{};
};

// A few plans, for reports that draw their lines from more than one table (a heading and lines).
std::array<PlainPlan, 4> g_plans;
std::size_t g_next_plan = 0;

bool plain_entry(const FormField& entry) {
  constexpr std::uint8_t kPlainFlags = kFormField | kFormOffset | kFormNoEdit;
  if ((entry.flags & kFormField) == 0 || (entry.flags & ~kPlainFlags) != 0) return false;
  return (entry.type == kFieldText || entry.type == kFieldTextFull) && entry.width != 0;
}

// Where a field's text is: a text member within its record (its place is found once, with the
// first record), another text at its own address or offset.
void place_text(PlainField& f, const FormField& entry, const void* record) {
  if ((entry.flags & kFormOffset) == 0) {
    f.text = static_cast<const char*>(entry.value);
    return;
  }
  f.in_record = true;
  if (entry.member == nullptr) {
    f.offset = entry.offset;
    return;
  }
  if (record == nullptr) return;
  const auto* start = static_cast<const char*>(record);
  f.offset = static_cast<const char*>(entry.member(record)) - start;
  if (f.offset < 0 || f.offset >= entry.record_size) return;
  const auto after = static_cast<std::size_t>(entry.record_size - f.offset);
  const auto before = static_cast<std::size_t>(f.offset);
  if (after < f.width) return;
  f.end = f.width < 8 ? std::uint64_t{0x80} << (8 * f.width) : 0;
  if (f.width >= 8) {
    f.words = true;
  } else if (after >= 8) {
    f.words = true;
  } else if (after + before >= 8) {
    f.words = true;
    f.back = static_cast<std::uint8_t>(8 - after);
  }
}

void make_plan(PlainPlan& plan, std::span<const FormField> table, const void* record) {
  plan.data = table.data();
  plan.size = table.size();
  std::memcpy(plan.bytes.data(), table.data(), table.size_bytes());
  plan.members_placed = record != nullptr;
  plan.plain = false;
  plan.rows = 0;
  plan.right = 0;
  plan.page_width = 0;
  plan.count = 0;
  for (const FormField& entry : table) {
    if (form_is_end(entry)) break;
    if (!plain_entry(entry)) return;
    PlainField& f = plan.fields[plan.count++];
    f = PlainField{};
    f.row = entry.row;
    f.col = entry.col;
    f.width = entry.width;
    place_text(f, entry, record);
    plan.rows = std::max(plan.rows, entry.row + 1);
    plan.right = std::max(plan.right, entry.col + entry.width);
  }
  plan.plain = true;
}

// The plan of `table`: a kept one made from the same bytes, else a new one in place of the one
// made longest ago; nullptr for a table too long to keep (the forms engine draws it).
PlainPlan* plan_of(std::span<const FormField> table, const void* record) {
  if (table.size() > kPlanEntries) return nullptr;
  for (PlainPlan& plan : g_plans) {
    if (plan.data == table.data() && plan.size == table.size() &&
        (plan.members_placed || record == nullptr) &&
        std::memcmp(plan.bytes.data(), table.data(), table.size_bytes()) == 0) {
      return &plan;
    }
  }
  PlainPlan& plan = g_plans[g_next_plan];
  g_next_plan = (g_next_plan + 1) % g_plans.size();
  make_plan(plan, table, record);
  return &plan;
}

// True when the plan's block may be stored directly from row `top` of the page; the places of
// its fields are then counted in the page's width.
bool plain_block(PlainPlan& plan, int top, const PageImage& page) {
  const bool text_shown_as_text = field_type(kFieldText).display == &text_display &&
                                  field_type(kFieldTextFull).display == &text_display;
  if (!plan.plain || !text_shown_as_text || top + plan.rows > page.length ||
      plan.right > page.width) {
    return false;
  }
  if (plan.page_width != page.width) {
    plan.page_width = page.width;
    for (std::size_t i = 0; i < plan.count; ++i) {
      PlainField& f = plan.fields[i];
      f.place = static_cast<std::uint16_t>(f.row * page.width + f.col);
    }
  }
  return true;
}

// Report fields are short: their cells are set a word at a time, the last word overlapping the
// one before (eight, four, two bytes or one by the length), which costs less than a call to
// memset.
template <std::size_t W>
void set_overlapping(std::uint8_t* cells, std::uint64_t word, std::size_t n) {
  for (std::size_t i = 0; i + W <= n; i += W) std::memcpy(cells + i, &word, W);
  std::memcpy(cells + n - W, &word, W);
}

void set_cells(std::uint8_t* cells, std::uint8_t value, std::size_t n) {
  const std::uint64_t word = 0x0101010101010101 * value;
  if (n >= 8) {
    set_overlapping<8>(cells, word, n);
  } else if (n >= 4) {
    set_overlapping<4>(cells, word, n);
  } else if (n >= 2) {
    set_overlapping<2>(cells, word, n);
  } else if (n == 1) {
    cells[0] = value;
  }
}

// The length of a text field's text (up to its terminator, at most `width`), and whether it
// holds a character that moves the position instead of taking a cell (backspace, line feed,
// carriage return).
std::size_t text_length(const char* text, std::size_t width, bool* moves) {
  *moves = false;
  std::size_t i = 0;
  for (; i < width; ++i) {
    const char c = text[i];
    if (c == '\0') break;
    if (c == '\b' || c == '\n' || c == '\r') *moves = true;
  }
  return i;
}

// ---- Fields read a word at a time ----
// The terminator and every character that moves the position are below 14, so a text's length
// is found as the place of its first byte below 14; when that byte is not the terminator, the
// text is looked at byte by byte instead.

std::uint64_t load_word(const void* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The place (0-7) of the first byte of `word` below 14, 8 when there is none.
std::size_t first_low(std::uint64_t word) {
  return static_cast<std::size_t>(std::countr_zero(bytes_below(word, 14))) / 8;
}

// 256 bytes of 0xFF, then 256 of 0: the eight bytes from 256 - k are the mask of a word's first
// k bytes (k from -248 to 256; 0 or less: none, 8 or more: all).
constexpr std::array<std::uint8_t, 512> kTextMasks = [] {
  std::array<std::uint8_t, 512> masks{};
  for (std::size_t i = 0; i < 256; ++i) masks[i] = 0xFF;
  return masks;
}();

// `word` (the text's bytes from place `at`) with its bytes from the text's end n on replaced by
// those of `fills`.
std::uint64_t text_then_fill(std::uint64_t word, std::size_t n, std::size_t at,
                             std::uint64_t fills) {
  const std::uint64_t text_bytes = load_word(kTextMasks.data() + 256 + at - n);
  return fills ^ ((word ^ fills) & text_bytes);
}

// A field shorter than a word: its text's first byte below 14 (or its width), in its word.
// `end` marks the byte at the field's end, which stands for the end.
std::size_t short_length(std::uint64_t word, std::uint64_t end) {
  return static_cast<std::size_t>(std::countr_zero(bytes_below(word, 14) | end)) / 8;
}

// Stores the low `n` (1-7) bytes of `word` into `cells`.
void store_short(std::uint8_t* cells, std::uint64_t word, std::size_t n) {
  if (n >= 4) {
    const auto low = static_cast<std::uint32_t>(word);
    const auto high = static_cast<std::uint32_t>(word >> (8 * (n - 4)));
    std::memcpy(cells, &low, 4);
    std::memcpy(cells + n - 4, &high, 4);
  } else if (n >= 2) {
    const auto low = static_cast<std::uint16_t>(word);
    const auto high = static_cast<std::uint16_t>(word >> (8 * (n - 2)));
    std::memcpy(cells, &low, 2);
    std::memcpy(cells + n - 2, &high, 2);
  } else {
    cells[0] = static_cast<std::uint8_t>(word);
  }
}

// A field of eight or more: its text's first byte below 14 (or its width). The last word is
// read ending at the field's end and moved down, so that its bytes past the end read as 0. The
// place is summed from the last word back without a branch: a word's own place, plus the place
// in the words after it when it has none (8).
std::size_t long_length(const char* text, std::size_t width) {
  const std::size_t last = (width - 1) / 8 * 8;  // the place of the last word
  const std::size_t past = last + 8 - width;     // its bytes past the field's end
  std::size_t first = first_low(load_word(text + width - 8) >> (8 * past));
  for (std::size_t at = last; at > 0;) {
    at -= 8;
    const std::size_t own = first_low(load_word(text + at));
    first = own + ((std::size_t{0} - (own >> 3)) & first);
  }
  return first;
}

// Stores a field of eight or more: its text's n characters, then the fill; the last word
// overlaps the one before.
void store_long(std::uint8_t* cells, const char* text, std::size_t width, std::size_t n,
                std::uint64_t fills) {
  std::size_t at = 0;
  for (; at + 8 < width; at += 8) {
    const std::uint64_t word = text_then_fill(load_word(text + at), n, at, fills);
    std::memcpy(cells + at, &word, sizeof word);
  }
  at = width - 8;
  const std::uint64_t word = text_then_fill(load_word(text + at), n, at, fills);
  std::memcpy(cells + at, &word, sizeof word);
}

enum class Stored { kStored, kSkipped, kByBytes };

// Stores a field whose text may be read a word at a time (its cells, not its bold marks), or
// leaves it to be looked at byte by byte (kByBytes) when its text holds a character below 14
// other than the terminator.
Stored store_by_words(std::uint8_t* cells, const char* text, const PlainField& f,
                      std::uint64_t fills, bool skip_empty) {
  const std::size_t width = f.width;
  if (width < 8) {
    const std::uint64_t word = load_word(text - f.back) >> (8 * f.back);
    const std::size_t n = short_length(word, f.end);
    if (n < width && text[n] != '\0') return Stored::kByBytes;
    if (skip_empty && n == 0) return Stored::kSkipped;
    store_short(cells, text_then_fill(word, n, 0, fills), width);
    return Stored::kStored;
  }
  const std::size_t n = long_length(text, width);
  if (n < width && text[n] != '\0') return Stored::kByBytes;
  if (skip_empty && n == 0) return Stored::kSkipped;
  store_long(cells, text, width, n, fills);
  return Stored::kStored;
}

// True when rows [top, top + rows) of the page hold a bold mark, tested 32 marks at a time.
bool rows_have_bold(const PageImage& page, int top, int rows) {
  const auto width = static_cast<std::size_t>(page.width);
  const std::uint8_t* marks = page.bold.data() + static_cast<std::size_t>(top) * width;
  const std::size_t size = static_cast<std::size_t>(rows) * width;
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    any |= load_word(marks + i) | load_word(marks + i + 8) | load_word(marks + i + 16) |
           load_word(marks + i + 24);
  }
  for (; i + 8 <= size; i += 8) any |= load_word(marks + i);
  for (; i < size; ++i) any |= marks[i];
  return any != 0;
}

// Clears the bold marks of a field stored a word at a time, with the same stores.
void clear_marks(std::uint8_t* marks, std::size_t width) {
  if (width < 8) {
    store_short(marks, 0, width);
    return;
  }
  constexpr std::uint64_t kNone = 0;
  for (std::size_t at = 0; at + 8 < width; at += 8) std::memcpy(marks + at, &kNone, 8);
  std::memcpy(marks + width - 8, &kNone, 8);
}

// A plain text block from row `top`: the cells, fill and bold marks form_draw would store, and
// the position it would leave. Composition is switched on only for a field whose characters
// move the position (it goes through the text display then); otherwise the cells are stored
// directly and the page keeps the position, as switching composition off would.
void draw_plain_block(const PlainPlan& plan, int top, const void* record, PageImage& page) {
  // What the loop reads is held in locals: the characters it stores could stand for any object.
  const auto fill = static_cast<std::uint8_t>(scr_fill());
  const std::uint64_t fills = 0x0101010101010101 * fill;
  const bool skip_empty = scr_skip_empty;
  const auto width = static_cast<std::size_t>(page.width);
  std::uint8_t* const cells = page.cells.data();
  std::uint8_t* const marks = page.bold.data();
  const std::size_t first_cell = static_cast<std::size_t>(top) * width;
  const std::size_t count = plan.count;
  std::optional<ScopedComposition> composing;
  constexpr std::size_t kNoField = ~std::size_t{0};
  // Bold marks are cleared where the block's rows hold any (a list line's row holds none).
  const bool clear_marks_too = rows_have_bold(page, top, plan.rows);
  // The position: the end of the last field stored directly, else (row, col).
  std::size_t stored_last = kNoField;
  bool drawn = false;
  int row = 0;
  int col = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const PlainField& f = plan.fields[i];
    const char* text = f.text;
    if (f.in_record) {
      if (record == nullptr) continue;
      text = static_cast<const char*>(record) + f.offset;
    }
    drawn = true;
    const std::size_t at = first_cell + f.place;
    Stored stored = Stored::kByBytes;
    if (f.words) stored = store_by_words(cells + at, text, f, fills, skip_empty);
    if (stored == Stored::kStored) {
      if (clear_marks_too) clear_marks(marks + at, f.width);
      stored_last = i;
      continue;
    }
    stored_last = kNoField;
    row = top + f.row;
    col = f.col;
    if (stored == Stored::kSkipped) continue;
    bool moves = false;
    const std::size_t n = text != nullptr ? text_length(text, f.width, &moves) : 0;
    if (skip_empty && n == 0) continue;
    if (moves) {
      if (!composing) {
        composing.emplace();
        attr_normal();
      }
      scr_goto(row, col);
      text_display(text, f.width);
      row = scr_row();
      col = scr_col();
      continue;
    }
    copy_short(cells + at, text, n);
    set_cells(cells + at + n, fill, f.width - n);
    set_cells(marks + at, 0, f.width);
    stored_last = i;
  }
  if (!drawn) return;
  if (stored_last != kNoField) {
    const PlainField& f = plan.fields[stored_last];
    row = top + f.row;
    col = static_cast<int>(std::min(std::size_t{f.col} + f.width, width - 1));
  }
  if (composing) {
    scr_goto(row, col);
  } else {
    page.row = row;
    page.col = col;
  }
}

}  // namespace

// ---- Jobs and pages ----

bool pr_begin() {
  // A job left open by a report that ended without finishing is over now.
  pr_end_job();
  pr_report_spoolers();
  if (pr_destination() == PrintDestinationKind::kPrinter) {
    const char forms = static_cast<char>(config().byte(cfg::kFormsType));
    if (forms == 'S' || forms == 'C') {
      g.paper = forms;
    } else {
      ask_paper_feed();
      if (g.paper == 'Q') return false;
      help_topic = kAdjustPaperTopic;
      msg_wait("Please adjust paper to print at the top of the page.");
    }
    g.first_sheet = true;
  }
  msg_show("Gathering information for print.  Please wait...");
  return true;
}

bool pr_start(std::optional<std::string_view> title, std::string_view subtitle,
              std::string_view heading1, std::string_view heading2, int first_line,
              int first_page) {
  g.title.reset();
  if (title) g.title = std::string(*title);
  g.subtitle = std::string(subtitle);
  g.heading1 = std::string(heading1);
  g.heading2 = std::string(heading2);
  g.empty_check = first_line == 1;
  g.added = false;
  {
    ScopedComposition composing;
    attr_normal();
  }
  g.page_number = first_page - 1;
  pr_header(first_line);
  return true;
}

void pr_newline() {
  ScopedComposition composing;
  scr_putc('\n');
  ++g.current_line;
}

void pr_header(int first_line) {
  ScopedComposition composing;
  if (first_line == 1) {
    scr_clear();
  } else {
    scr_goto(first_line - 1, 0);
  }
  g.current_line = first_line;
  pr_newline();
  if (g.title) {
    put_centred(*g.title);
    pr_newline();
  }
  if (!g.subtitle.empty()) {
    put_centred(g.subtitle);
    pr_newline();
  }
  pr_newline();
  ++g.page_number;
  if (g.title) {
    scr_puts(today_heading());
    const std::string page = page_text();
    scr_goto(scr_row(), std::max(0, page_width() - static_cast<int>(page.size())));
    scr_puts(page);
    pr_newline();
  }
  if (!g.heading1.empty() || !g.heading2.empty()) {
    rule(line_chars.double_line);
    pr_newline();
    if (!g.heading1.empty()) {
      scr_puts(g.heading1);
      pr_newline();
    }
    if (!g.heading2.empty()) {
      scr_puts(g.heading2);
      pr_newline();
    }
  }
  rule(line_chars.single_line);
  pr_newline();
}

bool pr_lines(int n, const void* record, std::span<const FormField> table) {
  g.added = true;
  if (page_length() - kBottomReserve < n + g.current_line) {
    if (!pr_finish(false)) return false;
    pr_header(1);
  }
  PageImage& page = page_image();
  const int top = g.current_line - 1;
  PlainPlan* plan = !page.empty() && !pr_composing() ? plan_of(table, record) : nullptr;
  if (plan != nullptr && plain_block(*plan, top, page)) {
    draw_plain_block(*plan, top, record, page);
  } else {
    ScopedComposition composing;
    form_draw(top, 0, table, record);
  }
  g.current_line += n;
  return true;
}

bool pr_finish(bool last) {
  if (g.empty_check && !g.added) {
    msg_wait("There is no information to print.");
    return false;
  }
  {
    ScopedComposition composing;
    scr_goto(g.current_line - 1, 0);
    if (g.current_line < page_length() - kBottomReserve) {
      rule(last ? line_chars.double_line : line_chars.single_line);
    }
  }
  g.current_line = page_length() + 1;
  if (!pr_page()) return false;
  g.first_sheet = false;
  if (last) {
    pr_end_job();
    return true;
  }
  return pr_next_sheet();
}

bool pr_next_sheet() {
  if (g.first_sheet) {
    g.first_sheet = false;
    return true;
  }
  if (pr_destination() == PrintDestinationKind::kPrinter && g.paper == 'S') {
    pr_compose_off();
    return ask_yes_no("Please insert next sheet.  Continue printing?");
  }
  return true;
}

// ---- Page state ----

int pr_current_line() { return g.current_line; }
void pr_set_current_line(int line) { g.current_line = line; }
int pr_page_number() { return g.page_number; }

void pr_set_page_count(int total) {
  g.count_known = true;
  g.total_pages = total;
}

void pr_clear_page_count() { g.count_known = false; }

char pr_paper_feed() { return g.paper; }

void pr_page_control_reset() {
  g = PageState{};
  g_plans = {};
  g_next_plan = 0;
}

// ---- Typed lists of record numbers ----

std::size_t pr_number_list(std::string_view text, std::uint32_t* list, std::size_t capacity) {
  std::size_t count = 0;
  std::uint32_t value = 0;
  bool in_number = false;
  bool too_large = false;
  bool range = false;
  std::uint32_t last_read = 0;
  auto end_number = [&]() {
    in_number = false;
    if (too_large) {
      // A number no record can have is passed over, and with it any range it would end.
      too_large = false;
      range = false;
      last_read = 0;
      return;
    }
    if (range && count > 0) {
      for (std::uint32_t k = list[count - 1] + 1; k < value && count < capacity; ++k) {
        list[count++] = k;
      }
    }
    range = false;
    if (count < capacity) list[count++] = value;
    last_read = value;
  };
  for (std::size_t i = 0; i <= text.size() && count < capacity; ++i) {
    const char ch = i < text.size() ? text[i] : '\0';
    if (i < text.size() && ch >= '0' && ch <= '9') {
      if (!in_number) value = 0;
      in_number = true;
      value = value * 10 + static_cast<std::uint32_t>(ch - '0');
      if (value > kNumberListMax) {
        too_large = true;
        value = kNumberListMax + 1;  // stays above the limit however many digits follow
      }
      continue;
    }
    if (in_number) end_number();
    if (ch == '-' && last_read != 0) range = true;
  }
  return count;
}

namespace {

constexpr const char* kRinInstructions[] = {
    "Enter the list of RINs for which you wish to print",
    "reports.  Separate each RIN by a comma or space.",
    "To print a range of RINs, use a dash to separate",
    "the first and last RIN of the range.",
};
constexpr const char* kMrinInstructions[] = {
    "Enter the list of MRINs for which you wish to print",
    "reports.  Separate each MRIN by a comma or space.",
    "To print a range of MRINs, use a dash to separate",
    "the first and last MRIN of the range.",
};
constexpr int kInstructionRow = 5;
constexpr int kInstructionCol = 15;
constexpr int kBoxRow = 10;
constexpr std::uint8_t kBar = '|';

using NumberListLine = std::array<char, kNumberListWidth + 1>;
// A line of the box: shown only, or (a line that may change) edited.
constexpr FormField box_line(int row, const NumberListLine& line) {
  return form_field(row, 1, kFieldText, kNumberListWidth, line.data());
}
constexpr FormField box_line(int row, NumberListLine& line) {
  return form_edit_field(row, 1, kFieldText, kNumberListWidth, line);
}

template <typename Text, std::size_t... I>
constexpr std::array<FormField, kNumberListLines + 3> box_table(Text& text,
                                                                std::index_sequence<I...>) {
  return {box_line(static_cast<int>(I), text.lines[I])...,
          form_field(0, 0, kFieldVerticalRule, kNumberListLines, &kBar, kFormNoEdit),
          form_field(0, 79, kFieldVerticalRule, kNumberListLines, &kBar, kFormNoEdit), form_end()};
}

// The box's table over the lines of `text`: drawn from a const text, edited in a text that may
// change.
template <typename Text>
std::array<FormField, kNumberListLines + 3> box_of(Text& text) {
  return box_table(text, std::make_index_sequence<kNumberListLines>());
}

}  // namespace

void pr_number_list_draw(const NumberListText& text, bool mrin) {
  const char* const* lines = mrin ? kMrinInstructions : kRinInstructions;
  attr_normal();
  for (int i = 0; i < 4; ++i) {
    scr_goto(kInstructionRow + i, kInstructionCol);
    scr_puts(lines[i]);
  }
  const auto box = box_of(text);
  form_draw(kBoxRow, 0, box, nullptr);
}

bool pr_number_list_edit(NumberListText& text) {
  const auto box = box_of(text);
  return form_edit(kBoxRow, 0, box, nullptr, nullptr) == KEY_SAVE;
}

std::string pr_number_list_join(const NumberListText& text) {
  std::string out;
  for (int i = 0; i < kNumberListLines; ++i) {
    const auto& line = text.lines[static_cast<std::size_t>(i)];
    const std::size_t n = ::strnlen(line.data(), kNumberListWidth - 1);
    out.append(line.data(), n);
    if (i + 1 < kNumberListLines && n < kNumberListWidth - 1) out += ' ';
  }
  return out;
}

std::vector<std::uint32_t> pr_number_list_read(const NumberListText& text) {
  std::vector<std::uint32_t> list(kNumberListCapacity);
  list.resize(pr_number_list(pr_number_list_join(text), list.data(), list.size()));
  return list;
}
