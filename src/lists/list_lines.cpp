/*
 * Turns individual and marriage records into the parts of a printed list line: years and dates,
 * the relative beside a person, and the lines of later spouses. IndividualScan reads the records
 * in order and hands each one it could read to ListPeople::keep; the lines then take people and
 * names from that table, with indiv_read or marr_read for what it does not hold. line_relatives
 * answers from the tables what relative_of and later_spouses_each find by walking the marriages,
 * so a change to one rule must be made in both. The const methods of ListPeople fill shared
 * mutable buffers and caches, so the names and pointers they return last only until a later call.
 */
#include "lists/list_lines.h"

#include <algorithm>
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
  // The width date_format takes is one more than the columns filled, just as its width 5 matches
  // the four-character year of year_column.
  return date_format(date4, width + 1, true);
}

std::string year_text(const EventData& event) {
  char text[5];
  year_column(event.date, text);
  return text;
}

bool has_year(const EventData& event) { return date_unpack(event.date).year != 0; }

namespace {

// The packed date of the event at `event` (its offset in the record), read where it lies.
std::span<const std::uint8_t> date_of(const IndividualRecord& r, std::size_t event) {
  return r.bytes().subspan(event + event_layout::kDate, 3);
}

// The year text of the first event's date, or of the second's when the first has no year.
void year_or_fallback(const IndividualRecord& r, std::size_t first, std::size_t second,
                      char (&out)[5]) {
  const std::span<const std::uint8_t> date = date_of(r, first);
  // Only the year bits decide. A first date with a day, month or status word but year 0 still
  // gives way to the second date, even when that one is empty.
  const bool has_year = date[0] != 0 || (date[1] >> 4) != 0;  // date_unpack's year
  year_column(has_year ? date : date_of(r, second), out);
}

std::uint16_t year_number_or_fallback(const IndividualRecord& r, std::size_t first,
                                      std::size_t second) {
  const std::uint16_t year = date_unpack(date_of(r, first)).year;
  return year != 0 ? year : date_unpack(date_of(r, second)).year;
}

}  // namespace

void year_column(std::span<const std::uint8_t> date, char (&out)[5]) {
  // The packed fields read in place (see date_unpack): this runs for every line of a list.
  const unsigned b0 = date[0];
  const unsigned b1 = date[1];
  const unsigned b2 = date[2];
  out[0] = '\0';
  // The two low bits of the third byte alone do not make a date: 00 00 03 leaves the text empty,
  // while 00 00 04 passes on and gives four blanks.
  if (b0 == 0 && b1 == 0 && b2 <= 3) return;  // no date
  // The month's five bits straddle two bytes: 0xA3 followed by a clear top bit gives 3 << 1 = 6.
  // Values 13 to 31 are no months and select a status word instead.
  const unsigned month = (b1 & 15u) << 1 | b2 >> 7;
  if (month > 12) {
    // Cut to four characters so that the word and its terminator fit the five bytes of out.
    const std::string_view word = date_status_word(static_cast<int>(month)).substr(0, 4);
    std::copy(word.begin(), word.end(), out);
    out[word.size()] = '\0';
    return;
  }
  // Bytes 0x73 0xA3 give 0x73 << 4 | 0xA = 1850.
  unsigned year = b0 << 4 | b1 >> 4;  // at most 4095: four digits
  const bool blank = year == 0;
  // Digits are written from the right; once the quotient reaches 0 the places left become blanks,
  // so 476 gives " 476". Year 0 has to be noted beforehand, or it would print a 0 in the last
  // place.
  for (int i = 3; i >= 0; --i) {
    out[i] = blank || (year == 0 && i != 3) ? ' ' : static_cast<char>('0' + year % 10);
    year /= 10;
  }
  out[4] = '\0';
}

void birth_year_into(const IndividualRecord& r, char (&out)[5]) {
  year_or_fallback(r, indiv_layout::kBirth, indiv_layout::kChristening, out);
}

void death_year_into(const IndividualRecord& r, char (&out)[5]) {
  year_or_fallback(r, indiv_layout::kDeath, indiv_layout::kBurial, out);
}

std::string birth_year(const IndividualRecord& r) {
  char text[5];
  birth_year_into(r, text);
  return text;
}

std::string death_year(const IndividualRecord& r) {
  char text[5];
  death_year_into(r, text);
  return text;
}

std::uint16_t birth_year_number(const IndividualRecord& r) {
  return year_number_or_fallback(r, indiv_layout::kBirth, indiv_layout::kChristening);
}

std::uint16_t death_year_number(const IndividualRecord& r) {
  return year_number_or_fallback(r, indiv_layout::kDeath, indiv_layout::kBurial);
}

bool read_live(RecordNumber n, IndividualBuffer* out) {
  // The order matters: no read is tried for kNoRecord, and the deleted mark is looked at only
  // after a successful read. After a false result *out may still hold a deleted record.
  return n != kNoRecord && indiv_read(*out, n) && !out->record.deleted();
}

bool oldest_child(const MarriageRecord& family, IndividualBuffer* out) {
  bool found = false;
  // Each child overwrites the one before, so the last one met, the oldest, remains. A family
  // without children leaves found false, and a walk that stops for another reason than its end is
  // refused too; *out may then hold a younger child.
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
  // The size comes as a type, so each memcpy has a length known at compile time.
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

ListPeople::ListPeople(std::uint32_t count)
    : entries_(static_cast<std::size_t>(count) + 1), held_((entries_.size() + 63) / 64) {
  if (config().flag(cfg::kPrintIdNumbers)) ids_.resize(entries_.size());
}

void ListPeople::keep(RecordNumber n, std::span<const std::uint8_t> record) {
  // A number beyond the table or a short record is passed over without a message; its bit stays
  // clear, so later reads go to the file.
  if (n >= entries_.size() || record.size() < indiv_layout::kSize) return;
  Entry& e = entries_[n];
  copy_kept<true>(record.data(), e.bytes.data());
  if (!ids_.empty()) {
    std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(indiv_layout::kIdNumber),
                indiv_layout::kIdNumberWidth, ids_[n].begin());
  }
  // Record 70 is bit 6 of word 1.
  held_[n / 64] |= std::uint64_t{1} << (n % 64);
}

const IndividualBuffer* ListPeople::fill(RecordNumber n, IndividualBuffer* out) const {
  out->number = n;
  std::span<std::uint8_t> record = out->record.bytes();
  copy_kept<false>(entries_[n].bytes.data(), record.data());
  if (!ids_.empty()) {
    std::copy(ids_[n].begin(), ids_[n].end(),
              record.begin() + static_cast<std::ptrdiff_t>(indiv_layout::kIdNumber));
  }
  return out;
}

bool ListPeople::read(RecordNumber n, IndividualBuffer* out) const {
  if (!readable(n)) return indiv_read(*out, n);
  // fill writes only the kept ranges, so whatever the caller's buffer held before must be cleared
  // first.
  out->record = IndividualRecord{};
  (void)fill(n, out);
  return true;
}

std::string_view ListPeople::relative_name(RecordNumber n, int width) const {
  // A kept name spares even the look at the entry. Otherwise the person comes from the table, or
  // from the file when the table cannot give it; a failed read gives an empty name.
  if (const NameSlot* slot = kept_name(n, width)) return {slot->text.data(), slot->size};
  if (readable(n)) return name_of(*fill(n, &relative_person_), width);
  IndividualBuffer person;
  if (!indiv_read(person, n)) return {};
  return name_of(person, width);
}

std::string_view ListPeople::relative_name(const IndividualBuffer& person, int width) const {
  if (const NameSlot* slot = kept_name(person.number, width)) {
    return {slot->text.data(), slot->size};
  }
  return name_of(person, width);
}

const ListPeople::NameSlot* ListPeople::kept_name(RecordNumber n, int width) const {
  // name_of indexes names_ without a check, so this call must come before it, as both
  // relative_name methods do.
  if (names_.empty()) names_.resize(kNameSlots);
  const NameSlot& slot = names_[name_slot_index(n)];
  // Records 16384 apart, such as 5 and 16389, share a slot, so the number must be compared.
  // kNoRecord is ruled out because unused slots carry it.
  return n != kNoRecord && slot.number == n && slot.width == width ? &slot : nullptr;
}

std::string_view ListPeople::name_of(const IndividualBuffer& person, int width) const {
  NameSlot& slot = names_[name_slot_index(person.number)];
  last_name_ = list_name_text(person.record, person.number, width);
  const std::string_view name = last_name_.view();
  // Width and size are stored in one byte each and the text in 28. A name that does not fit is
  // still returned, but is built again each time and leaves the slot's earlier name in place.
  if (person.number != kNoRecord && last_name_.complete && name.size() <= slot.text.size() &&
      width >= 0 && width <= 0xFF) {
    slot.number = person.number;
    slot.width = static_cast<std::uint8_t>(width);
    slot.size = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), slot.text.begin());
  }
  return name;
}

bool ListPeople::read_parents(RecordNumber n, MarriageBuffer* out) const {
  // With the deleted check on, a marriage kept as deleted is passed to marr_read again instead of
  // being answered from here.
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
  // The husband sits in the low 16 bits and the deleted flag just above: husband 5 of a deleted
  // marriage is 0x10005. No such value can equal kUnknown.
  husbands_[n] = out->record.husband() | (out->record.deleted() ? kDeletedHusband : 0);
  return true;
}

void ListPeople::load_marriages() const {
  if (marriages_loaded_ || data_files.marr == kNoSlot) return;
  // Set before reading, so the file is gone through at most once per table. While the file is not
  // open the flag stays clear and a later call tries again.
  marriages_loaded_ = true;
  const std::uint32_t end = ubeof(data_files.marr);
  if (end <= 1) return;
  marriages_.resize(end);
  RecordRuns runs(data_files.marr, end - 1);
  for (std::uint32_t n = 1; n < end; ++n) {
    const std::span<const std::uint8_t> bytes = runs.record(n);
    // A marriage skipped here stays not held, which makes line_relatives return false if a chain
    // reaches it.
    if (bytes.size() < marr_layout::kSize) continue;
    MarriageLinks& m = marriages_[n];
    m.husband = get_u16le(bytes, marr_layout::kHusband);
    m.wife = get_u16le(bytes, marr_layout::kWife);
    m.husband_next = get_u16le(bytes, marr_layout::kHusbandNextMarriage);
    m.wife_next = get_u16le(bytes, marr_layout::kWifeNextMarriage);
    m.held = true;
  }
}

bool ListPeople::line_relatives(const IndividualBuffer& person, LineRelatives* out) const {
  // With the deleted check on, reads refuse deleted records with a message: only the walks
  // show it.
  if (deleted_check) return false;
  load_marriages();
  const RecordNumber me = person.number;
  out->relative = kNoRecord;
  out->later_count = 0;
  if (person.record.own_marriage() != kNoRecord) {
    // An empty husband or wife field would otherwise match a person without a number.
    if (me == kNoRecord) return false;
    // The checks of walk_marriages: a marriage met twice, a 61st one, or one the person is not
    // in, is damage the walk shows.
    std::array<RecordNumber, kMaxMarriages> seen;
    int seen_count = 0;
    RecordNumber spouse = kNoRecord;
    for (RecordNumber n = person.record.own_marriage(); n != kNoRecord;) {
      const auto seen_end = seen.begin() + seen_count;
      // The count is tested before the store below, so seen cannot overflow, and a chain that
      // loops ends here.
      if (seen_count == kMaxMarriages || std::find(seen.begin(), seen_end, n) != seen_end) {
        return false;
      }
      seen[static_cast<std::size_t>(seen_count++)] = n;
      const MarriageLinks* m = marriage(n);
      if (m == nullptr) return false;
      RecordNumber other;
      // n moves on to this person's own next marriage before the checks below, so that their
      // continue steps along the chain.
      if (m->husband == me) {
        other = m->wife;
        n = m->husband_next;
      } else if (m->wife == me) {
        other = m->husband;
        n = m->wife_next;
      } else {
        return false;
      }
      if (other == kNoRecord) continue;
      if (!holds(other)) return false;
      // A deleted first spouse is still named, while deleted later ones are dropped. Marriages
      // naming nobody, then 12, then deleted 15, then 20 give relative 12 and the single later
      // spouse 20.
      if (spouse == kNoRecord) {
        spouse = other;  // the one the person's own line names
      } else if (entries_[other].bytes[indiv_layout::kSex] != kDeletedMark) {
        out->later[static_cast<std::size_t>(out->later_count++)] = other;
      }
    }
    if (spouse != kNoRecord) {
      out->relative = spouse;
      out->mark = ' ';
      return true;
    }
  }
  // Reached without a marriage, or when none of the marriages names a spouse. Having no parents or
  // no father is a full answer: true, with relative left at kNoRecord.
  const RecordNumber parents = person.record.parents_marriage();
  if (parents == kNoRecord) return true;
  const MarriageLinks* m = marriage(parents);
  if (m == nullptr) return false;
  if (m->husband == kNoRecord) return true;
  if (!holds(m->husband)) return false;
  out->relative = m->husband;
  out->mark = '*';
  return true;
}

IndividualReader ListPeople::reader() const {
  // The reader holds a pointer to this table, so the table must outlive it.
  return [this](RecordNumber n, IndividualBuffer* out) { return read(n, out); };
}

bool IndividualScan::next(IndividualBuffer* out, bool* read) {
  // The counter has 32 bits and a record number at most 16, so a scan up to record 65535 still
  // gets past count_ and ends.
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
  // A record that failed is not kept, so reading it through the table later tries the file again.
  // The result is true even then, and the scan goes on with the next record.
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
  // A false result leaves found as it was made, with nobody in it.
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
        // Only a marriage that names a spouse uses up the first place; one with an empty partner
        // was passed over above.
        if (!walk.first_seen) {
          walk.first_seen = true;
          return true;
        }
        IndividualBuffer other;
        const bool read =
            walk.people != nullptr ? walk.people->read(spouse, &other) : indiv_read(other, spouse);
        // A later spouse who is unreadable or deleted gets no line, but the walk goes on to the
        // next marriage.
        if (!read || other.record.deleted()) return true;
        if (!walk.line(other, m)) {
          walk.refused = true;
          return false;
        }
        return true;
      });
  // How the walk itself ended does not count: a chain that breaks off still gives true, and only a
  // refusal by line gives false.
  return !walk.refused;
}

std::string scratch_dir() { return config().text(cfg::kScratchPath); }

bool list_begin(std::string_view subtitle, std::string_view heading1, std::string_view heading2) {
  // Each step runs only if the one before succeeded, and the title is asked for only after
  // report_start.
  if (!report_start() || !pr_begin()) return false;
  return pr_start(report_title(), subtitle, heading1, heading2, 1, 1);
}
