/*
 * Follows sibling and marriage links from a given first record, reading one record at a time and
 * handing it to a visitor. Each number passes through Seen before it is read, so loops and
 * overlong chains are caught there. The marriage walk also relies on marriage_side, both to check
 * membership and to choose the next link.
 */
#include "maintain/family_walk.h"

#include <algorithm>
#include <array>

#include "base/format.h"
#include "console/menu.h"
#include "console/screen.h"

namespace {

// The records a walk has passed, to tell a loop from a long chain.
template <int N>
class Seen {
 public:
  // False when n was seen already or the walk has reached its limit.
  bool add(RecordNumber n) {
    // Testing the limit first keeps the write below inside the array: with N = 30, the 31st number
    // is refused.
    if (count_ == N) return false;
    if (std::find(numbers_.begin(), numbers_.begin() + count_, n) != numbers_.begin() + count_) {
      return false;
    }
    numbers_[static_cast<std::size_t>(count_++)] = n;
    return true;
  }

 private:
  std::array<RecordNumber, N> numbers_{};
  int count_ = 0;
};

}  // namespace

void chain_error(const char* text, const char* kind, std::uint32_t number) {
  // The detail goes up before msg_wait, so both lines are visible during the wait.
  scr_clear_line(23);
  scr_goto(23, 0);
  scr_puts(str_printf("The chain stops at %s %u.", kind, static_cast<unsigned>(number)));
  msg_wait(text);
  scr_clear_line(23);
}

MarriageSide marriage_side(const MarriageRecord& m, RecordNumber person) {
  // An empty spouse place also holds kNoRecord, so without this test person 0 would match it.
  if (person == kNoRecord) return MarriageSide::kNone;
  if (m.husband() == person) return MarriageSide::kHusband;
  if (m.wife() == person) return MarriageSide::kWife;
  return MarriageSide::kNone;
}

RecordNumber marriage_spouse(const MarriageRecord& m, RecordNumber person) {
  switch (marriage_side(m, person)) {
    case MarriageSide::kHusband:
      return m.wife();
    case MarriageSide::kWife:
      return m.husband();
    case MarriageSide::kNone:
      break;
  }
  return kNoRecord;
}

RecordNumber marriage_next_for(const MarriageRecord& m, RecordNumber person) {
  switch (marriage_side(m, person)) {
    case MarriageSide::kHusband:
      return m.husband_next_marriage();
    case MarriageSide::kWife:
      return m.wife_next_marriage();
    case MarriageSide::kNone:
      break;
  }
  return kNoRecord;
}

WalkEnd walk_children(RecordNumber youngest, const ChildVisitor& visit) {
  Seen<kMaxChildren> seen;
  IndividualBuffer child;
  // The step reads the link from the record just visited, so one buffer is enough.
  for (RecordNumber n = youngest; n != kNoRecord; n = child.record.older_sibling()) {
    if (!seen.add(n)) {
      chain_error(kChildChainError, "RIN", rin_of(n));
      return WalkEnd::kDamaged;
    }
    if (!indiv_read(child, n)) return WalkEnd::kFailed;
    if (!visit(child)) return WalkEnd::kStopped;
  }
  return WalkEnd::kEnded;
}

WalkEnd walk_marriages(RecordNumber person, RecordNumber first, const MarriageVisitor& visit) {
  Seen<kMaxMarriages> seen;
  MarriageBuffer marriage;
  for (RecordNumber n = first; n != kNoRecord; n = marriage_next_for(marriage.record, person)) {
    if (!seen.add(n)) {
      chain_error(kMarriageChainError, "MRIN", mrin_of(n));
      return WalkEnd::kDamaged;
    }
    if (!marr_read(marriage, n)) return WalkEnd::kFailed;
    // For a stranger marriage_next_for gives 0, which would end the walk as if the chain were
    // sound.
    if (marriage_side(marriage.record, person) == MarriageSide::kNone) {
      chain_error(kMarriageChainError, "MRIN", mrin_of(n));
      return WalkEnd::kDamaged;
    }
    if (!visit(marriage)) return WalkEnd::kStopped;
  }
  return WalkEnd::kEnded;
}
