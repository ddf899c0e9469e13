#include "print/page_control.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "print/page_image.h"
#include "print/print_destination.h"
#include "testing/print_test_fixture.h"

namespace {

// One report line: a 30-character text from the record.
constexpr FormField kLine[] = {
    form_record_field(0, 0, kFieldText, 30, 0),
    form_end(),
};
// A block of two lines.
constexpr FormField kTwoLines[] = {
    form_record_field(0, 0, kFieldText, 30, 0),
    form_record_field(1, 4, kFieldText, 30, 0),
    form_end(),
};

struct Entry {
  char text[31] = {};
  explicit Entry(const std::string& s) { std::strncpy(text, s.c_str(), sizeof text - 1); }
};

// The pages of a print file, split at the page length.
std::vector<std::string> pages_of(const std::string& bytes, int length) {
  std::vector<std::string> pages;
  std::istringstream in(bytes);
  std::string line;
  std::string page;
  int n = 0;
  while (std::getline(in, line)) {
    page += line + "\n";
    if (++n == length) {
      pages.push_back(page);
      page.clear();
      n = 0;
    }
  }
  if (!page.empty()) pages.push_back(page);
  return pages;
}

}  // namespace

class PageControlTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    pr_page_control_reset();
    ::setenv("QLN_TODAY", "2024-03-05", 1);
    print_mask = 127;
    line_chars = LineChars{'=', '-', '|'};
  }
};

TEST_F(PageControlTest, HeadingWithAllTextsTakesRowsZeroToEight) {
  ASSERT_TRUE(pr_size(66, 80));
  ASSERT_TRUE(
      pr_start("SMITH FAMILY", "NAME SORTED LIST", "Name      RIN", "          Birth", 1, 1));
  const PageImage& p = page_image();
  EXPECT_EQ(p.row_text(0), "");
  EXPECT_EQ(p.row_text(1), std::string(34, ' ') + "SMITH FAMILY");
  EXPECT_EQ(p.row_text(2), std::string(32, ' ') + "NAME SORTED LIST");
  EXPECT_EQ(p.row_text(3), "");
  EXPECT_EQ(p.row_text(4), "5 MAR 2024" + std::string(62, ' ') + "Page 1");
  EXPECT_EQ(p.row_text(5), std::string(80, '='));
  EXPECT_EQ(p.row_text(6), "Name      RIN");
  EXPECT_EQ(p.row_text(7), "          Birth");
  EXPECT_EQ(p.row_text(8), std::string(80, '-'));
  EXPECT_EQ(pr_current_line(), 10);  // the first entry goes on row 9
  EXPECT_EQ(pr_page_number(), 1);
  EXPECT_FALSE(pr_composing());
}

TEST_F(PageControlTest, HeadingVariants) {
  ASSERT_TRUE(pr_size(20, 40));
  // Without a title: no date and page line, but the subtitle, the blank row and the rule.
  ASSERT_TRUE(pr_start(std::nullopt, "SUBTITLE", "", "", 1, 1));
  EXPECT_EQ(page_image().to_text().substr(0, 69),
            "\n" + std::string(16, ' ') + "SUBTITLE\n\n" + std::string(40, '-') + "\n\n");
  EXPECT_EQ(pr_current_line(), 5);
  // A title alone: the date and page line follows the blank row.
  // Page numbers above 999 show as 999; with the count known, "of" and the total.
  struct Case {
    int first_page;
    int total;  // 0: not known
    std::string text;
  };
  const Case cases[] = {
      {7, 0, "Page 7  "},
      {999, 0, "Page 999"},
      {1000, 0, "Page 999"},
      {3, 12, "Page 3   of 12 "},
      {1500, 2000, "Page 999 of 999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.total != 0) {
      pr_set_page_count(c.total);
    } else {
      pr_clear_page_count();
    }
    ASSERT_TRUE(pr_start("T", "", "", "", 1, c.first_page));
    std::string row(page_image().cells.begin() + 3 * 40, page_image().cells.begin() + 4 * 40);
    EXPECT_EQ(row.substr(40 - c.text.size()), c.text);
  }
  pr_clear_page_count();
  // A heading from a later line keeps what is above it.
  ASSERT_TRUE(pr_start(std::nullopt, "FIRST", "", "", 1, 1));
  pr_header(8);
  EXPECT_EQ(page_image().row_text(1), std::string(17, ' ') + "FIRST");
  EXPECT_EQ(page_image().row_text(8), std::string(17, ' ') + "FIRST");
  EXPECT_EQ(pr_current_line(), 12);
}

// A 66-line page takes blocks up to line 62: a block of 5 at line 58 starts a new page. The
// last page ends with a double rule right below its last entry, the others with a single rule
// or none when filled to the reserve.
TEST_F(PageControlTest, PageBreaksAndClosingRules) {
  print_to_disk("list.prn");
  ASSERT_TRUE(pr_size(66, 40));
  ASSERT_TRUE(pr_begin());
  ASSERT_TRUE(pr_start(std::nullopt, "LIST", "", "", 1, 1));  // entries from line 5
  Entry e("entry");
  for (int i = 5; i < 58; ++i) ASSERT_TRUE(pr_lines(1, &e, kLine));
  ASSERT_EQ(pr_current_line(), 58);
  Entry b("block");
  ASSERT_TRUE(pr_lines(5, &b, kTwoLines));  // 58 + 5 > 62: on the next page
  EXPECT_EQ(pr_page_number(), 2);
  EXPECT_EQ(pr_current_line(), 10);
  ASSERT_TRUE(pr_lines(1, &e, kLine));
  ASSERT_TRUE(pr_finish(true));
  pr_close_file();
  const std::vector<std::string> pages = pages_of(read_file(dir_ + "list.prn"), 66);
  ASSERT_EQ(pages.size(), 2u);
  std::istringstream first(pages[0]);
  std::vector<std::string> rows;
  for (std::string line; std::getline(first, line);) rows.push_back(line);
  EXPECT_EQ(rows[56], "entry\r");
  EXPECT_EQ(rows[57], std::string(40, '-') + "\r");  // row 57: the single rule after line 57
  EXPECT_EQ(rows[58], " \r");
  std::istringstream second(pages[1]);
  rows.clear();
  for (std::string line; std::getline(second, line);) rows.push_back(line);
  EXPECT_EQ(rows[4], "block\r");
  EXPECT_EQ(rows[5], "    block\r");
  EXPECT_EQ(rows[9], "entry\r");
  EXPECT_EQ(rows[10], std::string(40, '=') + "\r");
  EXPECT_EQ(rows[65], " \r");
}

TEST_F(PageControlTest, NoRuleWhenThePageIsFilledToTheReserve) {
  print_to_disk("full.prn");
  ASSERT_TRUE(pr_size(12, 20));
  ASSERT_TRUE(pr_start(std::nullopt, "", "", "", 1, 1));  // blank row, blank row, rule: line 4
  Entry e("x");
  for (int i = 4; i < 8; ++i) ASSERT_TRUE(pr_lines(1, &e, kLine));  // 8 + 1 > 12 - 4 would not fit
  ASSERT_EQ(pr_current_line(), 8);
  ASSERT_TRUE(pr_finish(true));
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "full.prn"), " \r\n \r\n" + std::string(20, '-') +
                                              "\r\nx\r\nx\r\nx\r\nx\r\n \r\n \r\n \r\n \r\n \r\n");
}

TEST_F(PageControlTest, EmptyReportSendsNothing) {
  print_to_disk("empty.prn");
  ASSERT_TRUE(pr_size(66, 80));
  ASSERT_TRUE(pr_start("T", "S", "", "", 1, 1));
  user_->answer({"ENTER"});
  EXPECT_FALSE(pr_finish(true));
  EXPECT_EQ(user_->waits.back(), "There is no information to print. Press <Return>");
  pr_close_file();
  EXPECT_EQ(read_file(dir_ + "empty.prn"), "");
  // Started below line 1 the check does not apply.
  print_to_disk("later.prn");
  ASSERT_TRUE(pr_start(std::nullopt, "S", "", "", 20, 1));
  EXPECT_TRUE(pr_finish(true));
}

namespace {

// The bytes of a report line, to be drawn from a copy of exactly that size (so that reading
// past its ends is caught).
template <typename T>
std::string bytes_of(const T& line) {
  std::string bytes(sizeof line, '\0');
  std::memcpy(bytes.data(), &line, sizeof line);
  return bytes;
}

// The same bytes with `text` (any bytes, terminator included or not) at `offset`.
std::string with_bytes(std::string bytes, std::size_t offset, std::string_view text) {
  bytes.replace(offset, text.size(), text);
  return bytes;
}

struct DrawnPage {
  std::vector<std::uint8_t> cells, bold;
  int row, col;
};

// Draws a block with the record `record` (none: nullptr) on a page of 12 rows that already
// holds characters and bold marks: by the forms engine, or as a report's lines.
DrawnPage draw_block(std::span<const FormField> table, const std::string* record, bool skip_empty,
                     int columns, bool engine) {
  EXPECT_TRUE(pr_size(12, columns));
  PageImage& page = page_image();
  for (std::size_t i = 0; i < page.cells.size(); ++i) {
    page.cells[i] = static_cast<std::uint8_t>('a' + i % 26);
    page.bold[i] = static_cast<std::uint8_t>(i % 3 == 0);
  }
  std::unique_ptr<char[]> copy;
  if (record != nullptr) {
    copy = std::make_unique<char[]>(record->size());
    std::memcpy(copy.get(), record->data(), record->size());
  }
  scr_skip_empty = skip_empty;
  if (engine) {
    ScopedComposition composing;
    form_draw(2, 0, table, copy.get());
  } else {
    pr_set_current_line(3);
    EXPECT_TRUE(pr_lines(2, copy.get(), table));
  }
  scr_skip_empty = false;
  return DrawnPage{page.cells, page.bold, page.row, page.col};
}

void expect_drawn_as_by_engine(std::span<const FormField> table, const std::string* record,
                               bool skip_empty = false, int columns = 20) {
  const DrawnPage want = draw_block(table, record, skip_empty, columns, true);
  const DrawnPage got = draw_block(table, record, skip_empty, columns, false);
  EXPECT_EQ(std::string(got.cells.begin(), got.cells.end()),
            std::string(want.cells.begin(), want.cells.end()));
  EXPECT_EQ(got.bold, want.bold);
  EXPECT_EQ(got.row, want.row);
  EXPECT_EQ(got.col, want.col);
}

}  // namespace

// A block of text fields goes into the page without the forms engine, its texts read a word at
// a time where they lie within their record; every cell, bold mark and the position it leaves
// must be what form_draw would have made of the same block.
TEST_F(PageControlTest, TextBlocksStoreWhatTheFormsEngineDraws) {
  struct Line {
    char a[9];
    char b[6];
    char c[3];  // the end of the record: its word is read from before it
  };
  constexpr FormField kPlain[] = {form_text_member<&Line::a>(0, 0),
                                  form_text_member<&Line::b>(0, 10),
                                  form_text_member<&Line::c>(1, 17),  // ends in the last column
                                  form_end()};
  constexpr FormField kPastTheEdge[] = {form_text_member<&Line::a>(0, 15), form_end()};
  // A text of its own, shorter than its field: read no further than its terminator.
  static constexpr char kShort[] = "short";
  constexpr FormField kOwnText[] = {form_field(0, 3, kFieldText, 14, kShort),
                                    form_text_member<&Line::b>(1, 0), form_end()};
  constexpr FormField kBold[] = {form_text_member<&Line::a>(0, 2, kFormBold),
                                 form_text_member<&Line::b>(0, 12), form_end()};
  // Plain fields before and after one the forms engine must draw.
  constexpr FormField kMixed[] = {form_text_member<&Line::a>(0, 0),
                                  form_text_member<&Line::b>(0, 10, kFormBold),
                                  form_text_member<&Line::c>(1, 4), form_end()};
  // Fields of 8 and more around a multiple of the word, the last one ending its record.
  struct Long {
    char sixteen[17];
    char nine[10];
    char nineteen[20];
    char one[2];
  };
  constexpr FormField kLong[] = {
      form_text_member<&Long::sixteen>(0, 0), form_text_member<&Long::one>(0, 17),
      form_text_member<&Long::nine>(1, 0), form_text_member<&Long::nineteen>(2, 1), form_end()};
  // A record shorter than a word: its texts are read byte by byte.
  struct Tiny {
    char a[3];
    char b[2];
  };
  constexpr FormField kTiny[] = {form_text_member<&Tiny::a>(0, 1), form_text_member<&Tiny::b>(0, 5),
                                 form_end()};
  // A text at an offset into the record, over the whole width: read up to the field's end.
  constexpr FormField kAtOffset[] = {form_record_field(0, 2, kFieldTextFull, 6, 3),
                                     form_record_field(1, 0, kFieldText, 4, 15), form_end()};

  struct Case {
    const char* name;
    std::span<const FormField> table;
    std::string record;
    bool skip_empty = false;
    bool no_record = false;
  };
  const std::string full_long =
      bytes_of(Long{"ABCDEFGHIJKLMNOP", "123456789", "abcdefghijklmnopqrs", "Z"});
  const Case cases[] = {
      {"plain", kPlain, bytes_of(Line{"SMITH", "12", "x"})},
      {"full widths", kPlain, bytes_of(Line{"ABCDEFGH", "12345", "yz"})},
      {"empty texts filled", kPlain, bytes_of(Line{"", "", ""})},
      {"empty texts skipped", kPlain, bytes_of(Line{"", "b", ""}), true},
      {"a line feed moves", kPlain, bytes_of(Line{"AB\nCD", "\r9", "\b"})},
      {"other control characters take cells", kPlain, bytes_of(Line{"x\001y\nz", "\007ab", "\t"})},
      {"control characters after the terminator", kPlain,
       with_bytes(with_bytes(bytes_of(Line{}), 0, std::string("ab\0\n\r\b\001", 7)), 9,
                  std::string("1\0\n", 3))},
      {"texts without a terminator", kPlain, std::string(sizeof(Line), 'T')},
      {"characters of 128 and above", kPlain, bytes_of(Line{"\xc3\xa9t\xe9", "\x80\xff", "\x8d"})},
      {"past the page edge", kPastTheEdge, bytes_of(Line{"LONGNAME", "", ""})},
      {"bold field", kBold, bytes_of(Line{"BOLD", "not", ""})},
      {"a bold field between plain ones", kMixed, bytes_of(Line{"ab", "BOLD", "c"})},
      {"a moving text between plain ones", kMixed, bytes_of(Line{"ab\ncd", "x", "c"})},
      {"a text of its own", kOwnText, bytes_of(Line{"", "b\rc", ""})},
      {"no record", kPlain, {}, false, true},
      {"a text of its own without a record", kOwnText, {}, false, true},
      {"long fields full", kLong, full_long},
      {"long fields ending at a word", kLong,
       bytes_of(Long{"ABCDEFGH", "12345678", "abcdefghijklmnop", ""})},
      {"long fields ending a byte past a word", kLong,
       bytes_of(Long{"ABCDEFGHI", "1", "abcdefghijklmnopq", "Z"})},
      {"long fields ending a byte before a word", kLong,
       bytes_of(Long{"ABCDEFGHIJKLMNO", "1234567", "abcdefg", "Z"})},
      {"long fields empty", kLong, bytes_of(Long{})},
      {"long fields empty skipped", kLong, bytes_of(Long{"", "9", "", ""}), true},
      {"a control character in the last word", kLong,
       with_bytes(with_bytes(full_long, 14, "\t"), 27 + 17, "\n")},
      {"a control character at the start", kLong,
       with_bytes(with_bytes(full_long, 0, "\b"), 17, "\r")},
      {"a record shorter than a word", kTiny, bytes_of(Tiny{"ab", "c"})},
      {"a record shorter than a word, controls", kTiny, bytes_of(Tiny{"\na", "\t"})},
      {"a record shorter than a word, unterminated", kTiny, std::string(sizeof(Tiny), 'q')},
      {"texts at offsets", kAtOffset, std::string("0123456789ABCDEFGHIJ")},
      {"texts at offsets, short", kAtOffset,
       with_bytes(std::string(20, 'x'), 5, std::string(1, '\0'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_drawn_as_by_engine(c.table, c.no_record ? nullptr : &c.record, c.skip_empty);
  }
}

// A table is judged once and its judgement kept for a table of the same bytes: a table that
// changes in place, or a table drawn first without a record, is drawn as it stands now.
TEST_F(PageControlTest, TextBlocksFollowTheirTableAsItStandsNow) {
  struct Line {
    char a[9];
    char b[6];
  };
  const std::string record = bytes_of(Line{"SMITH", "12"});
  FormField table[] = {form_text_member<&Line::a>(0, 0), form_text_member<&Line::b>(1, 10),
                       form_end()};
  expect_drawn_as_by_engine(table, nullptr);
  expect_drawn_as_by_engine(table, &record);
  expect_drawn_as_by_engine(table, &record, false, 31);  // a page of another width
  expect_drawn_as_by_engine(table, &record, false, 15);  // too narrow: the forms engine draws
  table[1].col = 3;
  expect_drawn_as_by_engine(table, &record);
  table[0].flags |= kFormBold;
  expect_drawn_as_by_engine(table, &record);
  table[0] = form_record_field(1, 2, kFieldText, 4, 10);
  expect_drawn_as_by_engine(table, &record);
  table[1] = form_end();
  expect_drawn_as_by_engine(table, &record);
  // More tables than are kept, one after the other.
  FormField others[6][2];
  for (int i = 0; i < 6; ++i) {
    others[i][0] = form_record_field(i % 2, i, kFieldText, 3 + i, 0);
    others[i][1] = form_end();
  }
  for (int round = 0; round < 2; ++round) {
    for (const auto& other : others) expect_drawn_as_by_engine(other, &record);
  }
}

TEST_F(PageControlTest, PaperQuestion) {
  struct Case {
    char forms_type;
    std::vector<std::string> answers;
    bool go_on;
    char paper;
    std::vector<std::string> waits;
  };
  const std::string question = "Single sheet feed, continuous form, or quit? (S, C, or Q)";
  const std::string adjust = "Please adjust paper to print at the top of the page. Press <Return>";
  const Case cases[] = {
      {'C', {}, true, 'C', {}},
      {'S', {}, true, 'S', {}},
      {'?', {"\"s\"", "ENTER"}, true, 'S', {question + " Q", adjust}},
      {'?', {"\"C\"", "ENTER"}, true, 'C', {question + " Q", adjust}},
      {'?', {"\"q\""}, false, 'Q', {question + " Q"}},
      {'?', {"ENTER"}, false, 'Q', {question + " Q"}},  // the start-up default is Q
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.forms_type) + (c.answers.empty() ? "" : c.answers[0]));
    pr_page_control_reset();
    user_->waits.clear();
    config().set_byte(cfg::kFormsType, static_cast<std::uint8_t>(c.forms_type));
    user_->answer(c.answers);
    EXPECT_EQ(pr_begin(), c.go_on);
    EXPECT_EQ(pr_paper_feed(), c.paper);
    EXPECT_EQ(user_->waits, c.waits);
    if (c.go_on) {
      EXPECT_EQ(console_->row(22), "Gathering information for print.  Please wait...");
    }
  }
  // The last answer is the next default.
  user_->waits.clear();
  config().set_byte(cfg::kFormsType, 'S');
  ASSERT_TRUE(pr_begin());
  config().set_byte(cfg::kFormsType, '?');
  user_->answer({"ENTER", "ENTER"});
  EXPECT_TRUE(pr_begin());
  EXPECT_EQ(user_->waits[0], question + " S");
  // Not for a disk file.
  user_->waits.clear();
  print_to_disk("d.prn");
  user_->waits.clear();
  EXPECT_TRUE(pr_begin());
  EXPECT_TRUE(user_->waits.empty());
}

// On single sheets the question comes between every two pages, of lists and of forms alike,
// never before the first.
TEST_F(PageControlTest, NextSheetQuestionBetweenPages) {
  const std::string ask = "Please insert next sheet.  Continue printing? (Y/N)";
  config().set_byte(cfg::kFormsType, 'S');
  ASSERT_TRUE(pr_size(11, 20));
  ASSERT_TRUE(pr_begin());
  ASSERT_TRUE(pr_start(std::nullopt, "", "", "", 1, 1));
  Entry e("x");
  user_->answer({"\"Y\"", "\"Y\"", "\"N\""});
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pr_lines(3, &e, kLine));  // one block a page
  EXPECT_EQ(user_->waits, std::vector<std::string>(2, ask));
  EXPECT_FALSE(pr_lines(3, &e, kLine));  // declined before the fourth page
  EXPECT_EQ(user_->waits.size(), 3u);
  pr_end_job();
  const std::string sent = read_file(printer_);
  std::size_t rows = 0;
  for (std::size_t at = sent.find("\r\n"); at != std::string::npos;
       at = sent.find("\r\n", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 33u);  // three pages of eleven rows
  // Continuous forms: no question.
  config().set_byte(cfg::kFormsType, 'C');
  user_->waits.clear();
  ASSERT_TRUE(pr_begin());
  ASSERT_TRUE(pr_start(std::nullopt, "", "", "", 1, 1));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pr_lines(3, &e, kLine));
  ASSERT_TRUE(pr_finish(true));
  EXPECT_TRUE(user_->waits.empty());
  // Forms ask before each page but the first.
  config().set_byte(cfg::kFormsType, 'S');
  ASSERT_TRUE(pr_begin());
  user_->answer({"\"Y\""});
  EXPECT_TRUE(pr_next_sheet());
  EXPECT_TRUE(user_->waits.empty());
  EXPECT_TRUE(pr_next_sheet());
  EXPECT_EQ(user_->waits, std::vector<std::string>{ask});
}

TEST_F(PageControlTest, NumberLists) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> numbers;
  };
  const Case cases[] = {
      {"12, 15-18 3", {12, 15, 16, 17, 18, 3}},
      {"7-3", {7, 3}},
      {"0-4", {0, 4}},
      {"4--6", {4, 5, 6}},
      {"", {}},
      {"a1b2,,3", {1, 2, 3}},
      {"-5", {5}},
      {"5-", {5}},
      {"65535 65536 70000-70002", {65535, 65536, 70000, 70001, 70002}},
      {"99999 100000 5", {99999, 5}},
      {"1234567 8", {8}},
      {"5-100000 8", {5, 8}},  // a number above 99999 ends no range
      {"100000-3", {3}},
      {"00012", {12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::uint32_t> list(kNumberListCapacity);
    list.resize(pr_number_list(c.text, list.data(), list.size()));
    EXPECT_EQ(list, c.numbers);
  }
  // The list stops at its capacity, ranges included.
  std::vector<std::uint32_t> small(4);
  EXPECT_EQ(pr_number_list("1 10-20 3", small.data(), small.size()), 4u);
  EXPECT_EQ(small, (std::vector<std::uint32_t>{1, 10, 11, 12}));
  std::vector<std::uint32_t> big(kNumberListCapacity);
  EXPECT_EQ(pr_number_list("1-99999", big.data(), big.size()), kNumberListCapacity);
  EXPECT_EQ(big.back(), kNumberListCapacity);
}

TEST_F(PageControlTest, NumberListBoxJoinsItsLines) {
  NumberListText text;
  std::strcpy(text.lines[0].data(), "1 2");
  std::string full(78, ' ');
  full.replace(76, 2, "12");
  std::strcpy(text.lines[1].data(), full.c_str());  // a full line runs into the next one
  std::strcpy(text.lines[2].data(), "3");
  std::strcpy(text.lines[4].data(), "40-42");
  EXPECT_EQ(pr_number_list_read(text), (std::vector<std::uint32_t>{1, 2, 123, 40, 41, 42}));
}

TEST_F(PageControlTest, NumberListForm) {
  NumberListText text;
  scr_clear();
  pr_number_list_draw(text, true);
  EXPECT_EQ(console_->row(5),
            std::string(15, ' ') + "Enter the list of MRINs for which you wish to print");
  EXPECT_EQ(console_->row(8), std::string(15, ' ') + "the first and last MRIN of the range.");
  for (int r = 10; r <= 14; ++r) EXPECT_EQ(console_->row(r), "|" + std::string(78, ' ') + "|");
  user_->answer({"\"5, 9-11\" ENTER \"20\" F1"});
  ASSERT_TRUE(pr_number_list_edit(text));
  EXPECT_EQ(pr_number_list_read(text), (std::vector<std::uint32_t>{5, 9, 10, 11, 20}));
  EXPECT_EQ(console_->row(10), "|5, 9-11" + std::string(71, ' ') + "|");
  user_->answer({"F2"});
  EXPECT_FALSE(pr_number_list_edit(text));
  scr_clear();
  pr_number_list_draw(text, false);
  EXPECT_EQ(console_->row(6),
            std::string(15, ' ') + "reports.  Separate each RIN by a comma or space.");
}

// A whole two-page list as a printer receives it: margin, headings, bold names, closing rules.
TEST_F(PageControlTest, ListReportMatchesGoldenBytes) {
  struct Person {
    char name[31];
    char rin[6];
  };
  static constexpr FormField kPersonLine[] = {
      form_record_field(0, 0, kFieldText, 30, offsetof(Person, name), kFormBold),
      form_record_field(0, 33, kFieldText, 6, offsetof(Person, rin)),
      form_end(),
  };
  print_to_disk("names.prn");
  pr_normal_margin();
  ASSERT_TRUE(pr_size(66, 80));
  ASSERT_TRUE(pr_begin());
  ASSERT_TRUE(pr_start("THE ASHWORTH FAMILY", "NAME SORTED LIST",
                       "Name                             RIN", "", 1, 1));
  for (int i = 1; i <= 60; ++i) {
    Person p{};
    std::snprintf(p.name, sizeof p.name, "ASHWORTH, Person %02d", i);
    std::snprintf(p.rin, sizeof p.rin, "%d", 100 + i);
    ASSERT_TRUE(pr_lines(1, &p, kPersonLine));
  }
  ASSERT_TRUE(pr_finish(true));
  pr_close_file();
  const std::string golden = test_source_dir() + "/src/print/testdata/name_list.prn";
  const std::string got = read_file(dir_ + "names.prn");
  if (!std::filesystem::exists(golden)) {
    std::ofstream(golden, std::ios::binary) << got;
    FAIL() << "golden file written: " << golden;
  }
  EXPECT_EQ(got, read_file(golden));
}
