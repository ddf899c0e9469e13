// TEMPORARY development stand-ins for interfaces that other modules deliver; removed as soon as
// they are on main. Nothing here ships.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "console/format.h"
#include "frame/config_block.h"
#include "store/name_dictionary.h"
#include "store/records.h"

#if __has_include("maintain/identify.h")
#include "maintain/family_walk.h"
#include "maintain/identify.h"
#else
// This type and the functions up to the #endif are compiled only when maintain/identify.h cannot
// be found; list_name after them is compiled either way.
struct NameHead {
  RecordNumber number = kNoRecord;
  IndividualRecord record;
};
inline IndividualBuffer name_head_person(const NameHead& h) { return {h.number, h.record}; }
enum class RelativeLabel { kFather, kSpouse };
enum class WalkEnd { kEnded, kStopped, kFailed };
// kNoRecord means either that the partner is not recorded or that p is not in this marriage; the
// caller cannot tell which. p must be a real record number, since kNoRecord would match an empty
// husband slot.
inline RecordNumber marriage_spouse(const MarriageRecord& m, RecordNumber p) {
  if (m.husband() == p) return m.wife();
  if (m.wife() == p) return m.husband();
  return kNoRecord;
}
// A marriage holds two onward links, one per partner, so the chain to follow depends on which side
// p is on.
inline RecordNumber marriage_next_for(const MarriageRecord& m, RecordNumber p) {
  if (m.husband() == p) return m.husband_next_marriage();
  if (m.wife() == p) return m.wife_next_marriage();
  return kNoRecord;
}
// At most 60 marriages are visited, which cuts off a chain that loops; reaching the limit still
// reports kEnded. kStopped means that visit returned false, kFailed that a marriage could not be
// read.
inline WalkEnd walk_marriages(RecordNumber person, RecordNumber first,
                              const std::function<bool(const MarriageBuffer&)>& visit) {
  for (int i = 0; first != kNoRecord && i < 60; ++i) {
    MarriageBuffer m;
    if (!marr_read(m, first)) return WalkEnd::kFailed;
    if (!visit(m)) return WalkEnd::kStopped;
    first = marriage_next_for(m.record, person);
  }
  return WalkEnd::kEnded;
}
// Goes from the youngest child towards the oldest, with the same three endings and a limit of 30
// children.
inline WalkEnd walk_children(RecordNumber youngest,
                             const std::function<bool(const IndividualBuffer&)>& visit) {
  for (int i = 0; youngest != kNoRecord && i < 30; ++i) {
    IndividualBuffer c;
    if (!indiv_read(c, youngest)) return WalkEnd::kFailed;
    if (!visit(c)) return WalkEnd::kStopped;
    youngest = c.record.older_sibling();
  }
  return WalkEnd::kEnded;
}
// Prefers a spouse and falls back to the father. When it returns false, head is empty and label
// still says kFather, so the return value has to be checked first.
inline bool find_spouse_or_father(const IndividualBuffer& person, NameHead* head,
                                  RelativeLabel* label) {
  *head = NameHead{};
  *label = RelativeLabel::kFather;
  IndividualBuffer rel;
  RecordNumber spouse = kNoRecord;
  if (person.record.own_marriage() != kNoRecord) {
    (void)walk_marriages(person.number, person.record.own_marriage(),
                         [&](const MarriageBuffer& m) {
                           spouse = marriage_spouse(m.record, person.number);
                           // Walks on while a marriage names no spouse, so the first one named is
                           // taken.
                           return spouse == kNoRecord;
                         });
    // A spouse who is named but cannot be read does not end the search: the father is tried next.
    if (spouse != kNoRecord && indiv_read(rel, spouse)) {
      *head = {rel.number, rel.record};
      *label = RelativeLabel::kSpouse;
      return true;
    }
  }
  MarriageBuffer parents;
  if (person.record.parents_marriage() != kNoRecord &&
      marr_read(parents, person.record.parents_marriage()) &&
      parents.record.husband() != kNoRecord && indiv_read(rel, parents.record.husband())) {
    *head = {rel.number, rel.record};
    return true;
  }
  return false;
}
#endif

inline std::string list_name(const IndividualBuffer& buffer, int width) {
  const IndividualRecord& r = buffer.record;
  const std::array<std::uint16_t, 5> numbers = {r.surname(), r.given1(), r.given2(), r.given3(),
                                                r.title()};
  std::array<std::string, 5> t;
  (void)name_texts(t, numbers);
  const std::array<NamePart, 5> table = {{{t[0], ','}, {t[1], ' '}, {t[2], ' '}, {t[3], ' '},
                                          {t[4], 0}}};
  static constexpr std::array<std::uint8_t, 5> kPriority = {1, 2, 3, 4, 5};
  std::string suffix;
  // A caller that wants the bare name passes a copy whose number is kNoRecord.
  if (buffer.number != kNoRecord) {
    // The ID number wins when both flags are set. An ID of "AB12" padded with spaces gives
    // "-AB12"; RIN 57 gives "-57".
    if (config().flag(cfg::kPrintIdNumbers)) {
      std::string id = r.id_number();
      while (!id.empty() && id.back() == ' ') id.pop_back();
      suffix = "-" + id;
    } else if (config().flag(cfg::kPrintRins)) {
      suffix = str_printf("-%ld", static_cast<long>(rin_of(buffer.number)));
    }
  }
  return name_format(width, kPriority, table, suffix);
}
