/*
 * Turns a report definition into print layouts and sends a block for each live individual of the
 * focus table through page control. user_report_print builds two layouts over a single
 * ReportBlock, the full block and its first row. Their fields point into that block, so refilling
 * it in place changes what the next pr_lines prints; print_further_spouses reuses it the same way.
 * The checks need only the definition, and report_check relies on the page_width that
 * page_width_of stored last.
 */
#include "focus/user_report.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "focus/user_forms.h"
#include "maintain/family_walk.h"
#include "maintain/identify.h"
#include "maintain/record_screens.h"
#include "print/page_control.h"
#include "print/page_image.h"
#include "print/print_destination.h"
#include "store/record_file.h"

namespace {

namespace il = indiv_layout;

// With 66 lines to the page this allows 132 columns: 132 x 66 = 8712.
constexpr std::int32_t kMaxPageCells = 8712;
constexpr std::uint8_t kDash = '-';

bool used(const ReportFieldLine& line) {
  return line.content >= 1 && line.content <= kReportContentCodes;
}

// Clears the whole field first, so a shorter text leaves nothing of the old one; at most N - 1
// characters are copied, which keeps a closing zero byte.
template <std::size_t N>
void set_text(std::array<char, N>& field, std::string_view text) {
  field.fill('\0');
  text.copy(field.data(), std::min(text.size(), N - 1));
}

std::string_view text_of(const std::array<char, kReportTextWidth + 1>& field) {
  return std::string_view(field.data(), ::strnlen(field.data(), field.size()));
}

// The field kind and value of content `code` over `block`.
struct FieldValue {
  FieldKind kind;
  const void* value;
};

// Gives an address inside block, or that of kDash, and copies nothing, so block must outlive the
// result. Paired codes are split by arithmetic: code 11 is 4 past kContentBirthDate, so event 4 /
// 2 = 2 counted from 0, and the even offset means its date. Code 18 is 3 past kContentBaptismDate,
// so ordinance 1, and the odd offset means its temple.
FieldValue field_value(std::int32_t code, const ReportBlock& block) {
  const std::uint8_t* bytes = block.person.record.bytes().data();
  if (code >= kContentBirthDate && code < kContentBaptismDate) {
    const std::size_t event =
        il::kBirth + static_cast<std::size_t>((code - kContentBirthDate) / 2) * event_layout::kSize;
    if ((code - kContentBirthDate) % 2 == 0) return {kFieldEventDate, bytes + event};
    // The place gets the same address as the date: the kind tells which part of the event is
    // shown.
    return {kFieldPlace, bytes + event};
  }
  if (code >= kContentBaptismDate && code < kContentMrin) {
    static constexpr FieldKind kDateKinds[] = {kFieldBaptismDate, kFieldEndowmentDate,
                                               kFieldSealParentsDate};
    const auto index = static_cast<std::size_t>((code - kContentBaptismDate) / 2);
    const std::size_t ordinance = il::kBaptism + index * ordinance_layout::kSize;
    if ((code - kContentBaptismDate) % 2 == 0) return {kDateKinds[index], bytes + ordinance};
    return {kFieldName, bytes + ordinance + ordinance_layout::kTemple};
  }
  switch (code) {
    case kContentRin:
      return {kFieldRin, &block.rin};
    case kContentIdNumber:
      return {kFieldText, block.id.data()};
    case kContentName:
      return {kFieldPersonName, &block.person};
    case kContentListName:
      return {kFieldListName, &block.person};
    case kContentDashes:
      return {kFieldRule, &kDash};
    case kContentSex:
      return {kFieldText, block.sex.data()};
    case kContentMrin:
      return {kFieldMrin, bytes + il::kOwnMarriage};
    case kContentParentsMrin:
      return {kFieldMrin, bytes + il::kParentsMarriage};
    case kContentSpouseFlag:
      return {kFieldText, block.flag.data()};
    // Only kContentSpouseName arrives here, since report_layout passes on just the lines that
    // used() accepts.
    default:
      return {kFieldPersonName, &block.relative};
  }
}

bool uses(const ReportDefinition& d, std::int32_t code) {
  return std::any_of(d.lines.begin(), d.lines.end(),
                     [&](const ReportFieldLine& l) { return l.content == code; });
}

// The one-row blocks of the further spouses of `person` (the first marriage that names a spouse
// was printed with the person). False when printing stopped.
bool print_further_spouses(const IndividualBuffer& person, ReportBlock& block,
                           std::span<const FormField> row_layout) {
  // person has to be the caller's own copy: block.person is emptied next, and its number may
  // already be 0.
  const RecordNumber me = person.number;
  block.rin = kNoRecord;
  block.person = IndividualBuffer{};
  set_text(block.id, "");
  set_text(block.sex, "");
  set_text(block.flag, " ");
  bool first_passed = false;
  bool ok = true;
  (void)walk_marriages(me, person.record.own_marriage(), [&](const MarriageBuffer& m) {
    const RecordNumber spouse = marriage_spouse(m.record, me);
    if (spouse == kNoRecord) return true;
    // With marriages naming nobody, A, B and C in that order, only B and C get a row here.
    if (!first_passed) {
      first_passed = true;
      return true;
    }
    IndividualBuffer other;
    if (!indiv_read(other, spouse)) return true;
    // The emptied person carries the marriage number alone, for a field with code 21.
    block.person.record.set_own_marriage(m.number);
    block.relative = name_head_person(name_head_of(other));
    ok = pr_lines(1, nullptr, row_layout);
    return ok;
  });
  return ok;
}

}  // namespace

// ---- The definition ----

ReportDefinition report_definition_default() {
  ReportDefinition d;
  d.font = {' ', '\0'};
  d.page_length = 66;
  set_text(d.title2, "FOCUS LIST");
  set_text(d.heading1, "                                    Birth Death");
  set_text(d.heading2, "RIN    Name                         Year  Year   Spouse or *Father Name");
  // The fields start at columns 0, 7, 36, 42, 48 and 49, in line with the headings above; widths
  // and spaces add up to a page width of 79.
  d.lines[0] = {.content = kContentRin, .width = 5, .returns = 0, .spaces = 0};
  d.lines[1] = {.content = kContentName, .width = 29, .returns = 0, .spaces = 2};
  d.lines[2] = {.content = kContentBirthDate, .width = 4, .returns = 0, .spaces = 0};
  d.lines[3] = {.content = 11, .width = 4, .returns = 0, .spaces = 2};
  d.lines[4] = {.content = kContentSpouseFlag, .width = 1, .returns = 0, .spaces = 2};
  d.lines[5] = {.content = kContentSpouseName, .width = 30, .returns = 0, .spaces = 0};
  (void)page_width_of(d);
  return d;
}

ReportDefinition& report_definition() {
  // Built on the first call; later calls hand out the same object, so changes made through the
  // reference stay.
  static ReportDefinition definition = report_definition_default();
  return definition;
}

// ---- Checks ----

std::int32_t page_width_of(ReportDefinition& d) {
  // Summed in 64 bits, so that large 32-bit widths and spaces cannot overflow on the way.
  std::int64_t running = 0;
  std::int64_t widest = 0;
  for (const ReportFieldLine& line : d.lines) {
    if (line.returns != 0) {
      widest = std::max(widest, running);
      running = 0;
    }
    running += static_cast<std::int64_t>(line.width) + line.spaces;
  }
  widest = std::max(widest, running);
  // A width of 0 makes report_check refuse the definition, as the product is then below 1.
  d.page_width = static_cast<std::int32_t>(std::clamp<std::int64_t>(widest, 0, 999999));
  return d.page_width;
}

int report_block_rows(const ReportDefinition& d) {
  std::int64_t rows = 1;
  for (const ReportFieldLine& line : d.lines) {
    if (used(line)) rows += std::max<std::int32_t>(line.returns, 0);
  }
  // The cap stays above 8712, the longest page report_check admits, so a capped block is still
  // refused.
  return static_cast<int>(std::min<std::int64_t>(rows, 10000));
}

int report_heading_rows(const ReportDefinition& d) {
  // As pr_header composes it: a blank line, the title, the subtitle when there is one, a blank
  // line, the date and page line, the column headings between a double rule and the single
  // rule, and the line after the heading.
  int rows = 1 + 1;
  if (!text_of(d.title2).empty()) ++rows;
  rows += 1 + 1;
  const bool h1 = !text_of(d.heading1).empty();
  const bool h2 = !text_of(d.heading2).empty();
  if (h1 || h2) rows += 1 + (h1 ? 1 : 0) + (h2 ? 1 : 0);
  rows += 1;
  // The default definition, with title 2 and both column headings, runs through 2, 3, 5, 8 and 9
  // to a result of 10.
  return rows + 1;
}

std::string report_check(const ReportDefinition& d) {
  const char font = d.font[0];
  if (font != ' ' && font != '\0' && font != 'E' && font != 'C') {
    return "\aFont must be E, C, or blank.";
  }
  const std::int64_t cells = static_cast<std::int64_t>(d.page_width) * d.page_length;
  if (cells < 1 || cells > kMaxPageCells) {
    return "\a'Page width' multiplied by 'page length' must be between 1 and 8712.";
  }
  // 300 columns by 20 lines is 6000 cells and passes the product test, but is refused here.
  if (d.page_width > kMaxPageColumns) return "\a'Page width' must not be more than 255.";
  // A block also stays below the forms engine's end row (only page lengths the screen cannot
  // give would allow more).
  const int rows = report_block_rows(d);
  if (report_heading_rows(d) + rows + kBottomReserve > d.page_length || rows >= kFormEndRow) {
    return "\a'Page length' is too small for the heading and one block.";
  }
  return {};
}

// ---- Printing ----

std::vector<FormField> report_layout(const ReportDefinition& d, const ReportBlock& block,
                                     bool first_row_only) {
  std::vector<FormField> layout;
  int row = 0;
  int col = 0;
  for (const ReportFieldLine& line : d.lines) {
    if (!used(line)) continue;
    if (line.returns > 0) {
      row += line.returns;
      col = 0;
    }
    col += std::max<std::int32_t>(line.spaces, 0);
    const int width = std::max<std::int32_t>(line.width, 0);
    // Rows never decrease from line to line, so nothing after this belongs to the first row.
    if (row > 0 && first_row_only) break;
    const FieldValue v = field_value(line.content, block);
    layout.push_back(form_field(row, col, v.kind, width, v.value));
    col += width;
  }
  return layout;
}

bool user_report_print(const FocusTable& table, const ReportDefinition& d) {
  data_close_all();
  if (!pr_size(d.page_length, d.page_width)) return pr_page();
  if (!pr_begin()) return false;
  (void)pr_start(text_of(d.title1), text_of(d.title2), text_of(d.heading1), text_of(d.heading2), 1,
                 1);
  // Destroyed after the return value is computed, so the type is switched back only once pr_finish
  // has run, and also on the early returns below. The false leaves the margin alone in normal
  // type.
  ScopedPrintType font(d.font[0], false);
  const bool relatives = uses(d, kContentSpouseFlag) || uses(d, kContentSpouseName);
  const bool rins = uses(d, kContentRin);
  ReportBlock block;
  const std::vector<FormField> layout = report_layout(d, block, false);
  const std::vector<FormField> row_layout = report_layout(d, block, true);
  const int rows = report_block_rows(d);

  for (RecordNumber n = table.first(); n != kNoRecord;) {
    IndividualBuffer person;
    bool live;
    {
      // The guard covers this one read; the reads for relatives and further spouses run after it
      // has ended.
      ScopedDeletedCheckOff quiet;
      live = indiv_read(person, n) && !person.record.deleted();
    }
    if (live) {
      // The block may still hold the relative and the flag of the individual before.
      block.relative = IndividualBuffer{};
      set_text(block.flag, " ");
      if (relatives) {
        NameHead head;
        RelativeLabel label = RelativeLabel::kFather;
        if (find_spouse_or_father(person, &head, &label)) {
          block.relative = name_head_person(head);
          if (label == RelativeLabel::kFather) set_text(block.flag, "*");
        }
      }
      block.rin = n;
      block.person = person;
      // The number is cleared in the block's copy only; person keeps it for the walk over further
      // spouses below.
      if (rins) block.person.number = kNoRecord;
      set_text(block.id, person.record.id_number());
      set_text(block.sex, std::string(1, person.record.sex()));
      if (!pr_lines(rows, nullptr, layout)) return false;
      if (relatives && person.record.own_marriage() != kNoRecord &&
          !print_further_spouses(person, block, row_layout)) {
        return false;
      }
    }
    const RecordNumber next = table.next(n);
    // A table that answers with the same number again would otherwise keep the loop running
    // forever.
    if (next == n) break;
    n = next;
  }
  return pr_finish(true);
}
