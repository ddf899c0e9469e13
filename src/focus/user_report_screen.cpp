/*
 * Runs the screen on which the report definition is edited, checked and sent to print. The form
 * works on the one definition that report_definition() returns, and the four columns of field
 * lines are nested tables, so that leaving the width, returns or spaces column redraws the page
 * width. user_report() goes round between editing and report_check() until the check has no
 * complaint, then prints; any key other than KEY_SAVE ends it without printing.
 */
#include "focus/user_report_screen.h"

#include <string>

#include "console/field_format.h"
#include "console/help.h"
#include "console/menu.h"
#include "console/screen.h"
#include "focus/user_report.h"

namespace {

constexpr const char* kContentList[] = {
    "1. RIN             2. ID NO.",
    "3. Name            4. Surname, Name",
    "5. Dashes          6. Sex",
    "7. Birth Date      8. Birth Place",
    "9. Chr Date       10. Chr Place",
    "11. Death Date     12. Death Place",
    "13. Burial Date    14. Burial Place",
    "15. Baptism Date   16. Baptism Temple",
    "17. Endow Date     18. Endow Temple",
    "19. Seal-Par Date  20. Seal-Par Temple",
    "21. MRIN           22. Parent's MRIN",
    "23. Sps/Fath Flag  24. Sps/Fath Name",
};

constexpr int kPageWidthRow = 2;
constexpr int kPageWidthCol = 76;
constexpr int kFirstLineRow = 11;
// Puts the rows in the high byte and the columns in the low byte, so each must stay within 255:
// frame_size(14, 40) is 14 * 256 + 40 = 3624.
constexpr std::uint16_t frame_size(int rows, int cols) {
  return static_cast<std::uint16_t>(rows << 8 | cols);
}
constexpr std::uint16_t kContentFrame = frame_size(14, 40);
constexpr std::uint16_t kLinesFrame = frame_size(14, 36);
constexpr std::uint8_t kArrow[] = {0xC3, 0xC4, 0xC4, 0x10, 0};

void draw_page_width() {
  ReportDefinition& d = report_definition();
  (void)page_width_of(d);
  attr_bold();
  scr_goto(kPageWidthRow, kPageWidthCol);
  // Padding to three columns wipes the old digits: 79 drawn over 132 would otherwise read 792.
  scr_printf("%-3ld", static_cast<long>(d.page_width));
  attr_normal();
}

// Serves as a column's check only for the sake of the redraw: it returns 1 whatever was entered
// and leaves faults to report_check().
int page_width_check(void*) {
  draw_page_width();
  return 1;
}

// One column of the ten field lines (content, width, returns or spaces): a table of its own,
// so that leaving it runs the page width.
struct LineColumn {
  FormField fields[kReportFieldLines + 1];
};

// Rows count from 0 here because form_nested() places the table at kFirstLineRow: entry 9 lands on
// screen row 20. The pointer to member picks which number of each line the column edits.
LineColumn line_column(std::int32_t ReportFieldLine::*member) {
  LineColumn column;
  ReportDefinition& d = report_definition();
  for (int i = 0; i < kReportFieldLines; ++i) {
    column.fields[i] =
        form_edit_field(i, 0, kFieldLong, 2, d.lines[static_cast<std::size_t>(i)].*member);
  }
  column.fields[kReportFieldLines] = form_end();
  return column;
}

}  // namespace

void user_report(const FocusTable& table) {
  ReportDefinition& d = report_definition();
  LineColumn contents = line_column(&ReportFieldLine::content);
  LineColumn widths = line_column(&ReportFieldLine::width);
  LineColumn returns = line_column(&ReportFieldLine::returns);
  LineColumn spaces = line_column(&ReportFieldLine::spaces);
  const FormField form[] = {
      form_label(0, 31, "QLN USER-DEFINED REPORT", kFormBold),
      form_label(1, 0, "Font (E=Elite, C=Compressed, or blank):"),
      form_edit_field(1, 40, kFieldText, 2, d.font),
      form_label(1, 55, "Page Length (lines):"),
      form_edit_field(1, 76, kFieldLong, 2, d.page_length),
      form_label(2, 64, "Page Width:"),
      form_label(2, 0, "Title(s):"),
      form_edit_field(3, 0, kFieldTextFull, kReportTextWidth, d.title1),
      form_edit_field(4, 0, kFieldTextFull, kReportTextWidth, d.title2),
      form_label(5, 0, "Column Heading(s):"),
      form_edit_field(6, 0, kFieldTextFull, kReportTextWidth, d.heading1),
      form_edit_field(7, 0, kFieldTextFull, kReportTextWidth, d.heading2),
      form_field(8, 0, kFieldFrame, 1, &kContentFrame),
      form_label(8, 10, "Field Content Codes"),
      form_label(9, 2, kContentList[0]),
      form_label(10, 2, kContentList[1]),
      form_field(10, 39, kFieldText, 4, kArrow, kFormNoEdit),
      form_label(11, 2, kContentList[2]),
      form_label(12, 2, kContentList[3]),
      form_label(13, 2, kContentList[4]),
      form_label(14, 1, kContentList[5]),
      form_label(15, 1, kContentList[6]),
      form_label(16, 1, kContentList[7]),
      form_label(17, 1, kContentList[8]),
      form_label(18, 1, kContentList[9]),
      form_label(19, 1, kContentList[10]),
      form_label(20, 1, kContentList[11]),
      form_field(8, 43, kFieldFrame, 2, &kLinesFrame),
      form_label(8, 50, "Fields to be Printed"),
      form_label(9, 44, "Field    Field   Leading   Leading"),
      form_label(10, 44, "Content  Width   Returns   Spaces"),
      form_nested(kFirstLineRow, 46, contents.fields, nullptr),
      form_nested(kFirstLineRow, 55, widths.fields, nullptr),
      form_nested(kFirstLineRow, 64, returns.fields, nullptr),
      form_nested(kFirstLineRow, 74, spaces.fields, nullptr),
      form_end(),
  };
  // Each entry names the same array as a nested field of the form, so the columns must live as
  // long as the editing does. The contents column has no entry because a content code does not
  // change the page width.
  const FormValidator validators[] = {
      {.table = widths.fields, .check = &page_width_check},
      {.table = returns.fields, .check = &page_width_check},
      {.table = spaces.fields, .check = &page_width_check},
      {.table = nullptr},
  };
  std::string problem;
  for (;;) {
    attr_normal();
    scr_clear();
    help_topic = 80;
    fkey_line(23, "PRINT REPORT", "QUIT WITHOUT PRINTING");
    form_draw(0, 0, form, nullptr);
    draw_page_width();
    // Comes after the redraw, since scr_clear() would wipe the message.
    if (!problem.empty()) msg_show(problem);
    // The validators array is local to this call, so the former pointer is put back before the
    // function can return.
    const FormValidator* saved = form_validators();
    form_set_validators(validators);
    const KeyCode key = form_edit(0, 0, form, nullptr, nullptr);
    form_set_validators(saved);
    if (key != KEY_SAVE) return;
    // ASCII lower case lies 32 above upper case: 'e' (101) becomes 'E' (69) before the check and
    // the printing see it.
    if (d.font[0] >= 'a' && d.font[0] <= 'z') d.font[0] = static_cast<char>(d.font[0] - 32);
    (void)page_width_of(d);
    problem = report_check(d);
    if (problem.empty()) break;
  }
  msg_clear();
  (void)user_report_print(table, d);
}
