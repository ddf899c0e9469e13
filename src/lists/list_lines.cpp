#include "lists/list_lines.h"

#include "base/config_block.h"
#include "lists/report_start.h"
#include "maintain/identify.h"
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

std::string birth_year(const IndividualRecord& r) {
  const EventData birth = r.birth();
  return year_text(has_year(birth) ? birth : r.christening());
}

std::string death_year(const IndividualRecord& r) {
  const EventData death = r.death();
  return year_text(has_year(death) ? death : r.burial());
}

std::uint16_t birth_year_number(const IndividualRecord& r) {
  const std::uint16_t year = date_unpack(r.birth().date).year;
  return year != 0 ? year : date_unpack(r.christening().date).year;
}

std::uint16_t death_year_number(const IndividualRecord& r) {
  const std::uint16_t year = date_unpack(r.death().date).year;
  return year != 0 ? year : date_unpack(r.burial().date).year;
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

Relative relative_of(const IndividualBuffer& person) {
  Relative found;
  NameHead head;
  RelativeLabel label = RelativeLabel::kFather;
  if (find_spouse_or_father(person, &head, &label)) {
    found.person = name_head_person(head);
    found.mark = label == RelativeLabel::kSpouse ? ' ' : '*';
  }
  return found;
}

bool later_spouses_each(const IndividualBuffer& person,
                        const std::function<bool(const IndividualBuffer& spouse,
                                                 const MarriageBuffer& marriage)>& line) {
  if (person.record.own_marriage() == kNoRecord) return true;
  bool first_seen = false;
  bool refused = false;
  (void)walk_marriages(person.number, person.record.own_marriage(), [&](const MarriageBuffer& m) {
    const RecordNumber spouse = marriage_spouse(m.record, person.number);
    if (spouse == kNoRecord) return true;
    if (!first_seen) {
      first_seen = true;
      return true;
    }
    IndividualBuffer other;
    if (!indiv_read(other, spouse) || other.record.deleted()) return true;
    if (!line(other, m)) {
      refused = true;
      return false;
    }
    return true;
  });
  return !refused;
}

std::string scratch_dir() { return config().text(cfg::kScratchPath); }

bool list_begin(std::string_view subtitle, std::string_view heading1, std::string_view heading2) {
  if (!report_start() || !pr_begin()) return false;
  return pr_start(report_title(), subtitle, heading1, heading2, 1, 1);
}
