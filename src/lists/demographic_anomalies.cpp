/*
 * Prints a list of improbable dates and family facts in two passes, first over the individuals and
 * then over the marriages with their parents and children. One Checker serves both passes: its
 * tests compare years, or packed dates for temples, and send each finding to a single report step
 * that formats and prints a line. When the printer side turns a line down, the Checker remembers
 * it, prints nothing more, and both loops stop. A year of 0 means undated throughout, and the
 * tests are built so that undated events raise nothing.
 */
#include "lists/demographic_anomalies.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/product.h"
#include "console/field_format.h"
#include "console/form.h"
#include "console/menu.h"
#include "console/screen.h"
#include "lists/list_lines.h"
#include "platform/clock.h"
#include "print/page_control.h"
#include "store/name_dictionary.h"
#include "values/date.h"

namespace {

// Looked up by a linear scan on the code, so the order of rows does not matter to the result, but
// a code should stand here once.
constexpr TempleDate kOpenings[] = {
    {"KT", 1836, 3, 27},  {"NV", 1846, 4, 30},  {"EH", 1855, 5, 5},   {"SG", 1877, 4, 6},
    {"LG", 1884, 5, 17},  {"MT", 1888, 5, 21},  {"SL", 1893, 4, 6},   {"HA", 1919, 11, 27},
    {"AL", 1923, 8, 26},  {"AZ", 1927, 10, 23}, {"IF", 1945, 9, 23},  {"SW", 1955, 9, 11},
    {"LA", 1956, 3, 11},  {"NZ", 1958, 4, 20},  {"LD", 1958, 9, 7},   {"OA", 1964, 11, 17},
    {"OG", 1972, 1, 18},  {"PV", 1972, 2, 9},   {"WA", 1974, 11, 19}, {"SP", 1978, 10, 30},
    {"TG", 1980, 10, 27}, {"SE", 1980, 11, 17}, {"JR", 1981, 11, 16}, {"AT", 1983, 6, 1},
    {"AP", 1983, 8, 5},   {"NU", 1983, 8, 9},   {"SC", 1983, 9, 15},  {"PT", 1983, 10, 27},
    {"MX", 1983, 12, 2},  {"BO", 1984, 5, 25},  {"SY", 1984, 9, 20},  {"MA", 1984, 9, 25},
    {"DA", 1984, 10, 19}, {"TP", 1984, 11, 17}, {"GU", 1984, 12, 14}, {"FR", 1985, 6, 29},
    {"ST", 1985, 7, 2},   {"CH", 1985, 8, 9},   {"JO", 1985, 8, 24},  {"SO", 1985, 12, 14},
    {"LI", 1986, 1, 10},  {"BA", 1986, 1, 17},  {"DE", 1986, 10, 24}, {"FD", 1987, 8, 28},
    {"PO", 1989, 8, 19},  {"LV", 1989, 12, 16}, {"TR", 1990, 8, 25},  {"SD", 1993, 4, 25},
    {"OR", 1994, 10, 9},  {"BT", 1995, 1, 8},   {"HK", 1996, 5, 26},
};
// Adding or removing a row breaks the build until this count is changed with it.
static_assert(std::size(kOpenings) == 51);

// These codes are also in the openings table, so an ordinance there is held against both ends: for
// KT, a date in 1835 is too early and one in 1840 too late.
constexpr TempleDate kClosings[] = {
    {"KT", 1838, 1, 12},
    {"NV", 1846, 9, 17},
    {"EH", 1889, 11, 17},
};

// The work area of one family: the marriage, the parents and the first 30 children met.
constexpr std::size_t kMaxChildren = 30;

// The sizes leave room for 30 and 48 characters and the terminator. The form below puts the
// problem in column 31, one blank after the longest name.
struct ProblemLine {
  char name[31];
  char problem[49];
};

constexpr FormField kProblemLine[] = {
    form_text_member<&ProblemLine::name>(0, 0),
    form_text_member<&ProblemLine::problem>(0, 31),
    form_end(),
};

std::uint16_t year_of(const PackedDateBytes& date) { return date_unpack(date).year; }

// Holds the current year and the refusal flag for one run of the list. The flag is only ever set,
// never cleared, so a new run needs a new Checker.
class Checker {
 public:
  explicit Checker(int current_year) : current_year_(current_year) {}

  bool refused() const { return refused_; }

  void individual(const IndividualBuffer& person) {
    const IndividualRecord& r = person.record;
    // The order here must match kNames, since kPairs picks from both by the same index.
    const std::array<std::uint16_t, 7> years = {
        year_of(r.birth().date),
        year_of(r.christening().date),
        year_of(r.death().date),
        year_of(r.burial().date),
        year_of(r.baptism().date),
        year_of(r.endowment().date),
        year_of(r.sealed_to_parents().date),
    };
    static constexpr const char* kNames[] = {
        "birth", "christening", "death", "burial", "baptism", "endowment", "sealed to parents"};
    // Pairs of (first event, second event) by index into the lists above.
    static constexpr std::array<std::array<int, 2>, 13> kPairs = {{{0, 1},
                                                                   {0, 2},
                                                                   {0, 3},
                                                                   {0, 4},
                                                                   {0, 5},
                                                                   {0, 6},
                                                                   {1, 2},
                                                                   {1, 3},
                                                                   {1, 4},
                                                                   {1, 5},
                                                                   {1, 6},
                                                                   {2, 3},
                                                                   {4, 5}}};
    // Pairs left out are not compared: death is followed only by burial, so an ordinance dated
    // after a death raises nothing. The pair {4, 5} with a baptism in 1850 and an endowment in
    // 1845 prints "Baptism is later than endowment".
    for (const auto& [first, second] : kPairs) {
      order(person, kNames[first], years[static_cast<std::size_t>(first)], kNames[second],
            years[static_cast<std::size_t>(second)]);
    }
    ordinance(person, "baptism", r.baptism(), 1830);
    ordinance(person, "endowment", r.endowment(), 1842);
    ordinance(person, "sealed to parents", r.sealed_to_parents(), 1842);
  }

  void family(const MarriageBuffer& family, const IndividualBuffer* husband,
              const IndividualBuffer* wife, const std::vector<IndividualBuffer>& children) {
    const MarriageRecord& m = family.record;
    const std::uint16_t married = year_of(m.marriage().date);
    if (husband != nullptr) {
      order(*husband, "birth", year_of(husband->record.birth().date), "marriage", married);
    }
    if (wife != nullptr)
      order(*wife, "birth", year_of(wife->record.birth().date), "marriage", married);
    // The sealing belongs to the couple but is reported once, under the wife if there is one, else
    // under the husband.
    const IndividualBuffer* sealing_person = wife != nullptr ? wife : husband;
    if (sealing_person != nullptr) {
      order(*sealing_person, "marriage", married, "sealed to spouse", year_of(m.sealing().date));
      ordinance(*sealing_person, "sealed to spouse", m.sealing(), 1842);
    }
    if (husband != nullptr && wife != nullptr) {
      // Surnames are compared by dictionary record number, not by text; 0 is no surname, so two
      // people without one do not match.
      if (husband->record.surname() != 0 && husband->record.surname() == wife->record.surname()) {
        report(*husband, fmt("Surname and spouse's surname same (RIN=%u)", rin_of(wife->number)));
      }
      const int hy = birth_year_number(husband->record);
      const int wy = birth_year_number(wife->record);
      // Both years must be known, or the gap would be measured from year 0. Births in 1800 and
      // 1815 pass; 1800 and 1816 are reported.
      if (hy != 0 && wy != 0 && std::abs(hy - wy) > 15) {
        report(*husband, fmt("Spouse's birth (RIN=%u) %d years apart", rin_of(wife->number),
                             std::abs(hy - wy)));
      }
    }
    // The remaining checks measure each child against the mother's birth year, so they need a wife
    // with a known one.
    if (wife == nullptr) return;
    const int mother = birth_year_number(wife->record);
    if (mother == 0) return;
    const std::uint32_t mother_rin = rin_of(wife->number);
    for (const IndividualBuffer& child : children) {
      const int born = birth_year_number(child.record);
      if (born == 0) continue;
      // This case comes first so that the age below is never negative: a mother of 1850 and a
      // child of 1840 give "Born 10 years before mother".
      if (born < mother) {
        report(child, fmt("Born %d years before mother (RIN=%u)", mother - born, mother_rin));
        continue;
      }
      const int age = born - mother;
      // Both limits are reported, so ages 16 to 45 pass. The age is a difference of years and may
      // be one more than the true age at the birth.
      if (age <= 15) {
        report(child, fmt("Mother (RIN=%u) was only %d when born", mother_rin, age));
      } else if (age >= 46) {
        report(child, fmt("Mother (RIN=%u) was %d when born", mother_rin, age));
      }
    }
  }

 private:
  template <typename... Args>
  static std::string fmt(std::string_view format, const Args&... args) {
    return str_printf(format, args...);
  }

  // The second event dated in a year before the first's.
  void order(const IndividualBuffer& person, const char* first, std::uint16_t first_year,
             const char* second, std::uint16_t second_year) {
    // Only an undated second event needs a test of its own: an undated first one has year 0, and
    // no year is below that. Events in the same year pass.
    if (second_year != 0 && second_year < first_year) {
      report(person, fmt("%s is later than %s", first, second));
    }
  }

  void ordinance(const IndividualBuffer& person, const char* name, const OrdinanceData& o,
                 int minimum) {
    const std::uint16_t year = year_of(o.date);
    // An undated ordinance skips the temple check as well.
    if (year == 0) return;
    if (year < minimum) {
      report(person, fmt("%s year is less than %d", name, minimum));
    } else if (year > current_year_) {
      report(person, fmt("%s year is greater than %d", name, current_year_));
    }
    // Reached even when the year was reported above, so one ordinance can print two lines.
    temple(person, name, o);
  }

  void temple(const IndividualBuffer& person, const char* name, const OrdinanceData& o) {
    if (o.temple == 0) return;
    const std::string code = name_text(o.temple);
    // Temple fields hold any dictionary text, so only two-character ones are looked up; a code
    // found in neither table raises nothing.
    if (code.size() != 2) return;
    const PackedDate date = {o.date[0], o.date[1], o.date[2]};
    for (const TempleDate& t : kOpenings) {
      if (code != t.code) continue;
      // The comparison is strict, so an ordinance on the opening day itself passes, as does one on
      // the closing day below.
      if (date < packed(t)) {
        report(person, fmt("%s is before %s temple opened", name, code));
        return;
      }
    }
    for (const TempleDate& t : kClosings) {
      if (code != t.code) continue;
      if (date > packed(t)) {
        report(person, fmt("%s is after %s temple closed", name, code));
        return;
      }
    }
  }

  static PackedDate packed(const TempleDate& t) {
    return date_pack({.year = t.year, .month = t.month, .day = t.day});
  }

  // Every problem goes through here, and this is the one place that sets the refusal flag. Calls
  // after a refusal return at once, so the checks can run on to their end without testing it.
  void report(const IndividualBuffer& person, std::string problem) {
    if (refused_) return;
    if (!problem.empty()) {
      // Messages may start with an event name in lower case, so the first letter is raised here.
      // The cast matters because toupper is undefined for negative char values.
      problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
    }
    ProblemLine line{};
    set_text(line.name, person_name(person, 30));
    set_text(line.problem, problem);
    if (!pr_lines(1, &line, kProblemLine)) refused_ = true;
  }

  int current_year_;
  bool refused_ = false;
};

// Reads a family's parents and children (from the youngest, at most 30). False when a record
// cannot be read: the family is then not checked.
bool read_family(const MarriageRecord& m, IndividualBuffer* husband, IndividualBuffer* wife,
                 std::vector<IndividualBuffer>* children) {
  // A parent the marriage does not name is no failure: the buffer stays unfilled and the caller
  // passes a null pointer for it instead.
  if (m.husband() != kNoRecord && !indiv_read(*husband, m.husband())) return false;
  if (m.wife() != kNoRecord && !indiv_read(*wife, m.wife())) return false;
  const WalkEnd end = walk_children(m.youngest_child(), [&](const IndividualBuffer& child) {
    // Returning false ends the walk early once 30 children are held. That gives kStopped, which
    // counts as success below, so a larger family is still checked with the children gathered so
    // far.
    if (children->size() >= kMaxChildren) return false;
    children->push_back(child);
    return true;
  });
  return end == WalkEnd::kEnded || end == WalkEnd::kStopped;
}

}  // namespace

std::span<const TempleDate> temple_openings() { return kOpenings; }
std::span<const TempleDate> temple_closings() { return kClosings; }

void demographic_anomalies() {
  const std::uint32_t individuals = count_individuals();
  if (individuals == 0) return;
  const std::uint32_t marriages = count_marriages();
  // Both counts are tested before the list is begun, so a data set without marriages prints
  // nothing, not even the checks on individuals.
  if (marriages == 0) return;
  if (!list_begin("DEMOGRAPHIC ANOMALIES", "Name                                    Problem", "")) {
    return;
  }
  Checker check(today().year);
  {
    ScopedDeletedCheckOff quiet;
    for (std::uint32_t n = 1; n <= individuals && !check.refused(); ++n) {
      if (kbd_break_pressed()) break;
      IndividualBuffer person;
      if (!read_live(static_cast<RecordNumber>(n), &person)) continue;
      check.individual(person);
    }
    for (std::uint32_t n = 1; n <= marriages && !check.refused(); ++n) {
      if (kbd_break_pressed()) break;
      MarriageBuffer family;
      if (!marr_read(family, static_cast<RecordNumber>(n)) || family.record.deleted()) continue;
      IndividualBuffer husband;
      IndividualBuffer wife;
      std::vector<IndividualBuffer> children;
      if (!read_family(family.record, &husband, &wife, &children)) continue;
      const MarriageRecord& m = family.record;
      // The pointers are null for absent parents, so the checks never look at an unfilled buffer.
      check.family(family, m.husband() != kNoRecord ? &husband : nullptr,
                   m.wife() != kNoRecord ? &wife : nullptr, children);
    }
  }
  // After a refusal the list is left without the closing pr_finish call.
  if (check.refused()) return;
  (void)pr_finish(true);
}
