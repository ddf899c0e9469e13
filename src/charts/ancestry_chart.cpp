#include "charts/ancestry_chart.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/product.h"
#include "charts/chart_lines.h"
#include "console/form.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/screen.h"
#include "lists/list_lines.h"
#include "maintain/identify.h"
#include "print/page_control.h"
#include "print/page_image.h"
#include "store/name_dictionary.h"

namespace {

constexpr const char* kNoMemory = "Not enough memory for ancestry print.";
constexpr int kSelectTopic = 38;
constexpr int kPageLines = 66;
constexpr int kPageColumns = 80;
constexpr std::size_t kPrintedRoom = 12000;
// One flag per depth a chart can reach; bars are drawn for depths 1 to kBarDepths - 1.
constexpr std::size_t kFlags = 100;
constexpr int kBarDepths = 50;
constexpr int kNameWidth = 40;
// The wall chart's halves.
constexpr int kHalfWidth = 38;
constexpr int kLeftText = 1;
constexpr int kRightBar = 39;
constexpr int kRightText = 40;
constexpr int kRepeatNameWidth = 21;

// Columns per generation on the ancestry chart.
int indent_for(int generations) {
  if (generations <= 5) return 8;
  if (generations <= 10) return 4;
  if (generations <= 14) return 3;
  if (generations <= 20) return 2;
  return 1;
}

// The people of one pass and the page each one's line went to (0: not printed), by record
// number; at most kPrintedRoom of them.
struct PrintedPersons {
  std::vector<std::uint16_t> page;
  std::size_t count = 0;
};

std::unique_ptr<PrintedPersons> printed_persons() {
  std::unique_ptr<PrintedPersons> table(new (std::nothrow) PrintedPersons());
  if (table != nullptr) {
    try {
      table->page.assign(65536, 0);
    } catch (const std::bad_alloc&) {
      table.reset();
    }
  }
  if (table == nullptr) msg_wait(kNoMemory);
  return table;
}

// Lines one under another. With headings every page starts with the heading block of pr_start;
// without, only the first page has it and each later page is filled from its top row to its
// last.
class LineSink {
 public:
  explicit LineSink(bool headings) : headings_(headings) {}

  // The page the next line goes to when it fits where it stands.
  int page() const { return headings_ ? pr_page_number() : page_; }

  bool add(const std::string& text) {
    if (headings_ || !started_) {
      // The first line always fits below the heading; it also tells the page control that
      // the chart has something to print.
      started_ = true;
      return chart_add_line(text);
    }
    if (pr_current_line() > kPageLines) {
      if (!pr_finish(false)) return false;
      ScopedComposition composing;
      scr_clear();
      pr_set_current_line(1);
      ++page_;
    }
    {
      ScopedComposition composing;
      scr_goto(pr_current_line() - 1, 0);
      scr_puts(std::string_view(text).substr(0, kPageColumns));
    }
    pr_set_current_line(pr_current_line() + 1);
    return true;
  }

 private:
  bool headings_;
  bool started_ = false;
  int page_ = 1;
};

enum class WalkResult { kDone, kFailed };

// The walk both charts share. The visit is given the person, his depth and the page of his
// first printing (0: this is it).
class AncestorWalk {
 public:
  using Visit = std::function<bool(const IndividualBuffer& person, int depth, int first_page)>;

  AncestorWalk(PrintedPersons& printed, int limit, Visit visit, std::function<int()> page)
      : printed_(printed), limit_(limit), visit_(std::move(visit)), page_(std::move(page)) {}

  // Starts a pass: no flags, nobody printed.
  void reset() {
    flags_.reset();
    std::fill(printed_.page.begin(), printed_.page.end(), 0);
    printed_.count = 0;
    deepest_entered_ = -1;
  }

  bool flag(int depth) const {
    return depth >= 0 && static_cast<std::size_t>(depth) < kFlags &&
           flags_.test(static_cast<std::size_t>(depth));
  }
  int deepest_entered() const { return deepest_entered_; }

  WalkResult walk(RecordNumber p, int d) {
    deepest_entered_ = std::max(deepest_entered_, d);
    if (p == kNoRecord || d >= limit_) return WalkResult::kDone;
    IndividualBuffer person;
    if (!indiv_read(person, p)) return WalkResult::kFailed;
    int first_page = printed_.page[p];
    if (first_page == 0) record(p);
    // A person his own ancestor (damaged links) when the table could not take him: his
    // branch ends here.
    const bool loop = on_line_.test(p);
    RecordNumber mother = kNoRecord;
    bool walked_father = false;
    if (first_page == 0 && !loop && person.record.parents_marriage() != kNoRecord) {
      MarriageBuffer m;
      if (!marr_read(m, person.record.parents_marriage())) return WalkResult::kFailed;
      mother = m.record.wife();
      on_line_.set(p);
      const WalkResult father = walk(m.record.husband(), d + 1);
      on_line_.reset(p);
      if (father != WalkResult::kDone) return father;
      walked_father = true;
      if (!indiv_read(person, p)) return WalkResult::kFailed;
    }
    const char sex = person.record.sex();
    if (sex == 'M') set_flag(d, true);
    if (!visit_(person, d, first_page)) return WalkResult::kFailed;
    // The line went to the page it was printed on, after the father's lines.
    if (first_page == 0 && printed_.page[p] != 0) printed_.page[p] = current_page();
    if (sex == 'F') set_flag(d, false);
    set_flag(d + 1, mother != kNoRecord && d + 1 < limit_);
    if (!walked_father) return WalkResult::kDone;
    on_line_.set(p);
    const WalkResult result = walk(mother, d + 1);
    on_line_.reset(p);
    return result;
  }

 private:
  std::uint16_t current_page() const {
    return static_cast<std::uint16_t>(std::clamp(page_(), 1, 65535));
  }

  void record(RecordNumber p) {
    if (printed_.count >= kPrintedRoom) {
      msg_show(kNoMemory);
      return;
    }
    printed_.page[p] = current_page();
    ++printed_.count;
  }

  void set_flag(int depth, bool on) {
    if (depth >= 0 && static_cast<std::size_t>(depth) < kFlags) {
      flags_.set(static_cast<std::size_t>(depth), on);
    }
  }

  PrintedPersons& printed_;
  int limit_;
  Visit visit_;
  std::function<int()> page_;
  std::bitset<kFlags> flags_;
  std::bitset<65536> on_line_;
  int deepest_entered_ = -1;
};

// The wall chart's text of a person: the name and the birth year, or the reference of a person
// printed before, filled with '-' to the half's width.
std::string wall_text(const IndividualBuffer& person, bool printed_before) {
  std::string text;
  if (printed_before) {
    text = person_name(person, kRepeatNameWidth);
    text.resize(std::min<std::size_t>(text.size(), kRepeatNameWidth));
    text += "(ALREADY PRINTED)";
  } else {
    const std::uint16_t year = birth_year_number(person.record);
    const std::string year_part = year != 0 ? str_printf("-(%d)", static_cast<int>(year)) : "";
    const auto room = static_cast<std::size_t>(kHalfWidth) - year_part.size();
    text = person_name(person, static_cast<int>(room));
    text.resize(std::min(text.size(), room));
    text += year_part;
  }
  text.resize(kHalfWidth, '-');
  return text;
}

bool ask_generations(int* generations) {
  msg_show("How many generations?");
  scr_goto(msg_row(), 22);
  *generations = static_cast<int>(edit_number_at_cursor(2));
  msg_clear();
  return *generations > 0;
}

}  // namespace

bool ancestry_chart_print(RecordNumber person, int generations, bool headings) {
  generations = std::clamp(generations, 1, kAncestryMaxGenerations);
  std::unique_ptr<PrintedPersons> printed = printed_persons();
  if (printed == nullptr) return false;
  if (!pr_size(kPageLines, kPageColumns)) return false;
  if (!pr_begin()) return false;
  (void)pr_start("ANCESTRY CHART", "", "", "", 1, 1);
  LineSink sink(headings);
  const int indent = indent_for(generations);
  AncestorWalk* self = nullptr;
  AncestorWalk walk(
      *printed, generations,
      [&](const IndividualBuffer& p, int d, int first_page) {
        std::string line(kPageColumns, ' ');
        for (int i = 1; i < kBarDepths; ++i) {
          const int col = i * indent - 1;
          if (col < kPageColumns && self->flag(i)) line[static_cast<std::size_t>(col)] = '|';
        }
        const int col = d * indent;
        if (col < kPageColumns) {
          std::string text = person_name(p, kNameWidth);
          if (first_page != 0) text += str_printf(" **PRINTED ON PAGE %d**", first_page);
          text.resize(std::min(text.size(), static_cast<std::size_t>(kPageColumns - col)));
          line.replace(static_cast<std::size_t>(col), text.size(), text);
        }
        return sink.add(line);
      },
      [&] { return sink.page(); });
  self = &walk;
  walk.reset();
  const bool walked = walk.walk(person, 0) == WalkResult::kDone;
  data_close_all();
  return walked && pr_finish(true);
}

bool ancestry_wall_chart_print(RecordNumber person, int generations) {
  generations = std::clamp(generations, 1, kAncestryMaxGenerations);
  std::unique_ptr<PrintedPersons> printed = printed_persons();
  if (printed == nullptr) return false;
  if (!pr_size(kPageLines, kPageColumns)) return false;
  if (!pr_begin()) return false;
  int strip = 0;  // the deeper depth of the strip being printed
  int deepest_printed = -1;
  std::unique_ptr<LineSink> sink;
  AncestorWalk* self = nullptr;
  AncestorWalk walk(
      *printed, generations,
      [&](const IndividualBuffer& p, int d, int first_page) {
        if (sink == nullptr) {
          deepest_printed = std::max(deepest_printed, d);
          return true;
        }
        std::string line(kPageColumns, ' ');
        if (self->flag(strip - 1)) line[0] = '|';
        if (self->flag(strip)) line[kRightBar] = '|';
        if (d == strip - 1 || d == strip) {
          line.replace(d == strip ? kRightText : kLeftText, kHalfWidth,
                       wall_text(p, first_page != 0));
        }
        return sink->add(line);
      },
      [&] { return sink == nullptr ? 1 : sink->page(); });
  self = &walk;
  walk.reset();
  if (walk.walk(person, 0) != WalkResult::kDone) {
    data_close_all();
    return false;
  }
  strip = walk.deepest_entered();
  if (strip % 2 == 0) --strip;
  // A tree that ends at an even depth within the limit has that generation printed as a strip
  // of its own, in the strip's left half.
  if (deepest_printed > strip) strip += 2;
  for (bool first = true; strip >= 0; strip -= 2, first = false) {
    // Each strip ends its print job; on single sheets the next one needs a sheet of its own.
    if (!first && !pr_next_sheet()) {
      data_close_all();
      return false;
    }
    sink = std::make_unique<LineSink>(false);
    walk.reset();
    (void)pr_start(std::nullopt, "ANCESTRY WALL CHART", "", "", 1, 1);
    if (walk.walk(person, 0) != WalkResult::kDone || !pr_finish(true)) {
      data_close_all();
      return false;
    }
  }
  data_close_all();
  return true;
}

void ancestry_chart() {
  for (;;) {
    const RecordNumber n = identify_choice(kProductTitle, "PRINT ANCESTRY CHART", kSelectTopic, "");
    if (n == kNoRecord) break;
    int generations = 0;
    if (!ask_generations(&generations)) continue;
    const bool headings = ask_yes_no("Would you like headings printed on each page?");
    (void)ancestry_chart_print(n, generations, headings);
  }
  data_close_all();
}

void ancestry_wall_chart() {
  for (;;) {
    const RecordNumber n =
        identify_choice(kProductTitle, "PRINT ANCESTRY WALL CHART", kSelectTopic, "");
    if (n == kNoRecord) break;
    int generations = 0;
    if (!ask_generations(&generations)) continue;
    (void)ancestry_wall_chart_print(n, generations);
  }
  data_close_all();
}
