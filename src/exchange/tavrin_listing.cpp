/*
 * Prints a TAVRIN data file or listing file from a console menu, and supplies the parsing, date
 * and tag-description helpers that this needs. A menu choice picks the kind of listing, a form
 * asks for directory and name, and TavrinReader then hands over one line at a time, going on to
 * numbered follow-on files for data files. Unformatted and listing output print the line as read,
 * while formatted output passes it through tavrin_parse, the tag table and tavrin_date_text first.
 * The form and its check share g_choice and g_form, which must be set before editing starts. The
 * printer is set up only after the file has opened.
 */
#include "exchange/tavrin_listing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <span>
#include <vector>

#include "base/config_block.h"
#include "base/format.h"
#include "base/product.h"
#include "console/form.h"
#include "console/menu.h"
#include "console/screen.h"
#include "print/page_control.h"
#include "print/page_image.h"
#include "print/print_destination.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

struct TagDescription {
  const char* tag;
  const char* description;
};

// Searched from the top, so the first entry with a given tag wins. CONT and CHEC have no entry
// because print_formatted_line deals with them before the lookup.
constexpr TagDescription kTags[] = {
    {"INDI", "Individual"},
    {"FAMI", "Family"},
    {"FAM", "Family"},
    {"HEAD", "TAVRIN File Header"},
    {"TRLR", "TAVRIN File Trailer"},
    {"CHAR", "Character Set"},
    {"SEX", "Sex"},
    {"NAME", "Name"},
    {"TITL", "Title"},
    {"DATE", "Date"},
    {"PLAC", "Place"},
    {"TEMP", "Temple"},
    {"BIRT", "Birth"},
    {"CHRI", "Christening"},
    {"CHR", "Christening"},
    {"DEAT", "Death"},
    {"BURI", "Burial"},
    {"BAPT", "Baptism"},
    {"BAPL", "ORV Baptism"},
    {"ENDO", "Endowment"},
    {"ENDL", "ORV Endowment"},
    {"SEAL", "Sealing"},
    {"SLGC", "Child-Parent Sealing"},
    {"SLGS", "Sealing to Spouse"},
    {"RFN", "Record File Number"},
    {"REFN", "ID Number"},
    {"PARE", "Parents"},
    {"SIBL", "Sibling"},
    {"OLD", "Older"},
    {"HUSB", "Husband"},
    {"WIFE", "Wife"},
    {"CHIL", "Child"},
    {"YOUN", "Young"},
    {"FAMS", "Family Spouse"},
    {"FAMC", "Family Child"},
    {"SUBM", "Submitter"},
    {"SUBN", "Submission"},
    {"TYPE", "Type"},
    {"FILE", "File"},
    {"EVAL", "Evaluation"},
    {"FAMF", "Family File"},
    {"QUAL", "Qualified"},
    {"MARR", "Marriage"},
    {"DIVO", "Divorce"},
    {"DIV", "Divorce"},
    {"OTHE", "Other"},
    {"NOTE", "Note"},
    {"ADDR", "Address"},
    {"PHON", "Phone"},
    {"SYST", "System"},
    {"SOUR", "Source"},
    {"DEST", "Destination"},
    {"COMM", "Comment"},
    {"REL", "Relationship"},
    {"STAK", "Stake/Mission"},
    {"STAL", "ORV Stake/Mission"},
    {"NUMB", "Number"},
};
// Ties the table to a fixed count: adding or removing a tag fails to compile until this number is
// changed too.
static_assert(std::size(kTags) == 57);

// Limits that tavrin_parse applies in different ways: an identifier or tag that is too long ends
// the parse, a value is cut, and a pointer that is too long is dropped.
constexpr std::size_t kXrefMax = 15;
constexpr std::size_t kTagMax = 20;
constexpr std::size_t kValueMax = 256;
constexpr std::size_t kPointerMax = 15;
constexpr std::size_t kBlockSize = 256;
constexpr int kPageLines = 66;
constexpr int kPageColumns = 130;

// Compares the range directly, so a byte above 127 held in a negative char is simply not a digit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---- Reading lines, across follow-on files ----

// The panel asking for the disk that holds the next file; true when the user continues.
bool ask_for_follow_on(std::string_view dir, std::string_view name) {
  ScopedScreenOutput on_screen;
  attr_normal();
  scr_clear();
  scr_goto(5, 31);
  scr_puts("-----------------");
  scr_goto(6, 31);
  scr_puts("PRINT TAVRIN FILE");
  scr_goto(7, 31);
  scr_puts("-----------------");
  scr_goto(9, 10);
  scr_puts("Please replace the TAVRIN data disk in:");
  scr_goto(10, 14);
  scr_puts(dir.empty() ? std::string_view("the current directory") : dir);
  scr_goto(12, 10);
  scr_puts("with the disk containing the TAVRIN file:");
  scr_goto(13, 14);
  scr_puts(name);
  return continue_or_quit();
}

// Yields the lines of one file, or of a chain of files when follow_ons is set. It owns the open
// slot and closes it on destruction; copying is deleted because two readers would then close the
// same slot.
class TavrinReader {
 public:
  TavrinReader(std::string dir, std::string name, bool follow_ons)
      : dir_(std::move(dir)), name_(std::move(name)), follow_ons_(follow_ons) {}
  ~TavrinReader() { close(); }
  TavrinReader(const TavrinReader&) = delete;
  TavrinReader& operator=(const TavrinReader&) = delete;

  const std::string& name() const { return name_; }

  // Can be called again for the next name: it drops the old slot first and marks the block as used
  // up, so the first get() reads from the new file. The directory is popped whether or not the
  // file opened.
  bool open() {
    close();
    upushdir(dir_);
    slot_ = uopen(name_, UF_READ | UF_QUIET);
    upopdir();
    at_ = filled_ = 0;
    return slot_ != kNoSlot;
  }

  // The next line; false at the end of the input (or when the next file was not given).
  bool next(std::string* line) {
    line->clear();
    // Records that this call has consumed something of the current line, so a last line holding
    // nothing but control characters still counts as a line at the end of the file.
    bool any = false;
    for (;;) {
      int c = get();
      if (c < 0) {
        // An unfinished last line is returned as it stands and not joined to the next file. The
        // following call meets the end again with nothing gathered and only then asks for the
        // follow-on.
        if (any || !line->empty()) return true;
        if (!follow_ons_ || !next_file()) return false;
        continue;
      }
      any = true;
      // A line ends at a carriage return; a line feed ends it too unless it follows one.
      if (c == '\r') {
        // Remembered between calls, because the line feed of a CR LF pair is seen only when the
        // next line is fetched.
        after_cr_ = true;
        return true;
      }
      if (c == '\n') {
        const bool was_cr = after_cr_;
        after_cr_ = false;
        // Second half of a CR LF: the line was already returned at the CR. Clearing any keeps a
        // file that ends in CR LF from yielding one more empty line.
        if (was_cr) {
          any = false;
          continue;
        }
        return true;
      }
      after_cr_ = false;
      // Drops the remaining control characters, tabs included. Bytes of 128 and above pass, since
      // get() returns them as positive numbers.
      if (c < 32) continue;
      line->push_back(static_cast<char>(c));
      // A longer line comes back in pieces: the rest of it is returned by the next call as a line
      // of its own.
      if (line->size() == kTavrinLineMax) return true;
    }
  }

 private:
  // Returns a byte as 0 to 255, or -1 when no file is open, at the end of the file or on a failed
  // read. The int result keeps byte 255 distinct from -1.
  int get() {
    if (slot_ == kNoSlot) return -1;
    if (at_ == filled_) {
      const std::int64_t n = uread(slot_, block_);
      if (n <= 0) return -1;
      filled_ = static_cast<std::size_t>(n);
      at_ = 0;
    }
    return block_[at_++];
  }

  // Moves on to the following name and asks until that file opens or the user quits. False ends
  // the input, either on quitting or when the two-digit numbers have run out.
  bool next_file() {
    close();
    const std::string next = tavrin_follow_on(name_);
    if (next.empty()) {
      msg_wait("Too many diskettes ... Aborting");
      return false;
    }
    name_ = next;
    for (;;) {
      if (!ask_for_follow_on(dir_, name_)) return false;
      if (open()) return true;
      msg_wait("TAVRIN file not found");
    }
  }

  void close() {
    if (slot_ != kNoSlot) uclose(slot_);
    slot_ = kNoSlot;
  }

  std::string dir_;
  std::string name_;
  bool follow_ons_;
  int slot_ = kNoSlot;
  std::array<std::uint8_t, kBlockSize> block_{};
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  bool after_cr_ = false;
};

// ---- Printing ----

struct PrintLine {
  char text[kPageColumns + 1];
};

constexpr FormField kPrintLine[] = {
    form_text_member<&PrintLine::text>(0, 0),
    form_end(),
};

// Prints one line, cut to kPageColumns characters. The zeroed PrintLine has one char more than
// that, so the text stays terminated even at full width.
bool print_text(std::string_view text) {
  PrintLine line{};
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(kPageColumns));
  std::copy_n(text.begin(), n, line.text);
  return pr_lines(1, &line, kPrintLine);
}

// Tests the raw text, so only a level 0 line written with exactly one space ends the listing. The
// formatted listing tests the parsed tag instead.
bool ends_listing(std::string_view line) {
  return line.starts_with("0 EOF") || line.starts_with("0 TRLR");
}

// The two data file kinds use kDataForm and go on to follow-on files; kListing uses kListingForm
// and reads a single file.
enum class ListingKind { kFormatted, kUnformatted, kListing };

// Texts that differ between the two file forms. The extension is appended to the name the user
// types, both when the name is checked and when the file is opened for printing.
struct ListingForm {
  const char* heading;
  const char* dashes;
  const char* disk_label;
  const char* name_label;
  const char* extension;
  const char* not_found;
  const char* title;
};

constexpr ListingForm kDataForm = {
    .heading = "PRINT TAVRIN FILE",
    .dashes = "-----------------",
    .disk_label = "Disk for TAVRIN file:",
    .name_label = "Name of TAVRIN file:",
    .extension = ".tvr",
    .not_found = "TAVRIN file not found",
    .title = nullptr,
};
constexpr ListingForm kListingForm = {
    .heading = "PRINT TAVRIN LISTING FILE",
    .dashes = "-------------------------",
    .disk_label = "Disk for TAVRIN listing file:",
    .name_label = "Name of TAVRIN listing file:",
    .extension = ".lst",
    .not_found = "TAVRIN listing file not found",
    .title = nullptr,
};

// The fields of the file form (the directory up to 50 characters, the name up to 8).
struct FileChoice {
  std::array<char, 51> dir{};
  std::array<char, 9> name{};
};
// File-level state because check_choice gets no useful argument: it reads the typed fields and the
// current form from here. choose_file resets both on entry.
FileChoice g_choice;
const ListingForm* g_form = &kDataForm;

// Takes the text up to the first NUL, or the whole array if there is none, and strips the trailing
// blanks.
std::string field_text(std::span<const char> field) {
  std::string text(field.begin(), std::find(field.begin(), field.end(), '\0'));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Returns 1 to accept and 0 after showing a message. An empty name is accepted here so the form
// can be left; choose_file then reports it as no choice.
int check_choice(void*) {
  const std::string name = field_text(g_choice.name);
  if (name.empty()) return 1;
  if (!is_alnum_text(name)) {
    msg_show("File name must be all alphabetic and/or numeric characters");
    return 0;
  }
  // Opens the file only to see that it exists; the probe closes it again on leaving. Follow-ons
  // are off, so no disk prompt can appear over the form.
  TavrinReader probe(field_text(g_choice.dir), name + g_form->extension, false);
  if (!probe.open()) {
    msg_show(g_form->not_found);
    return 0;
  }
  msg_clear();
  return 1;
}

// Asks for the directory and name; false when the user quit or gave no name.
bool choose_file(const ListingForm& form, std::string* dir, std::string* name) {
  g_form = &form;
  g_choice = {};
  const std::string start = config().text(&form == &kDataForm ? cfg::kScratchPath : cfg::kDataPath);
  // Copies at most 50 characters, which leaves the last byte of the cleared field as the
  // terminator.
  std::copy_n(start.begin(), std::min(start.size(), g_choice.dir.size() - 1), g_choice.dir.begin());
  // Centres the heading on 80 columns: 17 characters start at (80 - 17) / 2 = 31, and the 25 of
  // the listing form at 27.
  const int heading_col = (80 - static_cast<int>(std::string_view(form.heading).size())) / 2;
  const FormField table[] = {
      form_label(5, heading_col, form.dashes),
      form_label(6, heading_col, form.heading),
      form_label(7, heading_col, form.dashes),
      form_label(9, 1, form.disk_label),
      form_edit_field(9, 31, kFieldPath, 50, g_choice.dir),
      form_label(11, 1, form.name_label),
      form_edit_field(11, 31, kFieldText, 9, g_choice.name),
      form_end(),
  };
  const FormValidator validators[] = {
      {.table = table, .check = &check_choice},
      {.table = nullptr},
  };
  attr_normal();
  scr_clear();
  form_draw(0, 0, table, nullptr);
  fkey_line(23, "CONTINUE", "QUIT");
  // The validators array is local to this function, so the earlier table must be put back before
  // returning or the form code would keep a pointer to a dead array.
  const FormValidator* saved = form_validators();
  form_set_validators(validators);
  const KeyCode key = form_edit(0, 0, table, nullptr, nullptr);
  form_set_validators(saved);
  msg_clear();
  *dir = field_text(g_choice.dir);
  *name = field_text(g_choice.name);
  return key == KEY_SAVE && !name->empty();
}

// Prints one parsed line as identifier, indented description, pointer and value. False means
// printing failed; a skipped CHEC line and the trailer return true, the trailer also setting
// *ended without being printed.
bool print_formatted_line(const std::string& text, std::string* last_tag, bool* ended) {
  TavrinLine line = tavrin_parse(text);
  // A continuation takes the tag of the line before it, so it prints under the same description.
  // Since the inherited tag is stored again, a run of CONT lines keeps it.
  if (line.tag == "CONT") line.tag = *last_tag;
  if (line.tag == "CHEC") return true;
  if (line.tag == "EOF" || line.tag == "TRLR") {
    *ended = true;
    return true;
  }
  std::string description(tavrin_tag_description(line.tag));
  if (line.tag == "DATE") line.value = tavrin_date_text(line.value);
  // Each level 0 line starts a new record, set off by a blank line and without the colon that
  // lower levels get.
  if (line.level == 0) {
    if (!print_text("")) return false;
  } else {
    description += ":";
  }
  // Two columns per level, so level 2 is indented by 4. The cap at 60 keeps a huge level number
  // from building an enormous string of blanks that print_text would cut anyway.
  const auto indent = static_cast<std::size_t>(std::min(line.level, 60L) * 2);
  const std::string indented = std::string(indent, ' ') + description;
  *last_tag = line.tag;
  const std::string out =
      line.pointer.empty()
          ? str_printf("%10s  %-30s %s", line.xref, indented, line.value)
          : str_printf("%10s  %-30s (%s) %s", line.xref, indented, line.pointer, line.value);
  return print_text(out);
}

// Runs one listing from the form to the last page. The loop ends at the trailer, at the end of the
// input or when the user declines a follow-on disk; each of these finishes the print job, while a
// failed print returns at once.
void print_listing(ListingKind kind) {
  const ListingForm& form = kind == ListingKind::kListing ? kListingForm : kDataForm;
  std::string dir, name;
  if (!choose_file(form, &dir, &name)) return;
  TavrinReader reader(dir, name + form.extension, kind != ListingKind::kListing);
  if (!reader.open()) {
    msg_wait(form.not_found);
    return;
  }
  if (!pr_size(kPageLines, kPageColumns) || !pr_begin()) return;
  const char* title = kind == ListingKind::kFormatted     ? "TAVRIN FORMATTED FILE LISTING"
                      : kind == ListingKind::kUnformatted ? "TAVRIN FILE LISTING"
                                                          : "TAVRIN LISTING FILE";
  if (!pr_start(title, reader.name(), "", "", 1, 1)) return;
  std::string text;
  std::string last_tag;
  long number = 0;
  bool ended = false;
  while (!ended && reader.next(&text)) {
    bool printed = true;
    switch (kind) {
      case ListingKind::kUnformatted:
        // The number counts lines across the whole chain of files, empty ones included. The line
        // is printed before the end test, so the trailer appears in the listing.
        printed = print_text(str_printf("%6ld: %s", ++number, text));
        ended = ends_listing(text);
        break;
      case ListingKind::kListing:
        printed = print_text(text);
        ended = ends_listing(text);
        break;
      case ListingKind::kFormatted:
        printed = print_formatted_line(text, &last_tag, &ended);
        break;
    }
    if (!printed) return;
  }
  (void)pr_finish(true);
}

// The order matters: tavrin_print_menu matches choices by position, counting from 1.
constexpr MenuEntry kTavrinMenu[] = {
    {.title = "Data File - Formatted"},
    {.title = "Data File - Unformatted"},
    {.title = "Listing File"},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

}  // namespace

// Splits a line into level, optional @identifier@, tag, pointer and value. "0 @I12@ INDI" gives
// level 0, xref I12 and tag INDI; "1 HUSB @I5@" gives pointer I5 and an empty value. A line that
// does not start with a digit, or has an overlong identifier or tag, returns with what was filled
// in up to there.
TavrinLine tavrin_parse(std::string_view s) {
  TavrinLine line;
  std::size_t i = 0;
  if (s.empty() || !is_digit(s[0])) return line;
  while (i < s.size() && is_digit(s[i])) {
    // Capping at every digit keeps the product below ten million, so a long run of digits cannot
    // overflow even a 32-bit long.
    line.level = std::min(line.level * 10 + (s[i] - '0'), 999999L);
    ++i;
  }
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && s[i] == '@') {
    const std::size_t end = s.find('@', i + 1);
    // Without a closing @ the identifier runs to the end of the line, and the same length limit
    // applies.
    const std::size_t stop = end == std::string_view::npos ? s.size() : end;
    if (stop - i - 1 > kXrefMax) return line;
    line.xref = std::string(s.substr(i + 1, stop - i - 1));
    i = stop == s.size() ? stop : stop + 1;
    while (i < s.size() && s[i] == ' ') ++i;
  }
  const std::size_t tag_end = std::min(s.find(' ', i), s.size());
  if (tag_end - i > kTagMax) return line;
  line.tag = std::string(s.substr(i, tag_end - i));
  i = tag_end;
  // Only one space is skipped, so further leading blanks stay part of the value.
  if (i < s.size()) ++i;  // the one space before the value
  std::string value;
  for (; i < s.size(); ++i) {
    if (s[i] != '@') {
      value.push_back(s[i]);
      continue;
    }
    // A doubled @ stands for one literal @, so "a@@b" becomes "a@b". This must be tested before
    // the pointer case, which would otherwise take it as an empty pointer.
    if (i + 1 < s.size() && s[i + 1] == '@') {
      value.push_back('@');
      ++i;
      continue;
    }
    const std::size_t end = s.find('@', i + 1);
    const std::size_t stop = end == std::string_view::npos ? s.size() : end;
    // Only the first pointer that fits is kept. Later or longer ones are left out of the value as
    // well, because i jumps to the closing @ and the loop steps past it.
    if (line.pointer.empty() && stop - i - 1 <= kPointerMax) {
      line.pointer = std::string(s.substr(i + 1, stop - i - 1));
    }
    i = stop;
  }
  while (!value.empty() && value.back() == ' ') value.pop_back();
  if (value.size() > kValueMax) value.resize(kValueMax);
  line.value = std::move(value);
  return line;
}

// Turns a packed date into text. After N the rest is returned as it is; D is followed by up to
// nine characters of year; eight leading digits mean a four-digit year. Month, day and a
// one-letter qualifier follow, so "18500312A" gives "ABOUT 12 MAR 1850". Other values are returned
// unchanged.
std::string tavrin_date_text(std::string_view value) {
  if (value.starts_with('N')) return std::string(value.substr(1));
  std::size_t at = 0;
  std::string_view year;
  const bool eight_digits =
      value.size() >= 8 && std::all_of(value.begin(), value.begin() + 8, is_digit);
  if (value.starts_with('D')) {
    year = value.substr(1, 9);
    at = 1 + year.size();
  } else if (eight_digits) {
    year = value.substr(0, 4);
    at = 4;
  } else {
    return std::string(value);
  }
  // The parts after the year, each empty when the value ends before it.
  const auto part = [&](std::size_t n) {
    // The bounds test is needed because at moves on by n even past the end, and substr throws when
    // it starts beyond the size.
    const std::string_view p = at < value.size() ? value.substr(at, n) : std::string_view();
    at += n;
    return p;
  };
  const std::string_view month_digits = part(2);
  const std::string_view day_digits = part(2);
  const std::string_view qualifier = part(1);
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::string month;
  if (month_digits.size() == 2 && is_digit(month_digits[0]) && is_digit(month_digits[1])) {
    const int m = (month_digits[0] - '0') * 10 + (month_digits[1] - '0');
    // A month outside 1 to 12, such as 00, leaves the name empty instead of indexing outside the
    // table.
    if (m >= 1 && m <= 12) month = kMonths[m - 1];
  }
  // Day 00 becomes two blanks, so the month stays in the same column as in a full date.
  const std::string day = day_digits == "00" ? "  " : std::string(day_digits);
  std::string prefix;
  if (qualifier == "A") prefix = "ABOUT ";
  if (qualifier == "B") prefix = "BEFORE ";
  if (qualifier == "F") prefix = "AFTER ";
  return str_printf("%s%s %s %s", prefix, day, month, year);
}

// Linear, case-sensitive search; an unknown or empty tag gives the question marks, so its line is
// still printed.
std::string_view tavrin_tag_description(std::string_view tag) {
  for (const TagDescription& t : kTags) {
    if (tag == t.tag) return t.description;
  }
  return "???????";
}

// Names the next file of a chain: "smith.tvr" leads to "smith.t00", then "smith.t01" and so on to
// "smith.t99". An empty result means there is no next name: after 99, for a name under two
// characters, or for an ending that is neither r nor two digits.
std::string tavrin_follow_on(std::string_view name) {
  std::string next(name);
  if (next.size() < 2) return {};
  if (next.back() == 'r' || next.back() == 'R') {
    next.replace(next.size() - 2, 2, "00");
    return next;
  }
  const char tens = next[next.size() - 2];
  const char ones = next[next.size() - 1];
  if (!is_digit(tens) || !is_digit(ones)) return {};
  const int n = (tens - '0') * 10 + (ones - '0') + 1;
  if (n > 99) return {};
  next[next.size() - 2] = static_cast<char>('0' + n / 10);
  next[next.size() - 1] = static_cast<char>('0' + n % 10);
  return next;
}

// Shows the menu again after each listing, closing the data files before every round. Any result
// other than 1 to 3 leaves, which covers the return entry.
void tavrin_print_menu() {
  for (;;) {
    data_close_all();
    const int choice = menu_run(kTavrinMenu, kProductTitle, "TAVRIN PRINT MENU", 30);
    if (choice == 1) {
      print_listing(ListingKind::kFormatted);
    } else if (choice == 2) {
      print_listing(ListingKind::kUnformatted);
    } else if (choice == 3) {
      print_listing(ListingKind::kListing);
    } else {
      return;
    }
  }
}
