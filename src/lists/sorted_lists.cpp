#include "lists/sorted_lists.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/bytes.h"
#include "base/config_block.h"
#include "base/format.h"
#include "console/field_format.h"
#include "console/form.h"
#include "console/menu.h"
#include "console/screen.h"
#include "lists/list_lines.h"
#include "lists/report_start.h"
#include "maintain/family_walk.h"
#include "maintain/identify.h"
#include "print/page_control.h"
#include "store/name_dictionary.h"
#include "store/record_file.h"
#include "store/sort_engine.h"
#include "store/title_file.h"
#include "values/date.h"

namespace {

// ---- Starting numbers ----

struct StartQuestion {
  const char* prompt;
  int column;
  KeyCode (*entry)(long* value, int width);
  const char* range_text;
  std::uint32_t (*shown)(RecordNumber n);  // rin_of or mrin_of
};

const StartQuestion kRinStart = {
    .prompt = "Which RIN do you want to start with? (Default is first record)",
    .column = 64,
    .entry = &rin_entry,
    .range_text = "RIN's must be between %ld and %ld.",
    .shown = &rin_of,
};
const StartQuestion kMrinStart = {
    .prompt = "Which MRIN do you want to start with? (Default is first record)",
    .column = 65,
    .entry = &mrin_entry,
    .range_text = "MRIN's must be between %ld and %ld.",
    .shown = &mrin_of,
};

// The record number the list starts at (an empty answer, or a number below the disk's first
// one, starts at record 1), or kNoRecord after the range message.
RecordNumber ask_start(const StartQuestion& q, std::uint32_t count) {
  msg_show(q.prompt);
  scr_goto(msg_row(), q.column);
  long record = 0;
  (void)q.entry(&record, 5);
  msg_clear();
  if (record == 0) record = 1;
  if (record > static_cast<long>(count)) {
    attr_normal();
    scr_goto(20, 0);
    scr_printf(q.range_text, static_cast<long>(q.shown(1)),
               static_cast<long>(q.shown(static_cast<RecordNumber>(count))));
    msg_wait("");
    return kNoRecord;
  }
  return static_cast<RecordNumber>(record);
}

// ---- RIN list ----

struct RinLine {
  char rin[6];
  char name[30];
  char birth[5];
  char death[5];
  char mark[2];
  char relative[31];
};

constexpr FormField kRinLine[] = {
    form_text_member<&RinLine::rin>(0, 0),
    form_text_member<&RinLine::name>(0, 7),
    form_text_member<&RinLine::birth>(0, 36),
    form_text_member<&RinLine::death>(0, 42),
    form_text_member<&RinLine::mark>(0, 48),
    form_text_member<&RinLine::relative>(0, 49),
    form_end(),
};

bool rin_list_person(const IndividualBuffer& person) {
  RinLine line{};
  set_text(line.rin, rin_text(person.number));
  set_text(line.name, person_name(person, column_width(line.name)));
  birth_year_into(person.record, line.birth);
  death_year_into(person.record, line.death);
  return print_with_spouses(person, line, kRinLine, &person_name, column_width(line.relative));
}

// ---- MRIN list ----

struct MrinLine {
  char mrin[6];
  char mark[2];
  char husband[28];
  char wife[29];
  char date[17];
};

constexpr FormField kMrinLine[] = {
    form_text_member<&MrinLine::mrin>(0, 0),    form_text_member<&MrinLine::mark>(0, 6),
    form_text_member<&MrinLine::husband>(0, 7), form_text_member<&MrinLine::wife>(0, 35),
    form_text_member<&MrinLine::date>(0, 64),   form_end(),
};

// The marriage date in 16 columns, "(div)" after it when divorced.
std::string marriage_date_text(const MarriageRecord& m) {
  constexpr int kWidth = 16;
  constexpr std::string_view kDivorced = "(div)";
  const auto date = event_date_bytes(m.marriage());
  if (m.divorced() != 'Y') return date_column(date, kWidth);
  const int width = kWidth - static_cast<int>(kDivorced.size());
  std::string text = date_column(date, width);
  text.resize(std::min(text.size(), static_cast<std::size_t>(width)));
  return text + std::string(kDivorced);
}

bool mrin_list_family(const MarriageBuffer& family) {
  const MarriageRecord& m = family.record;
  MrinLine line{};
  set_text(line.mrin, mrin_text(family.number));
  IndividualBuffer person;
  if (m.husband() != kNoRecord) {
    if (read_live(m.husband(), &person)) {
      line.mark[0] = ' ';
      set_text(line.husband, person_name(person, column_width(line.husband)));
    }
  } else if (oldest_child(m, &person)) {
    line.mark[0] = '*';
    set_text(line.husband, person_name(person, column_width(line.husband)));
  }
  if (read_live(m.wife(), &person))
    set_text(line.wife, person_name(person, column_width(line.wife)));
  set_text(line.date, marriage_date_text(m));
  return pr_lines(1, &line, kMrinLine);
}

// ---- Name list ----

struct NameLine {
  char name[28];
  char rin[6];
  char birth[5];
  char death[5];
  char parents[6];
  char mark[2];
  char relative[28];
};

constexpr FormField kNameLine[] = {
    form_text_member<&NameLine::name>(0, 0),      form_text_member<&NameLine::rin>(0, 28),
    form_text_member<&NameLine::birth>(0, 34),    form_text_member<&NameLine::death>(0, 40),
    form_text_member<&NameLine::parents>(0, 46),  form_text_member<&NameLine::mark>(0, 52),
    form_text_member<&NameLine::relative>(0, 53), form_end(),
};

bool name_list_output(const std::uint8_t* record, const ListPeople& people) {
  std::span<const std::uint8_t> bytes(record, name_sort_layout::kSize);
  const RecordNumber n = get_u16le(bytes, name_sort_layout::kRecordNumber);
  // The key's text: up to its terminator, or the whole field.
  const auto* name = reinterpret_cast<const char*>(record + name_sort_layout::kListName);
  const auto* end =
      static_cast<const char*>(std::memchr(name, 0, name_sort_layout::kListNameWidth));
  const std::string_view key(name, end != nullptr ? static_cast<std::size_t>(end - name)
                                                  : name_sort_layout::kListNameWidth);
  if (const IndividualBuffer* person = people.person(n)) {
    return person->record.deleted() || name_list_print(*person, key, &people);
  }
  IndividualBuffer person;
  if (!indiv_read(person, n) || person.record.deleted()) return true;
  return name_list_print(person, key, &people);
}

}  // namespace

bool name_list_print(const IndividualBuffer& person, std::string_view name,
                     const ListPeople* people) {
  NameLine line{};
  set_text(line.name, name);
  rin_text_into(person.number, line.rin);
  birth_year_into(person.record, line.birth);
  death_year_into(person.record, line.death);
  mrin_text_into(person.record.parents_marriage(), line.parents);
  // The relatives from the run's tables when they can tell them, else from the walks.
  ListPeople::LineRelatives found;
  if (people != nullptr && people->line_relatives(person, &found)) {
    const int width = column_width(line.relative);
    if (found.relative != kNoRecord) {
      line.mark[0] = found.mark;
      set_text(line.relative, people->relative_name(found.relative, width));
    }
    if (!pr_lines(1, &line, kNameLine)) return false;
    for (int i = 0; i < found.later_count; ++i) {
      NameLine later{};
      set_text(later.relative,
               people->relative_name(found.later[static_cast<std::size_t>(i)], width));
      if (!pr_lines(1, &later, kNameLine)) return false;
    }
    return true;
  }
  ListNameText held;
  return print_with_spouses(
      person, line, kNameLine,
      [people, &held](const IndividualBuffer& p, int width) -> std::string_view {
        if (people != nullptr) return people->relative_name(p, width);
        held = list_name_text(p.record, p.number, width);
        return held.view();
      },
      column_width(line.relative), people);
}

namespace {

// ---- Place list ----

struct PlaceHeading {
  char place[place_sort_layout::kPlaceWidth + 1];
};

constexpr FormField kPlaceHeading[] = {
    form_text_member<&PlaceHeading::place>(1, 0),
    form_end(),
};

struct PlaceLine {
  char event[5];
  char date[18];
  char rin[6];
  char name[place_sort_layout::kListNameWidth + 1];
};

constexpr FormField kPlaceLine[] = {
    form_text_member<&PlaceLine::event>(0, 5),
    form_text_member<&PlaceLine::date>(0, 10),
    form_text_member<&PlaceLine::rin>(0, 27),
    form_text_member<&PlaceLine::name>(0, 33),
    form_end(),
};

// The four events in the order the place list produces them.
struct PlaceEvent {
  char letter;
  const char* abbreviation;
  std::size_t offset;  // of its EventData in the individual record
};
constexpr PlaceEvent kPlaceEvents[] = {
    {'B', "Bir", indiv_layout::kBirth},
    {'C', "Chr", indiv_layout::kChristening},
    {'D', "Dea", indiv_layout::kDeath},
    {'U', "Bur", indiv_layout::kBurial},
};
constexpr std::size_t kPlaceEventCount = std::size(kPlaceEvents);

const PlaceEvent* place_event_of(char letter) {
  for (const PlaceEvent& e : kPlaceEvents) {
    if (e.letter == letter) return &e;
  }
  return nullptr;
}

using PlaceField = std::array<std::uint8_t, place_sort_layout::kPlaceWidth>;
using PlaceNameField = std::array<std::uint8_t, place_sort_layout::kListNameWidth>;

// The event's bytes in the individual record.
std::span<const std::uint8_t> event_bytes(const IndividualRecord& r, const PlaceEvent& e) {
  return r.bytes().subspan(e.offset, event_layout::kSize);
}

// The four place numbers of an event's bytes as one word: 0 when it has none.
std::uint64_t place_numbers(std::span<const std::uint8_t> event) {
  static_assert(kNoRecord == 0 && event_layout::kPlace + 8 == event_layout::kSize);
  return get_u64le(event, event_layout::kPlace);
}

// The place field of an event that has a place number: its place text without leading commas
// (a missing town leaves them), cut to the field and padded with zero bytes. False when that
// text is empty. *read is false when a level's text could not be read (that has been shown).
bool place_field_of(const EventData& event, PlaceField* field, bool* read) {
  std::string place;
  *read = place_text_read(event, place_sort_layout::kPlaceWidth, &place);
  place.erase(0, place.find_first_not_of(','));
  if (place.empty()) return false;
  put_text(*field, 0, field->size(), place);
  return true;
}

// Writes all of a place sort record to dest; `event` is the event's bytes.
void put_place_record(std::uint8_t* dest, const PlaceField& place, const PlaceNameField& name,
                      char letter, RecordNumber number, std::span<const std::uint8_t> event) {
  namespace psl = place_sort_layout;
  std::span<std::uint8_t> record(dest, psl::kSize);
  std::copy(place.begin(), place.end(), record.begin() + psl::kPlace);
  std::copy(name.begin(), name.end(), record.begin() + psl::kListName);
  record[psl::kEvent] = static_cast<std::uint8_t>(letter);
  put_u16le(record, psl::kRecordNumber, number);
  // The date as stored: the packed date and the second-year offset after it.
  static_assert(event_layout::kDate == 0 && event_layout::kAltYearOffset == 3 &&
                psl::kDateWidth == 4);
  std::copy_n(event.begin(), psl::kDateWidth, record.begin() + psl::kDate);
}

// The input side of the place list. Its first call reads every individual and notes each event
// with a place; the calls then hand out the records grouped by place, the places in their
// order, each place's records in record order. Sorted, they come out as records given in
// record order would (equal records keep record order), and the sort is quicker: the records
// of a place lie together in the work block.
//
// The individuals are read in runs of consecutive records, each run in one read; a run that
// cannot be read so is read record by record, where a failure is shown and that individual
// passed over. Each place (its four level numbers) is composed once: the places already met are
// kept for the rest of the input, except one whose texts could not all be read, which is
// composed again (and its failure shown again) each time it comes.
class PlaceInput {
 public:
  explicit PlaceInput(std::uint32_t count) : count_(count) {}

  bool next(std::uint8_t* dest) {
    if (!gathered_) gather();
    if (handed_ == order_.size()) return false;
    const Event& e = events_[order_[handed_++]];
    put_place_record(dest, places_[e.place], names_[e.name], e.letter, e.number, e.date);
    return true;
  }

 private:
  static constexpr std::uint32_t kRun = 160;
  static constexpr std::size_t kSize = indiv_layout::kSize;

  // An event with a place text.
  struct Event {
    std::uint32_t place;  // in places_
    std::uint32_t name;   // in names_
    RecordNumber number;
    char letter;
    std::array<std::uint8_t, event_layout::kAltYearOffset + 1> date;  // with the second year
  };

  void gather() {
    gathered_ = true;
    IndividualBuffer person;
    for (std::uint32_t n = 1; n <= count_; ++n) {
      if (!read_person(static_cast<RecordNumber>(n), &person) || person.record.deleted()) continue;
      names_.emplace_back();
      put_text(names_.back(), 0, names_.back().size(),
               list_name(person, place_sort_layout::kListNameWidth));
      for (const PlaceEvent& e : kPlaceEvents) {
        const auto event = event_bytes(person.record, e);
        const std::uint32_t place = place_of(event);
        if (place == kNoPlace) continue;
        Event& noted = events_.emplace_back();
        noted.place = place;
        noted.name = static_cast<std::uint32_t>(names_.size() - 1);
        noted.number = person.number;
        noted.letter = e.letter;
        std::copy_n(event.begin(), noted.date.size(), noted.date.begin());
      }
    }
    order_by_place();
  }

  // order_ gets the events grouped by place in the places' byte order, each group in the order
  // of events_.
  void order_by_place() {
    std::vector<std::uint32_t> by_text(places_.size());
    for (std::uint32_t p = 0; p < by_text.size(); ++p) by_text[p] = p;
    std::sort(by_text.begin(), by_text.end(), [this](std::uint32_t a, std::uint32_t b) {
      return places_[a] < places_[b];  // the fields' bytes, as the sort compares them
    });
    // The first position of each place's group, by counting.
    std::vector<std::uint32_t> start(places_.size() + 1, 0);
    for (const Event& e : events_) ++start[e.place + 1];
    std::vector<std::uint32_t> at(places_.size());
    std::uint32_t next = 0;
    for (std::uint32_t p : by_text) {
      at[p] = next;
      next += start[p + 1];
    }
    order_.resize(events_.size());
    for (std::uint32_t k = 0; k < events_.size(); ++k) order_[at[events_[k].place]++] = k;
  }

  bool read_person(RecordNumber n, IndividualBuffer* person) {
    if (n >= run_first_ + run_count_) {
      // A file not open yet is opened by reading one record the plain way (which shows why
      // it cannot be); the runs start after it.
      if (data_files.indiv == kNoSlot) return indiv_read(*person, n);
      run_first_ = n;
      run_count_ = std::min<std::uint32_t>(kRun, count_ - n + 1);
      run_read_ = ubread_many_quiet(data_files.indiv,
                                    std::span<std::uint8_t>(run_).first(run_count_ * kSize), n);
    }
    if (!run_read_) return indiv_read(*person, n);
    std::copy_n(run_.begin() + static_cast<std::ptrdiff_t>((n - run_first_) * kSize), kSize,
                person->record.bytes().begin());
    person->number = n;
    return true;
  }

  static constexpr std::uint32_t kNoPlace = 0xFFFFFFFF;

  // The place of the event's bytes in places_, or kNoPlace when it has no place text.
  std::uint32_t place_of(std::span<const std::uint8_t> event) {
    // An event without a place number has no place text: nothing to look up.
    const std::uint64_t key = place_numbers(event);
    if (key == 0) return kNoPlace;
    if (const auto kept = by_numbers_.find(key); kept != by_numbers_.end()) return kept->second;
    PlaceField field;
    bool read = false;
    const std::uint32_t place =
        place_field_of(event_decode(event, 0), &field, &read) ? place_of_text(field) : kNoPlace;
    if (read) by_numbers_.emplace(key, place);
    return place;
  }

  // Places of other numbers may have the same text: they are one place.
  std::uint32_t place_of_text(const PlaceField& field) {
    const auto [at, added] =
        by_text_.try_emplace(std::string(get_text_view(field, 0, field.size())),
                             static_cast<std::uint32_t>(places_.size()));
    if (added) places_.push_back(field);
    return at->second;
  }

  std::uint32_t count_;
  bool gathered_ = false;
  std::size_t handed_ = 0;
  std::array<std::uint8_t, kRun * kSize> run_{};
  std::uint32_t run_first_ = 0;
  std::uint32_t run_count_ = 0;
  bool run_read_ = false;
  std::vector<PlaceField> places_;
  std::unordered_map<std::uint64_t, std::uint32_t> by_numbers_;  // level numbers: place
  std::unordered_map<std::string, std::uint32_t> by_text_;
  std::vector<PlaceNameField> names_;  // of the individuals with a record
  std::vector<Event> events_;          // in record order
  std::vector<std::uint32_t> order_;   // events_ by place
};

// The output side: a heading for each new place, a line for each record.
class PlaceOutput {
 public:
  bool next(const std::uint8_t* record) {
    namespace psl = place_sort_layout;
    std::span<const std::uint8_t> bytes(record, psl::kSize);
    const auto place = bytes.subspan(psl::kPlace, psl::kPlaceWidth);
    if (!any_ || !std::equal(place.begin(), place.end(), last_place_.begin())) {
      any_ = true;
      std::copy(place.begin(), place.end(), last_place_.begin());
      PlaceHeading heading{};
      set_text(heading.place, get_text_view(bytes, psl::kPlace, psl::kPlaceWidth));
      if (!pr_lines(2, &heading, kPlaceHeading)) return false;
    }
    PlaceLine line{};
    const PlaceEvent* e = place_event_of(static_cast<char>(bytes[psl::kEvent]));
    set_text(line.event, e != nullptr ? e->abbreviation : "");
    set_text(line.date,
             date_column(bytes.subspan(psl::kDate, psl::kDateWidth), column_width(line.date)));
    set_text(line.rin, rin_text(get_u16le(bytes, psl::kRecordNumber)));
    // The field is padded with zero bytes: copied whole, it ends where its text ends.
    static_assert(sizeof line.name == psl::kListNameWidth + 1);
    std::memcpy(line.name, record + psl::kListName, psl::kListNameWidth);
    line.name[psl::kListNameWidth] = '\0';
    return pr_lines(1, &line, kPlaceLine);
  }

 private:
  bool any_ = false;
  std::array<std::uint8_t, place_sort_layout::kPlaceWidth> last_place_{};
};

// ---- ID number list ----

struct IdLine {
  char id[indiv_layout::kIdNumberWidth + 1];
  char name[47];
  char birth[17];
};

constexpr FormField kIdLine[] = {
    form_text_member<&IdLine::id>(0, 0),
    form_text_member<&IdLine::name>(0, 11),
    form_text_member<&IdLine::birth>(0, 64),
    form_end(),
};

bool id_list_output(const std::uint8_t* record) {
  std::span<const std::uint8_t> bytes(record, id_sort_layout::kSize);
  IndividualBuffer person;
  if (!indiv_read(person, get_u16le(bytes, id_sort_layout::kRecordNumber)) ||
      person.record.deleted()) {
    return true;
  }
  data_close_all();
  IdLine line{};
  set_text(line.id,
           get_text_view(bytes, id_sort_layout::kIdNumber, id_sort_layout::kIdNumberWidth));
  set_text(line.name, person_name(person, column_width(line.name)));
  set_text(line.birth,
           date_column(event_date_bytes(person.record.birth()), column_width(line.birth)));
  return pr_lines(1, &line, kIdLine);
}

// The input side of the name and ID lists: each call reads the next individual in record
// order (kept in `people` when given); a deleted or unreadable one gives no record.
class IndividualInput {
 public:
  explicit IndividualInput(std::uint32_t count, ListPeople* people = nullptr)
      : scan_(count, people) {}

  template <typename Make>
  bool next(std::uint8_t* dest, Make make) {
    // One buffer for every call: a record read fills it whole.
    bool read = false;
    if (!scan_.next(&person_, &read) || !read || person_.record.deleted()) return false;
    return make(person_, dest);
  }

 private:
  IndividualScan scan_;
  IndividualBuffer person_;
};

// The name list's record of `person`, written whole into `record`.
void put_name_sort_record(const IndividualBuffer& person, std::span<std::uint8_t> record) {
  // No RIN or ID suffix in the key.
  put_text(record, name_sort_layout::kListName, name_sort_layout::kListNameWidth,
           list_name_text(person.record, kNoRecord, name_sort_layout::kListNameWidth));
  put_u16le(record, name_sort_layout::kRecordNumber, person.number);
}

}  // namespace

// ---- Sort records ----

NameSortRecord name_sort_record(const IndividualBuffer& person) {
  NameSortRecord record;
  put_name_sort_record(person, record);
  return record;
}

bool id_sort_record(const IndividualBuffer& person, IdSortRecord* out) {
  const auto id =
      person.record.bytes().subspan(indiv_layout::kIdNumber, indiv_layout::kIdNumberWidth);
  if (id[0] < ' ') return false;
  if (std::all_of(id.begin(), id.end(), [](std::uint8_t b) { return b == ' '; })) return false;
  out->fill(0);
  std::copy(id.begin(), id.end(), out->begin() + id_sort_layout::kIdNumber);
  put_u16le(*out, id_sort_layout::kRecordNumber, person.number);
  return true;
}

bool place_sort_record(const IndividualBuffer& person, char letter, std::string_view list_name,
                       PlaceSortRecord* out) {
  const PlaceEvent* e = place_event_of(letter);
  if (e == nullptr) return false;
  const auto event = event_bytes(person.record, *e);
  // An event without a place number has no place text: nothing to look up.
  if (place_numbers(event) == 0) return false;
  PlaceField place;
  bool read = false;
  if (!place_field_of(event_decode(event, 0), &place, &read)) return false;
  PlaceNameField name;
  put_text(name, 0, name.size(), list_name);
  put_place_record(out->data(), place, name, letter, person.number, event);
  return true;
}

int place_sort_compare(const std::uint8_t* a, const std::uint8_t* b, int) {
  // Place, then name, then event letter: the fields lie in that order from the start.
  return std::memcmp(a, b, place_sort_layout::kEvent + 1);
}

// ---- The menu handlers ----

void sorted_list_rin() {
  const std::uint32_t count = count_individuals();
  if (count == 0) return;
  const RecordNumber first = ask_start(kRinStart, count);
  if (first == kNoRecord) return;
  if (!list_begin("RIN SORTED LIST", "                                    Br/Ch Dt/Bu",
                  "RIN    Name                         Year  Year   Spouse or *Father Name")) {
    return;
  }
  {
    ScopedDeletedCheckOff quiet;
    for (std::uint32_t n = first; n <= count; ++n) {
      IndividualBuffer person;
      if (!read_live(static_cast<RecordNumber>(n), &person)) continue;
      if (!rin_list_person(person)) return;
    }
  }
  (void)pr_finish(true);
}

void sorted_list_mrin() {
  const std::uint32_t count = count_marriages();
  if (count == 0) return;
  const RecordNumber first = ask_start(kMrinStart, count);
  if (first == kNoRecord) return;
  if (!list_begin("FAMILY NUMBER (MRIN) SORTED LIST",
                  "       Husband Name or                                          Marriage",
                  "MRIN    *Oldest Child              Wife Name                    Date")) {
    return;
  }
  {
    ScopedDeletedCheckOff quiet;
    for (std::uint32_t n = first; n <= count; ++n) {
      MarriageBuffer family;
      if (!marr_read(family, static_cast<RecordNumber>(n)) || family.record.deleted()) continue;
      if (!mrin_list_family(family)) return;
    }
  }
  (void)pr_finish(true);
}

void sorted_list_name() {
  const std::uint32_t count = count_individuals();
  if (count == 0) return;
  if (!list_begin("NAME SORTED LIST", "                                  Br/Ch Dt/Bu Parent",
                  "Name                        RIN   Year  Year  MRIN   Spouse or *Father Name")) {
    return;
  }
  bool sorted;
  {
    ScopedDeletedCheckOff quiet;
    // The lines read the people from what the input pass read, not from the file again.
    ListPeople people(count);
    IndividualInput in(count, &people);
    const SortInput input = [&in](std::uint8_t* dest, std::uint32_t) {
      return in.next(dest, [](const IndividualBuffer& person, std::uint8_t* out) {
        put_name_sort_record(person, std::span<std::uint8_t>(out, name_sort_layout::kSize));
        return true;
      });
    };
    sorted = sort_run(
        input, [&people](const std::uint8_t* record) { return name_list_output(record, people); },
        &sort_compare_nocase, count, static_cast<int>(name_sort_layout::kSize), scratch_dir(),
        false);
  }
  if (sorted) (void)pr_finish(true);
}

void sorted_list_place() {
  const std::uint32_t count = count_individuals();
  if (count == 0) return;
  if (!list_begin("PLACE SORTED LIST", "Place", "    Event    Date           RIN   Name")) return;
  bool sorted;
  {
    ScopedDeletedCheckOff quiet;
    PlaceInput in(count);
    PlaceOutput out;
    // Four calls for every individual: room for a record of each event of every person. The block
    // asked for holds the records of every call, so that the whole sort stays in memory (less
    // is taken when that much cannot be had, and the sort then runs through merge.tmp).
    const auto calls = static_cast<std::uint32_t>(count * kPlaceEventCount);
    const std::size_t block =
        std::max(kSortBlockSize, std::size_t{calls} * (place_sort_layout::kSize + 4));
    sorted = sort_run([&in](std::uint8_t* dest, std::uint32_t) { return in.next(dest); },
                      [&out](const std::uint8_t* record) { return out.next(record); },
                      &place_sort_compare, calls, static_cast<int>(place_sort_layout::kSize),
                      scratch_dir(), false, block);
  }
  if (sorted) (void)pr_finish(true);
}

void sorted_list_id_number() {
  const std::uint32_t count = count_individuals();
  if (count == 0) return;
  if (!list_begin("ID NUMBER SORTED LIST", "",
                  "ID No.     Name                                                 Birth Date")) {
    return;
  }
  bool sorted;
  {
    ScopedDeletedCheckOff quiet;
    IndividualInput in(count);
    const SortInput input = [&in](std::uint8_t* dest, std::uint32_t) {
      return in.next(dest, [](const IndividualBuffer& person, std::uint8_t* out) {
        IdSortRecord record;
        if (!id_sort_record(person, &record)) return false;
        std::memcpy(out, record.data(), record.size());
        return true;
      });
    };
    sorted = sort_run(input, &id_list_output, &sort_compare_nocase, count,
                      static_cast<int>(id_sort_layout::kSize), scratch_dir(), false);
  }
  if (sorted) (void)pr_finish(true);
}
