/*
 * Puts one individual or one marriage on a full-screen form, edits the global work buffer in place
 * and turns the closing key into a save or a quit. Constant tables tie each field to a byte offset
 * in the record. The screens loop over edit runs: a save first copies the buffer for the ditto
 * key, and a quit answered with no starts another run with the typed values intact. The individual
 * screen opens, reads, writes and closes the data files itself, while the marriage screen expects
 * its caller to have filled the buffer, current_mrin and the name heads.
 */
#include "maintain/record_screens.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/config_block.h"
#include "base/format.h"
#include "base/product.h"
#include "console/field_types.h"
#include "console/form_hooks.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/family_walk.h"
#include "maintain/identify.h"
#include "maintain/identify_family.h"
#include "store/data_set.h"
#include "store/name_dictionary_screen.h"
#include "values/date.h"

// The RIN and MRIN fields show current_rin and current_mrin through the record-number kinds,
// which read their value as two little-endian bytes.
static_assert(std::endian::native == std::endian::little);

// The form tables hold the addresses of these two numbers, so a drawing shows the value they have
// at that moment. Set them before drawing.
RecordNumber current_rin = kNoRecord;
RecordNumber current_mrin = kNoRecord;
IndividualBuffer individual_work;
MarriageBuffer marriage_work;
NameHead husband_head;
NameHead wife_head;

namespace {

constexpr const char* kNoDataText = "This disk does not contain Kinvault data.";

// The extra byte is the terminator. The individual layout points straight at this array, so a new
// title shows at the next drawing without touching the table.
char g_corner[kCornerTitleWidth + 1] = {};
IndividualBuffer g_last_individual;
MarriageBuffer g_last_marriage;
// These flags, not the record numbers in the copies, decide whether the ditto key has a source.
bool g_individual_stored = false;
bool g_marriage_stored = false;
NotesAfterSavingHook g_notes_hook = nullptr;

// The couple as the marriage screen's name fields show them.
IndividualBuffer g_husband_shown;
// Both are filled from the name heads when the marriage screen starts, so a head changed while the
// screen is up does not reach the display.
IndividualBuffer g_wife_shown;

constexpr char kDash[] = "-";

// A full-width rule of dashes, display-only so that the cursor passes it by.
constexpr FormField line(int row) { return form_field(row, 0, kFieldRule, 80, kDash, kFormNoEdit); }

// ---- The layouts ----
// The record of every table is the record's bytes; a nested group's record is the part it
// shows (one event, one ordinance date).

namespace ev = event_layout;
namespace il = indiv_layout;
namespace ml = marr_layout;
namespace ol = ordinance_layout;

// Sex and the five name parts. Not constant: the sex field is made display-only when the caller
// presets the sex.
FormField g_name_group[] = {
    form_label(2, 0, "Sex:"),
    form_record_field(2, 4, kFieldSex, 1, il::kSex),
    form_label(2, 9, "SURNAME:"),
    form_record_field(2, 17, kFieldName, 16, il::kSurname),
    form_label(2, 33, "Given1:"),
    form_record_field(2, 40, kFieldName, 16, il::kGiven1),
    form_label(3, 10, "Given2:"),
    form_record_field(3, 17, kFieldName, 16, il::kGiven2),
    form_label(3, 33, "Given3:"),
    form_record_field(3, 40, kFieldName, 16, il::kGiven3),
    form_label(3, 56, "Title:"),
    form_record_field(3, 62, kFieldName, 16, il::kTitle),
    form_end(),
};
// Position of the sex field in g_name_group, counted from 0. An entry inserted before that field
// must move this index too, or individual_sex_editable changes the flags of another entry.
constexpr std::size_t kSexEntry = 1;

// An event: its date and the four levels of its place. The birth (and marriage) group names the
// levels in full, the others in short.
constexpr FormField kEventGroupLong[] = {
    form_label(0, 12, "Date:"),
    form_record_field(0, 17, kFieldEventDate, 25, ev::kDate),
    form_label(1, 2, "PLACE"),
    form_label(1, 9, "Level 1:"),
    form_record_field(1, 17, kFieldName, 16, ev::kPlace),
    form_label(1, 39, "Level 2:"),
    form_record_field(1, 47, kFieldName, 16, ev::kPlace + 2),
    form_label(2, 9, "Level 3:"),
    form_record_field(2, 17, kFieldName, 16, ev::kPlace + 4),
    form_label(2, 39, "Level 4:"),
    form_record_field(2, 47, kFieldName, 16, ev::kPlace + 6),
    form_end(),
};

// The input fields sit at the same rows, columns and offsets as in the long group; just the labels
// differ. The four levels are name numbers of two bytes each, hence the offsets 0, 2, 4 and 6 from
// the place.
constexpr FormField kEventGroupShort[] = {
    form_label(0, 12, "Date:"),
    form_record_field(0, 17, kFieldEventDate, 25, ev::kDate),
    form_label(1, 2, "PLACE"),
    form_label(1, 13, "L 1:"),
    form_record_field(1, 17, kFieldName, 16, ev::kPlace),
    form_label(1, 43, "L 2:"),
    form_record_field(1, 47, kFieldName, 16, ev::kPlace + 2),
    form_label(2, 13, "L 3:"),
    form_record_field(2, 17, kFieldName, 16, ev::kPlace + 4),
    form_label(2, 43, "L 4:"),
    form_record_field(2, 47, kFieldName, 16, ev::kPlace + 6),
    form_end(),
};

// The ordinance dates are groups of their own, so the year check runs when one is left. The
// endowment takes the baptism's date kind.
constexpr FormField kBaptismDate[] = {
    form_record_field(0, 0, kFieldBaptismDate, 22, ol::kDate),
    form_end(),
};
// The same shape as the baptism date but with another field kind, which decides the status words
// accepted: BIC is taken here and refused in a baptism-kind field.
constexpr FormField kSealParentsDate[] = {
    form_record_field(0, 0, kFieldSealParentsDate, 22, ol::kDate),
    form_end(),
};
constexpr FormField kSealSpouseDate[] = {
    form_record_field(0, 0, kFieldSealSpouseDate, 22, ol::kDate),
    form_end(),
};

// Rows and columns of a nested group are added to the position given here, and its offsets to the
// record offset given here. Birth at row 5 therefore puts its places on rows 6 and 7. The name
// group is nested at offset 0 because its own offsets already count from the start of the record.
constexpr FormField kIndividualForm[] = {
    form_label(0, 28, "INDIVIDUAL DATA", kFormBold),
    form_field(0, 65, kFieldText, kCornerTitleWidth, g_corner, kFormNoEdit),
    line(1),
    form_label(2, 71, "RIN:"),
    form_field(2, 75, kFieldRin, 5, &current_rin, kFormNoEdit),
    form_nested_at(0, 0, g_name_group, 0),
    line(4),
    form_label(5, 0, "BIRTH"),
    form_nested_at(5, 0, kEventGroupLong, il::kBirth),
    form_label(8, 0, "CHRISTENING"),
    form_nested_at(8, 0, kEventGroupShort, il::kChristening),
    form_label(11, 0, "DEATH"),
    form_nested_at(11, 0, kEventGroupShort, il::kDeath),
    form_label(14, 0, "BURIAL"),
    form_nested_at(14, 0, kEventGroupShort, il::kBurial),
    line(17),
    form_label(20, 58, "ID NO.:"),
    // Ten characters without a terminator: the whole stored field.
    form_record_field(20, 65, kFieldTextFull, il::kIdNumberWidth, il::kIdNumber),
    line(21),
    form_end(),
};

// Adds rows 18 to 20 over the plain layout, which has nothing there but the ID number on row 20.
// That row's temple code covers columns 51 to 55 and so ends before the ID label at column 58.
constexpr FormField kIndividualOrdinanceForm[] = {
    form_nested_at(0, 0, kIndividualForm, 0),
    form_label(18, 0, "BAPTISM"),
    form_label(18, 12, "Date:"),
    form_nested_at(18, 17, kBaptismDate, il::kBaptism),
    form_label(18, 39, "Temple Code:"),
    form_record_field(18, 51, kFieldName, 5, il::kBaptism + ol::kTemple),
    form_label(19, 0, "ENDOWMENT"),
    form_label(19, 12, "Date:"),
    form_nested_at(19, 17, kBaptismDate, il::kEndowment),
    form_label(19, 39, "Temple Code:"),
    form_record_field(19, 51, kFieldName, 5, il::kEndowment + ol::kTemple),
    form_label(20, 0, "SEAL to PAR"),
    form_label(20, 12, "Date:"),
    form_nested_at(20, 17, kSealParentsDate, il::kSealedToParents),
    form_label(20, 39, "Temple Code:"),
    form_record_field(20, 51, kFieldName, 5, il::kSealedToParents + ol::kTemple),
    form_end(),
};

// The marriage event is nested ten columns to the right, which puts its date at column 10 + 17 =
// 27, in line with the two names above it.
constexpr FormField kMarriageForm[] = {
    form_label(5, 33, "MARRIAGE DATA", kFormBold),
    line(6),
    form_label(7, 0, "MRIN:"),
    form_field(7, 5, kFieldMrin, 5, &current_mrin, kFormNoEdit),
    form_label(8, 14, "Husband Name:"),
    form_field(8, 27, kFieldPersonName, 40, &g_husband_shown, kFormNoEdit),
    form_label(9, 17, "Wife Name:"),
    form_field(9, 27, kFieldPersonName, 40, &g_wife_shown, kFormNoEdit),
    line(10),
    form_label(11, 0, "MARRIAGE"),
    form_nested_at(11, 10, kEventGroupLong, ml::kMarriage),
    line(14),
    form_label(16, 55, "Divorced? (Y/N):"),
    form_record_field(16, 71, kFieldYesNoChar, 1, ml::kDivorced),
    line(17),
    form_end(),
};

// Row 15 is left empty by the plain marriage layout between the rule on row 14 and the divorce
// question on row 16.
constexpr FormField kMarriageSealingForm[] = {
    form_nested_at(0, 0, kMarriageForm, 0),
    form_label(15, 0, "SEAL Wife to Husband"),
    form_label(15, 22, "Date:"),
    form_nested_at(15, 27, kSealSpouseDate, ml::kSealing),
    form_label(15, 59, "Temple Code:"),
    form_record_field(15, 71, kFieldName, 5, ml::kSealing + ol::kTemple),
    form_end(),
};

// Each entry ties a check to a group by the address of the group's table, and the null table ends
// the list. The long event group is also used for marriages, so the right list has to be installed
// for each screen.
constexpr FormValidator kIndividualChecks[] = {
    {.table = g_name_group, .check = &check_names},
    {.table = kEventGroupLong, .check = &check_event_years},
    {.table = kEventGroupShort, .check = &check_event_years},
    {.table = kBaptismDate, .check = &check_event_years},
    {.table = kSealParentsDate, .check = &check_event_years},
    {.table = nullptr},
};

constexpr FormValidator kMarriageChecks[] = {
    {.table = kEventGroupLong, .check = &check_marriage_years},
    {.table = kSealSpouseDate, .check = &check_marriage_years},
    {.table = nullptr},
};

// Read from the configuration at each call, so a changed setting takes effect the next time a
// screen asks for its layout.
bool show_ordinances() { return config().flag(cfg::kShowOrdinanceFields); }

// ---- Checks ----

int year_of(const IndividualRecord& r, std::size_t offset) {
  // The offset is that of a whole event or ordinance, whose first three bytes hold the date. A
  // date without a year, such as a status word, gives 0.
  return date_unpack(r.bytes().subspan(offset, 3)).year;
}

// Shows "<Earlier> year is later than <later> year." with the bell, or clears the message line;
// true when the pair is in order.
bool years_in_order(int earlier_year, int later_year, std::string_view earlier,
                    std::string_view later) {
  // A later year of 0 means there is nothing to compare. An earlier year of 0 passes by the second
  // test. Equal years pass too: 1850 and 1850 is in order, 1900 and 1850 is not.
  if (later_year == 0 || later_year >= earlier_year) {
    // This also wipes a warning left by an earlier pair, so a caller that goes through several
    // pairs must stop at the first one out of order.
    msg_clear();
    return true;
  }
  std::string text =
      str_printf("%s year is later than %s year.", std::string(earlier), std::string(later));
  // The pair words are lower case to fit the middle of the sentence; the one that opens it gets
  // its capital here by the ASCII distance of 32.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  msg_show("\a" + text);
  return false;
}

// Trailing blanks of the ID number become zero bytes, as the field is stored: the field's editor
// pads what it leaves with blanks.
void id_number_unpad(IndividualRecord& r) {
  std::span<std::uint8_t> id = r.bytes().subspan(il::kIdNumber, il::kIdNumberWidth);
  // Runs backwards and stops at the first real character, so blanks inside the number survive: "AB
  // 12" followed by five blanks keeps its inner blank and ends in five zero bytes. An all-blank
  // field becomes all zero.
  for (std::size_t i = id.size(); i > 0 && (id[i - 1] == ' ' || id[i - 1] == 0); --i) id[i - 1] = 0;
}

// Hands over pointers to the module's own copies, or null for a kind not stored yet. Call it after
// either flag changes, since the hook does not see the flags themselves.
void connect_ditto() {
  ditto_set_source({
      .individual = g_individual_stored ? g_last_individual.record.bytes().data() : nullptr,
      .marriage = g_marriage_stored ? g_last_marriage.record.bytes().data() : nullptr,
  });
}

// The state of the forms engine while a record screen is up: the name and date text caches on
// from before the first drawing, and everything put back on every way out.
class RecordScreenState {
 public:
  // The editor in force is remembered before edit() replaces it, so the destructor can put back
  // whatever was there.
  RecordScreenState() : saved_editor_(form_name_editor()) {
    name_slots_on();
    date_cache_on();
  }
  ~RecordScreenState() {
    set_record_screen_mode(kRecordScreenNone);
    form_set_validators(nullptr);
    form_set_name_editor(saved_editor_);
    name_slots_off();
    date_cache_off();
  }
  // A copy would run the destructor a second time and switch the caches off while the screen still
  // needs them.
  RecordScreenState(const RecordScreenState&) = delete;
  RecordScreenState& operator=(const RecordScreenState&) = delete;

  // One run of the form with the screen's checks, the data-entry name editing and the ditto
  // key.
  KeyCode edit(std::span<const FormField> form, const FormValidator* checks, int mode,
               std::uint8_t* record) {
    form_set_validators(checks);
    form_set_name_editor(&name_field_edit);
    set_record_screen_mode(mode);
    KeyCode key = form_edit(0, 0, form, nullptr, record);
    // Mode and checks are taken down after each run, so the questions asked between runs, such as
    // the one about quitting, are not treated as fields of the record screen. The name editor
    // stays until the destructor.
    set_record_screen_mode(kRecordScreenNone);
    form_set_validators(nullptr);
    return key;
  }

 private:
  FieldEdit saved_editor_;
};

// The order matters: modify_individual_menu acts on the positions 1 and 2 and treats every other
// answer as a return.
constexpr MenuEntry kModifyIndividualMenu[] = {
    {.title = "Know RIN"},
    {.title = "Do not know RIN"},
    {.title = "Return to Modify Data Menu"},
    {.title = nullptr},
};

}  // namespace

void married_role(const IndividualBuffer& person, char* sex, std::string* corner) {
  MarriageBuffer first;
  MarriageSide side = MarriageSide::kNone;
  // When the marriage cannot be read, side stays kNone and the sex byte is consulted below.
  if (marr_read(first, person.record.own_marriage())) {
    side = marriage_side(first.record, person.number);
  }
  if (side == MarriageSide::kNone) {
    // The marriage cannot tell: the sex byte decides, and a blank one stays editable.
    if (person.record.sex() == 'M') side = MarriageSide::kHusband;
    if (person.record.sex() == 'F') side = MarriageSide::kWife;
  }
  switch (side) {
    case MarriageSide::kHusband:
      *sex = 'M';
      *corner = "Husband";
      break;
    case MarriageSide::kWife:
      *sex = 'F';
      *corner = "Wife";
      break;
    // A sex of 0 is what edit_individual_screen takes as "no preset", which leaves the field open
    // for editing.
    case MarriageSide::kNone:
      *sex = 0;
      corner->clear();
      break;
  }
}

// ---- Shared working state ----

NameHead name_head_of(const IndividualBuffer& person) {
  NameHead head;
  head.number = person.number;
  head.surname = person.record.surname();
  head.given1 = person.record.given1();
  head.given2 = person.record.given2();
  head.given3 = person.record.given3();
  head.title = person.record.title();
  std::span<const std::uint8_t> id =
      person.record.bytes().subspan(il::kIdNumber, il::kIdNumberWidth);
  std::copy(id.begin(), id.end(), head.id_number.begin());
  return head;
}

// The reverse of name_head_of. All other fields keep their empty defaults, so the result is fit
// for showing a name and not for writing to the file.
IndividualBuffer name_head_person(const NameHead& head) {
  IndividualBuffer person;
  person.number = head.number;
  person.record.set_surname(head.surname);
  person.record.set_given1(head.given1);
  person.record.set_given2(head.given2);
  person.record.set_given3(head.given3);
  person.record.set_title(head.title);
  std::copy(head.id_number.begin(), head.id_number.end(),
            person.record.bytes().subspan(il::kIdNumber).begin());
  return person;
}

std::string name_head_text(const NameHead& head, int width) {
  // The whole head is compared, so one with a record number but no names is not empty and still
  // goes to person_name.
  if (head == NameHead{}) return {};
  return person_name(name_head_person(head), width);
}

void set_corner_title(std::string_view title) {
  // Clearing first removes the tail of a longer earlier title. At most 15 of the 16 bytes are then
  // filled, so the last stays zero and corner_title can read the array as a C string.
  std::memset(g_corner, 0, sizeof g_corner);
  title.substr(0, kCornerTitleWidth).copy(g_corner, kCornerTitleWidth);
}

std::string corner_title() { return g_corner; }

// The reference is to the live copy, whose contents change at the next save; copy it to keep a
// value.
const IndividualBuffer& last_stored_individual() { return g_last_individual; }
const MarriageBuffer& last_stored_marriage() { return g_last_marriage; }

void record_screens_forget_stored() {
  // Clearing the flags makes connect_ditto pass null pointers. The copies themselves are not
  // erased.
  g_individual_stored = false;
  g_marriage_stored = false;
  connect_ditto();
}

// ---- Layouts ----

std::span<const FormField> individual_form() { return kIndividualForm; }
std::span<const FormField> individual_ordinance_form() { return kIndividualOrdinanceForm; }
std::span<const FormField> marriage_form() { return kMarriageForm; }
std::span<const FormField> marriage_sealing_form() { return kMarriageSealingForm; }

std::span<const FormField> individual_screen_form() {
  return show_ordinances() ? individual_ordinance_form() : individual_form();
}

std::span<const FormField> marriage_screen_form() {
  return show_ordinances() ? marriage_sealing_form() : marriage_form();
}

void individual_sex_editable(bool editable) {
  // Both individual layouts nest this one table, so the change covers both and lasts until the
  // next call.
  std::uint8_t& flags = g_name_group[kSexEntry].flags;
  flags = editable ? static_cast<std::uint8_t>(flags & ~kFormNoEdit)
                   : static_cast<std::uint8_t>(flags | kFormNoEdit);
}

// The RIN and the corner come from current_rin and the corner title, not from person, so the
// caller sets those beforehand.
void individual_screen_draw(const IndividualBuffer& person) {
  attr_normal();
  form_draw(0, 0, individual_screen_form(), person.record.bytes().data());
  attr_normal();
}

// ---- Checks ----

int check_event_years(void* /*record*/) {
  // The groups are parts of the record; the pairs span the whole of it.
  const IndividualRecord& r = individual_work.record;
  struct Event {
    std::size_t offset;
    const char* word;
  };
  constexpr Event kBirth{il::kBirth, "birth"};
  constexpr Event kChristening{il::kChristening, "christening"};
  constexpr Event kDeath{il::kDeath, "death"};
  constexpr Event kBurial{il::kBurial, "burial"};
  constexpr Event kBaptism{il::kBaptism, "baptism"};
  constexpr Event kEndowment{il::kEndowment, "endowment"};
  constexpr Event kSealed{il::kSealedToParents, "sealed to parents"};
  struct Pair {
    Event earlier, later;
  };
  // The order decides which warning appears when several pairs are wrong. With birth 1900,
  // christening 1850 and death 1850, the birth and death pair comes first and is the one reported.
  constexpr Pair kPairs[] = {
      {kBirth, kDeath},       {kBaptism, kEndowment},  {kBirth, kChristening},
      {kBirth, kBaptism},     {kBirth, kSealed},       {kChristening, kBaptism},
      {kChristening, kDeath}, {kChristening, kBurial}, {kDeath, kBurial},
  };
  for (const Pair& p : kPairs) {
    if (!years_in_order(year_of(r, p.earlier.offset), year_of(r, p.later.offset), p.earlier.word,
                        p.later.word)) {
      // Going on would let the next pair that is in order clear the message just shown.
      break;
    }
  }
  return 1;
}

// Reads the marriage work buffer and ignores its argument, because the engine passes just the
// group being left and the comparison needs both dates.
int check_marriage_years(void* /*record*/) {
  const MarriageRecord& m = marriage_work.record;
  int married = date_unpack(m.bytes().subspan(ml::kMarriage, 3)).year;
  int sealed = date_unpack(m.bytes().subspan(ml::kSealing, 3)).year;
  years_in_order(married, sealed, "Marriage", "wife to husband sealing");
  return 1;
}

int check_names(void* record) {
  // The whole record can be spanned because the name group is nested at offset 0; moving the group
  // to another offset would break this.
  std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(record), il::kSize);
  for (std::size_t offset : {il::kSurname, il::kGiven1, il::kGiven2, il::kGiven3, il::kTitle}) {
    // A name number of 0 means no name. The title counts as well, so "Dr" alone is enough to pass.
    if (get_u16le(bytes, offset) != 0) return 1;
  }
  msg_show("\aAt least one name must be entered.");
  // Zero keeps the cursor in the name group and holds back the save.
  return 0;
}

// ---- The screens ----

void record_screens_set_notes_hook(NotesAfterSavingHook hook) { g_notes_hook = hook; }

RecordNumber edit_individual_screen(int mode, char preset_sex, std::string_view corner) {
  // Starts from closed files, whatever the caller had open.
  data_close_all();
  if (!indiv_open(true)) {
    msg_wait(kNoDataText);
    return kNoRecord;
  }
  // A new record is reserved until it is saved: every other way out gives it back.
  RecordReservation reserved(RecordReservation::Kind::kIndividual, kNoRecord);
  if (mode == kScreenNew) {
    // Without this the new person would inherit the fields of the one edited before.
    individual_work = IndividualBuffer{};
    current_rin = indiv_alloc();
    if (current_rin == kNoRecord) {
      data_close_all();
      return kNoRecord;
    }
    // Held only for a new record, so that leaving the screen cannot give an existing one back to
    // the file.
    reserved.hold(current_rin);
  } else if (!indiv_read(individual_work, current_rin)) {
    data_close_all();
    return kNoRecord;
  }
  // Set before the first drawing, so the field shows it, and in the buffer itself, so the save
  // stores it even though the user cannot reach the field.
  if (preset_sex != 0) individual_work.record.set_sex(preset_sex);
  // Needed on every entry, since the shared table still has the setting of the previous person.
  individual_sex_editable(preset_sex == 0);

  // Declared before the first drawing so that the caches are on for it, and after the reservation
  // so that the forms engine is put back first.
  RecordScreenState state;
  attr_normal();
  scr_clear();
  set_corner_title(corner);
  save_quit_line();
  // Points into the work buffer, so form_edit writes each accepted field there directly. A quit
  // leaves those edits in the buffer, though not on disk.
  std::uint8_t* record = individual_work.record.bytes().data();
  form_draw(0, 0, individual_screen_form(), record);

  // A second round happens when the user declines to quit.
  for (;;) {
    KeyCode key =
        state.edit(individual_screen_form(), kIndividualChecks, kRecordScreenIndividual, record);
    if (key == KEY_SAVE && data_set_read_only()) {
      // Nothing is asked or written on a data set that cannot be written.
      data_set_refuse_change();
      data_close_all();
      current_rin = kNoRecord;
      return kNoRecord;
    }
    if (key == KEY_SAVE) {
      if (g_notes_hook != nullptr && config().flag(cfg::kNotesAfterSaving) &&
          ask_yes_no("Would you like to create notes?")) {
        // Runs before the copy and the write below, so a notes record that the hook sets in the
        // work buffer is saved along with the rest.
        g_notes_hook(current_rin);
      }
      // Has to come before the copy, so that the ditto source and the file get the same bytes.
      id_number_unpad(individual_work.record);
      individual_work.number = current_rin;
      g_last_individual = individual_work;
      g_individual_stored = true;
      connect_ditto();
      if (indiv_write(individual_work, current_rin)) {
        // From here the reservation no longer gives the record back when it goes out of scope.
        reserved.keep();
      } else {
        // A new record that could not be written goes back to the file rather than stay
        // reserved for nobody.
        reserved.release();
        current_rin = kNoRecord;
      }
      data_close_all();
      // After a failed write this puts kNoRecord into the buffer as well, in step with current_rin
      // and the returned value.
      individual_work.number = current_rin;
      return current_rin;
    }
    // Every key other than KEY_SAVE that ends a run is treated as a wish to quit.
    if (are_you_sure()) {
      // For an existing record current_rin keeps its value, so the caller still knows who was on
      // the screen although kNoRecord is returned.
      if (mode == kScreenNew) {
        reserved.release();
        current_rin = kNoRecord;
      }
      data_close_all();
      return kNoRecord;
    }
  }
}

int edit_marriage_screen(int mode) {
  // The layout points at these two buffers, so they must be filled before the form is drawn.
  g_husband_shown = name_head_person(husband_head);
  g_wife_shown = name_head_person(wife_head);

  RecordScreenState state;
  attr_normal();
  scr_clear();
  save_quit_line();
  std::uint8_t* record = marriage_work.record.bytes().data();
  form_draw(0, 0, marriage_screen_form(), record);

  for (;;) {
    KeyCode key =
        state.edit(marriage_screen_form(), kMarriageChecks, kRecordScreenMarriage, record);
    if (key == KEY_SAVE && data_set_read_only()) {
      data_set_refuse_change();
      return 0;
    }
    if (key == KEY_SAVE) {
      marriage_work.number = current_mrin;
      g_last_marriage = marriage_work;
      g_marriage_stored = true;
      connect_ditto();
      // The MRIN stays allocated and marriage_work holds the typed values, ready for the caller to
      // complete and write.
      if (mode == kScreenNew) {
        data_close_all();
        return 1;
      }
      // The files are left open on this path; modify_marriage_menu closes them after the call.
      return marr_write(marriage_work, current_mrin) ? 1 : 0;
    }
    if (are_you_sure()) {
      // The number was allocated by the caller before the screen came up, so giving it back takes
      // a delete rather than a reservation. An existing marriage is left as it is on disk.
      if (mode == kScreenNew) {
        (void)marr_delete(current_mrin);
        current_mrin = kNoRecord;
      }
      return 0;
    }
  }
}

// ---- Menu operations ----

void modify_individual_menu() {
  // A number left from earlier work would skip the loop and edit that person without asking.
  current_rin = kNoRecord;
  while (current_rin == kNoRecord) {
    // Also closes what an unsuccessful identification left open before the menu is shown again.
    data_close_all();
    switch (menu_run(kModifyIndividualMenu, kProductTitle, "MODIFY INDIVIDUAL", 8)) {
      case 1:
        current_rin = identify_by_rin(0, "(Modify)");
        break;
      case 2:
        current_rin = search_individual(0, "(Modify)");
        break;
      default:
        return;
    }
  }
  IndividualBuffer person;
  // Read here for the marriage link alone; the edit screen opens the file and reads the record
  // again for itself.
  if (!indiv_read(person, current_rin)) {
    data_close_all();
    return;
  }
  char sex = 0;
  std::string corner;
  // Someone without a marriage goes on with sex 0 and an empty corner, so the sex can be edited.
  if (person.record.own_marriage() != kNoRecord) married_role(person, &sex, &corner);
  (void)edit_individual_screen(kScreenExisting, sex, corner);
}

void modify_marriage_menu() {
  identify_family_set_texts("MODIFY MARRIAGE INFORMATION", "Return to Modify Data Menu");
  // A confirmed family leaves its number in current_mrin and its record in marriage_work, which is
  // what the edit screen needs.
  if (!identify_family() || current_mrin == kNoRecord) {
    data_close_all();
    return;
  }
  // A marriage may lack a spouse, or the spouse may be unreadable. Clearing both heads first shows
  // that name blank instead of one from the previous couple.
  husband_head = NameHead{};
  wife_head = NameHead{};
  IndividualBuffer spouse;
  if (marriage_work.record.husband() != kNoRecord &&
      indiv_read(spouse, marriage_work.record.husband())) {
    husband_head = name_head_of(spouse);
  }
  if (marriage_work.record.wife() != kNoRecord && indiv_read(spouse, marriage_work.record.wife())) {
    wife_head = name_head_of(spouse);
  }
  (void)edit_marriage_screen(kScreenExisting);
  data_close_all();
}
