/*
 * Gathers, edits and prints two one-page entry forms, one for a person and one for a marriage. A
 * gather function copies the records, the submitter block and the derived values into a form
 * struct, closes the data files and, when interactive, lets the user type the remaining lines. A
 * page function then draws that struct at fixed rows and columns and sends it as one page, so
 * copies can be printed without gathering again. Only the interactive path calls pr_begin, at the
 * end of type_lines; with `interactive` false, no print is begun here.
 */
#include "charts/entry_forms.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/config_block.h"
#include "base/format.h"
#include "base/product.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/form.h"
#include "console/help.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/identify.h"
#include "maintain/identify_family.h"
#include "maintain/record_screens.h"
#include "print/page_control.h"
#include "print/page_image.h"
#include "print/print_destination.h"
#include "store/name_dictionary.h"
#include "values/date.h"

namespace {

constexpr int kPageLines = 66;
constexpr int kPageColumns = 80;
constexpr int kRuleWidth = 79;
constexpr int kIndividualTopic = 23;
constexpr int kMarriageTopic = 24;
constexpr int kTypingTopic = 110;
constexpr const char* kMarriageTitle = "PRINT MARRIAGE ENTRY FORM";

// Governs the MRIN on the marriage form as well as the RINs.
bool print_rins() { return config().flag(cfg::kPrintRins); }

// A typed line up to its terminator.
std::string typed_text(const char (&line)[kEntryLineWidth]) {
  // strnlen stops at the array's end, so a line that fills all of it without a terminator is still
  // read correctly.
  return std::string(line, strnlen(line, kEntryLineWidth));
}

// ---- Pieces of the pages ----

void put(int row, int col, std::string_view text, int width = 0) {
  // Width 0 means uncut, which the fixed labels rely on. Nothing is padded, so a short text leaves
  // the rest of its field as it was.
  if (width > 0) text = text.substr(0, std::min(text.size(), static_cast<std::size_t>(width)));
  scr_goto(row, col);
  scr_puts(text);
}

void rule(int row, std::uint8_t ch) {
  scr_goto(row, 0);
  scr_repeat(ch, kRuleWidth);
}
void double_rule(int row) { rule(row, line_chars.double_line); }
void single_rule(int row) { rule(row, line_chars.single_line); }

// The person's given names alone: a name head without record, surname or title.
std::string given_names(const IndividualBuffer& person, int width) {
  IndividualBuffer head;
  head.record.set_given1(person.record.given1());
  head.record.set_given2(person.record.given2());
  head.record.set_given3(person.record.given3());
  return person_name(head, width);
}

std::string surname_text(const IndividualBuffer& person) {
  // Parents and spouses may be blank buffers, and a surname number of 0 is no name, so neither
  // reaches the dictionary.
  if (person.number == kNoRecord || person.record.surname() == 0) return "";
  std::string text = name_text(person.record.surname());
  if (config().flag(cfg::kUppercaseSurnames)) {
    // The cast to unsigned char matters: accented letters can be negative as plain char, and
    // toupper is undefined for those.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string temple_text(const OrdinanceData& o) {
  return o.temple != 0 ? name_text(o.temple) : std::string();
}

void put_rin(int row, int label_col, RecordNumber n) {
  // The label goes together with the number: with RINs switched off or nobody there, the heading
  // line shows neither. The number takes columns 75 to 79, the last five of the page.
  if (!print_rins() || n == kNoRecord) return;
  put(row, label_col, "RIN:");
  put(row, 75, rin_text(n), 5);
}

// The submitter block and today's date, the same on both forms.
void submitter(const PatronRecord& p) {
  // Fills row 4 and rows 8 to 13 only. Rows 5 to 7 are left for the title and its rules, which
  // each form draws itself.
  put(4, 0, today_text());
  put(8, 0, "Name and address of submitter:");
  put(9, 0, p.patron_name, 40);
  put(10, 0, p.address1, 40);
  put(11, 0, p.address2, 40);
  put(12, 0, p.address3, 40);
  put(10, 41, "Stake Number:");
  put(10, 54, p.stake_unit, 8);
  put(11, 40, "Stake/Mission:");
  put(11, 54, p.stake, 26);
  put(12, 43, "Home Phone:");
  put(12, 54, p.telephone, 26);
  single_rule(13);
}

void data_source(int row, const EntryTypedLines& typed) {
  put(row, 0, "DATA SOURCE:");
  for (int k = 0; k < 4; ++k) put(row + k, 20, typed_text(typed.source[k]), kEntryLineWidth);
}

// The death, or the burial standing in when there is no death date but a burial date.
bool death_stands(const IndividualRecord& r) {
  // With a burial date alone this is false and the burial is shown. With both dates empty it is
  // true, so the form falls back to the death label with no date beside it.
  return !date_is_empty(r.death().date) || date_is_empty(r.burial().date);
}

void gather_parent(RecordNumber n, EntryParent* parent) {
  // A failed read is treated like no parent: the buffer is blanked, so that nothing half read is
  // printed and the number tested in individual_parent says nobody is there. The label and date
  // are then left unset.
  if (n == kNoRecord || !indiv_read(parent->person, n)) {
    parent->person = IndividualBuffer{};
    return;
  }
  const IndividualRecord& r = parent->person.record;
  const bool death = death_stands(r);
  // Both labels are six characters, the leading blank included, so that \" DATE:\" can follow at a
  // fixed column (50 + 6 = 56).
  parent->label = death ? " DEATH" : "BURIAL";
  parent->death = death ? r.death() : r.burial();
}

void individual_parent(int row, const char* heading, const EntryParent& p) {
  put(row, 0, heading);
  put_rin(row, 65, p.person.number);
  put(row + 1, 7, "GIVEN NAMES:");
  put(row + 2, 11, "SURNAME:");
  // The headings above are printed even without a person. This return has to stay ahead of the
  // values, because gather_parent sets `label` only for a parent it could read.
  if (p.person.number == kNoRecord) return;
  put(row + 1, 20, given_names(p.person, 59), 59);
  put(row + 2, 20, surname_text(p.person), 16);
  put(row + 2, 50, p.label);
  put(row + 2, 56, " DATE:");
  put(row + 2, 63, event_date_text(p.death, 16), 16);
}

// Every row is absolute and the blocks touch, so a line added to one means moving all that follow.
// For example, the father's block takes rows 42 to 44 and the rule after it sits on row 45.
void compose_individual(const IndividualEntryForm& f) {
  const IndividualRecord& r = f.person.record;
  submitter(f.patron);
  double_rule(5);
  put(6, 0, "INDIVIDUAL ENTRY  (for baptism, endowment & sealing to parent)");
  double_rule(7);
  put(14, 0, "For the individual submitted on this form, mark the box for one of the");
  put(15, 0, "following options:");
  put(16, 0, "[ ] Option 1--TEMPLE FILE  Send all names to any temple and assign proxies");
  put(17, 27, "for all needed ordinances.");
  put(18, 0, "[ ] Option 2--FAMILY FILE  Send all names to my family file at the ____________");
  put(19, 27, "Temple.  I will provide proxies for:");
  put(20, 27, "[ ] Baptism  [ ] Endowment  [ ] Sealing to parents.");
  put(21, 27, "I understand that ordinances not checked will have");
  put(22, 27, "proxies assigned.");
  double_rule(23);
  double_rule(25);
  put(26, 0, "INDIVIDUAL DATA");
  put_rin(26, 65, f.person.number);
  put(27, 7, "GIVEN NAMES:");
  put(27, 20, given_names(f.person, 59), 59);
  put(28, 11, "SURNAME:");
  put(28, 20, surname_text(f.person), 16);
  put(28, 58, "SEX:");
  // A sex byte of 0 becomes a blank, as a string holding a NUL would otherwise go to the page.
  put(28, 63, std::string(1, r.sex() == 0 ? ' ' : r.sex()));
  put(29, 8, "BIRTHPLACE:");
  put(29, 20, place_text(r.birth(), 59), 59);
  put(30, 8, "BIRTH DATE:");
  put(30, 20, event_date_text(r.birth(), 16), 16);
  put(31, 8, "CHR. PLACE:");
  put(31, 20, place_text(r.christening(), 59), 59);
  put(32, 8, "CHR.  DATE:");
  put(32, 20, event_date_text(r.christening(), 16), 16);
  put(33, 7, f.death_label);
  put(33, 20, event_date_text(f.death, 16), 16);
  single_rule(34);
  put(35, 0, "ORV ORDINANCE DATES");
  put(35, 42, "TEMPLE CODES");
  // The label columns are chosen so that the colons line up in column 18: 11 + 8, 9 + 10 and 7 +
  // 12 characters all end just before column 19.
  const struct {
    int row, col;
    const char* label;
    OrdinanceData o;
  } ordinances[] = {
      {36, 11, "BAPTISM:", r.baptism()},
      {37, 9, "ENDOWMENT:", r.endowment()},
      {38, 7, "SEAL TO PAR:", r.sealed_to_parents()},
  };
  for (const auto& o : ordinances) {
    put(o.row, o.col, o.label);
    put(o.row, 20, ordinance_date_text(o.o, 16), 16);
    put(o.row, 45, temple_text(o.o), 5);
  }
  single_rule(39);
  put(40, 1, "YOUR RELATIONSHIP:");
  put(40, 20, typed_text(f.typed.relationship), kEntryLineWidth);
  double_rule(41);
  individual_parent(42, "FATHER'S DATA", f.father);
  double_rule(45);
  individual_parent(46, "MOTHER'S DATA", f.mother);
  double_rule(49);
  data_source(50, f.typed);
  double_rule(54);
}

void marriage_spouse(int row, const char* heading, const EntrySpouse& s) {
  put(row, 0, heading);
  put_rin(row, 66, s.person.number);
  put(row + 1, 7, "GIVEN NAMES:");
  put(row + 2, 11, "SURNAME:");
  put(row + 2, 37, "DEATH DATE:");
  put(row + 2, 66, "MARR. AGE:");
  if (s.person.number == kNoRecord) return;
  put(row + 1, 20, given_names(s.person, 59), 59);
  put(row + 2, 20, surname_text(s.person), 16);
  put(row + 2, 49, event_date_text(s.person.record.death(), 16), 16);
  // Age 0 stands for one that could not be worked out in read_spouse, so the field stays empty.
  if (s.age != 0) put(row + 2, 77, str_printf("%2d", s.age), 2);
}

void parent_names(int row, const char* heading, const IndividualBuffer& p) {
  put(row, 4, heading);
  put(row + 1, 7, "GIVEN NAMES:");
  put(row + 2, 11, "SURNAME:");
  if (p.number == kNoRecord) return;
  put(row + 1, 20, given_names(p, 59), 59);
  put(row + 2, 20, surname_text(p), 16);
}

// Takes seven rows: from row 34 the heading is on 34, the father on 35 to 37 and the mother on 38
// to 40, just above the rule on 41.
void spouse_parents(int row, const char* heading, const EntrySpouse& s) {
  put(row, 0, heading);
  parent_names(row + 1, "Father", s.father);
  parent_names(row + 4, "Mother", s.mother);
}

void compose_marriage(const MarriageEntryForm& f) {
  const MarriageRecord& m = f.marriage.record;
  submitter(f.patron);
  double_rule(5);
  put(6, 0, "MARRIAGE ENTRY  (for sealing wife to husband)");
  double_rule(7);
  put(14, 0, "For the couple submitted on this form, mark the box for one of the following");
  put(15, 0, "options:");
  put(16, 0, "[ ] Option 1--TEMPLE FILE  Send all names to any temple and assign proxies");
  put(17, 27, "for sealing.");
  put(18, 0, "[ ] Option 2--FAMILY FILE  Send all names to my family file at the ____________");
  put(19, 27, "Temple.  I will provide proxies for sealing.");
  double_rule(20);
  double_rule(21);
  put(22, 0, "MARRIAGE DATA");
  if (print_rins()) {
    put(22, 66, "MRIN:");
    put(22, 75, mrin_text(f.marriage.number), 5);
  }
  put(23, 4, "MARRIAGE PLACE:");
  put(23, 20, place_text(m.marriage(), 59), 59);
  put(24, 4, "MARRIAGE  DATE:");
  put(24, 20, event_date_text(m.marriage(), 25), 25);
  single_rule(25);
  marriage_spouse(26, "HUSBAND", f.husband);
  single_rule(29);
  marriage_spouse(30, "WIFE", f.wife);
  double_rule(33);
  spouse_parents(34, "HUSBAND'S PARENTS", f.husband);
  double_rule(41);
  spouse_parents(42, "WIFE'S PARENTS", f.wife);
  double_rule(49);
  put(50, 0, "Your relationship to husband/wife:");
  put(51, 20, typed_text(f.typed.relationship), kEntryLineWidth);
  double_rule(52);
  data_source(53, f.typed);
  double_rule(57);
}

template <typename Compose>
bool send_page(Compose compose) {
  if (!pr_size(kPageLines, kPageColumns)) return false;
  {
    // Composition lasts only for this block. It has to end before pr_compose_off and pr_page,
    // which send the page once everything is drawn.
    ScopedComposition composing;
    attr_normal();
    scr_clear();
    compose();
  }
  pr_compose_off();
  return pr_page();
}

// ---- The typing screen ----

// The lines typed before printing; false when the user quit and confirmed it.
bool type_lines(const char* form_line, int topic, EntryTypedLines* typed) {
  attr_normal();
  scr_clear();
  fkey_line(23, "EXIT AND SAVE", "QUIT--Do Not Print");
  const FormField table[] = {
      form_label(11, 21, "Please input these fields for printing"),
      form_label(12, 26, form_line),
      form_label(15, 1, "YOUR RELATIONSHIP:"),
      form_label(15, 20, "|"),
      form_edit_field(15, 21, kFieldText, kEntryLineWidth, typed->relationship),
      form_label(17, 7, "DATA SOURCE:"),
      form_label(17, 20, "|"),
      form_label(18, 20, "|"),
      form_label(19, 20, "|"),
      form_label(20, 20, "|"),
      form_edit_field(17, 21, kFieldText, kEntryLineWidth, typed->source[0]),
      form_edit_field(18, 21, kFieldText, kEntryLineWidth, typed->source[1]),
      form_edit_field(19, 21, kFieldText, kEntryLineWidth, typed->source[2]),
      form_edit_field(20, 21, kFieldText, kEntryLineWidth, typed->source[3]),
      form_end(),
  };
  // The edit fields point straight into `typed`, so there is no step that copies the answers back
  // after editing.
  form_draw(0, 0, table, nullptr);
  for (;;) {
    help_topic = topic;
    // Any other key that ends the edit counts as quitting and needs confirming; a refusal goes
    // back to editing.
    if (form_edit(0, 0, table, nullptr, nullptr) == KEY_SAVE) break;
    if (are_you_sure()) return false;
  }
  // A print that cannot begin gives the same false as a quit, and the callers print nothing in
  // either case.
  return pr_begin();
}

bool read_spouse(RecordNumber n, int marriage_year, EntrySpouse* s) {
  *s = EntrySpouse{};
  if (n == kNoRecord || !indiv_read(s->person, n)) {
    s->person = IndividualBuffer{};
    return false;
  }
  const int born = date_unpack(s->person.record.birth().date).year;
  // The age is the difference of the years alone: born 1850 and married 1874 gives 24. An unknown
  // marriage year is 0, so the comparison fails and the age stays 0, as it does when the birth
  // year is missing or not before the marriage.
  if (born != 0 && born < marriage_year) s->age = marriage_year - born;
  const RecordNumber parents = s->person.record.parents_marriage();
  MarriageBuffer m;
  // Still true without parents, since the spouse was read; father and mother just stay blank.
  // Below, each parent who cannot be read is blanked separately, leaving the other in place.
  if (parents == kNoRecord || !marr_read(m, parents)) return true;
  if (m.record.husband() != kNoRecord && !indiv_read(s->father, m.record.husband())) {
    s->father = IndividualBuffer{};
  }
  if (m.record.wife() != kNoRecord && !indiv_read(s->mother, m.record.wife())) {
    s->mother = IndividualBuffer{};
  }
  return true;
}

template <typename Form, typename Print>
void print_copies(const Form& form, Print print, const char* question) {
  // The question comes after every attempt, including one where the sheet was refused or the page
  // failed, so it also serves as the way to try again.
  do {
    if (pr_next_sheet()) (void)print(form);
  } while (ask_yes_no(question));
}

}  // namespace

bool gather_individual_entry_form(RecordNumber rin, bool interactive, IndividualEntryForm* f) {
  *f = IndividualEntryForm{};
  {
    // Covers the person's own record only; the explicit test of deleted() turns a deleted person
    // away here. The parents are read outside this scope.
    ScopedDeletedCheckOff deleted_quietly;
    if (!indiv_read(f->person, rin) || f->person.record.deleted()) {
      data_close_all();
      return false;
    }
  }
  const IndividualRecord& r = f->person.record;
  const bool death = death_stands(r);
  f->death_label = death ? " DEATH DATE:" : "BURIAL DATE:";
  f->death = death ? r.death() : r.burial();
  PatronBytes patron;
  (void)patron_read(patron);  // a disk without a patron record prints an empty block
  f->patron = patron_decode(patron);
  MarriageBuffer parents;
  if (r.parents_marriage() != kNoRecord && marr_read(parents, r.parents_marriage())) {
    gather_parent(parents.record.husband(), &f->father);
    gather_parent(parents.record.wife(), &f->mother);
  }
  // Done before the typing screen, so the data files are not held open while the user types.
  data_close_all();
  if (!interactive) return true;
  return type_lines("on the Individual Entry Form:", kTypingTopic, &f->typed);
}

bool gather_marriage_entry_form(const MarriageBuffer* family, bool interactive,
                                MarriageEntryForm* f) {
  *f = MarriageEntryForm{};
  // `family` is used only when not interactive and must not be null then. Otherwise
  // identify_family leaves its choice in the globals marriage_work and current_mrin, which are
  // copied at once into the form.
  if (interactive) {
    identify_family_set_texts(kMarriageTitle, "Return to Previous Menu");
    if (!identify_family() || current_mrin == kNoRecord) return false;
    f->marriage = marriage_work;
    f->marriage.number = current_mrin;
  } else {
    f->marriage = *family;
  }
  PatronBytes patron;
  (void)patron_read(patron);
  f->patron = patron_decode(patron);
  const MarriageRecord& m = f->marriage.record;
  // Without a marriage date the year is 0 and neither spouse gets an age.
  const int year = date_unpack(m.marriage().date).year;
  (void)read_spouse(m.husband(), year, &f->husband);
  (void)read_spouse(m.wife(), year, &f->wife);
  data_close_all();
  if (!interactive) return true;
  return type_lines("on the Marriage Entry Form:", kMarriageTopic, &f->typed);
}

bool print_individual_entry_form_page(const IndividualEntryForm& form) {
  const bool sent = send_page([&] { compose_individual(form); });
  data_close_all();
  return sent;
}

bool print_marriage_entry_form_page(const MarriageEntryForm& form) {
  const bool sent = send_page([&] { compose_marriage(form); });
  data_close_all();
  return sent;
}

void individual_entry_form() {
  data_close_all();
  for (;;) {
    const RecordNumber n = identify_choice(kProductTitle, "PRINT INDIVIDUAL ENTRY FORM",
                                           kIndividualTopic, "(Entry Form)");
    if (n == kNoRecord) break;
    IndividualEntryForm form;
    // A quit, a deleted person or a failed read leads back to the choice of person; only choosing
    // nobody leaves the loop.
    if (!gather_individual_entry_form(n, true, &form)) continue;
    print_copies(form, &print_individual_entry_form_page,
                 "Would you like to print another copy of this individual entry form?");
  }
  data_close_all();
}

void marriage_entry_form() {
  data_close_all();
  MarriageEntryForm form;
  // Unlike the individual form, this handles one family per call and then returns to the caller.
  if (gather_marriage_entry_form(nullptr, true, &form)) {
    print_copies(form, &print_marriage_entry_form_page,
                 "Would you like to print another copy of this marriage entry form?");
  }
  data_close_all();
}
