/*
 * Turns the records of a data set into interchange text held in one string. A first pass over the
 * data files picks the live individuals in the number range and the marriages that touch one of
 * them; then the people are written, and after them the marriages kept in memory. The two sets of
 * record numbers decide which links go out: a pointer is written just when its target is in its
 * set. Stored texts pass through utf8 and dates through date_text on their way to the Writer. The
 * data directory must be set and both files opened before the first read.
 */
#include "exchange/tavrin_export.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

#include "base/format.h"
#include "maintain/family_walk.h"
#include "notes/note_store.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "store/data_check.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_file.h"
#include "values/date.h"

#ifndef QLN_VERSION
// A build may define this itself; the value goes out in the header's SOUR line.
#define QLN_VERSION "2.1"
#endif

namespace {

// A value longer than this goes on in CONT lines.
constexpr std::size_t kValueLimit = 248;

// The cast keeps bytes above 127 from turning negative. One stored byte can become several bytes,
// so lengths before and after differ.
std::string utf8(std::string_view stored) {
  std::string out;
  for (const char c : stored) out += cp437_utf8(static_cast<std::uint8_t>(c));
  return out;
}

// Blanks that pad a date's columns become one between words.
std::string squeezed(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // An empty result counts as ending in a blank, which drops leading blanks too: "  12 JAN  1850
    // " becomes "12 JAN 1850".
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

class Writer {
 public:
  // The identifier goes between level and tag, so line(0, "INDI", {}, "I3") gives "0 @I3@ INDI".
  // Without a value no blank follows the tag.
  void line(int level, std::string_view tag, std::string_view value = {},
            std::string_view xref = {}) {
    out_ += std::to_string(level);
    out_ += ' ';
    if (!xref.empty()) {
      out_ += '@';
      out_ += xref;
      out_ += "@ ";
    }
    out_ += tag;
    std::string_view rest = value;
    const std::string_view first = rest.substr(0, kValueLimit);
    rest.remove_prefix(first.size());
    if (!first.empty()) {
      out_ += ' ';
      out_ += first;
    }
    out_ += "\r\n";
    while (!rest.empty()) {
      const std::string_view more = rest.substr(0, kValueLimit);
      rest.remove_prefix(more.size());
      out_ += std::to_string(level + 1);
      out_ += " CONT ";
      out_ += more;
      out_ += "\r\n";
    }
  }
  // Handed out by reference so that the finished text can be moved to the caller instead of
  // copied.
  std::string& text() { return out_; }

 private:
  std::string out_;
};

// A result of blanks alone comes back empty, which event and ordinance take as "no date".
std::string date_text(std::span<const std::uint8_t> bytes, bool with_alt) {
  return squeezed(date_format(bytes, 40, with_alt));
}

// Levels keep their positions, since the import tells them apart by counting commas. With the
// second level unset the text is "Boston, , Massachusetts"; unset levels at the end are dropped,
// and four unset ones give an empty text.
std::string place_of(const EventData& e) {
  std::array<std::string, 4> levels;
  std::size_t last = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    levels[i] = e.place[i] != 0 ? utf8(name_text(e.place[i])) : std::string();
    if (!levels[i].empty()) last = i + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < last; ++i) {
    if (i > 0) out += ", ";
    out += levels[i];
  }
  return out;
}

void event(Writer& w, const char* tag, const EventData& e) {
  // The record keeps the alternative year offset apart from the three date bytes; the formatter
  // wants the four together.
  const std::array<std::uint8_t, 4> bytes = {e.date[0], e.date[1], e.date[2], e.alt_year_offset};
  const std::string date = date_text(bytes, true);
  const std::string place = place_of(e);
  // An event with neither date nor place leaves no line, not even its tag.
  if (date.empty() && place.empty()) return;
  w.line(1, tag);
  if (!date.empty()) w.line(2, "DATE", date);
  if (!place.empty()) w.line(2, "PLAC", place);
}

// Works as event does, but these dates have three bytes and no alternative year, and a temple
// stands where the place would.
void ordinance(Writer& w, const char* tag, const OrdinanceData& o) {
  const std::string date = date_text(o.date, false);
  const std::string temple = o.temple != 0 ? utf8(name_text(o.temple)) : std::string();
  if (date.empty() && temple.empty()) return;
  w.line(1, tag);
  if (!date.empty()) w.line(2, "DATE", date);
  if (!temple.empty()) w.line(2, "TEMP", temple);
}

// An identifier: the letter and the number.
std::string ref_of(char letter, std::uint32_t number) {
  std::string ref(1, letter);
  ref += std::to_string(number);
  return ref;
}
// The line that opens a record and the pointers to it both come from here, so they agree letter
// for letter.
std::string person_ref(RecordNumber n) { return ref_of('I', rin_of(n)); }
std::string family_ref(RecordNumber n) { return ref_of('F', mrin_of(n)); }
std::string pointer(const std::string& ref) {
  std::string p(1, '@');
  p += ref;
  p += '@';
  return p;
}

// Unset given names are skipped without leaving a double blank. The slashes mark the surname even
// when one part is missing: a surname alone gives "/Smith/", a given name alone "John //", and
// neither gives an empty text.
std::string name_line(const IndividualRecord& r) {
  std::string given;
  for (const std::uint16_t g : {r.given1(), r.given2(), r.given3()}) {
    if (g == 0) continue;
    if (!given.empty()) given += " ";
    given += utf8(name_text(g));
  }
  const std::string surname = r.surname() != 0 ? utf8(name_text(r.surname())) : std::string();
  if (given.empty() && surname.empty()) return {};
  return given.empty() ? "/" + surname + "/" : given + " /" + surname + "/";
}

std::string id_of(const IndividualRecord& r) {
  const auto id = r.bytes().subspan(indiv_layout::kIdNumber, indiv_layout::kIdNumberWidth);
  // A first byte below the blank, a zero for instance, means that no identifier is stored.
  // Otherwise the text runs to the first zero byte or fills the whole field.
  if (id[0] < ' ') return {};
  std::string text(id.begin(), std::find(id.begin(), id.end(), std::uint8_t{0}));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return utf8(text);
}

}  // namespace

bool tavrin_export(const std::string& dir, const TavrinExportOptions& options, std::string* out,
                   TavrinExportSummary* summary, std::vector<std::string>* problems) {
  *summary = {};
  if (!options.force) {
    const DataCheckReport check = data_check(dir);
    if (!check.sound()) {
      problems->push_back("the data set is damaged (--force exports it anyway):");
      problems->insert(problems->end(), check.problems.begin(), check.problems.end());
      // The report can be unsound without listing a problem; the caller still gets a reason.
      if (check.problems.empty()) problems->push_back("a data file cannot be read");
      return false;
    }
  }
  usetdir(dir.empty() || dir.back() == '/' ? dir : dir + "/");
  start_numbers_load();
  if (!indiv_open(false) || !marr_open(false)) {
    problems->push_back("the data files cannot be opened");
    return false;
  }
  ScopedDeletedCheckOff quiet;
  // Record numbers start at 1 and ubeof is one past the last, so a value of 10 means records 1 to
  // 9.
  const std::uint32_t people = ubeof(data_files.indiv) - 1;
  const std::uint32_t marriages = ubeof(data_files.marr) - 1;
  const std::uint32_t from = options.from_rin;
  const std::uint32_t to = options.to_rin == 0 ? 0xFFFFFFFFu : options.to_rin;

  // Who is exported: the live individuals in the range, and every marriage one of them is in.
  std::unordered_set<RecordNumber> persons;
  for (std::uint32_t n = 1; n <= people; ++n) {
    IndividualBuffer p;
    // Records that cannot be read or are deleted are passed over without a message.
    if (!indiv_read(p, static_cast<RecordNumber>(n)) || p.record.deleted()) continue;
    const std::uint32_t rin = rin_of(p.number);
    if (rin >= from && rin <= to) persons.insert(p.number);
  }
  std::vector<MarriageBuffer> families;
  std::unordered_set<RecordNumber> family_set;
  for (std::uint32_t n = 1; n <= marriages; ++n) {
    MarriageBuffer m;
    if (!marr_read(m, static_cast<RecordNumber>(n)) || m.record.deleted()) continue;
    // One exported spouse or child is enough to take the marriage in. The visitor below returns
    // false at the first match, as further children cannot change the answer.
    bool member = persons.contains(m.record.husband()) || persons.contains(m.record.wife());
    (void)walk_children(m.record.youngest_child(), [&](const IndividualBuffer& c) {
      member = member || persons.contains(c.number);
      return !member;
    });
    if (!member) continue;
    // The whole buffer is kept, so the family pass needs no second read.
    families.push_back(m);
    family_set.insert(m.number);
  }

  Writer w;
  const CalendarDate d = today();
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // A date from the options is written as it stands. For today's date the clamp holds the index
  // within the twelve month names.
  const std::string date =
      !options.date.empty()
          ? options.date
          : str_printf("%d %s %d", d.day, kMonths[std::clamp(d.month, 1, 12) - 1], d.year);
  w.line(0, "HEAD");
  w.line(1, "SOUR", std::string("QLN ") + QLN_VERSION);
  w.line(1, "DATE", date);
  w.line(1, "CHAR", "UTF-8");

  for (std::uint32_t n = 1; n <= people; ++n) {
    if (!persons.contains(static_cast<RecordNumber>(n))) continue;
    IndividualBuffer p;
    if (!indiv_read(p, static_cast<RecordNumber>(n))) continue;
    const IndividualRecord& r = p.record;
    ++summary->people;
    w.line(0, "INDI", {}, person_ref(p.number));
    if (const std::string name = name_line(r); !name.empty()) w.line(1, "NAME", name);
    if (r.title() != 0) w.line(1, "TITL", utf8(name_text(r.title())));
    if (r.sex() == 'M' || r.sex() == 'F') w.line(1, "SEX", std::string(1, r.sex()));
    if (const std::string id = id_of(r); !id.empty()) w.line(1, "REFN", id);
    event(w, "BIRT", r.birth());
    event(w, "CHR", r.christening());
    event(w, "DEAT", r.death());
    event(w, "BURI", r.burial());
    ordinance(w, "BAPL", r.baptism());
    ordinance(w, "ENDL", r.endowment());
    ordinance(w, "SLGC", r.sealed_to_parents());
    // Checked against the set, so that no pointer names a family without a FAM record.
    if (family_set.contains(r.parents_marriage())) {
      w.line(1, "FAMC", pointer(family_ref(r.parents_marriage())));
    }
    if (r.own_marriage() != kNoRecord) {
      (void)walk_marriages(p.number, r.own_marriage(), [&](const MarriageBuffer& m) {
        // These lines follow the order of the walk, and the import takes their order as the order
        // of the marriages.
        if (family_set.contains(m.number)) w.line(1, "FAMS", pointer(family_ref(m.number)));
        return true;
      });
    }
    std::vector<NoteLine> lines;
    if (notes_load(r, &lines, true) && !lines.empty()) {
      // Counts individuals with notes, not note lines.
      ++summary->notes;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) {
          w.line(1, "NOTE", utf8(lines[i].text));
          continue;
        }
        // The empty CONT stands for the paragraph mark; the import turns it back into the flag.
        // The first line needs none, as a note begins a paragraph anyway.
        if (lines[i].paragraph) w.line(2, "CONT");
        w.line(2, "CONT", utf8(lines[i].text));
      }
    }
  }

  for (const MarriageBuffer& m : families) {
    const MarriageRecord& r = m.record;
    ++summary->families;
    w.line(0, "FAM", {}, family_ref(m.number));
    // A marriage may be here because of one member only; relatives outside the range are left
    // without a pointer.
    if (persons.contains(r.husband())) w.line(1, "HUSB", pointer(person_ref(r.husband())));
    if (persons.contains(r.wife())) w.line(1, "WIFE", pointer(person_ref(r.wife())));
    std::vector<RecordNumber> children;
    (void)walk_children(r.youngest_child(), [&](const IndividualBuffer& c) {
      children.push_back(c.number);
      return true;
    });
    // The chain runs from the youngest child to the oldest, while the file lists the oldest first.
    // The import relies on that order when it rebuilds the chain.
    std::reverse(children.begin(), children.end());
    for (const RecordNumber c : children) {
      if (persons.contains(c)) w.line(1, "CHIL", pointer(person_ref(c)));
    }
    event(w, "MARR", r.marriage());
    ordinance(w, "SLGS", r.sealing());
    if (r.divorced() == 'Y') w.line(1, "DIV", "Y");
  }
  w.line(0, "TRLR");
  data_close_all();
  notes_close();
  *out = std::move(w.text());
  return true;
}
