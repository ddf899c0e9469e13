#include "fun/count_descendants.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/family_walk.h"
#include "maintain/identify.h"
#include "store/name_dictionary.h"

namespace {

// A set of one bit per individual record number.
using RecordSet = std::bitset<65536>;

// The work stack: what is still to be visited.
struct WorkEntry {
  RecordNumber n;
  char kind;  // 'I' an individual; 'M' / 'F' a marriage whose husband / wife is a spouse to
              // count; 'T' the end of a generation
};
inline constexpr std::size_t kWorkEntries = 1000;

class DescendantWalk {
 public:
  DescendantWalk(int limit, RecordSet& descendants, RecordSet& spouses)
      : limit_(limit), descendants_(descendants), spouses_(spouses) {
    stack_.reserve(kWorkEntries);
    lowest_.fill(0xFF);
    highest_.fill(0);
  }

  // False when the stack ran full.
  bool run(RecordNumber person) {
    if (!push(person, 'I')) return false;
    while (!stack_.empty()) {
      const WorkEntry e = stack_.back();
      stack_.pop_back();
      const bool pushed = e.kind == 'T'   ? end_generation()
                          : e.kind == 'I' ? visit_person(e.n)
                                          : visit_marriage(e.n, e.kind);
      if (!pushed) return false;
    }
    return true;
  }

  int deepest() const { return deepest_; }

 private:
  bool push(RecordNumber n, char kind) {
    if (stack_.size() + 1 >= kWorkEntries) {
      msg_wait("Out of memory counting descendants.");
      return false;
    }
    stack_.push_back({n, kind});
    return true;
  }

  bool end_generation() {
    --generation_;
    if (!line_.empty()) line_.pop_back();
    return true;
  }

  // Whether the person's marriages still need a visit at this generation. A visit at generation
  // g finds every descendant within limit - g more generations and reaches the generation g
  // plus the depth below him; visits at a lower and at a higher generation already made cover
  // everything a visit in between would find, so each person is visited only at new extremes
  // (lines of descent that meet again are not walked again and again). A person met again on
  // the line that led to him (a loop in damaged links) is not visited again along it.
  bool needs_visit(RecordNumber n) {
    if (std::find(line_.begin(), line_.end(), n) != line_.end()) return false;
    const auto g = static_cast<std::uint8_t>(generation_);
    if (g >= lowest_[n] && g <= highest_[n]) return false;
    lowest_[n] = std::min(lowest_[n], g);
    highest_[n] = std::max(highest_[n], g);
    return true;
  }

  bool visit_person(RecordNumber n) {
    IndividualBuffer person;
    if (!indiv_read(person, n)) return true;
    descendants_.set(n);
    const char sex = person.record.sex();
    if (person.record.own_marriage() == kNoRecord || (sex != 'M' && sex != 'F')) return true;
    if (!needs_visit(n)) return true;
    bool pushed = true;
    (void)walk_marriages(n, person.record.own_marriage(), [&](const MarriageBuffer& m) {
      pushed = push(m.number, sex == 'M' ? 'F' : 'M');
      return pushed;
    });
    return pushed;
  }

  bool visit_marriage(RecordNumber n, char kind) {
    MarriageBuffer m;
    if (!marr_read(m, n)) return true;
    const RecordNumber spouse = kind == 'M' ? m.record.husband() : m.record.wife();
    IndividualBuffer other;
    if (spouse != kNoRecord && indiv_read(other, spouse)) spouses_.set(spouse);
    if (m.record.youngest_child() == kNoRecord || generation_ == limit_) return true;
    ++generation_;
    deepest_ = std::max(deepest_, generation_);
    line_.push_back(kind == 'M' ? m.record.wife() : m.record.husband());
    if (!push(kNoRecord, 'T')) return false;
    bool pushed = true;
    (void)walk_children(m.record.youngest_child(), [&](const IndividualBuffer& child) {
      pushed = push(child.number, 'I');
      return pushed;
    });
    return pushed;
  }

  int limit_;
  RecordSet& descendants_;
  RecordSet& spouses_;
  std::vector<WorkEntry> stack_;
  int generation_ = 1;
  int deepest_ = 0;
  std::vector<RecordNumber> line_;  // the descendant of each generation being walked
  std::array<std::uint8_t, 65536> lowest_;
  std::array<std::uint8_t, 65536> highest_;
};

}  // namespace

namespace {

// The memory of one count: both sets and the walk, obtained before the person is chosen.
struct CountMemory {
  RecordSet descendants;
  RecordSet spouses;
};

std::unique_ptr<CountMemory> count_memory() {
  std::unique_ptr<CountMemory> memory(new (std::nothrow) CountMemory());
  if (memory == nullptr) msg_wait("Not enough memory to count descendants.");
  return memory;
}

DescendantCount count_with(CountMemory& memory, RecordNumber person, int limit) {
  memory.descendants.reset();
  memory.spouses.reset();
  std::unique_ptr<DescendantWalk> walk(
      new (std::nothrow) DescendantWalk(limit, memory.descendants, memory.spouses));
  DescendantCount count;
  if (walk == nullptr) {
    msg_wait("Not enough memory to count descendants.");
    count.out_of_room = true;
    return count;
  }
  count.out_of_room = !walk->run(person);
  count.deepest = walk->deepest();
  const auto marked = static_cast<std::uint32_t>(memory.descendants.count());
  count.descendants = marked > 0 ? marked - 1 : 0;
  count.with_spouses = static_cast<std::uint32_t>(memory.spouses.count()) + count.descendants;
  return count;
}

}  // namespace

DescendantCount descendant_count(RecordNumber person, int limit) {
  std::unique_ptr<CountMemory> memory = count_memory();
  if (memory == nullptr) return DescendantCount{.out_of_room = true};
  return count_with(*memory, person, limit);
}

void count_descendants() {
  data_close_all();
  help_topic = 74;
  msg_show("How many generations?");
  scr_goto(msg_row(), 22);
  const int limit = static_cast<int>(edit_number_at_cursor(2));
  msg_clear();
  if (limit <= 0) return;
  std::unique_ptr<CountMemory> memory = count_memory();
  if (memory == nullptr) return;
  const RecordNumber n = identify_choice("COUNT DESCENDANTS", "SELECT INDIVIDUAL", 74, "(Descend)");
  IndividualBuffer person;
  if (n == kNoRecord || !indiv_read(person, n)) {
    data_close_all();
    return;
  }
  const std::string name = person_name(person, 52);
  attr_normal();
  scr_clear();
  scr_goto(8, 23);
  scr_puts("Counting Descendants of");
  scr_goto(10, 23);
  scr_puts(name);
  const DescendantCount count = count_with(*memory, n, limit);
  help_topic = 75;
  attr_normal();
  scr_clear();
  scr_goto(5, 23);
  scr_printf("In %-3d generations", count.deepest);
  scr_goto(7, 23);
  scr_puts(name);
  scr_goto(9, 23);
  scr_printf("has %-5lu descendants.", static_cast<unsigned long>(count.descendants));
  scr_goto(11, 23);
  scr_puts("If you count spouses, too,");
  scr_goto(13, 23);
  scr_puts("then there are");
  scr_goto(13, 38);
  scr_printf("%-5lu descendants.", static_cast<unsigned long>(count.with_spouses));
  msg_wait("");
  data_close_all();
}
