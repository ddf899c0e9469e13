/*
 * Counts persons by surname and prints a line for each surname with its year ranges, then a line
 * of totals. Each live person becomes a small fixed-size record; sort_run orders these by surname
 * and passes them one at a time to FrequencyOutput, which holds a single open group. A group is
 * printed when the next surname arrives, so the last one needs a close() after the sort, and the
 * totals come after that. In the records and on the printed line a year of 0 is an unknown one.
 */
#include "lists/surname_frequencies.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "base/bytes.h"
#include "base/format.h"
#include "base/product.h"
#include "console/field_types.h"
#include "console/form.h"
#include "console/help.h"
#include "console/menu.h"
#include "console/screen.h"
#include "lists/list_lines.h"
#include "print/page_control.h"
#include "store/name_dictionary.h"
#include "store/sort_engine.h"

namespace {

namespace layout = surname_sort_layout;

// A year not yet known while a group is gathered.
constexpr std::uint32_t kUnknownYear = 9999;

// The lows start high and the highs at 0, so the first known year replaces both. The sums are 32
// bits wide although the sort record carries 16-bit fields.
struct Group {
  std::array<std::uint8_t, layout::kSurnameWidth> surname{};
  std::uint32_t males = 0;
  std::uint32_t females = 0;
  std::uint32_t persons = 0;
  std::uint32_t low_birth = kUnknownYear;
  std::uint32_t high_birth = 0;
  std::uint32_t low_death = kUnknownYear;
  std::uint32_t high_death = 0;
};

// Sizes include the terminator. The 16 characters of surname also hold "Surnames: " in the totals
// line, with room for six digits.
struct FrequencyLine {
  char surname[17];
  char males[6];
  char females[6];
  char persons[6];
  char low_birth[5];
  char high_birth[5];
  char low_death[5];
  char high_death[5];
};

constexpr FormField kFrequencyLine[] = {
    form_text_member<&FrequencyLine::surname>(0, 0),
    form_text_member<&FrequencyLine::males>(0, 20),
    form_text_member<&FrequencyLine::females>(0, 28),
    form_text_member<&FrequencyLine::persons>(0, 37),
    form_text_member<&FrequencyLine::low_birth>(0, 47),
    form_text_member<&FrequencyLine::high_birth>(0, 53),
    form_text_member<&FrequencyLine::low_death>(0, 62),
    form_text_member<&FrequencyLine::high_death>(0, 68),
    form_end(),
};

// A number right-justified in its column, blank when 0.
template <std::size_t N>
void set_number(char (&field)[N], std::uint32_t value) {
  // The width is the array less its terminator: 42 in a char[6] becomes three spaces and "42". The
  // cast makes the argument match %lu whatever type std::uint32_t is.
  set_text(field, value == 0 ? std::string()
                             : str_printf("%*lu", static_cast<int>(N - 1),
                                          static_cast<unsigned long>(value)));
}

bool print_line(std::string_view surname, const Group& g) {
  FrequencyLine line{};
  set_text(line.surname, surname);
  set_number(line.males, g.males);
  set_number(line.females, g.females);
  set_number(line.persons, g.persons);
  set_number(line.low_birth, g.low_birth);
  set_number(line.high_birth, g.high_birth);
  set_number(line.low_death, g.low_death);
  set_number(line.high_death, g.high_death);
  return pr_lines(1, &line, kFrequencyLine);
}

// Call next() for each sorted record, then close(), then totals(). False from any of them means
// that a line could not be printed.
class FrequencyOutput {
 public:
  explicit FrequencyOutput(std::uint32_t minimum) : minimum_(minimum) {}

  bool next(const std::uint8_t* record) {
    std::span<const std::uint8_t> bytes(record, layout::kSize);
    const auto surname = bytes.subspan(layout::kSurname, layout::kSurnameWidth);
    // open_ is tested first because the fresh group_ has an empty surname. A first record without
    // a surname would match it, and close() would then skip that group as never opened.
    if (!open_ || !std::equal(surname.begin(), surname.end(), group_.surname.begin())) {
      if (!close()) return false;
      group_ = Group{};
      std::copy(surname.begin(), surname.end(), group_.surname.begin());
      open_ = true;
    }
    group_.males += get_u16le(bytes, layout::kMales);
    group_.females += get_u16le(bytes, layout::kFemales);
    // Counted whatever the sex, so males and females can add up to less than persons.
    group_.persons += 1;
    lower(&group_.low_birth, get_u16le(bytes, layout::kLowBirth));
    raise(&group_.high_birth, get_u16le(bytes, layout::kHighBirth));
    lower(&group_.low_death, get_u16le(bytes, layout::kLowDeath));
    raise(&group_.high_death, get_u16le(bytes, layout::kHighDeath));
    return true;
  }

  // Closes the group being gathered: printed (and counted) when it has enough persons.
  bool close() {
    if (!open_) return true;
    // Cleared at once, so a second call prints nothing.
    open_ = false;
    // No known year was seen, so the starting value becomes 0 and the column prints blank instead
    // of 9999.
    if (group_.low_birth == kUnknownYear) group_.low_birth = 0;
    if (group_.low_death == kUnknownYear) group_.low_death = 0;
    // A group under the minimum stays out of the totals too: with a minimum of 3, a surname of two
    // persons adds nothing. A group has at least one person, so 0 and 1 act alike.
    if (group_.persons < minimum_) return true;
    ++surnames_;
    totals_.males += group_.males;
    totals_.females += group_.females;
    totals_.persons += group_.persons;
    return print_line(get_text(group_.surname, 0, layout::kSurnameWidth), group_);
  }

  bool totals() {
    struct Empty {
      char text[1];
    };
    // One empty text field, printed as a blank line above the totals.
    static constexpr Empty kEmpty{};
    static constexpr FormField kEmptyLine[] = {
        form_record_field(0, 0, kFieldText, 1, offsetof(Empty, text)),
        form_end(),
    };
    if (!pr_lines(1, &kEmpty, kEmptyLine)) return false;
    // Works on a copy whose years are 0, which leaves the four year columns blank.
    Group t = totals_;
    t.low_birth = t.high_birth = t.low_death = t.high_death = 0;
    return print_line(str_printf("Surnames: %lu", static_cast<unsigned long>(surnames_)), t);
  }

 private:
  // 0 is passed over because it would be below any real year; raise() needs no such test. Years
  // 1850, 0 and 1820 give a range of 1820 to 1850.
  static void lower(std::uint32_t* low, std::uint32_t year) {
    if (year != 0 && year < *low) *low = year;
  }
  static void raise(std::uint32_t* high, std::uint32_t year) {
    if (year > *high) *high = year;
  }

  std::uint32_t minimum_;
  Group group_;
  bool open_ = false;
  std::uint32_t surnames_ = 0;
  Group totals_{.low_birth = 0, .low_death = 0};
};

// "Number of persons required before surname appears on report?": up to 3 digits; 0 or no
// answer lists every surname.
std::uint32_t ask_minimum() {
  help_topic = 108;
  msg_show("Number of persons required before surname appears on report?");
  scr_goto(msg_row(), 61);
  std::uint16_t minimum = 0;
  (void)number_edit(&minimum, 3);
  msg_clear();
  return minimum;
}

}  // namespace

// One person is written as a group of one: the counts are 0 or 1, and low and high hold the same
// year. Without a surname the field stays zeroed, so such persons form a group of their own.
SurnameSortRecord surname_sort_record(const IndividualBuffer& person) {
  const IndividualRecord& r = person.record;
  SurnameSortRecord record{};
  if (r.surname() != kNoRecord) {
    put_text(record, layout::kSurname, layout::kSurnameWidth, name_text(r.surname()));
  }
  put_u16le(record, layout::kMales, r.sex() == 'M' ? 1 : 0);
  put_u16le(record, layout::kFemales, r.sex() == 'F' ? 1 : 0);
  const std::uint16_t born = birth_year_number(r);
  const std::uint16_t died = death_year_number(r);
  put_u16le(record, layout::kLowBirth, born);
  put_u16le(record, layout::kHighBirth, born);
  put_u16le(record, layout::kLowDeath, died);
  put_u16le(record, layout::kHighDeath, died);
  return record;
}

void surname_frequencies() {
  const std::uint32_t count = count_individuals();
  if (count == 0) return;
  const std::uint32_t minimum = ask_minimum();
  if (!list_begin("SURNAME SUMMARY",
                  "                                     Total     Low   High     Low   High",
                  "Surname             Males  Females  Persons   Birth  Birth   Death  Death")) {
    return;
  }
  FrequencyOutput out(minimum);
  // Declared outside the block so that it outlives the deleted check guard, which ends before the
  // last group and the totals are printed.
  bool sorted;
  {
    ScopedDeletedCheckOff quiet;
    std::uint32_t next = 1;
    const SortInput input = [&](std::uint8_t* dest, std::uint32_t) {
      if (next > count) return false;
      IndividualBuffer person;
      // next moves on even when the record is not live, so the following call looks at the one
      // after it.
      if (!read_live(static_cast<RecordNumber>(next++), &person)) return false;
      const SurnameSortRecord record = surname_sort_record(person);
      // This size must agree with the kSize given to sort_run, which is also the length next()
      // reads.
      std::memcpy(dest, record.data(), record.size());
      return true;
    };
    sorted = sort_run(
        input, [&out](const std::uint8_t* r) { return out.next(r); }, &sort_compare_nocase, count,
        static_cast<int>(layout::kSize), scratch_dir(), false);
  }
  // The order matters: close() adds the last group before totals() prints the sums. A failure at
  // any step skips pr_finish.
  if (!sorted || !out.close() || !out.totals()) return;
  (void)pr_finish(true);
}
