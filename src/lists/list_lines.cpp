#include "lists/list_lines.h"

#include <cstring>
#include <type_traits>

#include "base/config_block.h"
#include "lists/report_start.h"
#include "maintain/identify.h"
#include "store/records.h"
#include "store/title_file.h"
#include "values/date.h"

std::array<std::uint8_t, 4> event_date_bytes(const EventData& event) {
  return {event.date[0], event.date[1], event.date[2], event.alt_year_offset};
}

std::string date_column(std::span<const std::uint8_t> date4, int width) {
  return date_format(date4, width + 1, true);
}

std::string year_text(const EventData& event) { return date_format(event.date, 5, false); }

bool has_year(const EventData& event) { return date_unpack(event.date).year != 0; }

namespace {

// The packed date of the event at `event` (its offset in the record), read where it lies.
std::span<const std::uint8_t> date_of(const IndividualRecord& r, std::size_t event) {
  return r.bytes().subspan(event + event_layout::kDate, 3);
}

// The year text of the first event's date, or of the second's when the first has no year.
std::string year_or_fallback(const IndividualRecord& r, std::size_t first, std::size_t second) {
  const std::span<const std::uint8_t> date = date_of(r, first);
  return date_format(date_unpack(date).year != 0 ? date : date_of(r, second), 5, false);
}

std::uint16_t year_number_or_fallback(const IndividualRecord& r, std::size_t first,
                                      std::size_t second) {
  const std::uint16_t year = date_unpack(date_of(r, first)).year;
  return year != 0 ? year : date_unpack(date_of(r, second)).year;
}

}  // namespace

std::string birth_year(const IndividualRecord& r) {
  return year_or_fallback(r, indiv_layout::kBirth, indiv_layout::kChristening);
}

std::string death_year(const IndividualRecord& r) {
  return year_or_fallback(r, indiv_layout::kDeath, indiv_layout::kBurial);
}

std::uint16_t birth_year_number(const IndividualRecord& r) {
  return year_number_or_fallback(r, indiv_layout::kBirth, indiv_layout::kChristening);
}

std::uint16_t death_year_number(const IndividualRecord& r) {
  return year_number_or_fallback(r, indiv_layout::kDeath, indiv_layout::kBurial);
}

bool read_live(RecordNumber n, IndividualBuffer* out) {
  return n != kNoRecord && indiv_read(*out, n) && !out->record.deleted();
}

bool oldest_child(const MarriageRecord& family, IndividualBuffer* out) {
  bool found = false;
  const WalkEnd end = walk_children(family.youngest_child(), [&](const IndividualBuffer& child) {
    if (child.record.deleted()) {
      found = false;
      return false;
    }
    *out = child;
    found = true;
    return true;
  });
  return found && end == WalkEnd::kEnded;
}

namespace {

// Copies the byte ranges of an individual record a ListPeople entry keeps, packed in this order
// in the entry, into the entry or back into a record.
template <bool kIntoEntry>
void copy_kept(const std::uint8_t* from, std::uint8_t* to) {
  std::size_t packed = 0;
  auto range = [&](std::size_t at, auto size) {
    if constexpr (kIntoEntry) {
      std::memcpy(to + packed, from + at, size);
    } else {
      std::memcpy(to + at, from + packed, size);
    }
    packed += size;
  };
  using Date = std::integral_constant<std::size_t, 3>;
  range(0, std::integral_constant<std::size_t, indiv_layout::kBirth>{});  // names and sex
  range(indiv_layout::kBirth + event_layout::kDate, Date{});
  range(indiv_layout::kChristening + event_layout::kDate, Date{});
  range(indiv_layout::kDeath + event_layout::kDate, Date{});
  range(indiv_layout::kBurial + event_layout::kDate, Date{});
  // The person's own marriage and the parents' marriage.
  static_assert(indiv_layout::kOwnMarriage + 2 == indiv_layout::kParentsMarriage);
  range(indiv_layout::kOwnMarriage, std::integral_constant<std::size_t, 4>{});
}

}  // namespace

ListPeople::ListPeople(std::uint32_t count) : entries_(static_cast<std::size_t>(count) + 1) {
  if (config().flag(cfg::kPrintIdNumbers)) ids_.resize(entries_.size());
}

void ListPeople::keep(RecordNumber n, std::span<const std::uint8_t> record) {
  if (n >= entries_.size() || record.size() < indiv_layout::kSize) return;
  Entry& e = entries_[n];
  copy_kept<true>(record.data(), e.bytes.data());
  if (!ids_.empty()) {
    std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(indiv_layout::kIdNumber),
                indiv_layout::kIdNumberWidth, ids_[n].begin());
  }
  e.held = true;
}

bool ListPeople::read(RecordNumber n, IndividualBuffer* out) const {
  const bool held = n < entries_.size() && entries_[n].held;
  // A deleted record read with the deleted check on is refused with its message: indiv_read
  // shows it.
  if (!held || (deleted_check && entries_[n].bytes[indiv_layout::kSex] == kDeletedMark)) {
    return indiv_read(*out, n);
  }
  const Entry& e = entries_[n];
  out->number = n;
  out->record = IndividualRecord{};
  std::span<std::uint8_t> record = out->record.bytes();
  copy_kept<false>(e.bytes.data(), record.data());
  if (!ids_.empty()) {
    std::copy(ids_[n].begin(), ids_[n].end(),
              record.begin() + static_cast<std::ptrdiff_t>(indiv_layout::kIdNumber));
  }
  return true;
}

std::string_view ListPeople::relative_name(const IndividualBuffer& person, int width) const {
  constexpr std::size_t kNameSlots = 2048;
  if (names_.empty()) names_.resize(kNameSlots);
  NameSlot& slot = names_[person.number % names_.size()];
  if (person.number != kNoRecord && slot.number == person.number && slot.width == width) {
    return std::string_view(slot.text.data(), slot.size);
  }
  last_name_ = list_name_text(person.record, person.number, width);
  const std::string_view name = last_name_.view();
  if (person.number != kNoRecord && last_name_.complete && name.size() <= slot.text.size()) {
    slot.number = person.number;
    slot.width = width;
    slot.size = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), slot.text.begin());
  }
  return name;
}

bool ListPeople::read_parents(RecordNumber n, MarriageBuffer* out) const {
  if (n < husbands_.size() && husbands_[n] != kUnknown &&
      !(deleted_check && (husbands_[n] & kDeletedHusband) != 0)) {
    out->number = n;
    out->record = MarriageRecord{};
    out->record.set_husband(static_cast<RecordNumber>(husbands_[n] & 0xFFFF));
    if ((husbands_[n] & kDeletedHusband) != 0)
      out->record.bytes()[marr_layout::kDivorced] = kDeletedMark;
    return true;
  }
  if (!marr_read(*out, n)) return false;
  if (husbands_.size() <= n) husbands_.resize(static_cast<std::size_t>(n) + 1, kUnknown);
  husbands_[n] = out->record.husband() | (out->record.deleted() ? kDeletedHusband : 0);
  return true;
}

IndividualReader ListPeople::reader() const {
  return [this](RecordNumber n, IndividualBuffer* out) { return read(n, out); };
}

bool IndividualScan::next(IndividualBuffer* out, bool* read) {
  if (next_record_ > count_) return false;
  const auto n = static_cast<RecordNumber>(next_record_++);
  if (!runs_ && data_files.indiv != kNoSlot) runs_.emplace(data_files.indiv, count_);
  const std::span<const std::uint8_t> bytes =
      runs_ ? runs_->record(n) : std::span<const std::uint8_t>();
  if (!bytes.empty()) {
    out->number = n;
    std::memcpy(out->record.bytes().data(), bytes.data(), indiv_layout::kSize);
    *read = true;
  } else {
    *read = indiv_read(*out, n);
  }
  if (*read && people_ != nullptr) people_->keep(n, out->record.bytes());
  return true;
}

Relative relative_of(const IndividualBuffer& person, const ListPeople* people,
                     bool* no_later_spouses) {
  Relative found;
  NameHead head;
  RelativeLabel label = RelativeLabel::kFather;
  const MarriageReader parents =
      people != nullptr ? MarriageReader([people](RecordNumber n, MarriageBuffer* out) {
        return people->read_parents(n, out);
      })
                        : MarriageReader();
  if (find_spouse_or_father(person, &head, &label,
                            people != nullptr ? people->reader() : IndividualReader(),
                            no_later_spouses, parents)) {
    found.person = name_head_person(head);
    found.mark = label == RelativeLabel::kSpouse ? ' ' : '*';
  }
  return found;
}

bool later_spouses_each(
    const IndividualBuffer& person,
    const std::function<bool(const IndividualBuffer& spouse, const MarriageBuffer& marriage)>& line,
    const ListPeople* people) {
  if (person.record.own_marriage() == kNoRecord) return true;
  // The walk's state in one place: the visitor holds only its address (no allocation per walk).
  struct Walk {
    const IndividualBuffer& person;
    const ListPeople* people;
    const std::function<bool(const IndividualBuffer&, const MarriageBuffer&)>& line;
    bool first_seen = false;
    bool refused = false;
  } walk{person, people, line};
  (void)walk_marriages(
      person.number, person.record.own_marriage(), [&walk](const MarriageBuffer& m) {
        const RecordNumber spouse = marriage_spouse(m.record, walk.person.number);
        if (spouse == kNoRecord) return true;
        if (!walk.first_seen) {
          walk.first_seen = true;
          return true;
        }
        IndividualBuffer other;
        const bool read =
            walk.people != nullptr ? walk.people->read(spouse, &other) : indiv_read(other, spouse);
        if (!read || other.record.deleted()) return true;
        if (!walk.line(other, m)) {
          walk.refused = true;
          return false;
        }
        return true;
      });
  return !walk.refused;
}

std::string scratch_dir() { return config().text(cfg::kScratchPath); }

bool list_begin(std::string_view subtitle, std::string_view heading1, std::string_view heading2) {
  if (!report_start() || !pr_begin()) return false;
  return pr_start(report_title(), subtitle, heading1, heading2, 1, 1);
}
