/*
 * Prints two reports, one line per record: people with an ordinance still to be done, and
 * marriages whose sealing is. Each handler turns the user's answer into a threshold, starts the
 * list, then walks the record numbers from 1 to the count and skips what the completion rules
 * accept. A row is gathered in a zeroed struct of fixed-size texts, which a form table places at
 * its columns when pr_lines prints it. list_begin has to succeed before the first row, and
 * pr_finish is reached only if no pr_lines call failed.
 */
#include "lists/ordinance_reports.h"

#include <string>

#include "base/product.h"
#include "console/field_format.h"
#include "console/form.h"
#include "console/menu.h"
#include "lists/list_lines.h"
#include "print/page_control.h"
#include "store/name_dictionary.h"
#include "values/date.h"

namespace {

bool is_child_status(std::uint8_t code) {
  return code == kStatusStillborn || code == kStatusInfant || code == kStatusChild;
}

// Whether an individual ordinance is done. `baptism_child` is the remembered STILLBORN, INFANT
// or CHILD of the person's baptism (for the endowment only).
bool individual_ordinance_complete(const OrdinanceData& o, int threshold, bool endowment,
                                   bool baptism_child) {
  const DateParts d = date_unpack(o.date);
  const bool empty = d.year == 0 && d.month == 0;
  // An ordinance with neither date nor status counts as done only here, for an endowment whose
  // baptism carries a child status.
  if (empty) return endowment && baptism_child;
  if (d.year != 0) return true;
  // Without a year, the month field is held against the status codes. At threshold 14 a code of 14
  // is done; at 18 the codes 14 to 17 are not, which puts the person on the list. A bare month
  // such as 5 lies below both thresholds and stays incomplete.
  return d.month >= threshold && d.month != kStatusUncleared;
}

std::string ordinance_text(const OrdinanceData& o, int width) {
  return date_format(o.date, width + 1, false);
}

// Each array is one byte longer than its text, for the closing zero: name holds the 25 characters
// asked of person_name.
struct PersonLine {
  char rin[6];
  char name[26];
  char birth[5];
  char death[5];
  char baptism[12];
  char endowment[12];
  char sealing[12];
};

constexpr FormField kPersonLine[] = {
    form_text_member<&PersonLine::rin>(0, 0),      form_text_member<&PersonLine::name>(0, 6),
    form_text_member<&PersonLine::birth>(0, 32),   form_text_member<&PersonLine::death>(0, 38),
    form_text_member<&PersonLine::baptism>(0, 44), form_text_member<&PersonLine::endowment>(0, 56),
    form_text_member<&PersonLine::sealing>(0, 68), form_end(),
};

struct SealingLine {
  char mrin[6];
  char mark[2];
  char first[26];
  char wife[26];
  char year[5];
  char sealing[17];
};

// The heading's "*Oldest Child" mark goes in the last blank column before the first name.
constexpr FormField kSealingLine[] = {
    form_text_member<&SealingLine::mrin>(0, 0),
    form_text_member<&SealingLine::mark>(0, 5),
    form_text_member<&SealingLine::first>(0, 6),
    form_text_member<&SealingLine::wife>(0, 32),
    form_text_member<&SealingLine::year>(0, 58),
    form_text_member<&SealingLine::sealing>(0, 64),
    form_end(),
};

bool sealing_line(const MarriageBuffer& family) {
  const MarriageRecord& m = family.record;
  SealingLine line{};
  set_text(line.mrin, mrin_text(family.number));
  IndividualBuffer person;
  // Only a marriage without a husband falls back to the oldest child. A husband who is recorded
  // but cannot be read leaves the name blank and unmarked.
  if (m.husband() != kNoRecord) {
    if (read_live(m.husband(), &person)) set_text(line.first, person_name(person, 25));
  } else if (oldest_child(m, &person)) {
    line.mark[0] = '*';
    set_text(line.first, person_name(person, 25));
  }
  if (read_live(m.wife(), &person)) set_text(line.wife, person_name(person, 25));
  set_text(line.year, year_text(m.marriage()));
  set_text(line.sealing, ordinance_text(m.sealing(), 16));
  return pr_lines(1, &line, kSealingLine);
}

}  // namespace

int first_incomplete_ordinance(const IndividualRecord& person, int threshold) {
  const OrdinanceData baptism = person.baptism();
  if (!individual_ordinance_complete(baptism, threshold, false, false)) return 1;
  const DateParts b = date_unpack(baptism.date);
  // The year is tested too because in a dated baptism the month field is a calendar month, not a
  // status.
  const bool child = b.year == 0 && is_child_status(b.month);
  if (!individual_ordinance_complete(person.endowment(), threshold, true, child)) return 2;
  if (!individual_ordinance_complete(person.sealed_to_parents(), threshold, false, false)) {
    return 3;
  }
  return 0;
}

bool sealing_complete(const OrdinanceData& sealing, int threshold) {
  const DateParts d = date_unpack(sealing.date);
  if (d.year == 0 && d.month == 0) return false;
  if (d.year != 0) return true;
  // Unlike the individual rule, this one makes no exception for UNCLEARED: the code alone is held
  // against the threshold.
  return d.month >= threshold;
}

void incomplete_individual_ordinances() {
  const std::uint32_t count = count_individuals();
  if (count == 0) return;
  const bool end_of_line = ask_yes_no("Do you wish to print end-of-line individuals?");
  const int threshold = ask_yes_no("Do you wish to print SUBMITTED/CLEARED/COMPLETED entries?")
                            ? kOrdinanceThresholdAll
                            : kOrdinanceThreshold;
  if (!list_begin("INCOMPLETE INDIVIDUAL ORDINANCES",
                  "                                Br/Ch Death                         Seal to",
                  "RIN   Name                      Year  Year  Baptism     Endowment   Parents")) {
    return;
  }
  {
    ScopedDeletedCheckOff quiet;
    for (std::uint32_t n = 1; n <= count; ++n) {
      IndividualBuffer person;
      if (!read_live(static_cast<RecordNumber>(n), &person)) continue;
      const IndividualRecord& r = person.record;
      // Without a parents' marriage the person is an end-of-line individual, printed only if the
      // user said yes.
      if (!end_of_line && r.parents_marriage() == kNoRecord) continue;
      if (first_incomplete_ordinance(r, threshold) == 0) continue;
      // Clearing the number on a copy keeps person_name from adding the RIN or ID suffix; the RIN
      // column below still needs the real number.
      IndividualBuffer unnumbered = person;
      unnumbered.number = kNoRecord;
      PersonLine line{};
      set_text(line.rin, rin_text(person.number));
      set_text(line.name, person_name(unnumbered, 25));
      set_text(line.birth, birth_year(r));
      set_text(line.death, year_text(r.death()));
      set_text(line.baptism, ordinance_text(r.baptism(), 11));
      set_text(line.endowment, ordinance_text(r.endowment(), 11));
      set_text(line.sealing, ordinance_text(r.sealed_to_parents(), 11));
      // A failed print ends the report at once, without pr_finish.
      if (!pr_lines(1, &line, kPersonLine)) return;
    }
  }
  (void)pr_finish(true);
}

void incomplete_marriage_sealings() {
  const std::uint32_t count = count_marriages();
  if (count == 0) return;
  const int threshold =
      ask_yes_no("Do you wish to print SUBMITTED/CLEARED/UNCLEARED/COMPLETED entries?")
          ? kOrdinanceThresholdAll
          : kOrdinanceThreshold;
  if (!list_begin("INCOMPLETE MARRIAGE SEALINGS",
                  "      Husband Name or                                     Marr. Sealing",
                  "MRIN  *Oldest Child             Wife Name                 Year  Date")) {
    return;
  }
  {
    ScopedDeletedCheckOff quiet;
    for (std::uint32_t n = 1; n <= count; ++n) {
      MarriageBuffer family;
      // An unreadable or deleted marriage leaves a gap in the MRINs; it does not end the list.
      if (!marr_read(family, static_cast<RecordNumber>(n)) || family.record.deleted()) continue;
      if (sealing_complete(family.record.sealing(), threshold)) continue;
      if (!sealing_line(family)) return;
    }
  }
  (void)pr_finish(true);
}
