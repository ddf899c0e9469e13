/*
 * Settles on one individual, either from a typed record number or by scanning the individual file
 * against criteria filled in on a form. Both routes show a candidate through show_candidate() and,
 * on a yes, hand it over through chosen(), which fills individual_work and current_rin; when
 * nobody is chosen current_rin is left at kNoRecord. The scan is search_next(), which puts live
 * records to match_individual() and is resumed one past the last candidate. The individual file
 * must be open before a scan, since the last record number is taken from the open file.
 */
#include "maintain/identify.h"

#include <algorithm>
#include <array>

#include "base/config_block.h"
#include "console/field_format.h"
#include "console/field_types.h"
#include "console/form.h"
#include "console/form_hooks.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/family_walk.h"
#include "store/name_dictionary_screen.h"
#include "values/date.h"

namespace {

namespace il = indiv_layout;
namespace ev = event_layout;
namespace ol = ordinance_layout;

constexpr const char* kWrongSexText = "Individual has incorrect sex for adding to the family.";
constexpr const char* kWantQuestion = "Is this the individual you want?";

// The spouse-or-father line under a candidate.
constexpr int kRelativeRow = 21;
// Both label texts are 12 characters long, so the name starts right behind them at column 12.
constexpr int kRelativeLabelWidth = 12;
constexpr int kRelativeNameWidth = 29;

// These five form one pool: without exact matching, a number given as the surname may also be met
// by a given name or the title.
constexpr std::array<std::size_t, 5> kNameOffsets = {il::kSurname, il::kGiven1, il::kGiven2,
                                                     il::kGiven3, il::kTitle};
constexpr std::array<std::size_t, 4> kEventOffsets = {il::kBirth, il::kChristening, il::kDeath,
                                                      il::kBurial};
constexpr std::array<std::size_t, 3> kOrdinanceOffsets = {il::kBaptism, il::kEndowment,
                                                          il::kSealedToParents};

bool exact_names() { return config().flag(cfg::kExactNameMatch); }

// A criterion number found among the record's numbers: at the same position when exact, else
// at any.
template <std::size_t N>
bool numbers_match(std::span<const std::uint8_t> record, std::span<const std::uint8_t> criteria,
                   const std::array<std::size_t, N>& offsets, bool exact) {
  // Criteria 7,0,0,0,0 against a record with 3,7,0,0,0 match at any position, but fail when exact,
  // because position 0 holds 3. A record number is not used up by a match, so 7 given twice is met
  // by a single 7.
  for (std::size_t i = 0; i < N; ++i) {
    std::uint16_t wanted = get_u16le(criteria, offsets[i]);
    if (wanted == 0) continue;
    if (exact) {
      if (get_u16le(record, offsets[i]) != wanted) return false;
      continue;
    }
    bool found = false;
    for (std::size_t j = 0; j < N && !found; ++j) found = get_u16le(record, offsets[j]) == wanted;
    if (!found) return false;
  }
  return true;
}

// An event's place is four two-byte numbers side by side, at ev::kPlace plus 0, 2, 4 and 6.
std::array<std::size_t, 4> place_offsets(std::size_t event) {
  std::array<std::size_t, 4> out{};
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = event + ev::kPlace + 2 * k;
  return out;
}

// The ID number's length with trailing blanks and zeros left out.
std::size_t id_length(std::span<const std::uint8_t> id) {
  std::size_t n = id.size();
  while (n > 0 && (id[n - 1] == ' ' || id[n - 1] == 0)) --n;
  return n;
}

// Trimmed lengths must agree before the bytes are compared, so "AB" does not find "ABC", while
// "AB" padded with blanks finds "AB" padded with zeros. A criterion of blanks alone trims to
// length 0 and passes every record.
bool id_matches(std::span<const std::uint8_t> record, std::span<const std::uint8_t> criteria) {
  std::span<const std::uint8_t> wanted = criteria.subspan(il::kIdNumber, il::kIdNumberWidth);
  std::size_t n = id_length(wanted);
  if (wanted[0] == 0 || n == 0) return true;
  std::span<const std::uint8_t> have = record.subspan(il::kIdNumber, il::kIdNumberWidth);
  if (id_length(have) != n) return false;
  return std::equal(wanted.begin(), wanted.begin() + static_cast<std::ptrdiff_t>(n), have.begin());
}

// The record number of the last record of the open indiv2.dat.
RecordNumber last_individual() {
  // Record numbers start at 1 and the end lies one past the last: an end of 101 gives 100, and an
  // end of 0 or 1 means no records. The cap keeps the result within 16 bits.
  std::uint32_t end = ubeof(data_files.indiv);
  return end > 1 ? static_cast<RecordNumber>(std::min<std::uint32_t>(end - 1, 65535)) : 0;
}

void draw_relative_line(const IndividualBuffer& person) {
  NameHead head;
  RelativeLabel label = RelativeLabel::kFather;
  if (!find_spouse_or_father(person, &head, &label)) return;
  // The form field below keeps this person's address, so it has to live until form_draw() is done.
  const IndividualBuffer shown = name_head_person(head);
  const FormField line[] = {
      form_label(0, 0, label == RelativeLabel::kSpouse ? kSpouseLabel : kFatherLabel),
      form_field(0, kRelativeLabelWidth, kFieldDashedName, kRelativeNameWidth, &shown),
      form_end(),
  };
  attr_normal();
  scr_goto(kRelativeRow, 0);
  scr_putn("", kRelativeLabelWidth);
  form_draw(kRelativeRow, 0, line, nullptr);
  attr_normal();
}

// The criteria form's state of the forms engine: the name and date text caches on, names looked
// up in the dictionary and never added, no checks; all of it put back on every way out.
class CriteriaForm {
 public:
  // The editor in force is saved in the initializer list, before the body installs the finding
  // one; saved any later, the destructor would put back the wrong editor.
  CriteriaForm() : saved_editor_(form_name_editor()) {
    name_slots_on();
    date_cache_on();
    form_set_validators(nullptr);
    form_set_name_editor(&name_field_find_edit);
  }
  ~CriteriaForm() {
    form_set_name_editor(saved_editor_);
    name_slots_off();
    date_cache_off();
  }
  // A copy would run the destructor a second time and switch the text caches off under a form
  // still in use.
  CriteriaForm(const CriteriaForm&) = delete;
  CriteriaForm& operator=(const CriteriaForm&) = delete;

 private:
  FieldEdit saved_editor_;
};

// The person chosen becomes the one the caller works on.
RecordNumber chosen(const IndividualBuffer& candidate) {
  individual_work = candidate;
  current_rin = candidate.number;
  return current_rin;
}

}  // namespace

// ---- The field test ----

bool match_individual(const IndividualRecord& record, const IndividualRecord& criteria) {
  std::span<const std::uint8_t> r = record.bytes();
  std::span<const std::uint8_t> c = criteria.bytes();
  const bool exact = exact_names();
  if (!numbers_match(r, c, kNameOffsets, exact)) return false;
  std::uint8_t sex = c[il::kSex];
  if (sex != 0 && sex != ' ' && sex != r[il::kSex]) return false;
  // Places are compared within their own event: a loose burial place may sit at any of the
  // burial's four positions, but is never looked for among the birth's.
  for (std::size_t event : kEventOffsets) {
    if (!date_matches(r.subspan(event, 4), c.subspan(event, 4))) return false;
    if (!numbers_match(r, c, place_offsets(event), exact)) return false;
  }
  for (std::size_t ordinance : kOrdinanceOffsets) {
    if (!date_matches(r.subspan(ordinance, 3), c.subspan(ordinance, 3))) return false;
    // The temple number is compared at its own position whatever the exact-name setting says.
    std::uint16_t temple = get_u16le(c, ordinance + ol::kTemple);
    if (temple != 0 && get_u16le(r, ordinance + ol::kTemple) != temple) return false;
  }
  return id_matches(r, c);
}

RecordNumber search_next(const IndividualRecord& criteria, char preset_sex, RecordNumber from,
                         bool* broken) {
  *broken = false;
  // Taken once per call, so the scan has a fixed end.
  const RecordNumber last = last_individual();
  // The records come in runs of consecutive ones, each run in one read; a run that cannot be
  // read so is read record by record, where a failure is shown and that record passed over.
  constexpr std::uint32_t kRun = 160;
  constexpr std::size_t kSize = il::kSize;
  std::array<std::uint8_t, kRun * kSize> run{};
  // First and count both start at 0, so the first record of the scan always triggers a read.
  std::uint32_t run_first = 0;
  std::uint32_t run_count = 0;
  bool run_read = false;
  IndividualBuffer person;
  // The counter is wider than 16 bits so that it can step past a last record of 65535 and end the
  // loop. A start of 0 finds nothing.
  for (std::uint32_t n = from; n != 0 && n <= last; ++n) {
    // The poll falls on multiples of 256, not on a count from the start: a scan resumed at 257
    // first polls at 512.
    if (n % kSearchPollInterval == 0 && kbd_break_pressed()) {
      *broken = true;
      return kNoRecord;
    }
    // With 400 records and a start of 1, the runs begin at 1, 161 and 321, and the last is cut to
    // 80 so that the read stays inside the file.
    if (n >= run_first + run_count) {
      run_first = n;
      run_count = std::min<std::uint32_t>(kRun, last - n + 1);
      run_read =
          ubread_many_quiet(data_files.indiv, std::span<std::uint8_t>(run).first(run_count * kSize),
                            static_cast<RecordNumber>(n));
    }
    if (run_read) {
      // Only the record's bytes are filled in here, not person.number. The tests below look at the
      // record alone, and the caller gets the number from n.
      std::copy_n(run.begin() + static_cast<std::ptrdiff_t>((n - run_first) * kSize), kSize,
                  person.record.bytes().begin());
    } else {
      // With the deleted check off, a deleted record comes through the read and is dropped by the
      // test below, as on the path of whole runs.
      ScopedDeletedCheckOff quiet;
      if (!indiv_read(person, static_cast<RecordNumber>(n))) continue;
    }
    if (person.record.deleted()) continue;
    if (!match_individual(person.record, criteria)) continue;
    // Applies even when the criteria themselves leave the sex empty.
    if (preset_sex != 0 && person.record.sex() != preset_sex) continue;
    return static_cast<RecordNumber>(n);
  }
  return kNoRecord;
}

// ---- Showing a candidate ----

bool find_spouse_or_father(const IndividualBuffer& person, NameHead* head, RelativeLabel* label,
                           const IndividualReader& read, bool* whole_chain_seen,
                           const MarriageReader& read_parents) {
  auto read_relative = [&read](IndividualBuffer& out, RecordNumber n) {
    return read ? read(n, &out) : indiv_read(out, n);
  };
  *head = NameHead{};
  *label = RelativeLabel::kFather;
  if (whole_chain_seen != nullptr) *whole_chain_seen = false;
  IndividualBuffer relative;
  const RecordNumber me = person.number;
  // The walk tells the person from the spouse by record number, so a buffer without a number goes
  // straight to the father.
  if (person.record.own_marriage() != kNoRecord && me != kNoRecord) {
    // The first marriage that names a spouse, along the person's own side of each marriage.
    struct Found {
      RecordNumber me;
      RecordNumber spouse = kNoRecord;
      RecordNumber next = kNoRecord;  // the person's marriage after the spouse's
    } found{me};
    // The callback returns true to go on: marriages without a spouse are passed, and the first
    // with one stops the walk.
    const WalkEnd end =
        walk_marriages(me, person.record.own_marriage(), [&found](const MarriageBuffer& m) {
          found.spouse = marriage_spouse(m.record, found.me);
          if (found.spouse != kNoRecord) found.next = marriage_next_for(m.record, found.me);
          return found.spouse == kNoRecord;
        });
    // The chain was seen whole when the walk ran to its end, or when it stopped at a marriage with
    // none after it. If the second of three marriages names the spouse, next is the third and the
    // answer is false.
    if (whole_chain_seen != nullptr) {
      *whole_chain_seen =
          end == WalkEnd::kEnded || (end == WalkEnd::kStopped && found.next == kNoRecord);
    }
    const RecordNumber spouse = found.spouse;
    // The label changes only after a successful read, so a spouse who cannot be read leaves it at
    // kFather for the attempt below.
    if (spouse != kNoRecord && read_relative(relative, spouse)) {
      *head = name_head_of(relative);
      *label = RelativeLabel::kSpouse;
      return true;
    }
  }
  MarriageBuffer parents;
  if (person.record.parents_marriage() != kNoRecord &&
      (read_parents ? read_parents(person.record.parents_marriage(), &parents)
                    : marr_read(parents, person.record.parents_marriage())) &&
      parents.record.husband() != kNoRecord && read_relative(relative, parents.record.husband())) {
    *head = name_head_of(relative);
    return true;
  }
  return false;
}

bool show_candidate(char preset_sex, RecordNumber n, std::string_view corner,
                    IndividualBuffer& candidate) {
  // Both refusals come before current_rin is set and the screen cleared for the candidate.
  if (!indiv_read(candidate, n)) return false;
  if (preset_sex != 0 && candidate.record.sex() != preset_sex) {
    msg_wait(kWrongSexText);
    return false;
  }
  attr_normal();
  scr_clear();
  current_rin = n;
  set_corner_title(corner);
  individual_screen_draw(candidate);
  draw_relative_line(candidate);
  return true;
}

// ---- Identification ----

RecordNumber identify_by_rin(char preset_sex, std::string_view corner) {
  current_rin = kNoRecord;
  if (!indiv_open(false)) return kNoRecord;
  const RecordNumber last = last_individual();
  if (last == 0) {
    msg_wait("Individual file is empty.");
    return kNoRecord;
  }
  msg_clear();
  help_topic = 47;
  msg_show("Which RIN?");
  scr_goto(msg_row(), 12);
  long typed = 0;
  (void)rin_entry(&typed, 5);
  // The entry is compared with record numbers, hence the bounds 1 and last; the 0 that typed
  // starts with falls through to the range message, which shows its limits through rin_of().
  if (typed >= 1 && typed <= last) {
    help_topic = 48;
    IndividualBuffer candidate;
    if (show_candidate(preset_sex, static_cast<RecordNumber>(typed), corner, candidate) &&
        ask_yes_no(kWantQuestion)) {
      return chosen(candidate);
    }
    // show_candidate() may already have set current_rin to the person turned down.
    current_rin = kNoRecord;
    return kNoRecord;
  }
  attr_normal();
  scr_goto(20, 0);
  scr_printf("RIN's must be between %ld and %ld.", static_cast<long>(rin_of(1)),
             static_cast<long>(rin_of(last)));
  // The text already stands at row 20, so the message is empty and the call serves for its wait.
  msg_wait("");
  return kNoRecord;
}

namespace {

constexpr MenuEntry kChoiceMenu[] = {
    {.title = "Know RIN"},
    {.title = "Do not know RIN"},
    {.title = "Return to Previous Menu"},
    {.title = nullptr},
};

}  // namespace

RecordNumber identify_choice(const char* title, const char* subtitle, int topic,
                             std::string_view corner) {
  for (;;) {
    // Done on each pass, as a declined identification comes back here with the file it opened;
    // both routines open it again for themselves.
    data_close_all();
    const int choice = menu_run(kChoiceMenu, title, subtitle, topic);
    RecordNumber n = kNoRecord;
    if (choice == 1) {
      n = identify_by_rin(0, corner);
    } else if (choice == 2) {
      n = search_individual(0, corner);
    } else {
      return kNoRecord;
    }
    if (n != kNoRecord) return n;
  }
}

bool edit_criteria_form(IndividualRecord& criteria, bool sex_editable,
                        const CriteriaFormText& text) {
  // Lives to the end of the function, so the forms engine gets its former name editor back only
  // after form_edit() has finished.
  CriteriaForm form;
  set_corner_title(text.corner);
  individual_sex_editable(sex_editable);
  attr_normal();
  scr_clear();
  // The form draws from and edits these bytes directly, so there is nothing to copy back, and
  // quitting does not undo what was typed.
  std::uint8_t* record = criteria.bytes().data();
  form_draw(0, 0, individual_screen_form(), record);
  fkey_line(23, text.save_label, text.quit_label);
  msg_show(text.message);
  help_topic = text.topic;
  return form_edit(0, 0, individual_screen_form(), nullptr, record) == KEY_SAVE;
}

RecordNumber search_individual(char preset_sex, std::string_view corner) {
  current_rin = kNoRecord;
  IndividualBuffer criteria;
  // Set before the form is drawn, so the required sex is shown there, and is locked because the
  // field is then not editable.
  if (preset_sex != 0) criteria.record.set_sex(preset_sex);
  if (!edit_criteria_form(criteria.record, preset_sex == 0,
                          {.corner = "(Search)",
                           .save_label = "BEGIN SEARCH",
                           .quit_label = "QUIT WITHOUT SEARCHING",
                           .message = "Please input fields you wish to search on.",
                           .topic = 49})) {
    return kNoRecord;
  }
  if (!indiv_open(false)) return kNoRecord;

  IndividualBuffer candidate;
  bool broken = false;
  // Each step resumes right after the last match, so nobody is offered twice. 65535 is the highest
  // number last_individual() gives, so the scan ends there instead of asking for 65536.
  for (RecordNumber n = search_next(criteria.record, preset_sex, 1, &broken); n != kNoRecord;
       n = n == 65535 ? kNoRecord : search_next(criteria.record, preset_sex, n + 1, &broken)) {
    // The record is read afresh for display; if that fails the scan moves on without asking.
    if (!show_candidate(preset_sex, n, corner, candidate)) continue;
    help_topic = 50;
    if (ask_yes_no(kWantQuestion)) return chosen(candidate);
    help_topic = 52;
    if (!ask_yes_no("Continue searching?")) {
      current_rin = kNoRecord;
      return kNoRecord;
    }
  }
  // Also reached when the user turned down the last match and chose to continue.
  help_topic = 66;
  msg_wait("No match found.");
  current_rin = kNoRecord;
  return kNoRecord;
}
