/*
 * Converts stored values, such as record numbers, packed dates, events and name numbers, into
 * screen text, and reads typed numbers back. Text builders do the formatting, and thin display
 * functions with the signature (value, width) cast the raw field pointer and write the result at
 * the cursor. field_format_register_types puts those functions in the forms engine's type table,
 * so it must run before a form uses these kinds. The shared state is the configuration flags and
 * the starting numbers start_rin and start_mrin, which are read afresh on each call, so a change
 * shows at the next drawing.
 */
#include "console/field_format.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>

#include "base/bytes.h"
#include "base/config_block.h"
#include "console/form.h"
#include "console/form_hooks.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "store/name_dictionary_screen.h"
#include "store/records.h"
#include "values/date.h"

namespace {

constexpr int kSmallNumberMax = 255;

// The display width of the number kinds: the field width, 1 to 5.
int number_width(int width) { return std::clamp(width, 1, 5); }

// The decimal value of the leading digits of a text; none gives 0.
long leading_number(std::string_view text) {
  // Stops at the first character that is not a digit, so "12a" gives 12. The callers here pass at
  // most five digits, which keeps the sum well inside a long.
  long n = 0;
  for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

// The five-digit number entry at the cursor over `*number`. The number is only replaced when
// the user changed the text, so passing through a field never alters it.
KeyCode long_entry(long* number, int width) {
  // Five digits and the terminator, which is just enough for kLongEntryMax.
  char text[6] = {};
  buf_printf(text, "%-ld", std::min(*number, kLongEntryMax));
  // The size handed to the editor counts the terminator: width 3 gives 4, room for three digits,
  // and widths of 5 and more give 6.
  const int n = std::min(width + 1, 6);
  // Holds the part of the number that the narrow field has room for, since that is what the edited
  // text is compared with. 12345 at width 3 is compared as "123", so leaving "123" in place keeps
  // 12345.
  const std::string shown(text, strnlen(text, static_cast<std::size_t>(std::max(n - 1, 0))));
  const KeyCode key = edit_digits(text, n);
  if (std::string_view(text) != shown) *number = leading_number(text);
  return key;
}

// The starting numbers are at least 1 once loaded; a 0 counts as 1 all the same.
long start_number(std::uint32_t start) { return start >= 1 ? static_cast<long>(start) : 1; }
// Read at each call and not cached, because the starting numbers belong to the data disk in use.
long first_rin() { return start_number(start_rin); }
long first_mrin() { return start_number(start_mrin); }

std::string shifted_text(std::uint16_t record_number, long start) {
  if (record_number == 0) return {};
  // Record 3 with a start of 500 gives 3 + 500 - 1 = 502. The sum is made in long because it can
  // pass the 16-bit range.
  return std::to_string(static_cast<long>(record_number) + start - 1);  // as "%ld"
}

void shifted_text_into(std::uint16_t record_number, long start, std::span<char> out) {
  if (record_number == 0) {
    out[0] = '\0';
    return;
  }
  // The last element of the span is held back for the terminator in both paths below.
  const long number = static_cast<long>(record_number) + start - 1;
  // Straight into the column when it fits (it always does in the lists), else cut to it.
  if (const auto [end, error] = std::to_chars(out.data(), out.data() + out.size() - 1, number);
      error == std::errc{}) {
    *end = '\0';
    return;
  }
  // A failed to_chars leaves its output range unspecified, so the number is formatted again in
  // full and its leading digits are copied. A span of 4 and the number 12345 give "123".
  std::array<char, 24> digits;
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  const std::size_t size = std::min(static_cast<std::size_t>(end - digits.data()), out.size() - 1);
  std::copy_n(digits.data(), size, out.data());
  out[size] = '\0';
}

void shifted_display(const void* value, int width, long start) {
  const int w = number_width(width);
  // A null value counts as record 0, and both show as blanks that overwrite what was on the
  // screen.
  const std::uint16_t record_number = value != nullptr ? get_u16le(bytes_at(value, 2), 0) : 0;
  if (record_number == 0) {
    scr_putn("", w);
    return;
  }
  scr_printf("%-*ld", w, static_cast<long>(record_number) + start - 1);
}

KeyCode shifted_entry(long* value, int width, long start) {
  // Converts to the shown number for editing and back afterwards. With a start of 500, value 3 is
  // edited as 502; typing 510 stores 11, and typing 499 stores 0. An emptied entry reads as 0,
  // which is below any start because start_number gives at least 1, so it stores 0 too.
  long number = *value != 0 ? *value + start - 1 : 0;
  const KeyCode key = long_entry(&number, width);
  *value = number >= start ? number - start + 1 : 0;
  return key;
}

// The date module behind the forms engine's date hooks. Event dates (kind 5, and every date
// shown with its second year) are four bytes, the others three.
std::string date_text_of(const std::uint8_t* packed, int size, bool with_alt_year) {
  return date_format(std::span<const std::uint8_t>(packed, with_alt_year ? 4 : 3), size,
                     with_alt_year);
}

std::string date_parse_into(std::string_view text, std::uint8_t* out, int kind) {
  return date_parse(text, std::span<std::uint8_t>(out, kind == kDateKindEvent ? 4 : 3), kind);
}

// The suffix names carry when the configuration asks for numbers on names: the RIN ("-%ld",
// written into `digits`), or the ID number without its trailing blanks ("-%s", into `text`) when
// ID numbers are chosen instead.
std::string_view name_suffix(const IndividualRecord& r, RecordNumber number,
                             std::array<char, 24>& digits, std::string& text) {
  // The view returned points into the caller's `digits` or `text`, so both must outlive it.
  // Without a record there is no suffix, whatever the flags say.
  if (number == kNoRecord) return {};
  // Tested before the RIN flag, so the ID number wins when both are set.
  if (config().flag(cfg::kPrintIdNumbers)) {
    std::string id = r.id_number();
    while (!id.empty() && id.back() == ' ') id.pop_back();
    text = str_printf("-%s", id);
    return text;
  }
  if (config().flag(cfg::kPrintRins)) {
    // The dash takes the first place and the digits follow it. A 64-bit long needs at most 20
    // characters, so 24 are enough.
    digits[0] = '-';
    const auto end = std::to_chars(digits.data() + 1, digits.data() + digits.size(),
                                   static_cast<long>(number) + first_rin() - 1)
                         .ptr;
    return std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()));
  }
  return {};
}

// A negative width becomes 0 before the cast, which would otherwise turn it into a huge size.
std::size_t row_width(int width) { return static_cast<std::size_t>(std::max(width, 0)); }

// Shows two rows at the cursor, the second one row below the first, each over `width` cells.
void show_two_rows(const TwoRows& rows, int width) {
  // The position is read before the first write moves the cursor, so that the second row starts in
  // the same column.
  const int row = scr_row();
  const int col = scr_col();
  scr_putn(rows.first, width);
  scr_goto(row + 1, col);
  scr_putn(rows.second, width);
}

EventData event_at(const void* value) {
  return event_decode(
      std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(value), event_layout::kSize),
      0);
}

// Indexed by the qualifier of a packed date, so the order of the words must follow the qualifier
// codes.
constexpr std::string_view kQualifierWords[] = {"", "AFTER", "BEFORE", "ABOUT"};

}  // namespace

std::string rin_text(std::uint16_t record_number) {
  return shifted_text(record_number, first_rin());
}

std::string mrin_text(std::uint16_t record_number) {
  return shifted_text(record_number, first_mrin());
}

void rin_text_into(std::uint16_t record_number, std::span<char> out) {
  shifted_text_into(record_number, first_rin(), out);
}

void mrin_text_into(std::uint16_t record_number, std::span<char> out) {
  shifted_text_into(record_number, first_mrin(), out);
}

KeyCode rin_entry(long* value, int width) { return shifted_entry(value, width, first_rin()); }

KeyCode mrin_entry(long* value, int width) { return shifted_entry(value, width, first_mrin()); }

void long_display(const void* value, int width) {
  const int w = number_width(width);
  const long v = value != nullptr ? get_i32le(bytes_at(value, 4), 0) : 0;
  if (v == 0) {
    scr_putn("", w);
    return;
  }
  // Only the upper end is limited; a negative number is shown as it is.
  scr_printf("%-*ld", w, std::min(v, kLongEntryMax));
}

KeyCode long_edit(void* value, int width) {
  // The field's position is kept because editing moves the cursor, and the value is redrawn from
  // there.
  const int row = scr_row();
  const int col = scr_col();
  long number = get_i32le(bytes_at(value, 4), 0);
  const KeyCode key = long_entry(&number, width);
  // The number is either the stored 32-bit value or at most five typed digits, so the cast loses
  // nothing. A stored 123456 is shown as 99999 and, if left alone, is written back as 123456.
  put_i32le(bytes_at(value, 4), 0, static_cast<std::int32_t>(number));
  scr_goto(row, col);
  long_display(value, width);
  return key;
}

void small_number_display(const void* value, int width) {
  // Unlike the other number kinds, this one shows a 0 as the digit, and a null value looks the
  // same.
  const int v = value != nullptr ? *static_cast<const std::uint8_t*>(value) : 0;
  scr_printf("%-*d", number_width(width), v);
}

KeyCode small_number_edit(void* value, int width) {
  const int row = scr_row();
  const int col = scr_col();
  auto* byte = static_cast<std::uint8_t*>(value);
  // Three digits and the terminator, enough for any byte.
  char text[4] = {};
  buf_printf(text, "%d", *byte);
  const std::string shown(text);
  const KeyCode key = edit_digits(text, 4);
  // The stored byte is touched only when the text differs from what was put in.
  if (std::string_view(text) != shown) {
    // Three digits reach 999 but the value is a byte: larger numbers stop at 255.
    long number = leading_number(text);
    if (number > kSmallNumberMax) {
      number = kSmallNumberMax;
      scr_beep();
    }
    *byte = static_cast<std::uint8_t>(number);
  }
  // Redrawn from the stored byte, so a typed 300 turns into 255 on the screen.
  scr_goto(row, col);
  small_number_display(value, width);
  return key;
}

void rin_display(const void* value, int width) { shifted_display(value, width, first_rin()); }

void mrin_display(const void* value, int width) { shifted_display(value, width, first_mrin()); }

std::string marriage_summary_text(const std::uint8_t* summary, int width) {
  const std::uint16_t record_number = get_u16le(bytes_at(summary, 2), 0);
  if (record_number == 0) return {};
  // The flag for RINs also decides whether the MRIN is shown.
  const bool show_mrin = config().flag(cfg::kPrintRins);
  const bool divorced = summary[kSummaryDivorcedOffset] == 'Y';
  int date_width = width;
  // The 10 columns are 5 for "   --" and 5 for the digits, and the 5 below are for "(div)". At
  // width 30 a divorced couple with MRINs shown has 15 columns left for the date.
  if (show_mrin) date_width -= 10;
  if (divorced) date_width -= 5;
  date_width = std::max(date_width, 0);
  std::string text = form_date_text(summary + kSummaryDateOffset, date_width + 1, true);
  // Cut here as well, so that a longer date text cannot push the mark and the MRIN to the right.
  if (static_cast<int>(text.size()) > date_width) text.resize(static_cast<std::size_t>(date_width));
  if (divorced) text = str_printf("%s(div)", text);
  if (show_mrin) {
    text = str_printf("%s   --%ld", text, static_cast<long>(record_number) + first_mrin() - 1);
  }
  return text;
}

void marriage_summary_display(const void* value, int width) {
  const std::string text =
      value != nullptr ? marriage_summary_text(static_cast<const std::uint8_t*>(value), width)
                       : std::string();
  scr_putn(text, width);
}

// Indexed by style, each row in the member order of FrameChars. draw_frame clears styles 0 to 5
// differently from 6 and 7, so the order of the rows matters.
const std::array<FrameChars, kFrameStyles> kFrameChars = {{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {196, 179, 218, 191, 192, 217},
    {205, 186, 201, 187, 200, 188},
    {176, 176, 176, 176, 176, 176},
    {177, 177, 177, 177, 177, 177},
    {178, 178, 178, 178, 178, 178},
    {'-', '|', '+', '+', '+', '+'},
    {'_', '|', ' ', ' ', '|', '|'},
}};

void draw_frame(int style, int top, int left, int bottom, int right, bool clear) {
  // frame_display passes a field width as the style, so the range is checked before it indexes the
  // table.
  if (style < 0 || style >= kFrameStyles) return;
  const FrameChars& f = kFrameChars[static_cast<std::size_t>(style)];
  // The cells between the two corners: left 2 and right 11 leave 8. Corners closer together give 0
  // instead of a negative repeat count.
  const int inner_width = std::max(right - left - 1, 0);
  const int inner_height = bottom - top - 1;
  // A frame without an inside has nothing to clear, and the window corners computed below would
  // cross.
  if (clear && inner_width > 0 && inner_height > 0) {
    if (style <= 5) {
      scr_scroll_up(0, top + 1, left + 1, bottom - 1, right - 1);
    } else {
      for (int r = top + 1; r < bottom; ++r) {
        scr_goto(r, left + 1);
        scr_repeat(' ', inner_width);
      }
    }
  }
  scr_goto(top, left);
  scr_putc(f.top_left);
  scr_repeat(f.horizontal, inner_width);
  scr_putc(f.top_right);
  for (int r = top + 1; r < bottom; ++r) {
    scr_goto(r, right);
    scr_putc(f.vertical);
  }
  // This corner is drawn first; the bottom row is completed at the end, from the left corner up to
  // the cell before it.
  scr_goto(bottom, right);
  scr_putc(f.bottom_right);
  for (int r = top + 1; r < bottom; ++r) {
    scr_goto(r, left);
    scr_putc(f.vertical);
  }
  scr_goto(bottom, left);
  scr_putc(f.bottom_left);
  scr_repeat(f.horizontal, inner_width);
}

void frame_display(const void* value, int width) {
  if (value == nullptr) return;
  const std::uint16_t size = get_u16le(bytes_at(value, 2), 0);
  // A value of 0x0A28 means height 10 and width 40. Drawn from row 4, column 2, its last row is 4
  // + 10 - 1 = 13 and its last column is 2 + 40 - 1 = 41.
  const int height = size >> 8;
  const int frame_width = size & 0xFF;
  if (height < 1 || frame_width < 1) return;
  const int top = scr_row();
  const int left = scr_col();
  draw_frame(width, top, left, top + height - 1, left + frame_width - 1, false);
}

ListNameText list_name_text(const IndividualRecord& r, RecordNumber number, int width) {
  // The order here is the order of the parts in the list name, and the table and the priorities
  // below rely on it.
  const std::array<std::uint16_t, 5> numbers = {r.surname(), r.given1(), r.given2(), r.given3(),
                                                r.title()};
  std::array<std::string_view, 5> texts;
  // A text that cannot be read stays empty.
  const bool complete = name_person_text_views(texts, numbers);
  // Each part carries the separator that follows it: a comma after the surname, blanks between the
  // others and none after the title.
  const std::array<NamePart, 5> table = {
      {{texts[0], ','}, {texts[1], ' '}, {texts[2], ' '}, {texts[3], ' '}, {texts[4], 0}}};
  constexpr std::array<std::uint8_t, 5> kListNamePriority = {1, 2, 3, 4, 5};
  // These two hold the characters of the suffix, so they must live until the name has been built.
  std::array<char, 24> digits;
  std::string id;
  const std::string_view suffix = name_suffix(r, number, digits, id);
  ListNameText name;
  name.complete = complete;
  // Most names fit whole: every part is ranked, so nothing is shortened.
  const std::size_t whole = name_whole_length(table, suffix);
  // Two limits apply: the field width, and the 96 characters held in place. When either is
  // exceeded, the next branch shortens the name, still in place as long as the upper bound of the
  // result fits. Only when that bound is too large does the text go on the heap.
  if (whole <= static_cast<std::size_t>(std::max(width, 0)) && whole <= name.chars.size()) {
    name.size = name_join_whole(name.chars.data(), table, suffix);
  } else if (name_format_bound(width, table.size(), suffix.size()) <= name.chars.size()) {
    name.size = name_format_into(name.chars.data(), width, kListNamePriority, table, suffix);
  } else {
    // on_heap must be set together with heap, because view() chooses its source by it.
    name.heap = name_format(width, kListNamePriority, table, suffix);
    name.on_heap = true;
  }
  // view() computes its pointer at each call, so a returned or copied name never refers to this
  // local one.
  return name;
}

std::string list_name(const IndividualBuffer& buffer, int width) {
  // Copies the characters, because the ListNameText they are viewed in ends with this statement.
  return std::string(list_name_text(buffer.record, buffer.number, width).view());
}

std::string list_name_of_entry(std::span<const std::uint8_t> entry, int width) {
  // The entry is unpacked into a buffer so that index entries and loaded individuals go through
  // the same formatting.
  IndividualBuffer buffer;
  buffer.number = get_u16le(entry, 0);
  buffer.record.set_surname(get_u16le(entry, 2));
  buffer.record.set_given1(get_u16le(entry, 4));
  buffer.record.set_given2(get_u16le(entry, 6));
  buffer.record.set_given3(get_u16le(entry, 8));
  buffer.record.set_title(get_u16le(entry, 10));
  return list_name(buffer, width);
}

void list_name_display(const void* value, int width) {
  if (value == nullptr) {
    scr_putn("", width);
    return;
  }
  scr_putn(list_name(*static_cast<const IndividualBuffer*>(value), width), width);
}

std::string dashed_name_text(const IndividualBuffer& buffer, int width) {
  std::string text = person_name(buffer, width);
  // "John Smith" at width 15 gets five dashes. A name that already fills the width gets none.
  if (text.size() < row_width(width)) text.resize(row_width(width), '-');
  return text;
}

void dashed_name_display(const void* value, int width) {
  // A missing value gives blanks; dashes appear only where there is a buffer, even an empty one.
  if (value == nullptr) {
    scr_putn("", width);
    return;
  }
  scr_putn(dashed_name_text(*static_cast<const IndividualBuffer*>(value), width), width);
}

TwoRows wrap_two_rows(std::string_view text, int width) {
  const std::size_t w = row_width(width);
  if (text.size() <= w) return {std::string(text), {}};
  std::size_t first_end = w;  // the first row is text[0, first_end)
  std::size_t second_start = w;
  // The search includes index w, because a blank there is dropped and takes no room: "abcd efgh"
  // at width 4 breaks into "abcd" and "efgh". The index exists, as the text is longer than w.
  const std::size_t blank = text.rfind(' ', w);
  // A blank at index 0 would leave the first row empty, so it does not count.
  if (blank != std::string_view::npos && blank > 0) {
    first_end = blank;
    second_start = blank + 1;
  } else if (w > 0) {
    // A comma stays on the first row, so it must lie within the first w characters. In
    // "Boston,Suffolk,Massachusetts,USA" at width 20 the last such comma is at index 14, and the
    // first row takes 15 characters.
    const std::size_t comma = text.rfind(',', w - 1);
    if (comma != std::string_view::npos) first_end = second_start = comma + 1;
  }
  return {std::string(text.substr(0, first_end)), std::string(text.substr(second_start, w))};
}

TwoRows place_two_rows(const EventData& event, int width) {
  return wrap_two_rows(place_text(event, 2 * std::max(width, 0)), width);
}

void place_two_rows_display(const void* value, int width) {
  // A null value gives two empty rows, so both rows of the field are still overwritten.
  show_two_rows(value != nullptr ? place_two_rows(event_at(value), width) : TwoRows{}, width);
}

TwoRows place_line_rows(const EventData& event) {
  const std::string text = place_text(event, kPlaceLineMax);
  constexpr auto kFirst = static_cast<std::size_t>(kPlaceLineFirstRow);
  if (text.size() <= kFirst) return {text, {}};
  // Only commas are considered here, not blanks, and neither row is cut. The search starts at
  // index 32 so that the comma itself is among the first 33 characters.
  const std::size_t comma = text.rfind(',', kFirst - 1);
  const std::size_t split = comma != std::string::npos ? comma + 1 : kFirst;
  return {text.substr(0, split), text.substr(split)};
}

void place_line_display(const void* value, int width) {
  show_two_rows(value != nullptr ? place_line_rows(event_at(value)) : TwoRows{}, width);
}

TwoRows date_two_rows(std::span<const std::uint8_t> date, int width) {
  if (date_is_empty(date)) return {};
  const std::size_t w = row_width(width);
  DateParts parts = date_unpack(date);
  // A date with a status, such as SEENOTES, is given no qualifier, so its second row stays empty.
  const std::uint8_t qualifier = date_status(date) != 0 ? kQualifierNone : parts.qualifier;
  // The first row is the date without its qualifier, as wide as a day, month and year take.
  parts.qualifier = kQualifierNone;
  // Packed again without the qualifier, so that date_format leaves it out; the final false keeps
  // the second year out too. Both go on the second row.
  const PackedDate plain = date_pack(parts);
  std::string first = date_format(plain, std::clamp(width, 0, 15) + 1, false);
  // The mask keeps the index within the four words.
  std::string second(kQualifierWords[qualifier & 3]);
  const int offset = date_alt_year_offset(date);
  // The second year is stored as an offset from the first: year 1750 with offset 1 gives "/1751",
  // and after a qualifier "BEFORE /1751". A date without a year or without an offset has none.
  if (parts.year != 0 && offset != 0 && date_status(date) == 0) {
    if (!second.empty()) second += ' ';
    second += str_printf("/%d", parts.year + offset);
  }
  if (first.size() > w) first.resize(w);
  // The word and the year were joined without regard to the width, so they are limited here.
  if (second.size() > w) second.resize(w);
  return {first, second};
}

void date_two_rows_display(const void* value, int width) {
  show_two_rows(value != nullptr ? date_two_rows(std::span<const std::uint8_t>(
                                                     static_cast<const std::uint8_t*>(value), 4),
                                                 width)
                                 : TwoRows{},
                width);
}

std::string event_date_text(const EventData& event, int width) {
  // Gathers the three date bytes and the second-year byte into the four-byte form that date_format
  // reads.
  const std::array<std::uint8_t, 4> d = {event.date[0], event.date[1], event.date[2],
                                         event.alt_year_offset};
  return date_format(d, width + 1, true);
}

std::string ordinance_date_text(const OrdinanceData& ordinance, int width) {
  return date_format(ordinance.date, width + 1, false);
}

std::string marked_date_text(const EventData& event, int width, std::string_view mark) {
  const int date_width = std::max(width - 5, 0);
  std::string text = event_date_text(event, date_width);
  // Padding the date to its full room lines the marks up in one column: at width 16 the mark
  // starts after 11 characters. Below width 5 the date disappears and the mark stays whole.
  text.resize(static_cast<std::size_t>(date_width), ' ');
  return text + std::string(mark);
}

std::string marriage_date_text(const EventData& event, bool divorced, int width) {
  return divorced ? marked_date_text(event, width, "(div)") : event_date_text(event, width);
}

namespace {

void family_column_display(const void* value, int width, int first) {
  if (value == nullptr) return;
  const auto& columns = *static_cast<const FamilyColumns*>(value);
  const int row = scr_row();
  const int col = scr_col();
  for (int i = 0; i < kFamilyColumnChildren; ++i) {
    // The index of the child in the whole family. The second column passes 15 as `first`, so its
    // top row is index 15, shown as number 16.
    const int n = first + i;
    scr_goto(row + i, col);
    // The array size is checked beside the count, so a count above 30 never reads past the
    // children.
    if (n >= columns.count || n >= static_cast<int>(columns.children.size())) {
      // Blanks the three cells of the number as well as the name.
      scr_putn("", 3 + width);
      continue;
    }
    scr_printf("%2d-", n + 1);
    scr_putn(person_name(columns.children[static_cast<std::size_t>(n)], width), width);
  }
}

}  // namespace

void family_column1_display(const void* value, int width) {
  family_column_display(value, width, 0);
}

void family_column2_display(const void* value, int width) {
  family_column_display(value, width, kFamilyColumnChildren);
}

void field_format_register_types() {
  // The hooks let the forms engine format and parse dates through the two adapters above.
  form_set_date_hooks(&date_text_of, &date_parse_into);
  field_type_register(kFieldDashedName, &dashed_name_display, nullptr);
  field_type_register(kFieldMarriageSummary, &marriage_summary_display, nullptr);
  field_type_register(kFieldPlaceWrapped, &place_two_rows_display, nullptr);
  field_type_register(kFieldPlaceLine, &place_line_display, nullptr);
  field_type_register(kFieldDateTwoRows, &date_two_rows_display, nullptr);
  field_type_register(kFieldListName, &list_name_display, nullptr);
  field_type_register(kFieldRin, &rin_display, nullptr);
  field_type_register(kFieldMrin, &mrin_display, nullptr);
  // Only this kind and the small number get an entry function. rin_entry and mrin_entry work on a
  // long and are not registered here.
  field_type_register(kFieldLong, &long_display, &long_edit);
  field_type_register(kFieldFamilySummary1, &family_column1_display, nullptr);
  field_type_register(kFieldFamilySummary2, &family_column2_display, nullptr);
  field_type_register(kFieldFrame, &frame_display, nullptr);
  field_type_register(kFieldSmallNumber, &small_number_display, &small_number_edit);
}
