// The entry forms: one-page submission forms. The individual entry form submits one person's
// baptism, endowment and sealing to parents; the marriage entry form submits a couple for the
// sealing of wife to husband. Each prints the submitter block, the submission options, the
// person's (or couple's) data, the parents, and the lines the user types just before printing:
// the user's relationship and the data source.
//
// A form is made in two steps: gathering (every record read into the form data, the data files
// closed again) and printing one page of 66 x 80 from that data. The menu entries gather once
// and print as many identical copies as the user asks for; the printed lists of entry forms
// gather each form without the typing screen and print it.
#pragma once

#include <array>
#include <string>

#include "store/patron_file.h"
#include "store/records.h"

// ---- The form data ----

// The typed lines: the relationship and four lines of data source, 58 characters each.
inline constexpr int kEntryLineWidth = 59;  // with the terminator
struct EntryTypedLines {
  char relationship[kEntryLineWidth]{};
  char source[4][kEntryLineWidth]{};
};

// A parent on the individual form.
struct EntryParent {
  IndividualBuffer person;  // number kNoRecord: none
  std::string label;        // " DEATH" or "BURIAL"
  EventData death;          // the death, or the burial standing in for it
};

struct IndividualEntryForm {
  IndividualBuffer person;
  std::string death_label;  // " DEATH DATE:" or "BURIAL DATE:"
  EventData death;
  EntryParent father;
  EntryParent mother;
  PatronRecord patron;
  EntryTypedLines typed;
};

// A spouse on the marriage form, with his parents.
struct EntrySpouse {
  IndividualBuffer person;  // number kNoRecord: none
  int age = 0;              // at the marriage; 0: not known
  IndividualBuffer father;
  IndividualBuffer mother;
};

struct MarriageEntryForm {
  MarriageBuffer marriage;
  EntrySpouse husband;
  EntrySpouse wife;
  PatronRecord patron;
  EntryTypedLines typed;
};

// ---- Gathering ----

// Gathers the form of individual record `rin`. With `interactive` the typing screen is shown
// and, after it, the paper question. False when there is no form: a deleted or unreadable
// record, QUIT confirmed on the typing screen, a quit at the paper question.
[[nodiscard]] bool gather_individual_entry_form(RecordNumber rin, bool interactive,
                                                IndividualEntryForm* form);
// Gathers the marriage form of `family` (already read by the caller). With `interactive` the
// family is chosen first (SEARCH FOR FAMILY, `family` is not looked at) and the typing screen
// and the paper question follow. False when there is no form.
[[nodiscard]] bool gather_marriage_entry_form(const MarriageBuffer* family, bool interactive,
                                              MarriageEntryForm* form);

// ---- Printing ----

// Composes and sends one page of the form. False when it could not be sent.
[[nodiscard]] bool print_individual_entry_form_page(const IndividualEntryForm& form);
[[nodiscard]] bool print_marriage_entry_form_page(const MarriageEntryForm& form);

// ---- Menu entries (ORV Reports) ----

// Individual Entry Form: the person (by RIN or by a search, again until the user leaves the
// menu), the typed lines, the page, and further copies on request.
void individual_entry_form();
// Marriage Entry Form: the family, the typed lines, the page, and further copies on request.
void marriage_entry_form();
