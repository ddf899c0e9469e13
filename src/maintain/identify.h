// Identifying an individual: almost every operation on one person starts by asking which
// person. Two interchangeable ways answer: by RIN ("Know RIN") and by a search on any fields of
// the individual screen ("Do not know RIN"). Both show the person found on the individual
// screen, with the name of a spouse or of the father beneath it, and ask the user to confirm.
// They take the same arguments and give the same result, so a caller can hold either as an
// IdentifyRoutine and offer both in one numbered menu.
//
// The result is the chosen record number, also left in current_rin, with the person's record
// in the individual work buffer; 0 when the user chose nobody. Candidates the user turns down
// are read into buffers of the identification's own.
//
// The search's field test (match_individual) is shared with the focus search: a name matches
// the same dictionary record (at the same position when the configuration asks for exact name
// matching, else at any of the five), a date matches when the spans of the two dates overlap
// (date_matches), every other criterion must be equal, and an empty criterion matches anything.
#pragma once

#include <functional>

#include <string_view>

#include "maintain/record_screens.h"
#include "store/records.h"

// ---- Identification ----

// preset_sex is 0, or 'M' or 'F' when the person must have that sex (a husband, a wife); the
// corner title is the caller's role text ("(Modify)", "(Child)", "(Husband)").
using IdentifyRoutine = RecordNumber (*)(char preset_sex, std::string_view corner);

// Asks "Which RIN?" on the message line and shows that person for confirmation. Refuses with
// "Individual file is empty.", "RIN's must be between %ld and %ld." (also when nothing was
// typed) or "Individual has incorrect sex for adding to the family.", each with a wait for
// Return.
[[nodiscard]] RecordNumber identify_by_rin(char preset_sex, std::string_view corner);

// Lets the user fill in the individual screen as search criteria ("BEGIN SEARCH"), then shows
// each matching person in record order until one is confirmed or the user stops ("Continue
// searching?"). People of the wrong sex are passed over; the break key (Ctrl-C) ends the scan.
// "No match found." when the file is exhausted.
[[nodiscard]] RecordNumber search_individual(char preset_sex, std::string_view corner);

// The choice screen of the features that work on one person: a menu of "Know RIN", "Do not
// know RIN" and "Return to Previous Menu" under `title` and `subtitle` (help topic `topic`),
// shown again until somebody is chosen (the record number) or the user takes the way back
// (kNoRecord). The data files are closed before the menu is shown.
[[nodiscard]] RecordNumber identify_choice(const char* title, const char* subtitle, int topic,
                                           std::string_view corner);

// ---- Parts the lists and the focus search share ----

// Reads record n into `candidate` and shows it on the individual screen (current_rin set to n,
// the corner title copied) with its spouse-or-father line at row 21. False, after the record
// store's report, when the record cannot be read, or with "Individual has incorrect sex for
// adding to the family." when a preset sex is given and differs.
[[nodiscard]] bool show_candidate(char preset_sex, RecordNumber n, std::string_view corner,
                                  IndividualBuffer& candidate);

// Whose name the line under a candidate shows.
enum class RelativeLabel { kFather, kSpouse };
inline constexpr const char* kSpouseLabel = "Spouse name:";
inline constexpr const char* kFatherLabel = "Father name:";

// Read individual (marriage) n as indiv_read (marr_read) does; a list may read from what it read
// before.
using IndividualReader = std::function<bool(RecordNumber n, IndividualBuffer* out)>;
using MarriageReader = std::function<bool(RecordNumber n, MarriageBuffer* out)>;

// The person's spouse (the first spouse along the chain of marriages), or else the father of
// the family the person is a child of. True with the name head and the label filled when
// somebody was found; else the head is empty and the label kFather. The relatives are read with
// `read` when it is given, else with indiv_read, and the parents' marriage with
// `read_parents` (which need give only its husband), else with marr_read. `*whole_chain_seen`
// (when given) is set when the walk read the person's whole chain of marriages, sound, and no
// marriage after the one naming the spouse remains: a walk for the later spouses would find
// none and show nothing.
[[nodiscard]] bool find_spouse_or_father(const IndividualBuffer& person, NameHead* head,
                                         RelativeLabel* label, const IndividualReader& read = {},
                                         bool* whole_chain_seen = nullptr,
                                         const MarriageReader& read_parents = {});

// True when `record` meets every non-empty criterion (see the paragraph at the top). Empty
// criteria: name, place and temple numbers of 0, a date whose first byte is 0, a sex of 0 or
// blank, an ID number whose first byte is 0. ID numbers compare with trailing blanks taken as
// the zero bytes they stand for.
[[nodiscard]] bool match_individual(const IndividualRecord& record,
                                    const IndividualRecord& criteria);

// The texts of a criteria form: the corner title, the key line, the message and the help topic.
struct CriteriaFormText {
  std::string_view corner;
  std::string_view save_label;
  std::string_view quit_label;
  std::string_view message;
  int topic = 0;
};
// Lets the user fill in the individual screen over `criteria` (the layout in force, the sex field
// editable or shown only), with the name and date text memories cleared and names looked up in
// the dictionary, never added ("Could not find the name: %s"). True when the user saved (F1);
// any other end leaves `criteria` as the user left it and gives false.
[[nodiscard]] bool edit_criteria_form(IndividualRecord& criteria, bool sex_editable,
                                      const CriteriaFormText& text);

// The scan of the search: the first record number from `from` on (up to the last record of the
// open indiv2.dat) whose live record matches the criteria and, when preset_sex is given, has that
// sex; 0 when there is none. Deleted records are passed over without a report. The break key is
// polled every kSearchPollInterval records; *broken is set when it ended the scan.
inline constexpr int kSearchPollInterval = 256;
[[nodiscard]] RecordNumber search_next(const IndividualRecord& criteria, char preset_sex,
                                       RecordNumber from, bool* broken);
