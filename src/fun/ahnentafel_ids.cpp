/*
 * Numbers a family line upward from one chosen person by writing into the ID field of the
 * individual records. The menu entry asks for the person and about replacing, then hands over to
 * ahnentafel_number(), which makes one or two passes of the same ancestor walk inside a single
 * DataChange. The blanking pass has to come first, because the numbering pass leaves every filled
 * ID alone.
 */
#include "fun/ahnentafel_ids.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/config_block.h"
#include "base/format.h"
#include "base/product.h"
#include "console/menu.h"
#include "maintain/identify.h"
#include "store/journal.h"

namespace {

// The largest number whose parents can still be numbered in 32 bits.
constexpr std::uint32_t kLastWithParents = 0x7FFFFFFF;

// An ID counts as empty when its first byte is zero or when all its bytes are blanks, which is the
// form the blanking pass writes.
bool id_empty(const IndividualRecord& r) {
  const auto id = r.bytes().subspan(indiv_layout::kIdNumber, indiv_layout::kIdNumberWidth);
  return id[0] == 0 || std::all_of(id.begin(), id.end(), [](std::uint8_t b) { return b == ' '; });
}

// Calls visit(person, n) for `start` (numbered 1) and every ancestor, father first, depth
// first, each person once. False when a record could not be read or visit failed.
template <typename Visit>
bool walk_ancestors(RecordNumber start, Visit visit) {
  std::vector<std::pair<RecordNumber, std::uint32_t>> stack = {{start, 1}};
  std::unordered_set<RecordNumber> seen;
  while (!stack.empty()) {
    const auto [n, number] = stack.back();
    stack.pop_back();
    if (n == kNoRecord || !seen.insert(n).second) continue;
    IndividualBuffer person;
    if (!indiv_read(person, n)) continue;  // an unreadable record ends its branch
    if (!visit(person, number)) return false;
    const RecordNumber parents = person.record.parents_marriage();
    // Tested before doubling: 0x7FFFFFFF still gives its mother 0xFFFFFFFF, while the next number
    // up would wrap round and give the parents 0 and 1.
    if (parents == kNoRecord || number > kLastWithParents) continue;
    MarriageBuffer family;
    if (!marr_read(family, parents)) continue;
    // The stack hands back its newest entry first, so the wife goes in before the husband to have
    // the father's whole line walked before the mother's.
    stack.emplace_back(family.record.wife(), 2 * number + 1);
    stack.emplace_back(family.record.husband(), 2 * number);
  }
  return true;
}

bool write_id(IndividualBuffer& person, std::string_view id) {
  person.record.set_id_number(id);
  return indiv_write(person, person.number);
}

}  // namespace

std::string ahnentafel_id_text(std::uint32_t n) {
  std::string text = str_printf("%lu", static_cast<unsigned long>(n));
  // The largest 32-bit number, 4294967295, has ten digits, so this pads and does not cut.
  text.resize(indiv_layout::kIdNumberWidth, ' ');
  return text;
}

bool ahnentafel_number(RecordNumber start, bool replace) {
  DataChange change;
  if (replace) {
    const std::string blank(indiv_layout::kIdNumberWidth, ' ');
    const bool blanked = walk_ancestors(start, [&](IndividualBuffer& p, std::uint32_t) {
      return id_empty(p.record) || write_id(p, blank);
    });
    if (!blanked) return false;
  }
  const bool numbered = walk_ancestors(start, [](IndividualBuffer& p, std::uint32_t n) {
    return !id_empty(p.record) || write_id(p, ahnentafel_id_text(n));
  });
  if (!numbered) return false;
  const bool done = change.commit();
  data_close_all();
  return done;
}

void ahnentafel_ids() {
  const RecordNumber start =
      identify_choice(kProductTitle, "GENERATE AHNENTAFEL ID NUMBERS", 111, "");
  if (start == kNoRecord) return;
  bool replace = ask_yes_no("Would you like to replace IDs of those who already have IDs?");
  if (replace && config().flag(cfg::kSeparateNoteFiles)) {
    replace = ask_yes_no("You are using IDs as note file names.  Replace anyway?");
  }
  data_close_all();
  (void)ahnentafel_number(start, replace);
  data_close_all();
}
