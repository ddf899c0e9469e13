#include "store/title_screens.h"

#include <algorithm>
#include <string_view>

#include "base/bytes.h"
#include "base/config_block.h"
#include "base/keys.h"
#include "console/field_format.h"
#include "console/form.h"
#include "console/menu.h"
#include "console/screen.h"
#include "store/patron_file.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_file.h"

namespace {

constexpr int kPatronTopic = 86;
constexpr char kDash = '-';

// Labels are right-aligned to end at column 23; their fields start at column 25.
constexpr int kFieldCol = 25;
constexpr int label_col(std::string_view label) {
  return kFieldCol - 1 - static_cast<int>(label.size());
}

constexpr FormField label(int row, std::string_view text) {
  return form_label(row, label_col(text), text.data());
}

constexpr FormField rule(int row, int length) {
  return form_field(row, 0, kFieldRule, length, &kDash, kFormNoEdit);
}

// The boxed headings: the text between two rules of its length.
constexpr FormField kPatronHeading[] = {
    rule(0, 23),
    form_label(1, 0, "PATRON NAME AND ADDRESS"),
    rule(2, 23),
    form_end(),
};

constexpr FormField kTitleHeading[] = {
    rule(0, 21),
    form_label(1, 0, "PRINTED REPORTS TITLE"),
    rule(2, 21),
    form_end(),
};

constexpr FormField patron_text(int row, std::size_t offset, std::size_t width) {
  return form_record_field(row, kFieldCol, kFieldText, static_cast<int>(width),
                           static_cast<int>(offset));
}

// The stake fields come last: without the ordinance fields the form ends before them.
constexpr FormField kPatronForm[] = {
    form_nested(5, 27, kPatronHeading, nullptr),
    form_label(9, 18, "You may add or modify the name and address:"),
    label(11, "Patron Name:"),
    patron_text(11, patron_layout::kPatronName, patron_layout::kAddressWidth),
    label(12, "Address Line 1:"),
    patron_text(12, patron_layout::kAddress1, patron_layout::kAddressWidth),
    label(13, "Address Line 2:"),
    patron_text(13, patron_layout::kAddress2, patron_layout::kAddressWidth),
    label(14, "Address Line 3:"),
    patron_text(14, patron_layout::kAddress3, patron_layout::kAddressWidth),
    label(15, "Home Telephone:"),
    patron_text(15, patron_layout::kTelephone, patron_layout::kTelephoneWidth),
    label(16, "Stake Unit Number:"),
    patron_text(16, patron_layout::kStakeUnit, patron_layout::kStakeUnitWidth),
    label(17, "Stake:"),
    patron_text(17, patron_layout::kStake, patron_layout::kStakeWidth),
    form_end(),
};
constexpr std::size_t kPatronStakeEntries = 4;

constexpr FormField number_field(int row, std::size_t offset) {
  return form_record_field(row, kFieldCol, kFieldLong, 5, static_cast<int>(offset));
}

// The title field takes 80 cells of the screen, but its last byte is the terminator: the line
// editor keeps it, so a title is at most 79 characters and every report heading ends.
constexpr FormField kTitleForm[] = {
    form_nested(5, 29, kTitleHeading, nullptr),
    form_label(9, 20, "You may add or modify the reports title:"),
    form_record_field(10, 0, kFieldText, static_cast<int>(title_layout::kReportTitleWidth),
                      static_cast<int>(title_layout::kReportTitle)),
    label(12, "Disk Number:"),
    number_field(12, title_layout::kDiskNumber),
    label(13, "Beginning RIN:"),
    number_field(13, title_layout::kFirstRin),
    label(14, "Beginning MRIN:"),
    number_field(14, title_layout::kFirstMrin),
    form_end(),
};

void show_form(std::span<const FormField> table, void* record) {
  attr_normal();
  scr_clear();
  save_quit_line();
  form_draw(0, 0, table, record);
}

// Edits the form until the user saves (true) or quits and confirms it (false). `accept` is
// called on each save; false keeps the user in the form.
template <typename Accept>
bool run_form(std::span<const FormField> table, std::uint8_t* record, Accept accept) {
  show_form(table, record);
  for (;;) {
    KeyCode key = form_edit(0, 0, table, nullptr, record);
    if (key == KEY_SAVE) {
      int verdict = accept();
      if (verdict > 0) return true;
      if (verdict < 0) return false;
    } else if (are_you_sure()) {
      return false;
    }
    form_draw(0, 0, table, record);
  }
}

// A beginning number as the form shows it (a stored one beyond five digits shows as 99999)
// and raised to 1 when below; the form's value is what is checked and saved.
std::int32_t raised(std::span<std::uint8_t> bytes, std::size_t offset) {
  std::int32_t v = std::min<std::int32_t>(get_i32le(bytes, offset), kLongEntryMax);
  if (v < 1) v = 1;
  put_i32le(bytes, offset, v);
  return v;
}

// The checks made when the title screen is saved: 1 saved, 0 back to the form, -1 give up.
int save_start_numbers(TitleBytes& title) {
  if (!indiv_open(false) || !marr_open(false)) return -1;
  const std::int32_t rin = raised(title, title_layout::kFirstRin);
  const std::int32_t mrin = raised(title, title_layout::kFirstMrin);
  const std::int32_t max_rin = start_number_max(ubeof(data_files.indiv) - 1);
  const std::int32_t max_mrin = start_number_max(ubeof(data_files.marr) - 1);
  data_close_all();  // no data file stays open while the form waits again
  if (rin > max_rin) {
    msg_show(str_printf("\aThe maximum starting RIN is %ld.", static_cast<long>(max_rin)));
    return 0;
  }
  if (mrin > max_mrin) {
    msg_show(str_printf("\aThe maximum starting MRIN is %ld.", static_cast<long>(max_mrin)));
    return 0;
  }
  if (!title_write(title)) return -1;
  start_rin = static_cast<std::uint32_t>(rin);
  start_mrin = static_cast<std::uint32_t>(mrin);
  return 1;
}

}  // namespace

std::int32_t start_number_max(std::uint32_t records) {
  const std::int64_t max = 100000 - static_cast<std::int64_t>(records);
  return static_cast<std::int32_t>(max > kMaxRin ? kMaxRin : max);
}

void edit_patron() {
  PatronBytes patron;
  (void)patron_read(patron);  // an unreadable record leaves the empty one
  help_topic = kPatronTopic;
  std::span<const FormField> table = kPatronForm;
  if (!config().flag(cfg::kShowOrdinanceFields)) {
    table = table.first(table.size() - 1 - kPatronStakeEntries);
  }
  run_form(table, patron.data(), [&] { return patron_write(patron) ? 1 : -1; });
  attr_normal();
}

void edit_start_numbers() {
  TitleBytes title;
  if (!title_read(title)) return;
  run_form(kTitleForm, title.data(), [&] { return save_start_numbers(title); });
  data_close_all();
  attr_normal();
}
