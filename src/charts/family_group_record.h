// The family group record: one family (a marriage) printed on one or more pre-designed form
// pages: the husband and the wife with their events, parents and other marriages, the
// marriage, and up to 30 children with their events, first marriage and, on the forms with
// ordinances, their ordinance dates and temples. It comes in a letter-size design (66 x 132,
// compressed type: 5 children on the first page, 9 on each continuation page) and a legal-size
// one (51 x 157, elite type: 7 children, then 12 a page), each with or without the ordinance
// columns (charts/forms_type.h). Documentation pages after the form print the notes of every
// member of the family.
//
// A print gathers the family into an FgrFamily first (every record read, the data files closed
// again, the patron record read for the submitter block), then composes each page in the page
// image and sends it. The cascading print and the printed lists of family group records use
// the same two steps.
//
// The page total printed on the pages ("Page 2 of 3") counts the form pages and, when notes are
// printed, an estimate of the documentation pages made from the number of lines they will take
// (53 to a page). The estimate can be short of the pages really printed when long names or
// lines fill a page sooner; the total is then only a guide.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/config_block.h"
#include "store/patron_file.h"
#include "store/records.h"

// ---- The gathered family ----

inline constexpr int kFgrMaxChildren = 30;

struct FgrSpouse {
  IndividualBuffer person;  // number kNoRecord when the marriage has no such spouse
  IndividualBuffer father;  // the person's parents (empty when none)
  IndividualBuffer mother;
  RecordNumber parents_mrin = kNoRecord;
  // "OTHER WIVES:" / "OTHER HUSBANDS:": the person's other spouses, "," between them.
  std::string other_spouses;
};

struct FgrChild {
  IndividualBuffer person;
  std::string first_label;   // legal: "(Chr)" when the christening stands in the birth field
  std::string second_label;  // letter "DIED:" or "BUR.:", legal five spaces or "(Bur)"
  EventData birth;
  EventData christening;
  EventData death;  // the burial when it stands in for a missing death date
  OrdinanceData baptism;
  OrdinanceData endowment;  // the baptism's for a stillborn or infant child without one
  OrdinanceData sealed_to_parents;
  // The child's first marriage.
  RecordNumber mrin = kNoRecord;
  IndividualBuffer spouse;
  char other_marriages = ' ';  // '*' when the child married again
  EventData marriage;
  OrdinanceData sealing;
  bool divorced = false;
};

struct FgrFamily {
  RecordNumber mrin = kNoRecord;
  MarriageRecord marriage;
  FgrSpouse husband;
  FgrSpouse wife;
  std::array<FgrChild, kFgrMaxChildren> children{};  // oldest first
  int child_count = 0;
  PatronRecord patron;
};

// Gathers the family of marriage record `mrin` for a form of `forms_type` (the legal designs
// put a christening in a missing birth field). False when a record could not be read (the
// record store has said why): nothing is to be printed. The data files are closed afterwards.
[[nodiscard]] bool fgr_gather(RecordNumber mrin, int forms_type, FgrFamily* family);

// ---- Notes on the documentation pages ----

// One line of a person's notes and whether it starts a paragraph.
struct FgrNoteLine {
  std::string text;
  bool paragraph_start = false;
};
// Where the documentation pages take a person's notes from: every line of the person's notes
// in order (none when the person has no notes or they cannot be read).
using FgrNoteSource = std::function<std::vector<FgrNoteLine>(const IndividualBuffer& person)>;
// The notes storage of the data set.
[[nodiscard]] FgrNoteSource fgr_stored_notes();

// The lines of `notes` the documentation pages print: a paragraph that starts with the print
// mark of the configuration ("!") without that mark, other paragraphs only when the
// configuration prints all notes on family group records, an empty line between printed
// paragraphs. A line with no text ends the notes.
[[nodiscard]] std::vector<std::string> fgr_selected_note_lines(
    const std::vector<FgrNoteLine>& notes);

struct FgrNotesChoice {
  bool print = false;  // "Would you like to print notes for this ...?"
  bool children_other_marriages = false;
  FgrNoteSource source;  // fgr_stored_notes() unless a caller has its own
};

// ---- Counting pages ----

// The form pages of a family of `children` children: letter 1 + ceil((children - 5) / 9),
// legal 1 + ceil((children - 7) / 12), 1 for a first page's worth or fewer.
[[nodiscard]] int fgr_form_pages(int children, bool legal);
// True when the husband, the wife or a child has notes (in the notes storage when `source` is
// empty).
[[nodiscard]] bool fgr_family_has_notes(const FgrFamily& family, const FgrNoteSource& source);
// The estimated number of documentation pages: the lines they print (the selected note lines,
// 6 for the husband's and wife's headings, 3 for each child's, and, with the children's other
// marriages, 2 + k for a child with k further marriages), 53 to a page, plus one.
[[nodiscard]] int fgr_documentation_estimate(const FgrFamily& family, const FgrNotesChoice& notes);
// The total shown on the pages: the form pages, and the documentation estimate when notes are
// printed and somebody in the family has notes.
[[nodiscard]] int fgr_total_pages(const FgrFamily& family, int forms_type,
                                  const FgrNotesChoice& notes);

// ---- Printing ----

// Prints every page of the gathered family in the design of `forms_type`, then, when notes
// were asked for and somebody has notes, the documentation pages. False when printing failed
// or the user stopped (break key, a refused next sheet).
[[nodiscard]] bool fgr_print(const FgrFamily& family, int forms_type, const FgrNotesChoice& notes);

// The uppercase-surname setting of the configuration, put back when the print that may force
// it on ends, however it ends ("Will this form be used to submit names for temple work?").
class UppercaseSurnames {
 public:
  UppercaseSurnames() : saved_(config().flag(cfg::kUppercaseSurnames)) {}
  ~UppercaseSurnames() { config().set_flag(cfg::kUppercaseSurnames, saved_); }
  UppercaseSurnames(const UppercaseSurnames&) = delete;
  UppercaseSurnames& operator=(const UppercaseSurnames&) = delete;
  bool saved() const { return saved_; }

 private:
  bool saved_;
};

// The FAMILY GROUP RECORD entry of the Charts and Forms menu: the forms type, the family
// (SEARCH FOR FAMILY), the notes questions, for forms with ordinances "Will this form be used
// to submit names for temple work?" (a yes prints surnames in capitals for this print), the
// paper question, then the print.
void family_group_record();
