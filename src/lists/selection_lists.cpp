/*
 * Prints five lists of individuals. The notes list walks the file and prints as it goes; the other
 * four pack each chosen person into a small sort record, run the sort engine, and print from its
 * output callback. Those records hold little more than the sort key and the record number, so the
 * output side reads each person again for the remaining columns. The output classes remember what
 * came before to drop repeats, form groups or change pages, which works only because the sort
 * delivers related records next to each other. pr_finish follows only when the printing or sorting
 * succeeded.
 */
#include "lists/selection_lists.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/bytes.h"
#include "base/product.h"
#include "console/field_format.h"
#include "console/form.h"
#include "console/menu.h"
#include "lists/list_lines.h"
#include "lists/report_start.h"
#include "lists/sorted_lists.h"
#include "maintain/identify.h"
#include "print/page_control.h"
#include "store/name_dictionary.h"
#include "store/sort_engine.h"
#include "values/soundex.h"

namespace {

// Each call of a sort's input reads the next individual in record order; a deleted or
// unreadable one, or one `make` turns down, gives no record.
template <typename Make>
SortInput each_individual(std::uint32_t count, Make make) {
  // The counter lives in the closure and is not reset, so each sort run needs a new input. A false
  // result for a deleted person in mid-file is not the end of the input: later calls still deliver
  // records.
  return [count, make, next = std::uint32_t{1}](std::uint8_t* dest, std::uint32_t) mutable {
    if (next > count) return false;
    IndividualBuffer person;
    // The counter moves on even when the read fails, so one bad record cannot hold up the calls
    // that follow.
    if (!read_live(static_cast<RecordNumber>(next++), &person)) return false;
    return make(person, dest);
  };
}

// The guard covers the whole run because both sides read individuals: the input to build records,
// the output to print them.
bool sort_individuals(const SortInput& input, const SortOutput& output, SortCompare compare,
                      std::uint32_t count, std::size_t size) {
  ScopedDeletedCheckOff quiet;
  return sort_run(input, output, compare, count, static_cast<int>(size), scratch_dir(), false);
}

// ---- Individuals with notes ----

struct NotesLine {
  char rin[6];
  char name[51];
  char birth[17];
};

// The name fills columns 6 to 55 and the date 60 to 75, within the 80 columns of the page.
constexpr FormField kNotesLine[] = {
    form_text_member<&NotesLine::rin>(0, 0),
    form_text_member<&NotesLine::name>(0, 6),
    form_text_member<&NotesLine::birth>(0, 60),
    form_end(),
};

// The display name without the RIN or ID suffix.
std::string plain_name(const IndividualBuffer& person, int width) {
  IndividualBuffer unnumbered = person;
  unnumbered.number = kNoRecord;
  return person_name(unnumbered, width);
}

// ---- End-of-line and without parents ----

struct AncestorLine {
  // One more than the 32 characters that the sort record keeps of the name.
  char name[33];
  char rin[6];
  char birth[5];
  char death[5];
  // Holds 29 characters and the closing zero. Starting at column 51, the text ends exactly at the
  // 80-column page edge.
  char relative[30];
};

constexpr FormField kAncestorLine[] = {
    form_text_member<&AncestorLine::name>(0, 0),      form_text_member<&AncestorLine::rin>(0, 33),
    form_text_member<&AncestorLine::birth>(0, 39),    form_text_member<&AncestorLine::death>(0, 45),
    form_text_member<&AncestorLine::relative>(0, 51), form_end(),
};

constexpr std::string_view kAncestorHeading1 = "                                       Br/Ch Dt/Bu";
constexpr std::string_view kAncestorHeading2 =
    "Name                             RIN   Year  Year    Spouse Name";

// The spouse of the person's first marriage that names one.
bool first_spouse(const IndividualBuffer& person, IndividualBuffer* out) {
  if (person.record.own_marriage() == kNoRecord) return false;
  bool found = false;
  (void)walk_marriages(person.number, person.record.own_marriage(), [&](const MarriageBuffer& m) {
    const RecordNumber spouse = marriage_spouse(m.record, person.number);
    if (spouse == kNoRecord) return true;
    // The walk stops at the first spouse named, readable or not. If that one cannot be read, the
    // column stays blank and later marriages are not tried.
    found = read_live(spouse, out);
    return false;
  });
  return found;
}

// The output of the end-of-line and without-parents lists: one line a person (a person met
// again right after himself is printed once), then the later spouses.
class AncestorOutput {
 public:
  bool next(const std::uint8_t* record) {
    std::span<const std::uint8_t> bytes(record, end_of_line_sort_layout::kSize);
    const RecordNumber n = get_u16le(bytes, end_of_line_sort_layout::kRecordNumber);
    // Comparing with the last number alone is enough, because equal records leave the sort next to
    // each other.
    if (n == last_) return true;
    last_ = n;
    IndividualBuffer person;
    // True tells the sort to carry on: a person who cannot be read costs one line, not the list.
    if (!read_live(n, &person)) return true;
    AncestorLine line{};
    // The name comes from the sort record, which already holds it without the suffix.
    set_text(line.name, get_text(bytes, end_of_line_sort_layout::kListName,
                                 end_of_line_sort_layout::kListNameWidth));
    set_text(line.rin, rin_text(person.number));
    set_text(line.birth, birth_year(person.record));
    set_text(line.death, death_year(person.record));
    IndividualBuffer spouse;
    if (first_spouse(person, &spouse)) set_text(line.relative, list_name(spouse, 29));
    if (!pr_lines(1, &line, kAncestorLine)) return false;
    // The further lines fill only the spouse column; the zeroed rest prints blank, so they read as
    // a continuation of the person above.
    return later_spouses_each(person, [](const IndividualBuffer& other, const MarriageBuffer&) {
      AncestorLine more{};
      set_text(more.relative, list_name(other, 29));
      return pr_lines(1, &more, kAncestorLine);
    });
  }

 private:
  RecordNumber last_ = kNoRecord;
};

bool copy_record(const EndOfLineSortRecord& record, std::uint8_t* dest) {
  std::memcpy(dest, record.data(), record.size());
  return true;
}

// Limits the end-of-line people collected, not the ancestors visited on the way to them.
constexpr std::size_t kEndOfLineCapacity = 20480;

// report_start has to come first, as it closes the data files and sizes the page. The person is
// read before the page is begun because the subtitle needs the name.
void end_of_line_print(RecordNumber start) {
  if (!report_start()) return;
  IndividualBuffer person;
  if (!read_live(start, &person)) return;
  std::string subtitle = person_name(person, 40);
  // The character is taken as unsigned because std::toupper is undefined for negative values,
  // which a plain char above 127 may have.
  std::transform(subtitle.begin(), subtitle.end(), subtitle.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (!pr_begin()) return;
  if (!pr_start("END-OF-LINE INDIVIDUALS LIST FOR", subtitle, kAncestorHeading1, kAncestorHeading2,
                1, 1)) {
    return;
  }
  EndOfLineResult found;
  {
    ScopedDeletedCheckOff quiet;
    found = end_of_line_collect(start, kEndOfLineCapacity);
  }
  // The message does not end the report: the people collected up to the limit are still sorted and
  // printed.
  if (found.full) msg_show("Out of room on work space.");
  // Taken from the last collected to the first.
  std::size_t left = found.people.size();
  const SortInput input = [&](std::uint8_t* dest, std::uint32_t) {
    IndividualBuffer p;
    // The test for zero comes before the decrement, which would otherwise wrap the unsigned count
    // and index outside the vector.
    if (left == 0 || !read_live(found.people[--left], &p)) return false;
    return copy_record(end_of_line_sort_record(p), dest);
  };
  AncestorOutput out;
  if (sort_individuals(
          input, [&out](const std::uint8_t* r) { return out.next(r); }, &sort_compare_nocase,
          static_cast<std::uint32_t>(found.people.size()), end_of_line_sort_layout::kSize)) {
    (void)pr_finish(true);
  }
}

// ---- Possible duplicates ----

// Prints the groups of sound-alike names: nothing until a record's key equals the one before;
// then an empty line, the one before (once) and this one.
class DuplicateOutput {
 public:
  // With the sorted keys A, A, A, B the first A is only held. The second prints an empty line, the
  // first A and itself; the third prints just itself. B is held in turn and never printed unless
  // another B follows.
  bool next(const std::uint8_t* record) {
    std::span<const std::uint8_t> bytes(record, duplicate_sort_layout::kSize);
    // Only the 16 key bytes are compared, so people with different event years still fall into one
    // group.
    const bool same =
        have_previous_ &&
        sort_compare_nocase(previous_.data(), record,
                            static_cast<int>(duplicate_sort_layout::kNameKeyWidth)) == 0;
    if (!same) {
      std::copy(bytes.begin(), bytes.end(), previous_.begin());
      have_previous_ = true;
      previous_printed_ = false;
      return true;
    }
    if (!previous_printed_) {
      if (!pr_lines(1, &kEmpty, kEmptyLine)) return false;
      if (!print(previous_)) return false;
      previous_printed_ = true;
    }
    // The newest record becomes the one to compare with, while previous_printed_ stays true so
    // that the group gets no second empty line.
    std::copy(bytes.begin(), bytes.end(), previous_.begin());
    return print(previous_);
  }

 private:
  // A record with one empty text, since pr_lines prints only through a form and the blank line
  // needs one too.
  struct Empty {
    char text[1];
  };
  static constexpr Empty kEmpty{};
  static constexpr FormField kEmptyLine[] = {
      form_record_field(0, 0, kFieldText, 1, offsetof(Empty, text)),
      form_end(),
  };

  static bool print(const DuplicateSortRecord& record) {
    IndividualBuffer person;
    if (!read_live(get_u16le(record, duplicate_sort_layout::kRecordNumber), &person)) return true;
    IndividualBuffer unnumbered = person;
    unnumbered.number = kNoRecord;
    // The person keeps the real number, while the name is built from the unnumbered copy and so
    // has no suffix.
    return name_list_print(person, list_name(unnumbered, name_sort_layout::kListNameWidth));
  }

  DuplicateSortRecord previous_{};
  bool have_previous_ = false;
  bool previous_printed_ = false;
};

// ---- Family group index ----

struct IndexLine {
  char name[28];
  char rin[6];
  char birth[5];
  char parents[6];
  char own[6];
  char mark[2];
  char relative[28];
};

// The mark sits directly before the relative's name, as in "*Father". That name starts at column
// 53 and its 27 characters end at the page edge.
constexpr FormField kIndexLine[] = {
    form_text_member<&IndexLine::name>(0, 0),      form_text_member<&IndexLine::rin>(0, 28),
    form_text_member<&IndexLine::birth>(0, 34),    form_text_member<&IndexLine::parents>(0, 40),
    form_text_member<&IndexLine::own>(0, 46),      form_text_member<&IndexLine::mark>(0, 52),
    form_text_member<&IndexLine::relative>(0, 53), form_end(),
};

class IndexOutput {
 public:
  explicit IndexOutput(bool page_per_letter) : page_per_letter_(page_per_letter) {}

  bool next(const std::uint8_t* record) {
    std::span<const std::uint8_t> bytes(record, name_sort_layout::kSize);
    IndividualBuffer person;
    if (!read_live(get_u16le(bytes, name_sort_layout::kRecordNumber), &person)) return true;
    const std::string name =
        get_text(bytes, name_sort_layout::kListName, name_sort_layout::kListNameWidth);
    // Upper case makes "de" and "Dean" share a page, in line with a sort that ignores case. People
    // without a name share the value 0.
    const int letter = name.empty() ? 0 : std::toupper(static_cast<unsigned char>(name[0]));
    // printed_ keeps the first person from closing a page that has no lines yet.
    if (page_per_letter_ && printed_ && letter != last_letter_) {
      // The false marks a page change within the list; the handler makes the closing call with
      // true after the sort.
      if (!pr_finish(false)) return false;
      pr_header(1);
    }
    printed_ = true;
    last_letter_ = letter;
    IndexLine line{};
    set_text(line.name, name);
    set_text(line.rin, rin_text(person.number));
    set_text(line.birth, birth_year(person.record));
    set_text(line.parents, mrin_text(person.record.parents_marriage()));
    set_text(line.own, mrin_text(person.record.own_marriage()));
    const Relative relative = relative_of(person);
    if (relative.person.number != kNoRecord) {
      line.mark[0] = relative.mark;
      set_text(line.relative, list_name(relative.person, 27));
    }
    if (!pr_lines(1, &line, kIndexLine)) return false;
    // The main line carries the person's own_marriage; each later spouse gets a line with the MRIN
    // of that marriage, so every family group record can be found.
    return later_spouses_each(person,
                              [](const IndividualBuffer& spouse, const MarriageBuffer& marriage) {
                                IndexLine more{};
                                set_text(more.own, mrin_text(marriage.number));
                                set_text(more.relative, list_name(spouse, 27));
                                return pr_lines(1, &more, kIndexLine);
                              });
  }

 private:
  bool page_per_letter_;
  bool printed_ = false;
  int last_letter_ = 0;
};

}  // namespace

// ---- Sort records ----

EndOfLineSortRecord end_of_line_sort_record(const IndividualBuffer& person) {
  // The name goes in without its suffix, which keeps the RIN or ID out of the sort order and the
  // printed name. The record number is still taken from the original.
  IndividualBuffer unnumbered = person;
  unnumbered.number = kNoRecord;
  EndOfLineSortRecord record{};
  put_text(record, end_of_line_sort_layout::kListName, end_of_line_sort_layout::kListNameWidth,
           list_name(unnumbered, end_of_line_sort_layout::kListNameWidth));
  put_u16le(record, end_of_line_sort_layout::kRecordNumber, person.number);
  return record;
}

// Smith with the given name John gives "S530J500" followed by eight zero bytes. The surname and at
// most three given names make four codes of 4 bytes, which exactly fill the 16-byte key.
DuplicateSortRecord duplicate_sort_record(const IndividualBuffer& person) {
  DuplicateSortRecord record{};
  const IndividualRecord& r = person.record;
  std::size_t at = duplicate_sort_layout::kNameKey;
  const auto put_code = [&](std::string_view code) {
    put_text(record, at, 4, code);
    at += 4;
  };
  put_code(r.surname() != kNoRecord ? soundex_code(name_text(r.surname())) : "0000");
  // A missing given name leaves no gap, so John as the second name alone gives the same key as
  // John as the first.
  for (const std::uint16_t given : {r.given1(), r.given2(), r.given3()}) {
    if (given != kNoRecord) put_code(soundex_code(name_text(given)));
  }
  put_u16le(record, duplicate_sort_layout::kYear, birth_year_number(r));
  put_u16le(record, duplicate_sort_layout::kRecordNumber, person.number);
  return record;
}

int duplicate_sort_compare(const std::uint8_t* a, const std::uint8_t* b, int) {
  const int key = sort_compare_nocase(a, b, static_cast<int>(duplicate_sort_layout::kNameKeyWidth));
  if (key != 0) return key;
  std::span<const std::uint8_t> x(a, duplicate_sort_layout::kSize);
  std::span<const std::uint8_t> y(b, duplicate_sort_layout::kSize);
  // Year and number are compared as values, not bytes. They are stored low byte first, so a byte
  // comparison would put 256 (00 01) before 1 (01 00).
  for (const std::size_t field :
       {duplicate_sort_layout::kYear, duplicate_sort_layout::kRecordNumber}) {
    const int u = get_u16le(x, field);
    const int v = get_u16le(y, field);
    if (u != v) return u < v ? -1 : 1;
  }
  return 0;
}

EndOfLineResult end_of_line_collect(RecordNumber start, std::size_t capacity) {
  EndOfLineResult result;
  // Depth first, the father's line before the mother's. A person met again (pedigree collapse,
  // or a loop in damaged data) is not walked twice: the list prints each person once anyway.
  std::vector<RecordNumber> stack{start};
  std::unordered_set<RecordNumber> seen;
  while (!stack.empty()) {
    const RecordNumber n = stack.back();
    stack.pop_back();
    // Skips a parent who is not recorded as well as a person already walked.
    if (n == kNoRecord || !seen.insert(n).second) continue;
    IndividualBuffer person;
    // Hands back what was found so far with full still false, so the caller cannot tell this from
    // a complete walk.
    if (!indiv_read(person, n)) return result;
    const RecordNumber parents = person.record.parents_marriage();
    // Only a missing parents' marriage makes a person end-of-line. One whose parents' marriage
    // names neither partner is not listed.
    if (parents == kNoRecord) {
      // Tested before adding, so exactly `capacity` people is not yet full; the flag is set when
      // one more turns up.
      if (result.people.size() >= capacity) {
        result.full = true;
        return result;
      }
      result.people.push_back(n);
      continue;
    }
    MarriageBuffer family;
    if (!marr_read(family, parents)) return result;
    // The wife goes on first so that the husband comes off first. If person 1 has father 2 and
    // mother 3, both without parents, the result is 2, 3.
    stack.push_back(family.record.wife());
    stack.push_back(family.record.husband());
  }
  return result;
}

// ---- The menu handlers ----

void list_individuals_with_notes() {
  const std::uint32_t count = count_individuals();
  if (count == 0) return;
  if (!list_begin("INDIVIDUALS WITH NOTES",
                  "                                                            Birth",
                  "RIN   Name                                                  Date")) {
    return;
  }
  {
    ScopedDeletedCheckOff quiet;
    for (std::uint32_t n = 1; n <= count; ++n) {
      IndividualBuffer person;
      if (!read_live(static_cast<RecordNumber>(n), &person)) continue;
      // Zero means that the person has no notes record.
      if (person.record.notes_record() == 0) continue;
      NotesLine line{};
      set_text(line.rin, rin_text(person.number));
      set_text(line.name, plain_name(person, 50));
      set_text(line.birth, date_column(event_date_bytes(person.record.birth()), 16));
      if (!pr_lines(1, &line, kNotesLine)) return;
    }
  }
  (void)pr_finish(true);
}

void list_end_of_line() {
  // After each list, printed or given up, the user is asked for another person; only an empty
  // choice leaves the loop.
  for (;;) {
    const RecordNumber start =
        identify_choice(kProductTitle, "END-OF-LINE INDIVIDUALS LIST", 31, "");
    if (start == kNoRecord) return;
    end_of_line_print(start);
  }
}

void list_without_parents() {
  const std::uint32_t count = count_individuals();
  if (count == 0) return;
  if (!list_begin("INDIVIDUALS WITHOUT RECORDED PARENTS", kAncestorHeading1, kAncestorHeading2)) {
    return;
  }
  AncestorOutput out;
  const SortInput input =
      each_individual(count, [](const IndividualBuffer& person, std::uint8_t* dest) {
        // False leaves the person out of the sort. The count given to the sort still covers the
        // whole file, as the input needs one call per record number.
        if (person.record.parents_marriage() != kNoRecord) return false;
        return copy_record(end_of_line_sort_record(person), dest);
      });
  if (sort_individuals(
          input, [&out](const std::uint8_t* r) { return out.next(r); }, &sort_compare_nocase, count,
          end_of_line_sort_layout::kSize)) {
    (void)pr_finish(true);
  }
}

void list_duplicates() {
  const std::uint32_t count = count_individuals();
  if (count == 0) return;
  if (!list_begin("POSSIBLE DUPLICATE INDIVIDUALS",
                  "                                  Br/Ch Dt/Bu Parent",
                  "Name                        RIN   Year  Year  MRIN   Spouse or *Father Name")) {
    return;
  }
  // Declared here because the callback holds it by reference and its memory of the previous record
  // has to last for the whole sort.
  DuplicateOutput out;
  const SortInput input =
      each_individual(count, [](const IndividualBuffer& person, std::uint8_t* dest) {
        const DuplicateSortRecord record = duplicate_sort_record(person);
        std::memcpy(dest, record.data(), record.size());
        return true;
      });
  // This order must agree with DuplicateOutput: it puts equal name keys side by side, and the year
  // and record number only order the people within a group.
  if (sort_individuals(
          input, [&out](const std::uint8_t* r) { return out.next(r); }, &duplicate_sort_compare,
          count, duplicate_sort_layout::kSize)) {
    (void)pr_finish(true);
  }
}

void list_family_group_index() {
  // Asked before the count is looked at, so the question appears even when there are no
  // individuals and nothing is printed.
  const bool page_per_letter =
      ask_yes_no("Would you like to start a new page for each letter of the alphabet?");
  const std::uint32_t count = count_individuals();
  if (count == 0) return;
  if (!list_begin("FAMILY GROUP INDEX", "                                  Br/Ch Parnt Indiv",
                  "Name                        RIN   Year  MRIN  MRIN   Spouse or *Father Name")) {
    return;
  }
  IndexOutput out(page_per_letter);
  const SortInput input =
      each_individual(count, [](const IndividualBuffer& person, std::uint8_t* dest) {
        // Sorting by name brings people with the same first letter together, which the page change
        // in IndexOutput depends on.
        const NameSortRecord record = name_sort_record(person);
        std::memcpy(dest, record.data(), record.size());
        return true;
      });
  if (sort_individuals(
          input, [&out](const std::uint8_t* r) { return out.next(r); }, &sort_compare_nocase, count,
          name_sort_layout::kSize)) {
    (void)pr_finish(true);
  }
}
