#include "charts/descendancy_chart.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/product.h"
#include "console/form.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/screen.h"
#include "lists/list_lines.h"
#include "maintain/family_walk.h"
#include "maintain/identify.h"
#include "print/page_control.h"
#include "print/page_image.h"
#include "print/print_destination.h"
#include "store/name_dictionary.h"

namespace {

constexpr const char* kNoDescendants = "There are no descendants for this individual.";
constexpr const char* kNoMemory = "Not enough memory for descendancy print.";
constexpr const char* kOutOfRoom = "Out of room on descendancy chart work space.";

constexpr std::size_t kWorkEntries = 1000;  // a push that would fill the last one fails
constexpr std::size_t kPrintedFamilies = 12000;
// The marriages of one person the chart collects (a sound chain has at most kMaxMarriages).
constexpr std::size_t kMarriageRoom = 61;
constexpr int kNameWidth = 28;
constexpr int kLineWidth = 128;

struct WorkEntry {
  RecordNumber n;
  char kind;  // 'I' a person; 'F' / 'M' a marriage of a man / a woman (the spouse to show);
              // 'T' the end of a generation
};

// The text of one printed line.
struct ChartLine {
  char text[kLineWidth + 1];
};

// The memory of one chart: the work stack and the families already printed.
struct ChartMemory {
  std::vector<WorkEntry> stack;
  // The page on which each family's children start, by marriage record number; 0 when the
  // family has not been printed.
  std::vector<std::uint16_t> printed_page;
  std::size_t printed = 0;
};

std::unique_ptr<ChartMemory> chart_memory() {
  std::unique_ptr<ChartMemory> memory(new (std::nothrow) ChartMemory());
  if (memory != nullptr) {
    try {
      memory->stack.reserve(kWorkEntries);
      memory->printed_page.assign(65536, 0);
    } catch (const std::bad_alloc&) {
      memory.reset();
    }
  }
  if (memory == nullptr) msg_wait(kNoMemory);
  return memory;
}

// Compressed type for the wide charts, off again on every way out.
class WideType {
 public:
  explicit WideType(bool on) : on_(on) {
    if (on_) pr_compressed_on();
  }
  ~WideType() {
    if (on_) pr_compressed_off();
  }
  WideType(const WideType&) = delete;
  WideType& operator=(const WideType&) = delete;

 private:
  bool on_;
};

class Chart {
 public:
  Chart(ChartMemory& memory, int limit)
      : memory_(memory), limit_(limit), band_width_(limit <= 10 ? 10 : 20) {
    memory_.stack.clear();
    std::fill(memory_.printed_page.begin(), memory_.printed_page.end(), 0);
    memory_.printed = 0;
  }

  int page_width() const { return band_width_ == 10 ? 80 : kLineWidth; }

  // Prints the chart of `person`; false when a page could not be printed.
  bool run(RecordNumber person) {
    if (!push(person, 'I')) return pr_finish(true);
    while (!memory_.stack.empty()) {
      const WorkEntry e = memory_.stack.back();
      memory_.stack.pop_back();
      Step step = Step::kGoOn;
      if (e.kind == 'T') {
        --generation_;
        if (!line_.empty()) line_.pop_back();
      } else if (e.kind == 'I') {
        step = person_entry(e.n);
      } else {
        step = marriage_entry(e.n, e.kind);
      }
      if (step == Step::kPrintFailed) return false;
      if (step == Step::kStackFull) break;
    }
    return pr_finish(true);
  }

 private:
  enum class Step { kGoOn, kPrintFailed, kStackFull };

  bool push(RecordNumber n, char kind) {
    if (memory_.stack.size() + 1 >= kWorkEntries) {
      msg_wait(kOutOfRoom);
      return false;
    }
    memory_.stack.push_back({n, kind});
    return true;
  }

  // One line of text from column `col`, drawn only as wide as the text.
  bool print_text(int col, const std::string& text) {
    ChartLine line{};
    const int width = std::max(1, std::min(static_cast<int>(text.size()), page_width() - col));
    text.copy(line.text, static_cast<std::size_t>(width));
    const FormField table[] = {
        form_record_field(0, col, kFieldText, width, offsetof(ChartLine, text)),
        form_end(),
    };
    return pr_lines(1, &line, table);
  }

  // A person's or a spouse's line, after an empty line when it starts a new band.
  bool print_person(const IndividualBuffer& person, bool spouse) {
    const int band = (generation_ - 1) / band_width_;
    if (band != band_) {
      band_ = band;
      if (!print_text(0, "")) return false;
    }
    std::string text = spouse ? std::string(" sp-") : str_printf("%d-- ", generation_);
    text.resize(4);
    text += person_name(person, kNameWidth);
    const std::uint16_t year = birth_year_number(person.record);
    if (year != 0) text += str_printf(" (%d)", static_cast<int>(year));
    return print_text(((generation_ - 1) % band_width_) * 4, text);
  }

  Step person_entry(RecordNumber n) {
    IndividualBuffer person;
    if (!indiv_read(person, n)) return Step::kGoOn;
    if (!print_person(person, false)) return Step::kPrintFailed;
    const char sex = person.record.sex();
    if (person.record.own_marriage() == kNoRecord || (sex != 'M' && sex != 'F')) {
      return Step::kGoOn;
    }
    if (std::find(line_.begin(), line_.end(), n) != line_.end()) return Step::kGoOn;
    std::array<RecordNumber, kMarriageRoom> marriages{};
    std::size_t count = 0;
    (void)walk_marriages(n, person.record.own_marriage(), [&](const MarriageBuffer& m) {
      if (count == marriages.size()) {
        msg_wait(kMarriageChainError);
        return false;
      }
      marriages[count++] = m.number;
      return true;
    });
    // Pushed from the last to the first, so the first comes out first.
    while (count > 0) {
      if (!push(marriages[--count], sex == 'M' ? 'F' : 'M')) return Step::kStackFull;
    }
    return Step::kGoOn;
  }

  Step marriage_entry(RecordNumber n, char kind) {
    MarriageBuffer m;
    if (!marr_read(m, n)) return Step::kGoOn;
    const RecordNumber spouse = kind == 'M' ? m.record.husband() : m.record.wife();
    IndividualBuffer other;
    if (spouse != kNoRecord && indiv_read(other, spouse)) {
      if (!print_person(other, true)) return Step::kPrintFailed;
    }
    const int see_col = (generation_ % band_width_) * 4;
    if (memory_.printed_page[n] != 0) {
      const std::string text =
          str_printf("*** SEE PAGE %d FOR CHILDREN ***", static_cast<int>(memory_.printed_page[n]));
      return print_text(see_col, text) ? Step::kGoOn : Step::kPrintFailed;
    }
    if (memory_.printed < kPrintedFamilies) {
      memory_.printed_page[n] = static_cast<std::uint16_t>(std::clamp(pr_page_number(), 1, 65535));
      ++memory_.printed;
    } else {
      msg_show(kOutOfRoom);
    }
    if (m.record.youngest_child() == kNoRecord || generation_ == limit_) return Step::kGoOn;
    ++generation_;
    line_.push_back(kind == 'M' ? m.record.wife() : m.record.husband());
    if (!push(kNoRecord, 'T')) return Step::kStackFull;
    bool pushed = true;
    (void)walk_children(m.record.youngest_child(), [&](const IndividualBuffer& child) {
      pushed = push(child.number, 'I');
      return pushed;
    });
    return pushed ? Step::kGoOn : Step::kStackFull;
  }

  ChartMemory& memory_;
  int limit_;
  int band_width_;
  int generation_ = 1;
  int band_ = 0;
  std::vector<RecordNumber> line_;  // the descendant of each generation being printed
};

}  // namespace

bool descendancy_chart_print(RecordNumber person_number) {
  IndividualBuffer person;
  if (!indiv_read(person, person_number)) return false;
  const char sex = person.record.sex();
  if (person.record.own_marriage() == kNoRecord || (sex != 'M' && sex != 'F')) {
    msg_wait(kNoDescendants);
    return false;
  }
  msg_show("How many generations?");
  scr_goto(msg_row(), 22);
  const int limit = static_cast<int>(edit_number_at_cursor(2));
  msg_clear();
  if (limit <= 0) return false;
  std::unique_ptr<ChartMemory> memory = chart_memory();
  if (memory == nullptr) return false;
  Chart chart(*memory, limit);
  data_close_all();
  if (!pr_size(66, chart.page_width())) return false;
  WideType wide(chart.page_width() > 80);
  if (!pr_begin()) return false;
  (void)pr_start("DESCENDANCY CHART", "", "", "", 1, 1);
  const bool ok = chart.run(person_number);
  data_close_all();
  return ok;
}

void descendancy_chart() {
  for (;;) {
    const RecordNumber n = identify_choice(kProductTitle, "PRINT DESCENDANTS CHART", 22, "");
    if (n == kNoRecord) break;
    (void)descendancy_chart_print(n);
  }
  data_close_all();
}
