/*
 * Runs the field formats through the real form engine against a scripted console. A test puts raw
 * bytes in a value, builds a small table around it, and draws or edits it. It then compares screen
 * rows, stored bytes and the number of beeps. Keys are queued before the editing call, which
 * consumes them, so each script must end with a key that finishes the edit. The type table,
 * starting numbers, date hooks and date cache are globals, which the fixture sets up and puts
 * back.
 */
#include "console/field_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>

#include "base/config_block.h"
#include "console/field_types.h"
#include "console/form.h"
#include "console/form_hooks.h"
#include "console/screen.h"
#include "store/records.h"
#include "testing/scripted_console.h"
#include "values/date.h"

namespace {

class FieldFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    forms_register_builtin_types();
    field_format_register_types();
    // A number n is shown as n + start - 1, so record 1 reads 500 and marriage 3 reads 22. Starts
    // other than 1 make a forgotten shift show up in the results.
    start_rin = 500;
    start_mrin = 20;
  }
  void TearDown() override {
    // These settings outlive the fixture object, so a later test would inherit them. A start of 1
    // means no shift.
    field_types_clear();
    start_rin = 1;
    start_mrin = 1;
    form_set_date_hooks(nullptr, nullptr);
    date_cache_off();
  }

  // Draws one field of `kind` at (4, 2) and returns row 4.
  std::string shown(FieldKind kind, int width, const void* value) {
    // Clearing first leaves this field alone on its row. Expected texts therefore begin with the
    // two blanks before column 2, and an all-blank field compares equal to an empty string.
    scr_clear();
    const FormField table[] = {form_field(4, 2, kind, width, value), form_end()};
    form_draw(0, 0, table, nullptr);
    return con_.row(4);
  }

  ScriptedConsole con_;
};

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Stores the low byte first, whatever the host's byte order: 123456 becomes 64, 226, 1, 0.
void put_u32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads one character straight from the screen buffer, so a blank cell can be checked by position,
// which the row text does not allow at its end.
std::uint8_t cell(int row, int col) { return scr_buffer().at(row, col).ch; }

}  // namespace

// ---- Frames ----

TEST_F(FieldFormat, EveryFrameStyleDrawsItsSixCharacters) {
  for (int style = 0; style < kFrameStyles; ++style) {
    SCOPED_TRACE(style);
    scr_clear();
    // The edges are inclusive: rows 2 to 6 and columns 10 to 20. The loops below leave out the
    // corners, which have characters of their own.
    draw_frame(style, 2, 10, 6, 20, false);
    const FrameChars& f = kFrameChars[static_cast<std::size_t>(style)];
    EXPECT_EQ(cell(2, 10), f.top_left);
    EXPECT_EQ(cell(2, 20), f.top_right);
    EXPECT_EQ(cell(6, 10), f.bottom_left);
    EXPECT_EQ(cell(6, 20), f.bottom_right);
    for (int c = 11; c < 20; ++c) {
      EXPECT_EQ(cell(2, c), f.horizontal);
      EXPECT_EQ(cell(6, c), f.horizontal);
    }
    for (int r = 3; r < 6; ++r) {
      EXPECT_EQ(cell(r, 10), f.vertical);
      EXPECT_EQ(cell(r, 20), f.vertical);
    }
    // Nothing outside the frame is touched.
    EXPECT_EQ(cell(2, 21), ' ');
    EXPECT_EQ(cell(7, 10), ' ');
  }
  EXPECT_EQ(kFrameChars[1].top_left, 218);
  EXPECT_EQ(kFrameChars[2].bottom_right, 188);
  EXPECT_EQ(kFrameChars[7].bottom_left, '|');
}

TEST_F(FieldFormat, ClearingBlanksTheInsideOnly) {
  for (int style : {1, 6}) {
    for (bool clear : {false, true}) {
      SCOPED_TRACE(style * 10 + clear);
      scr_clear();
      // The background of x covers the frame and its surroundings, so a cell that was blanked
      // differs from one that was left alone.
      for (int r = 0; r < 10; ++r) {
        scr_goto(r, 0);
        scr_repeat('x', 40);
      }
      draw_frame(style, 2, 10, 6, 20, clear);
      // The centre and two opposite inner corners are sampled; an area cleared one row or column
      // short would leave an x at (3, 11) or (5, 19).
      EXPECT_EQ(cell(4, 15), clear ? ' ' : 'x');
      EXPECT_EQ(cell(3, 11), clear ? ' ' : 'x');
      EXPECT_EQ(cell(5, 19), clear ? ' ' : 'x');
      EXPECT_EQ(cell(4, 9), 'x');
      EXPECT_EQ(cell(4, 21), 'x');
      EXPECT_EQ(cell(1, 15), 'x');
    }
  }
}

TEST_F(FieldFormat, AFrameFieldTakesItsSizeFromTheValueAndItsStyleFromTheWidth) {
  const std::uint8_t size[2] = {5, 3};  // width 5 (low byte), height 3 (high byte)
  // The 6 in the width position picks the style. With the size bytes 5 and 3, the frame covers
  // columns 2 to 6 of rows 1 to 3.
  const FormField table[] = {form_field(1, 2, kFieldFrame, 6, size), form_end()};
  form_draw(0, 0, table, nullptr);
  EXPECT_EQ(con_.row(1), "  +---+");
  EXPECT_EQ(con_.row(2), "  |   |");
  EXPECT_EQ(con_.row(3), "  +---+");
  EXPECT_EQ(con_.row(4), "");
}

// ---- RINs and MRINs ----

TEST_F(FieldFormat, RinsAndMrinsAreShiftedByTheStartingNumbers) {
  EXPECT_EQ(rin_text(1), "500");
  EXPECT_EQ(rin_text(0), "");
  EXPECT_EQ(mrin_text(3), "22");
  // Into a column: the same text, cut to the column.
  for (const std::uint16_t n : {0, 1, 9, 60000}) {
    char column[6];
    rin_text_into(n, column);
    EXPECT_EQ(column, rin_text(n).substr(0, 5));
    mrin_text_into(n, column);
    EXPECT_EQ(column, mrin_text(n).substr(0, 5));
    char narrow[3];
    rin_text_into(n, narrow);
    EXPECT_EQ(narrow, rin_text(n).substr(0, 2));
  }
  const std::uint8_t one[2] = {1, 0};
  EXPECT_EQ(shown(kFieldRin, 5, one), "  500");
  EXPECT_EQ(shown(kFieldMrin, 5, one), "  20");
  const std::uint8_t none[2] = {0, 0};
  EXPECT_EQ(shown(kFieldRin, 5, none), "");
  // The start is read at each call, so changing it takes effect at once; with 1, number 7 stays 7.
  start_rin = 1;
  EXPECT_EQ(rin_text(7), "7");
}

TEST_F(FieldFormat, ATypedRinBecomesARecordNumber) {
  struct Case {
    const char* keys;
    long start;  // record number shown at the start
    long record_number;
  };
  // Entry undoes the shift: 612 - 499 gives 113. A number below the start, such as 499, gives 0.
  // Return alone keeps the old number, while F10 empties the field and so yields 0.
  const Case cases[] = {
      {"\"500\" ENTER", 0, 1}, {"\"499\" ENTER", 0, 0}, {"\"612\" ENTER", 0, 113},
      {"ENTER", 0, 0},         {"ENTER", 2, 2},         {"F10 ENTER", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    long value = c.start;
    scr_goto(22, 64);
    con_.keys(c.keys);
    EXPECT_EQ(rin_entry(&value, 5), KEY_ENTER);
    EXPECT_EQ(value, c.record_number);
  }
  long value = 0;
  con_.keys("\"25\" ENTER");
  EXPECT_EQ(mrin_entry(&value, 5), KEY_ENTER);
  // With marriages starting at 20, the typed 25 becomes 25 - 19 = 6.
  EXPECT_EQ(value, 6);
}

// ---- Numbers ----

TEST_F(FieldFormat, NumberKindsShowTheirValues) {
  std::uint8_t v32[4];
  put_u32(v32, 42);
  EXPECT_EQ(shown(kFieldLong, 5, v32), "  42");
  // Six digits do not fit five columns, so the field shows 99999 instead of a cut number that
  // would look genuine.
  put_u32(v32, 123456);
  EXPECT_EQ(shown(kFieldLong, 5, v32), "  99999");
  put_u32(v32, 0);
  EXPECT_EQ(shown(kFieldLong, 5, v32), "");
  const std::uint8_t small = 7;
  EXPECT_EQ(shown(kFieldSmallNumber, 3, &small), "  7");
  // Unlike the long kind above, a small number shows its zero.
  const std::uint8_t zero = 0;
  EXPECT_EQ(shown(kFieldSmallNumber, 2, &zero), "  0");
}

TEST_F(FieldFormat, TheFiveDigitEntry) {
  struct Case {
    const char* keys;
    std::uint32_t stored;
    std::uint32_t result;
    int beeps;
  };
  const Case cases[] = {
      {"\"123456\" F1", 0, 12345, 1},  // a sixth digit cannot be typed
      {"F1", 123456, 123456, 0},       // shown as 99999, kept while untouched
      {"F10 \"42\" F1", 123456, 42, 0}, {"F10 F1", 77, 0, 0}, {"\"x\" F1", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::uint8_t value[4];
    put_u32(value, c.stored);
    const FormField table[] = {form_edit_field(0, 0, kFieldLong, 5, value), form_end()};
    // The console's beep count runs on from case to case, so only the difference belongs to this
    // one.
    const int beeps = con_.beeps();
    con_.keys(c.keys);
    EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
    // Puts the number together from its bytes, low byte first, to check all four of them and not
    // just the low half.
    std::uint32_t got = 0;
    for (int i = 0; i < 4; ++i) got |= static_cast<std::uint32_t>(value[i]) << (8 * i);
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(con_.beeps() - beeps, c.beeps);
  }
}

TEST_F(FieldFormat, ASmallNumberStopsAt255WithABeep) {
  struct Case {
    const char* keys;
    std::uint8_t result;
    int beeps;
    std::string shown;
  };
  // 256 and 999 fit three digits but not a byte, so they become 255 with one beep. In 1234 the 4
  // is refused, leaving 123, which is in range.
  const Case cases[] = {
      {"\"255\" F1", 255, 0, "255"}, {"\"256\" F1", 255, 1, "255"},
      {"\"999\" F1", 255, 1, "255"}, {"\"1234\" F1", 123, 1, "123"},  // the fourth digit beeps
      {"F10 \"4\" F1", 4, 0, "4"},   {"F1", 9, 0, "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::uint8_t value = 9;
    // The width given is 2, yet three digits can be typed and shown, as the 255 cases prove.
    const FormField table[] = {form_edit_field(15, 48, kFieldSmallNumber, 2, value), form_end()};
    scr_clear();
    // form_edit does not draw the table itself, so the screen is drawn first, as a real caller
    // would do.
    form_draw(0, 0, table, nullptr);
    const int beeps = con_.beeps();
    con_.keys(c.keys);
    EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
    EXPECT_EQ(value, c.result);
    EXPECT_EQ(con_.beeps() - beeps, c.beeps);
    EXPECT_EQ(con_.row(15), spaces(48) + c.shown);
  }
}

// ---- Marriage summaries ----

TEST_F(FieldFormat, MarriageSummaries) {
  // Record number 3, married 12 January 1850, divorced.
  std::uint8_t summary[16] = {3, 0};
  // An empty message means the date was accepted and packed into the summary; without it the cases
  // below would have no date to show.
  ASSERT_EQ(form_date_parse("12 JAN 1850", summary + kSummaryDateOffset, kDateKindEvent), "");
  summary[kSummaryDivorcedOffset] = 'Y';
  struct Case {
    bool mrins;
    bool divorced;
    int width;
    std::string text;
  };
  // The width limits the date, not the whole text. At 15, the five characters of (div) leave ten,
  // too few for the eleven of 12 JAN 1850, so the day is dropped. The marriage number 3 reads 22
  // after the shift.
  const Case cases[] = {
      {false, false, 16, "12 JAN 1850"},
      {false, true, 16, "12 JAN 1850(div)"},
      {false, true, 15, "JAN 1850(div)"},
      {true, true, 27, "12 JAN 1850(div)   --22"},
      {true, false, 21, "12 JAN 1850   --22"},
      // Too narrow for a date: the date gets no room at all, never less.
      {true, true, 8, "(div)   --22"},
      {true, true, 0, "(div)   --22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    config().set_flag(cfg::kPrintRins, c.mrins);
    summary[kSummaryDivorcedOffset] = c.divorced ? 'Y' : 'N';
    EXPECT_EQ(marriage_summary_text(summary, c.width), c.text);
  }
  // The field shows at most its width; a summary without a marriage shows blanks.
  config().set_flag(cfg::kPrintRins, true);
  summary[kSummaryDivorcedOffset] = 'Y';
  // The text is 12 characters long here and the field cuts it to 8: (div) and three blanks, which
  // the row text drops.
  EXPECT_EQ(shown(kFieldMarriageSummary, 8, summary), "  (div)");
  const std::uint8_t empty[16] = {};
  EXPECT_EQ(marriage_summary_text(empty, 20), "");
  EXPECT_EQ(shown(kFieldMarriageSummary, 20, empty), "");
}

// ---- Dates through the date module ----

TEST_F(FieldFormat, DateFieldsUseTheDateModule) {
  std::uint8_t birth[4] = {};
  std::uint8_t baptism[3] = {};
  const FormField table[] = {
      form_edit_field(5, 17, kFieldEventDate, 25, birth),
      form_edit_field(18, 17, kFieldBaptismDate, 22, baptism),
      form_end(),
  };
  // The cache must be on before drawing, because drawing gives each date the slot that its editor
  // later looks up.
  date_cache_on();
  form_draw(0, 0, table, nullptr);
  // The first Return moves on to the baptism date. The next one submits bic, which is refused, and
  // the third dismisses the message. F10 then empties the kept text, sub is accepted, and F1
  // saves.
  con_.keys("\"12 jan 1750/51\" ENTER \"bic\" ENTER ENTER F10 \"sub\" F1");
  EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
  // The editor redraws from the packed date, so the lower case and the short second year come back
  // in full form.
  EXPECT_EQ(con_.row(5), spaces(17) + "12 JAN 1750/1751");
  EXPECT_EQ(con_.row(18), spaces(17) + "SUBMITTED");
  EXPECT_EQ(date_unpack(birth).year, 1750);
  EXPECT_EQ(birth[3], 1);
  EXPECT_EQ(date_status(baptism), kStatusSubmitted);
  // "BIC" is not a baptism word: the message was shown once and the field edited again.
  EXPECT_EQ(con_.beeps(), 1);
}
