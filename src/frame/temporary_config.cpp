/*
 * Lets the user change the running program's configuration on two form screens. The form tables
 * tie screen positions to byte offsets in a configuration image; edit_screen edits a copy, which
 * config_change puts in place of the live image only when it was saved. A new data path also moves
 * the program to another data set through data_directory_change, which returns to the old
 * directory when the new one is refused. The settings that other modules load from the
 * configuration are then loaded again.
 */
#include "frame/temporary_config.h"

#include <cstdint>
#include <string>

#include "base/config_block.h"
#include "base/format.h"
#include "console/form.h"
#include "console/help.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/pedigree_view.h"
#include "maintain/record_screens.h"
#include "platform/file.h"
#include "print/print_destination.h"
#include "store/data_set.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_file.h"

namespace {

constexpr int kTopic = 85;
constexpr const char* kTitle = "TEMPORARY CONFIGURATION";
// Centres the 23-character title on an 80-column row: (80 - 23) / 2 is 28.
constexpr int kTitleCol = 28;

using Image = ConfigBlock::Image;

// The index counts bytes, not elements: the bind widths sit at 0, 2 and 4, the screen colours at 0
// to 7.
constexpr int at(ConfigField f, int index = 0) { return f.offset + index; }

// A label that ends one column before its field.
constexpr FormField label_before(int row, int field_col, const char* text) {
  // Counted by hand so that the tables can be built at compile time. "Computer selected:" has 18
  // characters, so before column 24 it starts at 24 - 18 - 1 = 5 and leaves column 23 blank. The
  // text must be shorter than field_col, or the column turns negative.
  int length = 0;
  while (text[length] != '\0') ++length;
  return form_label(row, field_col - length - 1, text);
}

// The carriage return question is the opposite of the stored kMenuNoReturn, so its flag field has
// 1 as its width argument, which inverts the answer. Colours are stored in pairs, character then
// background, for normal, bold, reverse and help: the character row uses offsets 0, 2, 4 and 6,
// the background row 1, 3, 5 and 7.
constexpr FormField kFirstScreen[] = {
    form_label(0, kTitleCol, "-----------------------"),
    form_label(1, kTitleCol, kTitle),
    form_label(2, kTitleCol, "-----------------------"),
    label_before(4, 24, "Computer selected:"),
    form_record_field(4, 24, kFieldText, 44, at(cfg::kComputerName), kFormNoEdit | kFormBold),
    label_before(5, 24, "Printer selected:"),
    form_record_field(5, 24, kFieldText, 44, at(cfg::kPrinterName), kFormNoEdit | kFormBold),
    label_before(6, 24, "Drive for Data Disk:"),
    form_record_field(6, 24, kFieldPath, 50, at(cfg::kDataPath)),
    label_before(7, 24, "Drive for Program Disk:"),
    form_record_field(7, 24, kFieldPath, 50, at(cfg::kProgramPath)),
    label_before(8, 24, "Drive for Scratch Disk:"),
    form_record_field(8, 24, kFieldPath, 50, at(cfg::kScratchPath)),
    label_before(10, 64, "Require a carriage return on menus? (Y/N):"),
    form_record_field(10, 64, kFieldFlag, 1, at(cfg::kMenuNoReturn)),
    label_before(11, 64, "Force surnames to uppercase on Kinvault reports? (Y/N):"),
    form_record_field(11, 64, kFieldFlag, 0, at(cfg::kUppercaseSurnames)),
    form_label(12, 4, "Enter the full path and name of your communications package (optional):"),
    form_label(13, 9, "["),
    form_record_field(13, 10, kFieldText, 64, at(cfg::kCommPackage)),
    form_label(13, 74, "]"),
    form_label(14, 4, "Screen Color (optional):"),
    form_label(14, 46, "Normal  Bold  Reverse  Help"),
    form_label(15, 24, "Characters (00-15):"),
    form_label(16, 24, "Background (00-07):"),
    form_record_field(15, 48, kFieldSmallNumber, 2, at(cfg::kScreenColours, 0)),
    form_record_field(15, 55, kFieldSmallNumber, 2, at(cfg::kScreenColours, 2)),
    form_record_field(15, 62, kFieldSmallNumber, 2, at(cfg::kScreenColours, 4)),
    form_record_field(15, 70, kFieldSmallNumber, 2, at(cfg::kScreenColours, 6)),
    form_record_field(16, 48, kFieldSmallNumber, 2, at(cfg::kScreenColours, 1)),
    form_record_field(16, 55, kFieldSmallNumber, 2, at(cfg::kScreenColours, 3)),
    form_record_field(16, 62, kFieldSmallNumber, 2, at(cfg::kScreenColours, 5)),
    form_record_field(16, 70, kFieldSmallNumber, 2, at(cfg::kScreenColours, 7)),
    form_label(17, 4, "Color codes:"),
    form_label(18, 4, "00 Black  03 Cyan     06 Brown  09 L. Blue   12 L. Red      15. Bright"),
    form_label(19, 4, "01 Blue   04 Red      07 White  10 L. Green  13 L. Magenta      White"),
    form_label(20, 4, "02 Green  05 Magenta  08 Grey   11 L. Cyan   14 Yellow"),
    form_end(),
};

constexpr int kFlagCol = 67;

// For a flag field the argument after the type is not a width but the inversion: 1 makes Y stand
// for a cleared flag. It is needed where the question is worded against the stored flag, as with
// kNoNameVerify.
constexpr FormField flag_row(int row, ConfigField field, bool inverted = false) {
  return form_record_field(row, kFlagCol, kFieldFlag, inverted ? 1 : 0, at(field));
}

// Rows 18 to 21 hold two groups side by side, so labels and fields on the left must end before
// column 46, where the right-hand group begins.
constexpr FormField kSecondScreen[] = {
    form_label(0, kTitleCol, kTitle),
    form_label(2, 1, "Name of your editor for editing notes: ["),
    form_record_field(2, 41, kFieldText, 37, at(cfg::kNotesEditor)),
    form_label(2, 78, "]"),
    label_before(3, kFlagCol, "Use separate files for notes rather than usual notes file? (Y/N):"),
    flag_row(3, cfg::kSeparateNoteFiles),
    label_before(4, kFlagCol, "Verify new names during data entry? (Y/N):"),
    flag_row(4, cfg::kNoNameVerify, true),
    label_before(5, kFlagCol, "Exact match on name pieces during individual search? (Y/N):"),
    flag_row(5, cfg::kExactNameMatch),
    label_before(6, kFlagCol, "Allow entry of notes after saving individual? (Y/N):"),
    flag_row(6, cfg::kNotesAfterSaving),
    label_before(7, kFlagCol, "Rebuild alphabetic index when needed? (Y/N):"),
    flag_row(7, cfg::kRebuildAlphaIndex),
    label_before(9, kFlagCol, "Print RINs and MRINs on reports? (Y/N):"),
    flag_row(9, cfg::kPrintRins),
    label_before(10, kFlagCol, "Print ID numbers on reports instead of RINs? (Y/N):"),
    flag_row(10, cfg::kPrintIdNumbers),
    label_before(11, kFlagCol, "Print all notes on Family Group Records? (Y/N):"),
    flag_row(11, cfg::kPrintAllNotes),
    label_before(12, kFlagCol, "Show ORV ordinance fields on screens and reports? (Y/N):"),
    flag_row(12, cfg::kShowOrdinanceFields),
    label_before(14, kFlagCol, "Starting RIN for pedigree searches:"),
    form_record_field(14, kFlagCol, kFieldLong, 5, at(cfg::kPedigreeStartRin)),
    label_before(15, kFlagCol, "Number of generations on letter-size pedigree charts? (4/5):"),
    form_record_field(15, kFlagCol, kFieldSmallNumber, 1, at(cfg::kLetterPedigreeGenerations)),
    label_before(16, kFlagCol, "Show ordinance completion (BEPSC) on pedigree charts? (Y/N):"),
    flag_row(16, cfg::kShowBepsc),
    label_before(18, 39, "Forms type (C=continuous,S=single,?):"),
    form_record_field(18, 39, kFieldTextFull, 1, at(cfg::kFormsType)),
    label_before(19, 39, "Forms size (L=letter,G=legal,?):"),
    form_record_field(19, 39, kFieldTextFull, 1, at(cfg::kFormsSize)),
    form_label(20, 4, "Bind width for--"),
    form_label(21, 4, "Normal:     Elite:     Compressed:"),
    form_record_field(21, 12, kFieldNumber, 2, at(cfg::kBindWidths, 0)),
    form_record_field(21, 23, kFieldNumber, 2, at(cfg::kBindWidths, 2)),
    form_record_field(21, 39, kFieldNumber, 2, at(cfg::kBindWidths, 4)),
    form_label(18, 46, "Print character for--"),
    label_before(19, 63, "double line:"),
    form_record_field(19, 63, kFieldSmallNumber, 3, at(cfg::kLineChars, 0)),
    label_before(20, 63, "single line:"),
    form_record_field(20, 63, kFieldSmallNumber, 3, at(cfg::kLineChars, 1)),
    label_before(21, 63, "vertical line:"),
    form_record_field(21, 63, kFieldSmallNumber, 3, at(cfg::kLineChars, 2)),
    form_end(),
};

// Shows one screen on the working copy and edits it; true when it was saved.
bool edit_screen(std::span<const FormField> table, Image& work) {
  // A fresh copy each time: edits that are not saved leave the live configuration alone, and the
  // second screen starts from what the first one stored, including a data path that was put back.
  work = config().image();
  attr_normal();
  scr_clear();
  help_topic = kTopic;
  form_draw(0, 0, table, work.data());
  save_quit_line();
  // Any other key that ends the form counts as giving up the edits.
  return form_edit(0, 0, table, nullptr, work.data()) == KEY_SAVE;
}

// A forms choice folded to upper case, and "?" when it is none of `allowed`.
void normalise_choice(ConfigField field, std::string_view allowed) {
  // For the forms type, "s" becomes "S" and is kept, while "x" becomes "X", is not in "SC", and is
  // stored as "?".
  char c = static_cast<char>(config().byte(field));
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == '\0' || allowed.find(c) == std::string_view::npos) c = '?';
  config().set_byte(field, static_cast<std::uint8_t>(c));
}

}  // namespace

// Moves the program to the data set in dir. True means that set is in use, perhaps read-only, or
// that dir was already the data directory; false means the old directory is still, or again, the
// current one. The configured path is not touched here, so the caller must put it back on false.
bool data_directory_change(std::string_view dir) {
  // Kept as a copy, since the way back needs it after usetdir has replaced the current directory.
  const std::string old_dir = u_data_dir();
  if (dir == old_dir) return true;
  data_close_all();
  // The new directory's lock first: while another program holds it nothing changes.
  const DirLock lock = file_lock_directory(dir);
  // Leaves before usetdir, so there is no directory to restore, though the data files are already
  // closed.
  if (lock == DirLock::kBusy) {
    msg_wait(file_lock_busy_text(dir));
    return false;
  }
  // No lock can be had there (a directory that does not exist, a read-only medium): the set
  // there is used read-only, and the old directory is not kept locked for nothing.
  if (lock != DirLock::kLocked) file_unlock_directory();
  usetdir(dir);
  DataSetOpen opened = data_set_open();
  // The refusal already fills the message line, so the prompt goes on the row below it and waits
  // here; without the wait the user could miss the reason.
  if (opened == DataSetOpen::kRefusedShown) {
    scr_goto(23, 0);
    scr_printf("Press <%s>", config().text(cfg::kKeyNameReturn));
    while (kbd_getkey() != KEY_ENTER) {
    }
    msg_clear();
    scr_clear_line(23);
  }
  // A read-only set counts as success, which is how a directory that could not be locked is still
  // accepted.
  if (opened == DataSetOpen::kOpen || opened == DataSetOpen::kReadOnly) {
    // The browser's person and the records the ditto key copies from belong to the other set.
    browser_person = kNoRecord;
    browser_marriage = kNoRecord;
    record_screens_forget_stored();
    return true;
  }
  // Refused (its journal cannot be played back): back to the old directory and its lock.
  usetdir(old_dir);
  // The old set has to be opened again, because its place was given up for the new one. If even
  // that fails, the program goes on read-only, and the caller still gets false.
  opened = data_set_open();
  if (opened != DataSetOpen::kOpen && opened != DataSetOpen::kReadOnly) {
    data_set_set_read_only(true);
  }
  return false;
}

void config_change() {
  Image work{};
  if (edit_screen(kFirstScreen, work)) {
    // Must be read before the next line replaces the whole image, the old path included.
    const std::string old_path = config().text(cfg::kDataPath);
    config().image() = work;
    // Only the path is undone when the move fails: if the new directory is busy, colours and other
    // answers saved on the same screen stay in force.
    if (!data_directory_change(config().text(cfg::kDataPath))) {
      config().set_text(cfg::kDataPath, old_path);
    }
    // The screen is opened anew with the new image in place, the same order as at start-up, where
    // the configuration is loaded before scr_open.
    scr_close();
    scr_open();
    help_open("frhelp");
    // Comes after the directory is settled, since the starting numbers belong to the data set now
    // in use.
    start_numbers_load();
    data_close_all();
  }
  // Offered even when the first screen was left without saving.
  if (edit_screen(kSecondScreen, work)) {
    config().image() = work;
    pr_normal_margin();
    // The chart line characters are loaded from the configuration, so this must follow the
    // assignment of the image.
    line_chars_load();
  }
  // Done whether or not a screen was saved, so the stored choices are S, C or "?" for the type and
  // L, G or "?" for the size on return.
  normalise_choice(cfg::kFormsType, "SC");
  normalise_choice(cfg::kFormsSize, "LG");
  attr_normal();
  scr_clear();
}
