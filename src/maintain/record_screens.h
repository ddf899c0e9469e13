// The individual and marriage screens: the two fill-in screens that carry everything a user
// types about people and couples, used for new records (data entry) and for existing ones
// (Modify Data, the pedigree browser). The individual screen's layout also shows a candidate
// during identification and is the criteria form of the individual search.
//
// The module owns the shared working state of data maintenance: the record numbers being
// worked on (current_rin, current_mrin), the individual and marriage work buffers the screens
// edit in place, the name heads of the couple on the marriage screen, the corner title, and the
// copies of the last individual and marriage stored, from which the ditto key (F8) copies a
// field into the screen being edited.
//
// Saving checks the order of the years (it only warns) and that a name was entered (it refuses
// the save until one is); quitting asks "Are you sure?" and, for a new record, gives the
// record back to its file, so the next new record gets the same RIN or MRIN.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/form.h"
#include "store/records.h"

// ---- Shared working state ----

// The individual and the marriage being worked on; kNoRecord when none.
extern RecordNumber current_rin;
extern RecordNumber current_mrin;

// The buffers the screens edit. After a confirmed identification the individual work buffer
// holds the person chosen; after a confirmed family identification the marriage work buffer
// holds the family's marriage.
extern IndividualBuffer individual_work;
extern MarriageBuffer marriage_work;

// A name head: what it takes to show a person's name without the rest of the record: the
// record number, the five name numbers and the ID number (which the name can carry as its
// suffix). An empty head (number 0, all names 0) shows blank.
struct NameHead {
  RecordNumber number = kNoRecord;
  std::uint16_t surname = 0;
  std::uint16_t given1 = 0;
  std::uint16_t given2 = 0;
  std::uint16_t given3 = 0;
  std::uint16_t title = 0;
  std::array<std::uint8_t, indiv_layout::kIdNumberWidth> id_number{};
  bool operator==(const NameHead&) const = default;
};
[[nodiscard]] NameHead name_head_of(const IndividualBuffer& person);
// A buffer holding only the head's number, names and ID number.
[[nodiscard]] IndividualBuffer name_head_person(const NameHead& head);
// The person's display name in at most `width` characters (blank for an empty head).
[[nodiscard]] std::string name_head_text(const NameHead& head, int width);

// The husband and the wife of the marriage on the marriage screen.
extern NameHead husband_head;
extern NameHead wife_head;

// The text at row 0, column 65 of the individual screen: the role the person is edited or
// shown in ("(Modify)", "(Husband)", "Wife", ...). Kept to 15 characters.
inline constexpr int kCornerTitleWidth = 15;
void set_corner_title(std::string_view title);
[[nodiscard]] std::string corner_title();

// Copies of the work buffers taken at the last save of each screen (number 0 until then).
[[nodiscard]] const IndividualBuffer& last_stored_individual();
[[nodiscard]] const MarriageBuffer& last_stored_marriage();
// Forgets both copies, so the ditto key copies nothing: they belong to the data set (its name
// numbers) that was in use when they were stored.
void record_screens_forget_stored();

// ---- Layouts ----

// The individual screen without and with the ordinance rows (18-20), and the marriage screen
// without and with the sealing row (15). Their records are the 92 (28) record bytes; the RIN,
// MRIN and corner title are shown from current_rin, current_mrin and the corner title, the
// couple's names on the marriage screen from the name heads.
[[nodiscard]] std::span<const FormField> individual_form();
[[nodiscard]] std::span<const FormField> individual_ordinance_form();
[[nodiscard]] std::span<const FormField> marriage_form();
[[nodiscard]] std::span<const FormField> marriage_sealing_form();
// The layout the configuration asks for ("Show ORV ordinance fields on screens and reports?").
[[nodiscard]] std::span<const FormField> individual_screen_form();
[[nodiscard]] std::span<const FormField> marriage_screen_form();

// Whether the sex field of the individual layouts can be edited (it is shown either way).
void individual_sex_editable(bool editable);

// Draws the individual screen (the layout in force) showing `person`, without editing.
void individual_screen_draw(const IndividualBuffer& person);

// ---- Checks ----
// Validators of the layouts (FormCheck). Each returns non-zero to let the cursor leave its
// group and the save go on.

// The order of the years of the individual in the work buffer, pair by pair (birth before
// death, baptism before endowment, ...): the first pair out of order is shown on the message
// line with the bell ("Birth year is later than death year."). Only a warning: always 1.
int check_event_years(void* record);
// The same for the marriage in the work buffer: marriage year before the sealing year
// ("Marriage year is later than wife to husband sealing year."). Always 1.
int check_marriage_years(void* record);
// `record` is the individual's 92 bytes: 1 when any of the five name numbers is set, else
// "\aAt least one name must be entered." on the message line and 0.
int check_names(void* record);

// ---- The screens ----

// The modes of the two screens.
inline constexpr int kScreenExisting = 0;  // edit the record current_rin / current_mrin
inline constexpr int kScreenNew = 1;       // a new record

// Edits an individual. kScreenExisting reads record current_rin; kScreenNew allocates a record
// (its number becomes current_rin). preset_sex is 0 (sex editable) or 'M' or 'F' (stored and
// shown only). Returns the record number saved, or 0 after a quit, a refusal or a failure that
// has been shown ("This disk does not contain Kinvault data." when indiv2.dat is missing). A
// quit of a new record gives the record back to the file. The data files are closed on return.
[[nodiscard]] RecordNumber edit_individual_screen(int mode, char preset_sex,
                                                  std::string_view corner);

// Edits the marriage in the marriage work buffer, numbered current_mrin, whose couple the
// caller has put into the name heads. On save kScreenExisting writes the record and returns
// the result of the write; kScreenNew leaves the write to the caller, closes the data files
// and returns 1. A quit returns 0, and for kScreenNew gives record current_mrin back to
// marr2.dat.
[[nodiscard]] int edit_marriage_screen(int mode);

// Called after a save of the individual screen when the configuration allows notes after
// saving and the user wants to create some, before the record is written: the notes editor of
// the person current_rin (which may set notes_record in the work buffer). Without a hook the
// question is not asked.
using NotesAfterSavingHook = void (*)(RecordNumber person);
void record_screens_set_notes_hook(NotesAfterSavingHook hook);

// The sex a married person keeps while edited, and the corner text that says so: 'M' and
// "Husband" or 'F' and "Wife" by the person's place in the first marriage (the sex byte decides
// only when that marriage cannot tell), 0 and an empty text when neither tells.
void married_role(const IndividualBuffer& person, char* sex, std::string* corner);

// ---- Menu operations ----

// "Modify Individual Information": identify a person (by RIN or by a search) and edit him or
// her. A married person's sex is fixed: the corner shows "Husband" or "Wife".
void modify_individual_menu();
// "Modify Marriage Information": identify a family and edit its marriage.
void modify_marriage_menu();
