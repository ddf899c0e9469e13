/*
 * Prints a family on letter or legal pages, followed on request by documentation pages with the
 * members' notes. fgr_gather reads the couple, their parents, the children and the patron into one
 * FgrFamily and closes the data files; fgr_print then counts the pages, composes each form page at
 * fixed rows and columns, and sends it. The page count comes before any printing because letter
 * pages show the total in their heading. The notes come through a replaceable source, which
 * fgr_print wraps in a cache so that counting and printing see the same lines. The row numbers of
 * the drawing functions interlock, so moving one block means moving those below it.
 */
#include "charts/family_group_record.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/config_block.h"
#include "base/format.h"
#include "charts/forms_type.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/form.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/family_walk.h"
#include "maintain/identify_family.h"
#include "maintain/record_screens.h"
#include "notes/note_store.h"
#include "print/page_control.h"
#include "print/page_image.h"
#include "print/print_destination.h"
#include "store/name_dictionary.h"
#include "values/date.h"

namespace {

constexpr const char* kTitle = "FAMILY GROUP RECORD";
// Exactly 20 characters, so the MRIN follows directly: at 52 + 20 = 72 on letter pages and at 65 +
// 20 = 85 on legal ones.
constexpr const char* kTitleDash = "FAMILY GROUP RECORD-";

// The two designs.
constexpr int kLetterLines = 66;
constexpr int kLetterColumns = 132;
constexpr int kLetterRule = 130;
constexpr int kLegalLines = 51;
constexpr int kLegalColumns = 157;
constexpr int kLegalRule = 155;
// The children's counts follow from the rows. On letter pages a child takes 6 rows: 26 + 5 * 6 =
// 56, where the submitter block starts, and 10 + 9 * 6 = 64 of 66 on a continuation page.
constexpr int kLetterFirstPageChildren = 5;
constexpr int kLetterPageChildren = 9;
// On legal pages a child takes 3 rows: 26 + 7 * 3 = 47, the first row of the submitter's
// relationship line, and 12 + 12 * 3 = 48 of 51 on a continuation page.
constexpr int kLegalFirstPageChildren = 7;
constexpr int kLegalPageChildren = 12;
// Widths of the other-spouses texts.
constexpr int kLetterSpousesWidth = 106;
// Both widths leave out the 7 characters of ",others", which may still be added: 106 + 7 = 113 and
// 91 + 7 = 98 are the widths of the printed fields.
constexpr int kLegalSpousesWidth = 91;

// The documentation pages.
constexpr int kDocLetterColumns = 130;
// Used for estimating the page count only; the page breaks themselves are left to the print
// routines.
constexpr int kDocLinesPerPage = 53;

bool print_rins() { return config().flag(cfg::kPrintRins); }

// ---- Texts of the fields ----

std::array<std::uint8_t, 4> date4(const EventData& e) {
  // The three date bytes come first and the alternate year offset last, the four-byte form that
  // date_two_rows is given.
  return {e.date[0], e.date[1], e.date[2], e.alt_year_offset};
}

std::string year_of(const EventData& e) { return date_format(e.date, 5, false); }

// Always five characters: a shorter number is padded and a longer one cut, so that blanking a
// fixed number of cells removes it completely.
std::string mrin5(RecordNumber n) {
  std::string s = mrin_text(n);
  s.resize(5, ' ');
  return s;
}

bool empty_date(const EventData& e) { return date_is_empty(e.date); }

// ---- Drawing into the page image ----

void put(int row, int col, std::string_view text, int width = 0) {
  // Row first, then column, both from 0. Callers pass a width for data, usually the one the text
  // was already fitted to, and leave it 0 for fixed labels.
  scr_goto(row, col);
  scr_putn(text, width);
}

void hrule(int row, int col, int count, std::uint8_t ch) {
  scr_goto(row, col);
  scr_repeat(ch, count);
}

// Each cell needs its own scr_goto, because writing a character moves on along the row and not
// down.
void vline(int row, int col, int count) {
  for (int i = 0; i < count; ++i) {
    scr_goto(row + i, col);
    scr_putc(line_chars.vertical);
  }
}

// Erases text that was drawn a moment before, such as the MRIN when numbers are not to be printed,
// so it must be called after the drawing.
void blank(int row, int col, int count) {
  scr_goto(row, col);
  scr_repeat(' ', count);
}

// Temple number 0 means none and is not looked up in the name dictionary.
std::string temple(const OrdinanceData& o) { return o.temple != 0 ? name_text(o.temple) : ""; }

// An ordinance: the date (`width` wide) at date_col and the temple (5 wide) at temple_col.
void put_ordinance(int row, int date_col, int temple_row, int temple_col, const OrdinanceData& o,
                   int width) {
  // The temple has a row of its own because the designs differ: letter forms put it beside the
  // date (columns 111 and 124), legal forms on the row below (119, then 121).
  put(row, date_col, ordinance_date_text(o, width), width);
  put(temple_row, temple_col, temple(o), 5);
}

// ---- Gathering ----

// The short name of a spouse in the other-spouses texts: given name and surname, and the RIN
// when RINs are printed; empty when the spouse has neither name.
std::string short_name(const IndividualBuffer& p) {
  // All five name parts are fetched together, but only the surname and the first given name are
  // used, to keep the list of spouses short.
  std::array<std::string, 5> texts;
  const std::array<std::uint16_t, 5> numbers = {p.record.surname(), p.record.given1(),
                                                p.record.given2(), p.record.given3(),
                                                p.record.title()};
  (void)name_texts(texts, numbers);
  const std::string& surname = texts[0];
  const std::string& given = texts[1];
  // Tested before the number is added, so a nameless spouse gives an empty text and not a bare
  // "-12". The caller leaves such a spouse out.
  if (surname.empty() && given.empty()) return {};
  std::string name = given;
  if (!given.empty() && !surname.empty()) name += ' ';
  name += surname;
  if (print_rins()) name += str_printf("-%u", static_cast<unsigned>(rin_of(p.number)));
  return name;
}

// The person's marriages other than the family printed, as one text of at most `width`
// characters; ",others" ends a text that would grow longer.
bool other_spouses(const IndividualBuffer& person, RecordNumber family, int width,
                   std::string* text) {
  text->clear();
  if (person.record.own_marriage() == kNoRecord) return true;
  // The callback returns false both for a failed read and for a full text. This flag keeps the two
  // apart, as only the first is an error.
  bool ok = true;
  const WalkEnd end =
      walk_marriages(person.number, person.record.own_marriage(), [&](const MarriageBuffer& m) {
        if (m.number == family) return true;
        const RecordNumber spouse = marriage_spouse(m.record, person.number);
        if (spouse == kNoRecord) return true;
        IndividualBuffer other;
        if (!indiv_read(other, spouse)) {
          ok = false;
          return false;
        }
        const std::string name = short_name(other);
        if (name.empty()) return true;
        // One more for the comma, except before the first name.
        const std::size_t added = name.size() + (text->empty() ? 0 : 1);
        // With a width of 106, a text of 100 and a name of 6 would make 107, so ",others" is added
        // instead and the walk stops. The text can thus reach 113 characters, which the printed
        // field allows for.
        if (text->size() + added > static_cast<std::size_t>(width)) {
          *text += ",others";
          return false;
        }
        if (!text->empty()) *text += ',';
        *text += name;
        return true;
      });
  return ok && end != WalkEnd::kFailed;
}

// Fills one side of the couple. A missing spouse, missing parents or a single missing parent is no
// failure and leaves the fields in their empty state; a record that is referred to but cannot be
// read is one.
bool gather_spouse(RecordNumber n, RecordNumber family, bool legal, FgrSpouse* s) {
  *s = FgrSpouse{};
  if (n == kNoRecord) return true;
  if (!indiv_read(s->person, n)) return false;
  const RecordNumber parents = s->person.record.parents_marriage();
  if (parents != kNoRecord) {
    MarriageBuffer m;
    if (!marr_read(m, parents)) return false;
    // Kept only once the parents' marriage has been read; the letter form prints it as the
    // parents' MRIN.
    s->parents_mrin = parents;
    if (m.record.husband() != kNoRecord && !indiv_read(s->father, m.record.husband())) return false;
    if (m.record.wife() != kNoRecord && !indiv_read(s->mother, m.record.wife())) return false;
  }
  return other_spouses(s->person, family, legal ? kLegalSpousesWidth : kLetterSpousesWidth,
                       &s->other_spouses);
}

// These statuses are stored in place of a date. gather_child uses them to carry a baptism's status
// over to the endowment.
bool infant_status(const OrdinanceData& o) {
  const int status = date_status(o.date);
  return status == kStatusStillborn || status == kStatusInfant || status == kStatusChild;
}

// Settles here which event goes in each printed place, so the drawing functions print what they
// find. False means that the child's marriage or spouse could not be read.
bool gather_child(const IndividualBuffer& person, bool legal, FgrChild* c) {
  const IndividualRecord& r = person.record;
  c->person = person;
  c->birth = r.birth();
  c->christening = r.christening();
  c->first_label = legal ? "     " : "";
  // A legal form has one birth column and no christening row, so a christening stands in for a
  // missing birth, marked "(Chr)". A letter form prints both rows and needs no substitute.
  if (empty_date(c->birth) && !empty_date(c->christening) && legal) {
    c->birth = c->christening;
    c->first_label = "(Chr)";
  }
  // The burial is used only when it has a date and the death has none. With neither dated, the
  // empty death is taken with its ordinary label.
  if (!empty_date(r.death()) || empty_date(r.burial())) {
    c->death = r.death();
    // The letter text is the label of the row itself, while the legal text only marks the date.
    // Hence the blanks for an ordinary death on legal forms.
    c->second_label = legal ? "     " : "DIED:";
  } else {
    c->death = r.burial();
    c->second_label = legal ? "(Bur)" : "BUR.:";
  }
  c->baptism = r.baptism();
  c->endowment = r.endowment();
  c->sealed_to_parents = r.sealed_to_parents();
  // An endowment without year and month takes over the whole baptism, temple included, if that has
  // a stillborn, infant or child status. The same status then appears in both places.
  const DateParts endowment = date_unpack(c->endowment.date);
  if (endowment.year == 0 && endowment.month == 0 && infant_status(c->baptism)) {
    c->endowment = c->baptism;
  }
  // Only the child's first marriage is gathered and printed. A child without one keeps the default
  // marriage fields, and its MRIN stays unset.
  if (r.own_marriage() != kNoRecord) {
    MarriageBuffer m;
    if (!marr_read(m, r.own_marriage())) return false;
    c->mrin = m.number;
    c->marriage = m.record.marriage();
    c->sealing = m.record.sealing();
    c->divorced = m.record.divorced() == 'Y';
    // The star tells the reader that the child has a marriage after the one shown. Letter forms
    // print it just before "SPOUSE:".
    c->other_marriages = marriage_next_for(m.record, person.number) != kNoRecord ? '*' : ' ';
    const RecordNumber spouse = marriage_spouse(m.record, person.number);
    if (spouse != kNoRecord && !indiv_read(c->spouse, spouse)) return false;
  }
  return true;
}

// ---- Letter form ----

// Where a design puts a spouse's event rows: the label at column 0, the date (17 wide), "PLACE:"
// and the place (67 wide).
struct EventColumns {
  int date;
  int place_label;
  int place;
};
// On letter forms the place ends at 36 + 67 = 103, one cell before the ordinance labels at 104. On
// legal forms it ends at 31 + 67 = 98, left of the vertical line at 113.
constexpr EventColumns kLetterEvents = {.date = 8, .place_label = 29, .place = 36};
constexpr EventColumns kLegalEvents = {.date = 7, .place_label = 24, .place = 31};

// The born, christened, (for the husband) married, died and buried rows from `row`; returns
// the row after them.
int spouse_events(int row, const EventColumns& at, const FgrFamily& f, const FgrSpouse& s,
                  bool husband) {
  const IndividualRecord& r = s.person.record;
  // Each call draws one row and moves `row` on through the captured reference, so the order of the
  // calls is the order on the page. The husband gets five rows and the wife four.
  const auto event = [&](const char* label, const std::string& date, const EventData& e) {
    put(row, 0, label);
    put(row, at.date, date, 17);
    put(row, at.place_label, "PLACE:");
    put(row, at.place, place_text(e, 67), 67);
    ++row;
  };
  event("BORN:", event_date_text(r.birth(), 17), r.birth());
  event("CHR.:", event_date_text(r.christening(), 17), r.christening());
  if (husband) {
    const EventData m = f.marriage.marriage();
    event("MARR:", marriage_date_text(m, f.marriage.divorced() == 'Y', 17), m);
  }
  event("DIED:", event_date_text(r.death(), 17), r.death());
  event("BUR.:", event_date_text(r.burial(), 17), r.burial());
  return row;
}

// For the husband, with top 4, the events fill rows 7 to 11, the parents row 12 and the other
// wives row 13, so the wife's block can start at 14. Hers has one event row fewer and ends at 22,
// before the rule at 23. letter_page_one puts the ordinances beside these rows by number.
void letter_spouse(int top, const FgrFamily& f, const FgrSpouse& s, bool husband) {
  hrule(top, 0, kLetterRule, line_chars.double_line);
  put(top + 1, 0, husband ? "HUSBAND" : "WIFE");
  put(top + 1, 8, person_name(s.person, 89), 89);
  hrule(top + 2, 0, kLetterRule, line_chars.single_line);
  int row = spouse_events(top + 3, kLetterEvents, f, s, husband);
  put(row, 0, "FATHER:");
  put(row, 8, person_name(s.father, 45), 45);
  put(row, 54, "MOTHER:");
  put(row, 62, person_name(s.mother, 45), 45);
  if (print_rins() && s.parents_mrin != kNoRecord) {
    put(row, 109, "PARENTS' MRIN:");
    put(row, 124, mrin5(s.parents_mrin));
  }
  ++row;
  put(row, 0, husband ? "OTHER WIVES:" : "OTHER HUSBANDS:");
  put(row, 16, s.other_spouses, 113);
}

// Label at 104, date in 111 to 122, temple in 124 to 128, all inside the 130 cells of the rules.
void letter_ordinance_row(int row, const char* label, const OrdinanceData& o) {
  put(row, 104, label);
  put_ordinance(row, 111, row, 124, o, 12);
}

// Draws child number `k` in six rows from `r`: the name, four events and the closing rule. `k`
// counts through the whole family, not from the start of the page.
void letter_child(int r, int k, const FgrChild& c, bool ordinances, bool last) {
  put(r, 0, str_printf("%2d.", k));
  put(r, 6, "NAME:");
  put(r, 12, person_name(c.person, 54), 54);
  scr_goto(r, 66);
  scr_putc(static_cast<unsigned char>(c.other_marriages));
  put(r, 67, "SPOUSE:");
  put(r, 75, person_name(c.spouse, 36), 36);
  if (print_rins() && c.mrin != kNoRecord) {
    put(r, 117, "MRIN:");
    put(r, 124, mrin5(c.mrin));
  }
  // With the ordinance columns a place stops short of them.
  const int place_width = ordinances ? 63 : 67;
  // Places start at column 40, so 63 cells end just before the ordinance labels at 104, where 67
  // would run into them.
  const auto event = [&](int row, std::string_view label, const std::string& date,
                         const EventData& e) {
    put(row, 6, label);
    put(row, 12, date, 17);
    put(row, 33, "PLACE:");
    put(row, 40, place_text(e, place_width), place_width);
  };
  put(r + 1, 0, "----");
  event(r + 1, "BORN:", event_date_text(c.birth, 17), c.birth);
  const char sex = c.person.record.sex();
  // An unset sex is a NUL character and is replaced by a blank, so that no control character gets
  // into the page.
  scr_goto(r + 2, 1);
  scr_putc(sex == '\0' ? ' ' : static_cast<unsigned char>(sex));
  event(r + 2, "CHR.:", event_date_text(c.christening, 17), c.christening);
  event(r + 3, "MARR:", marriage_date_text(c.marriage, c.divorced, 17), c.marriage);
  event(r + 4, c.second_label, event_date_text(c.death, 17), c.death);
  hrule(r + 5, 0, kLetterRule, last ? line_chars.double_line : line_chars.single_line);
  // These use the rows of the four events, r + 1 to r + 4, and so add nothing to the height of the
  // block.
  if (ordinances) {
    letter_ordinance_row(r + 1, "BAP.:", c.baptism);
    letter_ordinance_row(r + 2, "END.:", c.endowment);
    letter_ordinance_row(r + 3, "SLG S:", c.sealing);
    letter_ordinance_row(r + 4, "SLG P:", c.sealed_to_parents);
  }
}

void letter_heading(const FgrFamily& f, int page, int total) {
  put(2, 52, kTitleDash);
  put(2, 72, mrin5(f.mrin));
  // Clears columns 71 to 76: the dash that ends the title and the five characters of the MRIN.
  if (!print_rins()) blank(2, 71, 6);
  put(3, 0, today_text());
  if (page == 1) {
    put(3, 115, "Page 1   of");
  } else {
    put(3, 115, "Page     of");
    // Two wide at column 119, so a single digit lands at 120, where the fixed text of the first
    // page has its "1".
    put(3, 119, str_printf("%2d", page));
  }
  put(3, 126, str_printf("%2d", total));
  hrule(4, 0, kLetterRule, line_chars.double_line);
}

// The patron's name and three address lines, 40 wide, one a row from `row`.
void submitter_address(const PatronRecord& p, int row, int col) {
  // Empty lines keep their row, so the block is four rows high whatever the patron has filled in,
  // and the items placed below it never move.
  for (const std::string* line : {&p.patron_name, &p.address1, &p.address2, &p.address3}) {
    put(row++, col, *line, 40);
  }
}

// The name, address, phone and rule appear on each letter form. The proxy options, relationship
// and stake belong to a submission for ordinances and are left out without them.
void letter_submitter(const FgrFamily& f, bool ordinances) {
  const PatronRecord& p = f.patron;
  put(56, 59, "Name and address of submitter:");
  submitter_address(p, 57, 59);
  put(58, 99, "Phone:");
  put(58, 105, p.telephone, 25);
  hrule(62, 0, kLetterRule, line_chars.single_line);
  if (!ordinances) return;
  put(56, 0, "Check one option for all individuals on this form:");
  put(57, 0, "[ ] 1. I will provide proxies for []Bap  []End  []Seal");
  put(58, 7, "at the __________________________ temple.");
  put(59, 0, "[ ] 2. Please provide all proxies at any temple.");
  put(60, 0, "[ ] 3. Send all names to the Vorlundex.");
  put(61, 59, "Relationship of above to Husband");
  put(61, 91, std::string(17, '_'));
  put(61, 109, "Wife");
  put(61, 113, std::string(17, '_'));
  // With a unit number, the number goes on row 59 and the stake's name below it. With a name
  // alone, the name moves up beside the label, and with neither the label is left out too.
  if (!p.stake_unit.empty()) {
    put(59, 99, "Stake:");
    put(59, 105, p.stake_unit, 25);
    put(60, 105, p.stake, 25);
  } else if (!p.stake.empty()) {
    put(59, 99, "Stake:");
    put(59, 105, p.stake, 25);
  }
}

// Composes the fixed part of the first letter page. The children's heading closes with the rule on
// row 25, so print_form can start the children at row 26.
void letter_page_one(const FgrFamily& f, bool ordinances, int total) {
  letter_heading(f, 1, total);
  // Removes "of" at 124 and the total at 126, leaving just "Page 1" on a single page. It has to
  // follow letter_heading, which draws them.
  if (total == 1) blank(3, 124, 4);
  letter_spouse(4, f, f.husband, true);
  letter_spouse(14, f, f.wife, false);
  hrule(23, 0, kLetterRule, line_chars.double_line);
  put(24, 0, "Sex   CHILDREN");
  hrule(25, 0, kLetterRule, line_chars.double_line);
  if (ordinances) {
    put(5, 104, "ORV ORDINANCE DATA");
    const IndividualRecord& h = f.husband.person.record;
    letter_ordinance_row(7, "BAP.:", h.baptism());
    letter_ordinance_row(8, "END.:", h.endowment());
    // The sealing of the couple belongs to the marriage record. It is printed once, among the
    // husband's ordinances, which is why the wife has three rows and he has four.
    letter_ordinance_row(9, "SLG S:", f.marriage.sealing());
    letter_ordinance_row(10, "SLG P:", h.sealed_to_parents());
    const IndividualRecord& w = f.wife.person.record;
    letter_ordinance_row(17, "BAP.:", w.baptism());
    letter_ordinance_row(18, "END.:", w.endowment());
    letter_ordinance_row(19, "SLG P:", w.sealed_to_parents());
  }
  letter_submitter(f, ordinances);
}

// Repeats the couple by name and year of birth so that a loose sheet can be matched to its family.
// The rule on row 9 is why the children start at row 10 here.
void letter_continuation(const FgrFamily& f, int page, int total) {
  letter_heading(f, page, total);
  put(5, 0, "HUSBAND");
  put(5, 8, person_name(f.husband.person, 89), 89);
  put(5, 104, "Yr of Birth");
  put(5, 116, year_of(f.husband.person.record.birth()), 4);
  put(6, 0, "WIFE");
  put(6, 8, person_name(f.wife.person, 89), 89);
  put(6, 104, "Yr of Birth");
  put(6, 116, year_of(f.wife.person.record.birth()), 4);
  hrule(7, 0, kLetterRule, line_chars.double_line);
  put(8, 0, "Sex   CHILDREN (continued)");
  hrule(9, 0, kLetterRule, line_chars.double_line);
}

// Sends the composed page in the type of the design.
bool send_page(bool legal) {
  if (legal) {
    pr_elite_on();
  } else {
    pr_compressed_on();
  }
  // The result is kept until the type has been switched off again, so a failed page does not leave
  // the printer in compressed or elite type.
  const bool ok = pr_page();
  if (legal) {
    pr_elite_off();
  } else {
    pr_compressed_off();
  }
  return ok;
}

// ---- Legal form ----

// The column heads of the children with their vertical lines, from `row`.
void legal_child_heads(int row) {
  put(row, 0, "SEX");
  put(row, 13, "CHILDREN");
  put(row, 42, "BORN");
  put(row, 59, "PLACE");
  put(row, 85, "FIRST MARRIAGE");
  put(row, 105, "DIED");
  put(row + 1, 0, "M/F");
  put(row + 1, 85, "SPOUSE");
  for (int col : {4, 38, 50, 84}) vline(row, col, 2);
  // One row only: on the second row the spouse's name runs from 85 to 117, straight across column
  // 101.
  vline(row, 101, 1);
}

void legal_spouse(const FgrFamily& f, const FgrSpouse& s, bool husband) {
  // The husband's block fills rows 4 to 12 and the wife's, with one event fewer, rows 14 to 21.
  // Rows 13 and 22 are left for the double rules of legal_page_one.
  const int top = husband ? 4 : 14;
  put(top, 0, husband ? "HUSBAND" : "WIFE");
  put(top, 10, person_name(s.person, 89), 89);
  int row = spouse_events(top + 1, kLegalEvents, f, s, husband);
  // The husband's rule stops at 113 cells because the submitter's address stands to the right of
  // it. Beside the wife there is no such block.
  hrule(row++, 0, husband ? 113 : kLegalRule, line_chars.single_line);
  put(row, 0, "FATHER:");
  put(row, 7, person_name(s.father, 49), 49);
  put(row, 57, "MOTHER:");
  put(row, 64, person_name(s.mother, 49), 49);
  ++row;
  put(row, 0, husband ? "OTHER WIVES:" : "OTHER HUSBANDS:");
  put(row, husband ? 13 : 16, s.other_spouses, 98);
}

void legal_child(int r, int k, const FgrChild& c, bool ordinances, bool last) {
  // A legal child takes three rows: two of text divided by the vertical lines, then a rule.
  put(r, 0, str_printf("%2d.", k));
  for (int col : {4, 38, 50, 84}) vline(r, col, 2);
  vline(r, 101, 1);
  // The name may have 66 characters, broken into two rows of 33 from column 5, so both end before
  // the line at column 38.
  const TwoRows name = wrap_two_rows(person_name(c.person, 66), 33);
  put(r, 5, name.first, 33);
  put(r + 1, 5, name.second, 33);
  // Takes the alternate year offset along with the date, which gives the column's two rows what
  // they need for a date with two years.
  const auto born = date4(c.birth);
  const TwoRows date = date_two_rows(born, 11);
  put(r, 39, date.first, 11);
  put(r + 1, 39, date.second);
  const TwoRows place = place_two_rows(c.birth, 33);
  put(r, 51, place.first, 33);
  put(r + 1, 51, place.second, 33);
  put(r, 85, marriage_date_text(c.marriage, c.divorced, 16), 16);
  // A burial in the DIED column is marked the way a divorce is.
  put(r, 102,
      c.second_label == "(Bur)" ? marked_date_text(c.death, 16, "(Bur)")
                                : event_date_text(c.death, 16),
      16);
  const char sex = c.person.record.sex();
  scr_goto(r + 1, 1);
  scr_putc(sex == '\0' ? ' ' : static_cast<unsigned char>(sex));
  // Written after the second date row because it shares the column with it: the label takes cells
  // 45 to 49, the last five before the line at 50.
  put(r + 1, 45, c.first_label);
  put(r + 1, 85, person_name(c.spouse, 33), 33);
  hrule(r + 2, 0, kLegalRule, last ? line_chars.double_line : line_chars.single_line);
  if (ordinances) {
    for (int col : {118, 130, 142}) vline(r, col, 2);
    put_ordinance(r, 119, r + 1, 121, c.baptism, 11);
    put_ordinance(r, 131, r + 1, 133, c.endowment, 11);
    put_ordinance(r, 143, r + 1, 145, c.sealed_to_parents, 11);
  }
}

// Draws over the finished frame of the page, so it has to come last. Its vertical lines cross
// rules that are already there, and the single rule on row 13 replaces part of the double one.
void legal_ordinances_page_one(const FgrFamily& f) {
  // 34 rows from 12 reach row 45, just above the double rule on row 46. The next two lines start
  // at 14, below the title, and end on the same row.
  vline(12, 118, 34);
  vline(14, 130, 32);
  vline(14, 142, 32);
  put(12, 127, "ORV ORDINANCE DATA");
  hrule(13, 119, 36, line_chars.single_line);
  vline(13, 118, 1);
  put(14, 120, "BAPTIZED");
  put(14, 133, "ENDOWED");
  put(14, 144, "SEAL WIFE");
  put(15, 144, "TO HUSBAND");
  hrule(16, 119, 36, line_chars.double_line);
  const IndividualRecord& h = f.husband.person.record;
  put(17, 114, "Hus.");
  put_ordinance(17, 119, 18, 121, h.baptism(), 11);
  put_ordinance(17, 131, 18, 133, h.endowment(), 11);
  put_ordinance(17, 143, 18, 145, f.marriage.sealing(), 11);
  const IndividualRecord& w = f.wife.person.record;
  put(20, 114, "Wife");
  put_ordinance(20, 119, 21, 121, w.baptism(), 11);
  put_ordinance(20, 131, 21, 133, w.endowment(), 11);
  // Slashes close the wife's third box, since the couple's sealing already stands in the
  // husband's.
  put(20, 143, std::string(12, '/'));
  put(21, 143, std::string(12, '/'));
  vline(17, 113, 2);
  vline(20, 113, 2);
  // From here on the third column holds the children's sealing to their parents and needs a new
  // head. The first two keep their meaning, so their cells are only crossed out.
  for (int row : {23, 24}) {
    put(row, 119, std::string(11, '/'));
    put(row, 131, std::string(11, '/'));
  }
  put(23, 144, "SEAL CHILD");
  put(24, 144, "TO PARENT");
  put(47, 0, "Relationship of Submitter to:");
  put(48, 0, "Husband");
  put(48, 8, std::string(12, '_'));
  put(48, 21, "Wife");
  put(48, 26, std::string(12, '_'));
  put(47, 42, "Check 1 option for all individuals on this form:");
  put(47, 91, "[ ]Option A. Please provide all proxies at any available temple.");
  put(48, 42, "[ ]Option B. I will provide proxies for  [] Baptism");
  put(48, 95, "[] Endowment  [] Sealing at the ____________________ temple.");
  const PatronRecord& p = f.patron;
  // Without a unit number nothing is printed here, even when the patron has a stake name; the
  // letter form differs in this.
  if (!p.stake_unit.empty()) {
    put(10, 114, "Stake:");
    put(10, 120, p.stake_unit, 7);
    scr_goto(10, 127);
    scr_putc(line_chars.single_line);
    put(10, 128, p.stake, 25);
  }
}

// Draws the couple, the rules and the submitter first and the ordinance columns last, as those
// overwrite parts of the frame. Row 25 ends the children's heads, so the children start at row 26
// as on letter forms. Legal form pages show no total.
void legal_page_one(const FgrFamily& f, bool ordinances) {
  put(2, 0, today_text());
  put(2, 65, kTitleDash);
  put(2, 85, mrin5(f.mrin));
  // As on letter forms: columns 84 to 89 hold the dash and the five characters of the MRIN.
  if (!print_rins()) blank(2, 84, 6);
  put(2, 134, "Page 1");
  hrule(3, 0, kLegalRule, line_chars.double_line);
  legal_spouse(f, f.husband, true);
  hrule(13, 0, kLegalRule, line_chars.double_line);
  legal_spouse(f, f.wife, false);
  hrule(22, 0, kLegalRule, line_chars.double_line);
  legal_child_heads(23);
  hrule(25, 0, kLegalRule, line_chars.double_line);
  hrule(46, 0, kLegalRule, line_chars.double_line);
  vline(4, 113, 8);
  const PatronRecord& p = f.patron;
  put(4, 115, "Name and address of submitter:");
  submitter_address(p, 5, 114);
  put(9, 114, "Phone:");
  put(9, 120, p.telephone, 25);
  hrule(11, 114, 41, line_chars.double_line);
  if (ordinances) legal_ordinances_page_one(f);
}

// The same heading data as the first page, one row lower and with the couple cut down to name and
// year of birth. The rule on row 11 puts the first child at row 12.
void legal_continuation(const FgrFamily& f, int page, bool ordinances) {
  put(3, 0, today_text());
  put(3, 65, kTitleDash);
  put(3, 85, mrin5(f.mrin));
  if (!print_rins()) blank(3, 84, 6);
  put(3, 134, "Page");
  put(3, 139, str_printf("%2d", page));
  hrule(4, 0, kLegalRule, line_chars.double_line);
  put(5, 0, "HUSBAND");
  put(5, 8, person_name(f.husband.person, 89), 89);
  put(5, 134, "YEAR OF BIRTH");
  put(5, 148, year_of(f.husband.person.record.birth()), 4);
  hrule(6, 0, kLegalRule, line_chars.single_line);
  put(7, 0, "WIFE");
  put(7, 8, person_name(f.wife.person, 89), 89);
  put(7, 134, "YEAR OF BIRTH");
  put(7, 148, year_of(f.wife.person.record.birth()), 4);
  hrule(8, 0, kLegalRule, line_chars.double_line);
  legal_child_heads(9);
  hrule(11, 0, kLegalRule, line_chars.double_line);
  if (ordinances) {
    for (int col : {118, 130, 142}) vline(9, col, 2);
    put(9, 120, "BAPTIZED");
    put(9, 133, "ENDOWED");
    put(9, 144, "SEAL CHILD");
    put(10, 144, "TO PARENT");
  }
}

// Every page of the form: the first page, then continuation pages while children remain.
bool print_form(const FgrFamily& f, bool legal, bool ordinances, int total) {
  if (!pr_size(legal ? kLegalLines : kLetterLines, legal ? kLegalColumns : kLetterColumns)) {
    return pr_page();
  }
  // These limits must be the ones fgr_form_pages counts with, or the printed total and the first
  // documentation page number would be wrong.
  const int first_per_page = legal ? kLegalFirstPageChildren : kLetterFirstPageChildren;
  const int per_page = legal ? kLegalPageChildren : kLetterPageChildren;
  const int block = legal ? 3 : 6;
  int next = 0;
  int page = 1;
  // The test for page 1 makes sure that a family without children still gets its form.
  while (page == 1 || next < f.child_count) {
    if (!pr_next_sheet()) return false;
    {
      // The inner block ends the composition before send_page is called.
      ScopedComposition composing;
      attr_normal();
      scr_clear();
      int first_row = 26;
      if (page == 1 && legal) {
        legal_page_one(f, ordinances);
      } else if (page == 1) {
        letter_page_one(f, ordinances, total);
      } else if (legal) {
        legal_continuation(f, page, ordinances);
        first_row = 12;
      } else {
        letter_continuation(f, page, total);
        first_row = 10;
      }
      // With 16 children a letter form prints 1 to 5, then 6 to 14, then 15 and 16. On a first
      // page without children the range is empty.
      const int end = std::min(f.child_count, next + (page == 1 ? first_per_page : per_page));
      for (int k = next; k < end; ++k) {
        const FgrChild& c = f.children[static_cast<std::size_t>(k)];
        const int row = first_row + block * (k - next);
        // The last block of a page ends in a double rule: on legal forms every page's, on
        // letter forms the last page's.
        const bool last = k + 1 == end && (legal || end == f.child_count);
        if (legal) {
          legal_child(row, k + 1, c, ordinances, last);
        } else {
          letter_child(row, k + 1, c, ordinances, last);
        }
      }
      // Must wait until the loop is done, since the rows are worked out from `k - next`.
      next = end;
    }
    if (!send_page(legal)) return false;
    ++page;
  }
  return true;
}

// ---- Documentation pages ----

// The further marriages of a person (from the second on): the marriage and the spouse.
struct FurtherMarriage {
  // `spouse` stays an empty buffer when the marriage has no spouse or the record cannot be read,
  // so the marriage is still listed with its date.
  EventData date;
  bool divorced = false;
  IndividualBuffer spouse;
};

std::vector<FurtherMarriage> further_marriages(const IndividualBuffer& person) {
  std::vector<FurtherMarriage> out;
  if (person.record.own_marriage() == kNoRecord) return out;
  // The first marriage is passed over because the child's own block on the form already shows it.
  bool first = true;
  (void)walk_marriages(person.number, person.record.own_marriage(), [&](const MarriageBuffer& m) {
    if (first) {
      first = false;
      return true;
    }
    FurtherMarriage fm;
    fm.date = m.record.marriage();
    fm.divorced = m.record.divorced() == 'Y';
    const RecordNumber spouse = marriage_spouse(m.record, person.number);
    // A failed read may have left something in the buffer, so it is reset and no partial name gets
    // printed.
    if (spouse != kNoRecord && !indiv_read(fm.spouse, spouse)) fm.spouse = IndividualBuffer{};
    out.push_back(fm);
    return true;
  });
  return out;
}

// Sized for the wider legal line and its terminator, so one type serves both designs.
struct DocLine {
  char text[kLegalColumns + 1] = {};
};
constexpr FormField kDocLine[] = {
    form_text_member<&DocLine::text>(0, 0),
    form_end(),
};

// Each field has one character for the terminator: 18 for the date from column 2 and 41 for the
// spouse from column 20. The widths used in print_documentation have to match.
struct DocMarriageLine {
  char date[19] = {};
  char spouse[42] = {};
};
constexpr FormField kDocMarriageLine[] = {
    form_text_member<&DocMarriageLine::date>(0, 2),
    form_text_member<&DocMarriageLine::spouse>(0, 20),
    form_end(),
};

template <std::size_t N>
void set_text(char (&field)[N], std::string_view text) {
  // Text that is too long is cut to N - 1 characters, so the terminator fits in every case.
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

bool doc_text(std::string_view text) {
  DocLine line;
  set_text(line.text, text);
  return pr_lines(1, &line, kDocLine);
}

// The heading line of one member: the prefix and the name, underlined.
bool doc_member_heading(std::string_view prefix, const IndividualBuffer& person, int width) {
  // The prefixes are 11 characters long, so with the name cut to width - 12 the line stays one
  // short of the page width.
  const std::string text = std::string(prefix) + person_name(person, width - 12);
  if (!doc_text(text)) return false;
  // The line is addressed relative to the current print position, so this must follow directly
  // after the heading has been printed.
  pr_underline(pr_current_line() - 2, 0, static_cast<int>(text.size()));
  return true;
}

bool doc_member(std::string_view prefix, const IndividualBuffer& person,
                const std::vector<FgrNoteLine>& notes, int width) {
  // A blank line, the heading and another blank line: these are the three lines per member that
  // fgr_documentation_estimate counts.
  if (!doc_text("") || !doc_member_heading(prefix, person, width) || !doc_text("")) return false;
  for (const std::string& line : fgr_selected_note_lines(notes)) {
    if (!doc_text(line)) return false;
  }
  return true;
}

std::string doc_heading(std::string_view label, const IndividualBuffer& person, int width) {
  // On a letter page 130 wide the label takes 8 and the name up to 103. Padding to 112 then lines
  // up the "Yr of Birth" of husband and wife, whatever the length of their names.
  std::string text = std::string(label) + person_name(person, width - 18 - 1 - 8);
  text.resize(static_cast<std::size_t>(width - 18), ' ');
  text += "Yr of Birth ";
  const std::string year = year_of(person.record.birth());
  // An unknown year is left blank after the label.
  if (date_unpack(person.record.birth().date).year != 0) text += year;
  return text;
}

bool print_documentation(const FgrFamily& f, bool legal, const FgrNotesChoice& notes, int page,
                         int total) {
  const int width = legal ? kLegalColumns : kDocLetterColumns;
  if (!pr_size(legal ? kLegalLines : kLetterLines, width)) return pr_page();
  const std::string title = print_rins() ? str_printf("FAMILY GROUP RECORD-%lu",
                                                      static_cast<unsigned long>(mrin_of(f.mrin)))
                                         : std::string(kTitle);
  // Comes before the type is switched on, so leaving here has nothing to undo.
  if (!pr_next_sheet()) return false;
  if (legal) {
    pr_elite_on();
  } else {
    pr_compressed_on();
  }
  pr_set_page_count(total);
  (void)pr_start(title, "DOCUMENTATION", doc_heading("HUSBAND ", f.husband.person, width),
                 doc_heading("WIFE    ", f.wife.person, width), 1, page);
  // Carries the first failure through all members: once it is false nothing more is printed, but
  // the code still reaches the end, where the page count and the type are reset.
  bool ok = true;
  const auto member = [&](std::string_view prefix, const IndividualBuffer& p) {
    return doc_member(prefix, p, notes.source(p), width);
  };
  // An absent spouse is skipped, where the member heading would otherwise stand over no name.
  if (f.husband.person.number != kNoRecord) ok = member("HUSBAND  - ", f.husband.person);
  if (ok && f.wife.person.number != kNoRecord) ok = member("WIFE     - ", f.wife.person);
  for (int k = 0; ok && k < f.child_count; ++k) {
    const FgrChild& c = f.children[static_cast<std::size_t>(k)];
    ok = member(str_printf("CHILD %2d - ", k + 1), c.person);
    // On failure this leads back to the loop condition, which ends the loop.
    if (!ok || !notes.children_other_marriages) continue;
    const std::vector<FurtherMarriage> more = further_marriages(c.person);
    if (more.empty()) continue;
    // Together with one line per marriage this makes the 2 + n lines that the estimate adds for
    // such a child.
    ok = doc_text("") && doc_text("Other marriages:");
    for (const FurtherMarriage& m : more) {
      if (!ok) break;
      DocMarriageLine line;
      set_text(line.date, marriage_date_text(m.date, m.divorced, 18));
      set_text(line.spouse, person_name(m.spouse, 41));
      ok = pr_lines(1, &line, kDocMarriageLine);
    }
  }
  if (ok) ok = pr_finish(true);
  pr_clear_page_count();
  if (legal) {
    pr_elite_off();
  } else {
    pr_compressed_off();
  }
  return ok;
}

}  // namespace

// ---- Gathering ----

bool fgr_gather(RecordNumber mrin, int forms_type, FgrFamily* family) {
  FgrFamily& f = *family;
  // Clears what an earlier family may have left, so a failed gathering cannot mix two families.
  f = FgrFamily{};
  const bool legal = forms_legal(forms_type);
  MarriageBuffer m;
  bool ok = marr_read(m, mrin);
  if (ok) {
    f.mrin = mrin;
    f.marriage = m.record;
    ok = gather_spouse(m.record.husband(), mrin, legal, &f.husband) &&
         gather_spouse(m.record.wife(), mrin, legal, &f.wife);
  }
  if (ok && m.record.youngest_child() != kNoRecord) {
    // Filled from the youngest at the end, then moved to the front, oldest first.
    std::array<FgrChild, kFgrMaxChildren> slots{};
    int n = 0;
    const WalkEnd end = walk_children(m.record.youngest_child(), [&](const IndividualBuffer& c) {
      if (!gather_child(c, legal, &slots[static_cast<std::size_t>(kFgrMaxChildren - 1 - n)])) {
        ok = false;
        return false;
      }
      ++n;
      // Stopping here keeps the slot index from falling below 0. As the walk begins with the
      // youngest, it is the oldest children beyond the limit that are left out.
      return n < kFgrMaxChildren;
    });
    // Stopping at the limit is not a failure; only a walk that could not read its chain is.
    if (end == WalkEnd::kFailed) ok = false;
    // With three children the oldest sits at kFgrMaxChildren - 3 and the youngest in the last
    // slot, so copying upwards from there gives the order of birth on the form.
    for (int i = 0; i < n; ++i) {
      f.children[static_cast<std::size_t>(i)] =
          std::move(slots[static_cast<std::size_t>(kFgrMaxChildren - n + i)]);
    }
    f.child_count = n;
  }
  // Runs after a failure too, so the caller gets the data files closed either way.
  data_close_all();
  PatronBytes patron{};
  // A patron that cannot be read leaves the submitter block empty and does not fail the form.
  if (patron_read(patron)) f.patron = patron_decode(patron);
  return ok;
}

// ---- Notes ----

FgrNoteSource fgr_stored_notes() {
  // Returns a function and not the notes, so that each member's notes are loaded only when asked
  // for and a caller can supply another source.
  return [](const IndividualBuffer& person) {
    std::vector<FgrNoteLine> out;
    std::vector<NoteLine> lines;
    // A person whose ID cannot name a note file simply has no notes here.
    if (!notes_load(person.record, &lines, true)) return out;
    out.reserve(lines.size());
    for (NoteLine& line : lines) out.push_back({std::move(line.text), line.paragraph});
    return out;
  };
}

std::vector<std::string> fgr_selected_note_lines(const std::vector<FgrNoteLine>& notes) {
  std::vector<std::string> out;
  // Despite the setting's name, a leading mark is what selects a paragraph when not all notes are
  // printed.
  const char mark = static_cast<char>(config().byte(cfg::kPrivateNoteChar));
  const bool all = config().flag(cfg::kPrintAllNotes);
  bool printing = false;
  bool printed_any = false;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const FgrNoteLine& line = notes[i];
    // An empty line ends the notes altogether, not just the paragraph.
    if (line.text.empty()) break;
    std::string_view text = line.text;
    // The choice is made at the start of a paragraph and holds for its following lines. The first
    // line counts as a start even if it is not flagged as one.
    if (i == 0 || line.paragraph_start) {
      printing = all || (!text.empty() && text[0] == mark);
      // With the mark '!' and the paragraphs "!A", "B" and "!C", the result is A, a blank line, C.
      // With all notes printed it is A, B and C with a blank line between each two. No blank line
      // comes first or last.
      if (printing && printed_any) out.emplace_back();
      if (printing) printed_any = true;
      // The mark is for selecting only and is removed in both modes.
      if (!text.empty() && text[0] == mark) text.remove_prefix(1);
    }
    if (printing) out.emplace_back(text);
  }
  return out;
}

// ---- Counting pages ----

int fgr_form_pages(int children, bool legal) {
  const int first = legal ? kLegalFirstPageChildren : kLetterFirstPageChildren;
  const int per = legal ? kLegalPageChildren : kLetterPageChildren;
  if (children <= first) return 1;
  // Rounds up. On letter forms 6 to 14 children need two pages, since (14 - 5 + 8) / 9 = 1, and
  // the 15th brings a third.
  return 1 + (children - first + per - 1) / per;
}

bool fgr_family_has_notes(const FgrFamily& f, const FgrNoteSource& given) {
  const FgrNoteSource source = given ? given : fgr_stored_notes();
  const auto has = [&](const IndividualBuffer& p) {
    // Asks for any notes at all, not for selected ones, so a family whose paragraphs are all
    // unmarked still gets its documentation pages with the headings.
    return p.number != kNoRecord && !source(p).empty();
  };
  if (has(f.husband.person) || has(f.wife.person)) return true;
  for (int k = 0; k < f.child_count; ++k) {
    if (has(f.children[static_cast<std::size_t>(k)].person)) return true;
  }
  return false;
}

int fgr_documentation_estimate(const FgrFamily& f, const FgrNotesChoice& notes) {
  // Three lines of heading for each member: six for the couple, counted even when a spouse is
  // missing, and three per child.
  int lines = 6 + 3 * f.child_count;
  const FgrNoteSource source = notes.source ? notes.source : fgr_stored_notes();
  const auto count = [&](const IndividualBuffer& p) {
    if (p.number == kNoRecord) return;
    lines += static_cast<int>(fgr_selected_note_lines(source(p)).size());
  };
  count(f.husband.person);
  count(f.wife.person);
  for (int k = 0; k < f.child_count; ++k) {
    const IndividualBuffer& c = f.children[static_cast<std::size_t>(k)].person;
    count(c);
    if (!notes.children_other_marriages) continue;
    // Walks the child's marriages in the data files, so counting pages can open them again after
    // fgr_gather has closed them.
    const int more = static_cast<int>(further_marriages(c).size());
    if (more > 0) lines += 2 + more;
  }
  // 58 lines give 58 / 53 + 1 = 2 pages. Exactly 53 lines give 2 as well, so the figure can be one
  // too high but is never 0.
  return lines / kDocLinesPerPage + 1;
}

int fgr_total_pages(const FgrFamily& f, int forms_type, const FgrNotesChoice& notes) {
  int total = fgr_form_pages(f.child_count, forms_legal(forms_type));
  // Uses the same test as fgr_print, so documentation pages are in the total exactly when they
  // will be printed.
  if (notes.print && fgr_family_has_notes(f, notes.source)) {
    total += fgr_documentation_estimate(f, notes);
  }
  return total;
}

// ---- Printing ----

bool fgr_print(const FgrFamily& f, int forms_type, const FgrNotesChoice& asked) {
  if (forms_type == kFormsStop) return false;
  // Each member's notes are read once for the count and the pages.
  FgrNotesChoice notes = asked;
  if (notes.print) {
    // Held by a shared pointer because the source may be copied along with the choice, and the
    // copies must fill one map. The notes are asked for when testing, when estimating and when
    // printing.
    auto cache = std::make_shared<std::map<RecordNumber, std::vector<FgrNoteLine>>>();
    notes.source = [cache, source = asked.source ? asked.source
                                                 : fgr_stored_notes()](const IndividualBuffer& p) {
      auto [at, added] = cache->try_emplace(p.number);
      // Members without notes are stored too, as an empty list, so they are not loaded again.
      if (added) at->second = source(p);
      return at->second;
    };
  }
  const bool legal = forms_legal(forms_type);
  // The form type and the configuration must both allow the ordinances.
  const bool ordinances =
      forms_with_ordinances(forms_type) && config().flag(cfg::kShowOrdinanceFields);
  // Has to be known before the first page is composed, since each letter heading may print it.
  const int total = fgr_total_pages(f, forms_type, notes);
  if (!print_form(f, legal, ordinances, total)) return false;
  // A family without notes is a complete success with the form alone.
  if (!notes.print || !fgr_family_has_notes(f, notes.source)) return true;
  // Numbering continues from the form: after a form of two pages the documentation starts at page
  // 3.
  return print_documentation(f, legal, notes, fgr_form_pages(f.child_count, legal) + 1, total);
}

void family_group_record() {
  // Created before the question below can change the surname setting, and kept until the function
  // returns by whichever path.
  UppercaseSurnames uppercase;
  data_close_all();
  const int type = chart_type_choice(kTitle);
  if (type == kFormsStop) return;
  identify_family_set_texts(kTitle, "Return to Printed Reports Menu");
  // identify_family leaves its choice in current_mrin, so both are checked: the user may leave, or
  // no family may be chosen.
  if (!identify_family() || current_mrin == kNoRecord) return;
  FgrNotesChoice notes;
  notes.print = ask_yes_no("Would you like to print notes for this family group record?");
  if (notes.print) {
    notes.children_other_marriages =
        ask_yes_no("Would you like to print childrens' other marriages in the notes?");
  }
  // Asked only when ordinances will be on the form and saved() is false. The flag has to be set
  // before fgr_gather and not just before printing, because gathering already turns the other
  // spouses' names into text.
  if (config().flag(cfg::kShowOrdinanceFields) && forms_with_ordinances(type) &&
      !uppercase.saved() && ask_yes_no("Will this form be used to submit names for temple work?")) {
    config().set_flag(cfg::kUppercaseSurnames, true);
  }
  if (!pr_begin()) return;
  FgrFamily family;
  if (!fgr_gather(current_mrin, type, &family)) return;
  (void)fgr_print(family, type, notes);
  // Needed although fgr_gather closed the files, because loading notes and walking the children's
  // further marriages can open them again.
  data_close_all();
}
