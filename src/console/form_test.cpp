/*
 * Exercises the forms engine end to end on a scripted console: a test builds a table, queues keys,
 * runs form_draw or form_edit, then compares the screen rows, the stored bytes and the returned
 * key. Movement tests use a probe field kind that records where it was entered and returns the
 * next queued key unchanged. The fixture registers the field types before each test and clears
 * most of the engine's global settings afterwards; counters and hooks it does not cover are reset
 * by the tests that use them. Date tests replace the real date module with two small fakes.
 */
#include "console/form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/config_block.h"
#include "console/field_types.h"
#include "console/form_hooks.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "testing/scripted_console.h"

namespace {

// A probe field type: its edit routine notes where it was called and hands the next key back,
// so the keys of a test drive the form's moves directly.
constexpr int kProbe = kFieldUnused35;
// Filled by probe_edit and emptied only in SetUp, so a second form_edit in the same test appends
// to the list.
std::vector<std::pair<int, int>> g_visits;
std::vector<const void*> g_visited_values;

// Relies on form_edit having placed the cursor at the field, so the recorded position is absolute,
// origin included. Each visit uses up exactly one key; a list of probe visits is therefore as long
// as the list of keys.
KeyCode probe_edit(void* value, int /*width*/) {
  g_visits.emplace_back(scr_row(), scr_col());
  g_visited_values.push_back(value);
  return kbd_getkey();
}

char g_probe_value = 0;

// field_value_size gives 0 for the probe kind, so an object of any size passes the check in
// form_edit_field. Tests that must tell two fields apart by address pass their own objects; the
// rest share g_probe_value.
template <typename T = char>
constexpr FormField probe_at(int row, int col, T& value = g_probe_value) {
  return form_edit_field(row, col, static_cast<FieldKind>(kProbe), 1, value);
}

using Visits = std::vector<std::pair<int, int>>;

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms_register_builtin_types();
    // The null display makes form_draw skip probes, leaving them visible to editing alone.
    field_type_register(kProbe, nullptr, &probe_edit);
    g_visits.clear();
    g_visited_values.clear();
  }
  // These settings are global to the engine, so one left behind would change the result of
  // whichever test runs next.
  void TearDown() override {
    field_types_clear();
    form_set_validators(nullptr);
    set_record_screen_mode(kRecordScreenNone);
    form_set_date_hooks(nullptr, nullptr);
    date_cache_off();
  }

  ScriptedConsole con_;
};

// Expected rows need only their leading and inner blanks built, because the console's row text
// comes back without trailing ones.
std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

}  // namespace

// ---- Drawing ----

TEST_F(FormTest, DrawsLabelsFieldsAndNestedTablesAtTheirOrigins) {
  struct Event {
    std::uint8_t bytes[8];
  };
  static const FormField kEvent[] = {
      form_label(0, 0, "Date:"),
      form_record_field(0, 6, kFieldText, 6, 2),
      form_end(),
  };
  static char name[8] = "Ann";
  static const FormField kTable[] = {
      form_label(0, 2, "TITLE", kFormBold),
      form_field(1, 0, kFieldRule, 10, "-"),
      form_edit_field(2, 0, kFieldText, 8, name, kFormReverse),
      form_label(2, 20, "help", kFormHelpColour),
      form_nested_at(3, 4, kEvent, 10),
      form_end(),
  };
  std::uint8_t record[20] = {};
  std::memcpy(record + 12, "1850", 4);  // the nested field: record offset 10, then offset 2
  form_draw(1, 1, kTable, record);
  EXPECT_EQ(con_.row(1), spaces(3) + "TITLE");
  EXPECT_EQ(con_.row(2), " ----------");
  EXPECT_EQ(con_.row(3), " Ann" + spaces(17) + "help");
  // Origins add up: the table is drawn at (1, 1) and the nested one sits at (3, 4), so its label
  // starts at row 4, column 5, and the value at column 1 + 4 + 6 = 11.
  EXPECT_EQ(con_.row(4), spaces(5) + "Date: 1850");
  const std::string attrs = con_.attrs();
  // A row takes 81 characters in the attribute text, of which the first 80 are its columns.
  const auto attr_row = [&](int r) { return attrs.substr(static_cast<std::size_t>(r) * 81, 80); };
  EXPECT_EQ(attr_row(1).substr(3, 5), "bbbbb");
  // All eight columns are reversed although "Ann" fills three, since the attribute covers the
  // field's width.
  EXPECT_EQ(attr_row(3).substr(1, 8), "rrrrrrrr");
  // Help colour is the bold and reverse bits together, and must come out as an attribute of its
  // own rather than as either of the two.
  EXPECT_EQ(attr_row(3).substr(21, 4), "hhhh");
  EXPECT_EQ(attr_row(4).substr(5, 5), "nnnnn");
}

TEST_F(FormTest, OffsetFieldsWithoutARecordAndTypesWithoutDisplayAreSkipped) {
  // The first entry uses a kind that needs no value, yet it is still skipped: the offset flag
  // without a record is enough.
  static const FormField kTable[] = {
      form_record_field(0, 0, kFieldToday, 12, 0),
      form_field(1, 0, kFieldUnused10, 5, "xxxxx"),
      form_label(2, 0, "shown"),
      form_end(),
  };
  form_draw(0, 0, kTable, nullptr);
  EXPECT_EQ(con_.row(0), "");
  EXPECT_EQ(con_.row(1), "");
  EXPECT_EQ(con_.row(2), "shown");
}

TEST_F(FormTest, ATableEndsAtItsMarkerOrItsLengthWhicheverComesFirst) {
  // Built at run time without an end marker: the walk stops at the vector's end.
  std::vector<FormField> built = {form_label(0, 0, "one"), form_label(1, 0, "two")};
  form_draw(0, 0, built, nullptr);
  EXPECT_EQ(con_.row(1), "two");
  // An end marker inside the span ends the table there.
  built.insert(built.begin() + 1, form_end());
  built.push_back(form_label(2, 0, "three"));
  form_draw(5, 0, built, nullptr);
  EXPECT_EQ(con_.row(5), "one");
  EXPECT_EQ(con_.row(6), "");
  EXPECT_EQ(con_.row(7), "");
  // A nested table is walked by its length too.
  static const FormField kInner[] = {form_label(0, 0, "in"), form_label(1, 0, "past")};
  // Written out by hand because form_nested would take the length from the array, giving 2. A
  // count of 1 must stop the walk before "past", as kInner has no end marker.
  const FormField outer[] = {
      {.row = 10, .col = 3, .nested = kInner, .nested_count = 1},
      form_end(),
  };
  form_draw(0, 0, outer, nullptr);
  EXPECT_EQ(con_.row(10), "   in");
  EXPECT_EQ(con_.row(11), "");
}

// ---- The position grid and moving ----

TEST_F(FormTest, FiveFieldsFitARowAndASixthOnTheRightIsLeftOut) {
  static const FormField kSix[] = {
      probe_at(0, 0),  probe_at(0, 10), probe_at(0, 20), probe_at(0, 30),
      probe_at(0, 40), probe_at(0, 50), form_end(),
  };
  const FormGrid grid = form_grid(0, 0, kSix, nullptr);
  EXPECT_EQ(grid[0], (std::array<int, 5>{0, 10, 20, 30, 40}));
  // A smaller column pushes the rightmost out.
  static const FormField kSmaller[] = {
      probe_at(3, 10), probe_at(3, 20), probe_at(3, 30), probe_at(3, 40),
      probe_at(3, 50), probe_at(3, 5),  form_end(),
  };
  EXPECT_EQ(form_grid(0, 0, kSmaller, nullptr)[3], (std::array<int, 5>{5, 10, 20, 30, 40}));
  // Nothing at row 23 or below is editable, labels and types without an edit routine neither.
  static const FormField kOthers[] = {
      probe_at(23, 0),
      form_label(1, 0, "label"),
      form_field(2, 0, kFieldRule, 3, "-"),
      form_end(),
  };
  const FormGrid empty = form_grid(0, 0, kOthers, nullptr);
  // Looking at the first slot is enough: slots are sorted by column and kGridEmpty is larger than
  // any screen column, so an empty first slot means an empty row.
  for (const auto& row : empty) EXPECT_EQ(row[0], kGridEmpty);

  // Return walks the five and wraps; the sixth is never reached.
  con_.keys("ENTER ENTER ENTER ENTER ENTER ENTER F1");
  EXPECT_EQ(form_edit(0, 0, kSix, nullptr, nullptr), KEY_SAVE);
  EXPECT_EQ(g_visits, (Visits{{0, 0}, {0, 10}, {0, 20}, {0, 30}, {0, 40}, {0, 0}, {0, 10}}));
}

TEST_F(FormTest, ReturnPrevFirstAndLastWrapAround) {
  static const FormField kTable[] = {
      probe_at(10, 5), probe_at(0, 20), probe_at(22, 40), probe_at(0, 0), form_end(),
  };
  // CTRL-RIGHT does not move, the first ^P wraps from the top to (22, 40), and the second goes
  // back to (10, 5). After CTRL-HOME and CTRL-END, ENTER wraps from the last field to (0, 0) and
  // then goes right to (0, 20).
  con_.keys("CTRL-RIGHT ^P ^P CTRL-HOME CTRL-END ENTER ENTER F1");
  EXPECT_EQ(form_edit(0, 0, kTable, nullptr, nullptr), KEY_SAVE);
  // The first field is the first in screen order, whatever the table order; a key that does
  // not move edits the same field again.
  EXPECT_EQ(g_visits,
            (Visits{{0, 0}, {0, 0}, {22, 40}, {10, 5}, {0, 0}, {22, 40}, {0, 0}, {0, 20}}));
}

TEST_F(FormTest, UpAndDownGoToTheNearestColumnWithTiesToTheRight) {
  static const FormField kTable[] = {
      probe_at(2, 17), probe_at(2, 63), probe_at(4, 40),
      probe_at(8, 10), probe_at(8, 70), form_end(),
  };
  // UP from column 40 finds 17 and 63 both 23 away and takes 63; the second DOWN in a row finds 10
  // and 70 both 30 away and takes 70. The next DOWN wraps to row 2, where 63 is nearest to 70, and
  // UP wraps back to row 8. Rows without fields are passed over.
  con_.keys("DOWN UP DOWN DOWN DOWN UP F1");
  EXPECT_EQ(form_edit(0, 0, kTable, nullptr, nullptr), KEY_SAVE);
  EXPECT_EQ(g_visits, (Visits{{2, 17}, {4, 40}, {2, 63}, {4, 40}, {8, 70}, {2, 63}, {8, 70}}));
}

TEST_F(FormTest, TheOriginMovesTheGridAndTwoFieldsAtOnePlaceAreOne) {
  // Two separate objects, because the position alone could not show which of the overlapping
  // fields was entered.
  static char first[] = "1";
  static char second[] = "2";
  static const FormField kTable[] = {
      probe_at(0, 0, first),
      probe_at(0, 0, second),
      probe_at(1, 5),
      form_end(),
  };
  con_.keys("ENTER ENTER F1");
  EXPECT_EQ(form_edit(3, 7, kTable, nullptr, nullptr), KEY_SAVE);
  EXPECT_EQ(g_visits, (Visits{{3, 7}, {4, 12}, {3, 7}}));
  // Entries 0 and 2 are the two visits to (3, 7). Both received the first object, so the earlier
  // table entry keeps the place and the later one is never entered.
  EXPECT_EQ(g_visited_values[0], first);
  EXPECT_EQ(g_visited_values[2], first);
}

TEST_F(FormTest, QuitEndsTheFormAndAFormWithoutFieldsReturnsZero) {
  static const FormField kTable[] = {probe_at(0, 0), probe_at(1, 0), form_end()};
  con_.keys("ENTER F2");
  EXPECT_EQ(form_edit(0, 0, kTable, nullptr, nullptr), KEY_QUIT);
  static const FormField kLabels[] = {form_label(0, 0, "only a label"), form_end()};
  // No key is queued for this call: a table without editable fields has to return before the
  // keyboard is read.
  EXPECT_EQ(form_edit(0, 0, kLabels, nullptr, nullptr), 0);
}

TEST_F(FormTest, TheExitListIsTheFormsWhileItRunsAndRestoredAfter) {
  static constexpr KeyCode kOuter[] = {KEY_ESC, 0};
  set_exit_keys(kOuter);
  char text[10] = "abc";
  const FormField table[] = {form_edit_field(0, 0, kFieldText, 10, text), form_end()};
  // F4 is not an exit key of a form: the line editor ignores it.
  con_.keys("F4 \"x\" F1");
  EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
  EXPECT_STREQ(text, "xbc");
  // Compares pointers: the very list set before the call must be back in place, not merely one
  // with equal contents.
  EXPECT_EQ(exit_keys(), kOuter);
  // TearDown does not touch the exit list, so the test clears it itself.
  set_exit_keys(nullptr);
}

// ---- F3 ----

namespace {
int g_f3_calls = 0;
int g_f3_result = 1;
// Counts its calls and answers with g_f3_result, which lets a test choose between carrying on (1)
// and ending the form (0). The fixture resets neither variable.
int f3_routine(void* /*record*/) {
  ++g_f3_calls;
  return g_f3_result;
}
}  // namespace

TEST_F(FormTest, F3IsIgnoredInAFieldWhenThereIsNoRoutine) {
  char text[10] = "";
  FormField table[] = {form_edit_field(0, 0, kFieldText, 10, text), form_end()};
  con_.keys("\"a\" F3 \"b\" F1");
  EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
  // Had F3 ended the field, editing would have restarted at the first column and "b" would have
  // replaced "a", as happens in the next test.
  EXPECT_STREQ(text, "ab");
}

TEST_F(FormTest, F3CallsTheRoutineWhichMayEndTheForm) {
  char text[10] = "";
  FormField table[] = {form_edit_field(0, 0, kFieldText, 10, text),
                       form_edit_field(1, 0, kFieldText, 10, text), form_end()};
  g_f3_calls = 0;
  g_f3_result = 1;
  con_.keys("\"a\" F3 \"b\" F1");
  EXPECT_EQ(form_edit(0, 0, table, &f3_routine, nullptr), KEY_SAVE);
  EXPECT_EQ(g_f3_calls, 1);
  EXPECT_STREQ(text, "b");  // F3 ended the field; the same field was edited again
  // The count is deliberately carried over from the first call, hence the expected total of 2
  // below.
  g_f3_result = 0;
  con_.keys("F3");
  EXPECT_EQ(form_edit(0, 0, table, &f3_routine, nullptr), KEY_QUIT);
  EXPECT_EQ(g_f3_calls, 2);
}

// ---- Validators ----

namespace {
int g_group_refusals = 0;  // how many more times the group's validator refuses
int g_group_calls = 0;
int g_top_calls = 0;
int g_top_result = 1;
void* g_group_record = nullptr;

// Refuses the next g_group_refusals calls and then agrees, so a test can have one attempt fail and
// the repeated one succeed. It also keeps the record it was given, to show which part of the outer
// record a nested table's validator sees.
int group_check(void* record) {
  ++g_group_calls;
  g_group_record = record;
  if (g_group_refusals > 0) {
    --g_group_refusals;
    return 0;
  }
  return 1;
}
int top_check(void* /*record*/) {
  ++g_top_calls;
  return g_top_result;
}

// Validators are matched to tables by address, so the array nested in kOuterTable must be the same
// object that kValidators names; a copy with equal entries would go unchecked.
const FormField kGroup[] = {probe_at(0, 0), probe_at(0, 10), form_end()};
const FormField kOuterTable[] = {
    form_nested_at(2, 0, kGroup, 4),
    probe_at(5, 0),
    form_end(),
};
const FormValidator kValidators[] = {
    {kGroup, &group_check},
    {kOuterTable, &top_check},
    {nullptr, nullptr},
};

// The counters live for the whole run and the fixture leaves them alone, so each validator test
// starts here, and again between two parts that count separately.
void reset_checks() {
  g_group_refusals = 0;
  g_group_calls = 0;
  g_top_calls = 0;
  g_top_result = 1;
  g_group_record = nullptr;
}
}  // namespace

TEST_F(FormTest, LeavingANestedTableAsksItsValidator) {
  reset_checks();
  form_set_validators(kValidators);
  std::uint8_t record[10] = {};
  g_group_refusals = 1;
  // Moving within the group asks nothing; the first try to leave is refused, the second not.
  con_.keys("ENTER ENTER ENTER ^P F1");
  EXPECT_EQ(form_edit(0, 0, kOuterTable, nullptr, record), KEY_SAVE);
  EXPECT_EQ(g_visits, (Visits{{2, 0}, {2, 10}, {2, 10}, {5, 0}, {2, 10}}));
  EXPECT_EQ(g_group_calls, 3);  // refused, agreed, and the save from inside the group
  // The group is nested at offset 4, so its validator gets a pointer to that part and not to the
  // start of the record.
  EXPECT_EQ(g_group_record, record + 4);
  // The single call belongs to the save. Going from (5, 0) back into the group did not ask the
  // outer table's validator.
  EXPECT_EQ(g_top_calls, 1);
}

TEST_F(FormTest, ASaveIsRefusedWhileAValidatorDisagrees) {
  reset_checks();
  form_set_validators(kValidators);
  std::uint8_t record[10] = {};
  g_top_result = 0;
  con_.keys("CTRL-END F1 F1 F2");
  EXPECT_EQ(form_edit(0, 0, kOuterTable, nullptr, record), KEY_QUIT);
  EXPECT_EQ(g_visits, (Visits{{2, 0}, {5, 0}, {5, 0}, {5, 0}}));
  // One call for each F1. F2 asks nobody, otherwise the validator, still answering 0, would have
  // been counted a third time.
  EXPECT_EQ(g_top_calls, 2);
  // From inside the group the group's validator is asked first; its refusal stops the save.
  reset_checks();
  g_group_refusals = 1;
  con_.keys("F1 F1");
  EXPECT_EQ(form_edit(0, 0, kOuterTable, nullptr, record), KEY_SAVE);
  EXPECT_EQ(g_group_calls, 2);
  // The first F1 stopped at the group's refusal without reaching the outer validator; the second
  // asked both, giving 2 calls and 1 call.
  EXPECT_EQ(g_top_calls, 1);
}

// ---- Editing through the field types ----

TEST_F(FormTest, NestedFieldsEditTheirPartOfTheRecord) {
  static const FormField kPart[] = {form_record_field(0, 6, kFieldText, 5, 2), form_end()};
  static const FormField kTable[] = {
      form_record_field(0, 0, kFieldText, 5, 0),
      form_nested_at(1, 0, kPart, 10),
      form_end(),
  };
  std::uint8_t record[20] = {};
  form_draw(4, 0, kTable, record);
  con_.keys("\"ab\" ENTER \"xyz\" F1");
  EXPECT_EQ(form_edit(4, 0, kTable, nullptr, record), KEY_SAVE);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 2), "ab");
  // The nested table starts at offset 10 and its field at offset 2 within it, so the text lands at
  // byte 12; on screen it sits at row 4 + 1 and column 6.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record) + 12, 3), "xyz");
  EXPECT_EQ(con_.row(4), "ab");
  EXPECT_EQ(con_.row(5), spaces(6) + "xyz");
}

TEST_F(FormTest, NumberFieldsClampAt65535AndReadLeadingZeros) {
  struct Case {
    const char* keys;
    std::uint16_t stored;
    std::string shown;
  };
  // Five typed digits overwrite the whole field, so those cases need no clearing first. The
  // shorter entries begin with F10, which empties the field; without it the old digits to the
  // right would remain. The "x" is dropped, an emptied field stores 0 and shows blank, and F1
  // alone leaves 4321 in place.
  const Case cases[] = {
      {"\"99999\" F1", 65535, "65535"},
      {"\"65536\" F1", 65535, "65535"},
      {"\"65535\" F1", 65535, "65535"},
      {"\"65534\" F1", 65534, "65534"},
      {"\"00123\" F1", 123, "  123"},
      {"F10 \"1x2\" F1", 12, "   12"},
      {"F10 F1", 0, ""},
      {"F1", 4321, " 4321"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Low byte first: 0x10 * 256 + 0xE1 = 4096 + 225 = 4321. The array is set afresh in every
    // round, so no case sees the number stored by the one before.
    std::uint8_t value[2] = {0xE1, 0x10};  // 4321
    const FormField table[] = {form_edit_field(3, 10, kFieldNumber, 5, value), form_end()};
    form_draw(0, 0, table, nullptr);
    con_.keys(c.keys);
    EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
    EXPECT_EQ(value[0] | (value[1] << 8), c.stored);
    EXPECT_EQ(con_.row(3), c.shown.empty() ? "" : spaces(10) + c.shown);
  }
}

TEST_F(FormTest, ANarrowNumberFieldPassedThroughKeepsItsValue) {
  std::uint8_t value[2] = {0x39, 0x30};  // 12345 in a field of 3
  const FormField table[] = {form_edit_field(0, 0, kFieldNumberLeft, 3, value), form_end()};
  con_.keys("F1");
  EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
  // Three columns cannot hold 12345, so reading the displayed text back would damage the number. A
  // field that was only passed through must not be written.
  EXPECT_EQ(value[0] | (value[1] << 8), 12345);
  con_.keys("F10 \"7\" F1");
  EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
  EXPECT_EQ(value[0] | (value[1] << 8), 7);
}

TEST_F(FormTest, ChoicesKeepTheUserInTheFieldUntilAnEditingKey) {
  // Even with this flag on, a letter does not leave the field: "f" and then "m" below both go to
  // the first one.
  config().set_flag(cfg::kMenuNoReturn, true);
  char sex[2] = "";
  char yes_no[2] = "Y";
  const FormField table[] = {
      form_edit_field(2, 4, kFieldSex, 1, sex),
      form_edit_field(2, 10, kFieldYesNoChar, 1, yes_no),
      form_end(),
  };
  set_record_screen_mode(kRecordScreenMarriage);
  // "x" is not one of the allowed letters and causes the one beep; "f" is stored as F, "m"
  // replaces it with M, and ENTER moves on to the second field, where "n" replaces the Y.
  con_.keys("\"x\" \"f\" \"m\" ENTER \"n\" F1");
  EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
  EXPECT_EQ(sex[0], 'M');
  EXPECT_EQ(yes_no[0], 'N');
  EXPECT_EQ(con_.beeps(), 1);
  EXPECT_EQ(help_topic, 65);
  // A blank or zero byte is kept as it was when the user does not choose another.
  char untouched[2] = {0, 0};
  const FormField one[] = {form_edit_field(0, 0, kFieldSex, 1, untouched), form_end()};
  con_.keys("F1");
  EXPECT_EQ(form_edit(0, 0, one, nullptr, nullptr), KEY_SAVE);
  EXPECT_EQ(untouched[0], 0);
}

TEST_F(FormTest, YesNoFlagsStoreOneOrZeroAndWidthOneInverts) {
  config().set_flag(cfg::kMenuNoReturn, false);
  // For this kind the width is not a size but a switch: 0 shows a byte of 0 as N, and 1 shows the
  // same byte as Y.
  std::uint8_t plain = 0;
  std::uint8_t inverted = 0;
  const FormField table[] = {
      form_edit_field(0, 0, kFieldFlag, 0, plain),
      form_edit_field(1, 0, kFieldFlag, 1, inverted),
      form_end(),
  };
  form_draw(0, 0, table, nullptr);
  EXPECT_EQ(con_.row(0), "N");
  EXPECT_EQ(con_.row(1), "Y");
  con_.keys("\"y\" ENTER \"n\" ENTER F1");
  EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
  EXPECT_EQ(plain, 1);
  // Typing "n" in the inverted field stores 1, the same byte that "y" stores in the plain one.
  EXPECT_EQ(inverted, 1);
  EXPECT_EQ(con_.row(0), "Y");
  EXPECT_EQ(con_.row(1), "N");
}

TEST_F(FormTest, PathsGetASeparatorUnlessTheyEndInOne) {
  struct Case {
    const char* keys;
    std::string stored;
  };
  // Four backslashes in the source are one typed key, as both C++ and the key script escape them.
  // A text ending in a separator or a colon is left alone, and an empty one stays empty. In the
  // last case nine characters already fill the field of 10 with its terminator, so the separator
  // takes the place of the "9".
  const Case cases[] = {
      {"\"data\" ENTER", "data/"},  // a host path gets the host's separator
      {"\"/tmp/out\" ENTER", "/tmp/out/"},  {"\"data\\\\\" ENTER", "data\\"},
      {"\"b:data\" ENTER", "b:data\\"},  // one written the DOS way gets a backslash
      {"\"a\\\\b\" ENTER", "a\\b\\"},       {"\"a:\" ENTER", "a:"},
      {"\"/home/\" ENTER", "/home/"},       {"F10 ENTER", ""},
      {"\"123456789\" ENTER", "12345678/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    char path[11] = {};
    // path_edit is called directly here, so the test must place the cursor, which form_edit
    // otherwise does.
    scr_goto(0, 0);
    con_.keys(c.keys);
    EXPECT_EQ(path_edit(path, 10), KEY_ENTER);
    EXPECT_EQ(std::string(path), c.stored);
  }
}

// ---- Displays of the kinds ----

TEST_F(FormTest, EachKindShowsItsValue) {
  // Fixes the current date, so the "today" case does not depend on the day the test runs.
  setenv("QLN_TODAY", "1999-03-07", 1);
  struct Case {
    const char* name;
    FieldKind kind;
    int width;
    std::vector<std::uint8_t> value;
    std::string shown;
  };
  const auto text = [](std::string_view s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
  };
  // Each expected text ends with a bar drawn just after the field, which makes the padding
  // measurable. The first case gives its length explicitly so that the bytes after the zero are
  // kept, proving that display stops there. Numbers are stored low byte first: FE FF FF FF is -2,
  // and 00 CA 9A 3B is 0x3B9ACA00, or 1000000000.
  const Case cases[] = {
      {"text", kFieldText, 6, text(std::string_view("abc\0zz", 6)), "abc   |"},
      {"text cut to its width", kFieldText, 3, text("abcdef"), "abc|"},
      {"text over the whole width", kFieldTextFull, 4, text("abcd"), "abcd|"},
      {"rule", kFieldRule, 5, text("="), "=====|"},
      {"number", kFieldNumber, 5, {0x39, 0x30}, "12345|"},
      {"number right-justified", kFieldNumber, 4, {42, 0}, "  42|"},
      {"number blank for 0", kFieldNumber, 3, {0, 0}, "   |"},
      {"number at most five wide", kFieldNumber, 8, {42, 0}, "   42|"},
      {"left number", kFieldNumberLeft, 5, {42, 0}, "42   |"},
      {"left number shows 0", kFieldNumberLeft, 3, {0, 0}, "0  |"},
      {"signed", kFieldSigned, 8, {0xFE, 0xFF, 0xFF, 0xFF}, "      -2|"},
      {"signed 32 bits", kFieldSigned, 10, {0x00, 0xCA, 0x9A, 0x3B}, "1000000000|"},
      {"signed blank for 0", kFieldSigned, 4, {0, 0, 0, 0}, "    |"},
      {"sex", kFieldSex, 1, text("F"), "F|"},
      {"sex unknown", kFieldSex, 1, {0}, " |"},
      {"yes/no character", kFieldYesNoChar, 1, text("Y"), "Y|"},
      {"flag", kFieldFlag, 0, {1}, "Y|"},
      {"flag inverted", kFieldFlag, 1, {1}, "N|"},
      {"path", kFieldPath, 8, text("a:\\x\\"), "a:\\x\\   |"},
      {"today", kFieldToday, 12, {}, "7 MAR 1999  |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases draw on row 4, so leftovers of a longer text would spoil the next comparison.
    scr_clear();
    std::vector<std::uint8_t> value = c.value;
    // The added zeros end the texts that have no terminator and give the "today" case, whose value
    // is empty, some storage to point at.
    value.resize(value.size() + 4, 0);
    const FormField table[] = {form_field(4, 2, c.kind, c.width, value.data()),
                               form_label(4, 2 + static_cast<int>(c.shown.size()) - 1, "|"),
                               form_end()};
    form_draw(0, 0, table, nullptr);
    EXPECT_EQ(con_.row(4), "  " + c.shown);
  }
  unsetenv("QLN_TODAY");
}

TEST_F(FormTest, AVerticalRuleGoesDownward) {
  // Here the width counts rows: 3 from row 2 covers rows 2 to 4, leaving row 5 blank.
  const FormField table[] = {form_field(2, 7, kFieldVerticalRule, 3, "|"), form_end()};
  form_draw(0, 0, table, nullptr);
  EXPECT_EQ(con_.row(1), "");
  EXPECT_EQ(con_.row(2), spaces(7) + "|");
  EXPECT_EQ(con_.row(4), spaces(7) + "|");
  EXPECT_EQ(con_.row(5), "");
}

// ---- Dates ----

namespace {

// Stand-ins for the date module: a "date" is the text "D<n>" for a first byte n; the byte
// after the three packed bytes is shown as a second year.
std::string fake_date_text(const std::uint8_t* packed, int size, bool with_alt_year) {
  if (packed[0] == 0) return "";
  std::string text = "D" + std::to_string(packed[0]);
  // The fourth byte may be read only when with_alt_year is set, because the other date kinds own
  // just three bytes. With it, {50, 0, 0, 2} becomes "D50/2".
  if (with_alt_year && packed[3] != 0) text += "/" + std::to_string(packed[3]);
  return text.substr(0, static_cast<std::size_t>(size - 1));
}

int g_parse_kind = 0;
// Follows the DateParseHook contract: an empty answer means that out was written, while a message
// starts with the bell and leaves out untouched. An empty text counts as success and clears the
// date.
std::string fake_date_parse(std::string_view text, std::uint8_t* out, int kind) {
  g_parse_kind = kind;
  if (text.empty()) {
    out[0] = 0;
    return "";
  }
  if (text.size() < 2 || text[0] != 'D') return "\aInvalid date.";
  out[0] = static_cast<std::uint8_t>(std::atoi(std::string(text.substr(1)).c_str()));
  return "";
}

}  // namespace

TEST_F(FormTest, TheDateCacheKeepsOneTextPerValue) {
  form_set_date_hooks(&fake_date_text, &fake_date_parse);
  std::uint8_t birth[4] = {50, 0, 0, 2};
  std::uint8_t baptism[3] = {60, 0, 0};
  const FormField table[] = {
      form_edit_field(0, 0, kFieldEventDate, 10, birth),
      form_edit_field(1, 0, kFieldBaptismDate, 10, baptism),
      form_end(),
  };
  date_cache_on();
  form_draw(0, 0, table, nullptr);
  EXPECT_EQ(con_.row(0), "D50/2");
  EXPECT_EQ(con_.row(1), "D60");
  // A later drawing shows the kept text, even when the value has changed since.
  birth[0] = 51;
  form_draw(0, 0, table, nullptr);
  EXPECT_EQ(con_.row(0), "D50/2");
  EXPECT_STREQ(date_cache_text(baptism), "D60");
  // With the cache off every date is formatted afresh through the first slot.
  date_cache_off();
  form_draw(0, 0, table, nullptr);
  EXPECT_EQ(con_.row(0), "D51/2");
  // With the cache off both dates pass through the same slot, and the baptism was drawn last, so
  // its text is the one still found there.
  EXPECT_EQ(date_cache_text(birth), nullptr);
  EXPECT_STREQ(date_cache_text(baptism), "D60");
}

TEST_F(FormTest, MoreDatesThanSlotsAreShownButNotEdited) {
  form_set_date_hooks(&fake_date_text, &fake_date_parse);
  std::uint8_t dates[8][3] = {};
  std::vector<FormField> table;
  for (int i = 0; i < 8; ++i) {
    dates[i][0] = static_cast<std::uint8_t>(10 + i);
    table.push_back(form_edit_field(i, 0, kFieldBaptismDate, 6, dates[i]));
  }
  date_cache_on();
  form_draw(0, 0, table, nullptr);
  EXPECT_EQ(con_.row(7), "D17");
  EXPECT_EQ(date_cache_text(dates[7]), nullptr);
  scr_goto(7, 0);
  // No key is queued: a date that found no slot must be passed over at once. Returning KEY_ENTER
  // makes a form move on to the next field as if the user had pressed Return.
  EXPECT_EQ(date_edit(dates[7], 6, 7), KEY_ENTER);
}

TEST_F(FormTest, DatesAreParsedOnLeavingAndABadOneIsEditedAgain) {
  form_set_date_hooks(&fake_date_text, &fake_date_parse);
  std::uint8_t death[4] = {50, 0, 0, 0};
  const FormField table[] = {
      form_edit_field(11, 17, kFieldEventDate, 10, death, kFormBold),
      form_end(),
  };
  date_cache_on();
  form_draw(0, 0, table, nullptr);
  // A bad date shows the parser's message, waits for Return and is edited again.
  con_.keys("F10 \"x9\" ENTER ENTER F10 \"D77\" F1");
  EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
  EXPECT_EQ(death[0], 77);
  EXPECT_EQ(g_parse_kind, 5);
  EXPECT_EQ(con_.row(11), spaces(17) + "D77");
  EXPECT_EQ(con_.beeps(), 1);
  // Editing refreshes the kept text along with the bytes, whereas changing the bytes directly, as
  // in the cache test above, leaves the old text showing.
  EXPECT_STREQ(date_cache_text(death), "D77");
}

TEST_F(FormTest, QuitLeavesADateUnparsedAndShowsTheStoredOne) {
  form_set_date_hooks(&fake_date_text, &fake_date_parse);
  std::uint8_t date[3] = {50, 0, 0};
  const FormField table[] = {form_edit_field(0, 0, kFieldSealSpouseDate, 8, date), form_end()};
  date_cache_on();
  form_draw(0, 0, table, nullptr);
  // The fake parser would reject "junk" and its message would wait for a key, so F2 must skip
  // parsing altogether. The typed text is then replaced on screen by the stored date.
  con_.keys("\"junk\" F2");
  EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_QUIT);
  EXPECT_EQ(date[0], 50);
  EXPECT_EQ(con_.row(0), "D50");
}

// ---- Registration ----

TEST_F(FormTest, TheNameKindCallsTheInstalledEditorAndKeepsARegisteredDisplay) {
  // Static because the editor below has to convert to a plain function pointer, which a lambda
  // with captures cannot do.
  static int calls = 0;
  const auto display = [](const void*, int) { scr_puts("name"); };
  field_type_register(kFieldName, display, nullptr);
  // Registering the built-in kinds a second time must supply the missing edit routine without
  // overwriting the display set just before.
  forms_register_builtin_types();
  EXPECT_EQ(field_type(kFieldName).display, static_cast<FieldDisplay>(display));
  std::uint8_t number[2] = {};
  const FormField table[] = {form_edit_field(0, 0, kFieldName, 16, number), form_end()};
  form_set_name_editor([](void*, int) {
    ++calls;
    return kbd_getkey();
  });
  con_.keys("F1");
  EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
  EXPECT_EQ(calls, 1);
  // The installed editor outlives the table that TearDown clears, so it is removed here.
  form_set_name_editor(nullptr);
  // Outside 0-35 registration is ignored and a lookup gives no routines.
  field_type_register(36, display, nullptr);
  EXPECT_EQ(field_type(36).display, nullptr);
  EXPECT_EQ(field_type(-1).edit, nullptr);
}

TEST_F(FormTest, CtrlDOnTheSurnameCopiesTheLastIndividualsAndMovesOn) {
  // The first two bytes are the surname's record number, low byte first, which the look-up below
  // turns into "Smith".
  static std::uint8_t last_individual[92] = {7, 0};  // surname: name record 7
  ditto_set_source({last_individual, nullptr});
  form_set_name_lookup({[](std::uint16_t number, std::string* text) {
                          *text = number == 7 ? "Smith" : "";
                          return true;
                        },
                        nullptr});
  char surname[17] = "Jones";
  const FormField table[] = {form_edit_field(2, 17, kFieldText, 17, surname), probe_at(2, 40),
                             form_end()};
  set_record_screen_mode(kRecordScreenIndividual);
  con_.keys("^D F1");
  EXPECT_EQ(form_edit(0, 0, table, nullptr, nullptr), KEY_SAVE);
  EXPECT_STREQ(surname, "Smith");
  // The probe's single visit shows that ^D itself moved to the next field; F1 was then pressed
  // there.
  EXPECT_EQ(g_visits, (Visits{{2, 40}}));
  // The ditto source and the look-up are not part of TearDown, so both go back to offering
  // nothing.
  ditto_set_source({});
  form_set_name_lookup({});
}

// A field takes its width from what it addresses: a text member shows as wide as the member less
// its terminator and is never edited; an editable field over an object smaller than its kind and
// width take is refused (at compile time in a constant table, with an abort at run time); a
// field shown from a const address in an edited form must say so.
struct ShownLine {
  char rin[6];
  char name[30];
};
constexpr FormField kShownLine[] = {form_text_member<&ShownLine::rin>(0, 0),
                                    form_text_member<&ShownLine::name>(0, 7), form_end()};
static_assert(kShownLine[0].width == 5 && kShownLine[1].width == 29);
// Has static storage, which its address needs in order to appear in the constexpr field below. A
// width of 50 equals the array's size exactly and is accepted.
char g_path[50];
constexpr FormField kPathField = form_edit_field(0, 0, kFieldPath, 50, g_path);
static_assert(kPathField.target == g_path);

TEST_F(FormTest, FieldsTakeTheirSizeFromWhatTheyAddress) {
  ShownLine line{"12", "A very long name that is cut"};
  // Copies 29 of the 31 digits, so the last byte of name stays 0 and the text is still terminated.
  std::memcpy(line.name, "0123456789012345678901234567890", sizeof line.name - 1);
  form_draw(1, 0, kShownLine, &line);
  EXPECT_EQ(con_.row(1), "12     01234567890123456789012345678");
  con_.keys("F1");
  // F1 is queued, yet the answer is 0 and not KEY_SAVE: text members are never editable, so the
  // form has nothing to edit.
  EXPECT_EQ(form_edit(1, 0, kShownLine, nullptr, &line), 0);

  std::uint8_t two[2] = {};
  // The check fails at run time because the arguments are not constants: this kind takes 4 bytes
  // and the array has 2. EXPECT_DEATH runs the call in a child process, so the abort does not end
  // the test.
  EXPECT_DEATH((void)form_edit_field(0, 0, kFieldLong, 5, two), "wider than its object");
  char text[4] = "abc";
  EXPECT_DEATH((void)form_edit_field(0, 0, kFieldText, 5, text), "wider than its object");
  const FormField shown_only[] = {form_field(0, 0, kFieldText, 3, text), form_end()};
  // The field has neither kFormNoEdit nor a target, so form_edit aborts instead of treating the
  // address as writable. The empty pattern accepts any message.
  EXPECT_DEATH((void)form_edit(0, 0, shown_only, nullptr, nullptr), "");
}
