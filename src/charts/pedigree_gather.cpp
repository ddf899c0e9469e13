/*
 * Gathers pedigree charts one at a time into a single file-level state, g, which holds the chart,
 * the print's numbering and its three tables. A print empties the tables, takes its first number 1
 * from the user, and then draws each further number 1 from the queue that earlier charts filled.
 * Both routes end in build_chart, which fills the boxes from number 1 outward and queues
 * continuations once the ancestors have been read. Callers read the result through references into
 * g, so a new chart replaces the one they were reading.
 */
#include "charts/pedigree_gather.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string_view>

#include "base/bytes.h"
#include "base/config_block.h"
#include "console/menu.h"
#include "console/screen.h"
#include "maintain/family_walk.h"
#include "maintain/identify_family.h"
#include "values/date.h"

namespace {

// At most one entry exists per person, because record_place searches the whole table before it
// adds.
struct ChartXref {
  RecordNumber person = kNoRecord;
  std::uint16_t chart = 0;
  std::uint8_t position = 0;
};

struct ChartQueueEntry {
  RecordNumber person = kNoRecord;
  RecordNumber marriage = kNoRecord;  // the person's marriage on the chart that queued him
  std::uint32_t continuation = 0;     // the chart number his own chart gets
  std::uint8_t position = 0;          // where he stands on that chart
  // The chart that queued him; chart_gather_next turns it into previous_chart.
  std::uint32_t chart = 0;
  // His generation counted from the print's start, so that the limit keeps holding across charts.
  std::uint8_t generation = 0;
};

struct GatherState {
  PedigreeChart chart;
  ChartState state;
  std::vector<ChartXref> xref;
  std::vector<ChartQueueEntry> queue;
  // Index of the oldest waiting entry. Entries already read stay in the vector, so the number
  // waiting is queue.size() - queue_read.
  std::size_t queue_read = 0;
  std::vector<RecordNumber> families;
  // A table ran out of room in this print: no further continuation is given.
  bool out_of_room = false;
};

GatherState g;

constexpr std::string_view kOutOfRoomText = "Out of room on pedigree chart work space.";

// The first table of the print to run out of room says so, once.
void run_out_of_room() {
  // The flag is shared by all three tables: whichever fills first silences the others and also
  // stops further continuations in place_parent.
  if (g.out_of_room) return;
  g.out_of_room = true;
  msg_wait(kOutOfRoomText);
}

// The generation of position i (>= 1) counted from number 1 of the chart (0 for number 1).
int depth_of(int position) { return std::bit_width(static_cast<unsigned>(position)) - 1; }

// Copies at most five characters after clearing all six bytes, so the label stays zero-terminated;
// "BORN:" fills it exactly.
void set_label(char (&label)[6], std::string_view text) {
  std::memset(label, 0, sizeof label);
  std::memcpy(label, text.data(), std::min(text.size(), sizeof label - 1));
}

bool five_generations() { return g.state.generations == 5; }

void default_labels(ChartBox& box) {
  set_label(box.first_label, five_generations() ? "B:" : "BORN:");
  set_label(box.second_label, five_generations() ? "D:" : "DIED:");
}

ChartEvent event_bytes(const EventData& event) {
  ChartEvent bytes{};
  event_encode(bytes, 0, event);
  return bytes;
}

bool has_date(const EventData& e) { return !date_is_empty(e.date); }
bool has_place(const EventData& e) {
  return std::any_of(e.place.begin(), e.place.end(), [](std::uint16_t p) { return p != 0; });
}
bool has_date_or_place(const EventData& e) { return has_date(e) || has_place(e); }

char letter(bool done, char ch) { return done ? ch : ' '; }

// Also sets the position's parents entry. A caller that wants the branch to end here must clear
// that entry after this call, not before.
void fill_box(int position, const IndividualBuffer& person) {
  ChartBox& box = g.chart.boxes[static_cast<std::size_t>(position)];
  box.person = person;
  g.chart.parents[static_cast<std::size_t>(position)] = person.record.parents_marriage();
  const IndividualRecord& r = person.record;
  // With the letters off, the array keeps the zeros of the fresh chart and reads as an empty
  // string. The fourth byte is never written here and ends the string.
  if (chart_letters_on()) {
    box.letters[0] = letter(ordinance_done(r.baptism().date), 'B');
    box.letters[1] = letter(ordinance_done(r.endowment().date), 'E');
    box.letters[2] = letter(ordinance_done(r.sealed_to_parents().date), 'P');
  }
  // Christening replaces birth when birth has neither date nor place and christening has at least
  // one of them. With both empty, birth is kept, so the blank box still gets the birth label.
  // Death and burial follow the same rule.
  const bool birth = has_date_or_place(r.birth()) || !has_date_or_place(r.christening());
  const bool death = has_date_or_place(r.death()) || !has_date_or_place(r.burial());
  box.first_event = event_bytes(birth ? r.birth() : r.christening());
  box.second_event = event_bytes(death ? r.death() : r.burial());
  // On a five-generation chart "B:" can head either line: birth in the first label, burial in the
  // second.
  if (five_generations()) {
    set_label(box.first_label, birth ? "B:" : "C:");
    set_label(box.second_label, death ? "D:" : "B:");
  } else {
    set_label(box.first_label, birth ? "BORN:" : "CHR.:");
    set_label(box.second_label, death ? "DIED:" : "BUR.:");
  }
}

// Every child of the family has his baptism, endowment and sealing to parents done, and every
// marriage of each child is sealed. A family without children counts as done; a chain that
// cannot be walked does not.
bool children_done(const MarriageRecord& m) {
  bool done = true;
  const WalkEnd end = walk_children(m.youngest_child(), [&](const IndividualBuffer& child) {
    const IndividualRecord& r = child.record;
    if (!ordinance_done(r.baptism().date) || !ordinance_done(r.endowment().date) ||
        !ordinance_done(r.sealed_to_parents().date)) {
      done = false;
      return false;
    }
    // A child without a marriage has no sealing to check, so the walk moves on to the next child.
    if (r.own_marriage() == kNoRecord) return true;
    const WalkEnd marriages =
        walk_marriages(child.number, r.own_marriage(), [&](const MarriageBuffer& own) {
          if (ordinance_done(own.record.sealing().date)) return true;
          done = false;
          return false;
        });
    // A stopped walk needs no test here, since the visitor clears done before it stops.
    if (marriages == WalkEnd::kFailed || marriages == WalkEnd::kDamaged) done = false;
    return done;
  });
  return done && (end == WalkEnd::kEnded || end == WalkEnd::kStopped);
}

void fill_couple(int couple, const MarriageBuffer& m) {
  ChartCouple& c = g.chart.couples[static_cast<std::size_t>(couple)];
  put_u16le(c.summary, chart_couple_layout::kMarriage, m.number);
  event_encode(c.summary, chart_couple_layout::kEvent, m.record.marriage());
  c.summary[chart_couple_layout::kDivorced] = static_cast<std::uint8_t>(m.record.divorced());
  if (chart_letters_on()) {
    c.letters[0] = letter(ordinance_done(m.record.sealing().date), 'S');
    // children_done reads each child and his marriages until something is found undone, so this
    // costs many record reads and is skipped when the letters are off.
    c.letters[1] = letter(children_done(m.record), 'C');
  }
}

// Records the person's first place; true when he had one already (a repeat).
bool record_place(RecordNumber person, int position) {
  if (g.state.single_chart) return false;
  for (const ChartXref& x : g.xref) {
    if (x.person == person) return true;
  }
  // A person who does not fit is reported as new, not as a repeat. The flag is already set when
  // place_parent tests it, so he gets no continuation either.
  if (g.xref.size() < kChartXrefRoom) {
    g.xref.push_back({person, static_cast<std::uint16_t>(g.state.chart_number),
                      static_cast<std::uint8_t>(position)});
  } else {
    run_out_of_room();
  }
  return false;
}

// True when the person stands already on the line from `position` down to number 1.
bool on_own_line(RecordNumber person, int position) {
  // Halving a position gives the child's position: from 13 the walk checks 6, 3 and 1.
  for (int p = position / 2; p >= 1; p /= 2) {
    if (g.chart.boxes[static_cast<std::size_t>(p)].person.number == person) return true;
  }
  return false;
}

// The number of continuations given on the chart being built (not yet queued).
int pending_continuations() {
  return static_cast<int>(std::count_if(g.chart.continuation.begin(), g.chart.continuation.end(),
                                        [](std::uint32_t n) { return n != 0; }));
}

// Places a parent at `position`, whose generation counted from the print's start is
// `generation`. False when his record cannot be read.
bool place_parent(int position, RecordNumber who, int generation) {
  const auto at = static_cast<std::size_t>(position);
  ChartBox& box = g.chart.boxes[at];
  // An empty parent still gets default labels. His own parents entry stays empty, so the main loop
  // carries the blank branch on to the last generation.
  if (who == kNoRecord) {
    g.chart.parents[at] = kNoRecord;
    default_labels(box);
    return true;
  }
  IndividualBuffer person;
  if (!indiv_read(person, who)) return false;
  const bool repeat = record_place(who, position);
  fill_box(position, person);
  // This must follow fill_box, which has just stored his real parents. Clearing them ends the loop
  // inside the chart and also fails the continuation test below.
  if (on_own_line(who, position)) g.chart.parents[at] = kNoRecord;
  const bool last_generation = position >= chart_last_generation_start(g.state.generations);
  // Someone at the generation limit gets no continuation: with a limit of 4, position 8 of the
  // first four-generation chart is already generation 4.
  if (last_generation && !repeat && !g.state.single_chart &&
      generation < g.state.generation_limit && g.chart.parents[at] != kNoRecord && !g.out_of_room) {
    // Continuations of this chart are not in the queue yet, so they are counted separately. With
    // 580 entries waiting and 4 pending, the sum is 584 and no more are given.
    if (g.queue.size() - g.queue_read + static_cast<std::size_t>(pending_continuations()) <
        kChartQueueRoom) {
      g.chart.continuation[at] = g.state.next_chart++;
    } else {
      run_out_of_room();
    }
  }
  return true;
}

// The spouse of number 1 in the marriage: the wife of a man, the husband of a woman, nobody for
// any other sex.
RecordNumber spouse_by_sex(const IndividualRecord& person, const MarriageRecord& m) {
  if (person.sex() == 'M') return m.wife();
  if (person.sex() == 'F') return m.husband();
  return kNoRecord;
}

// Builds the chart around number 1 with the marriage (number kNoRecord: none).
bool build_chart(const IndividualBuffer& number1, const MarriageBuffer& marriage) {
  // Starting from an empty chart matters: the steps below leave unused entries alone and rely on
  // them being zero. After a failed read the chart stays partly filled.
  g.chart = PedigreeChart{};
  fill_box(1, number1);
  IndividualBuffer spouse;
  if (marriage.number != kNoRecord) {
    fill_couple(0, marriage);
    const RecordNumber s = spouse_by_sex(number1.record, marriage.record);
    if (s != kNoRecord && !indiv_read(spouse, s)) return false;
  }
  if (spouse.number != kNoRecord) {
    // The spouse is placed without record_place, so standing at position 0 adds no
    // cross-reference.
    fill_box(kSpousePosition, spouse);
    g.chart.parents[kSpousePosition] = kNoRecord;  // the spouse's ancestors are not charted
  } else {
    default_labels(g.chart.boxes[kSpousePosition]);
  }
  const int end = chart_last_generation_start(g.state.generations);
  // Ascending order is required: position i must have its parents entry, and its line down to
  // number 1 must be filled, before 2i and 2i + 1 are placed.
  for (int i = 1; i < end; ++i) {
    // For example, position 4 on a chart whose number 1 is generation 4 has depth 2 and so is
    // generation 6; his parents are generation 7.
    int generation = depth_of(i) + g.state.first_generation;
    const RecordNumber parents = g.chart.parents[static_cast<std::size_t>(i)];
    if (parents == kNoRecord || generation >= g.state.generation_limit) {
      default_labels(g.chart.boxes[static_cast<std::size_t>(2 * i)]);
      default_labels(g.chart.boxes[static_cast<std::size_t>(2 * i + 1)]);
      continue;
    }
    MarriageBuffer m;
    if (!marr_read(m, parents)) return false;
    ++generation;
    if (!place_parent(2 * i, m.record.husband(), generation)) return false;
    fill_couple(i, m);
    if (!place_parent(2 * i + 1, m.record.wife(), generation)) return false;
  }
  data_close_all();
  if (!g.state.single_chart) {
    // Couple 0 is number 1's own marriage. On a continuation chart it was already listed from the
    // chart that queued him, and it is appended again, as duplicates are not filtered.
    for (int j = 0; j < end; ++j) {
      const RecordNumber mrin = g.chart.couples[static_cast<std::size_t>(j)].marriage();
      if (mrin == kNoRecord) continue;
      if (g.families.size() < kChartFamilyRoom) {
        g.families.push_back(mrin);
      } else {
        run_out_of_room();
      }
    }
    // Queuing waits until the reads above have succeeded, so a failed chart leaves no entries.
    // Positions are taken in ascending order, the order in which their numbers were given, so
    // charts come out in number order.
    for (int p = end; p < chart_position_end(g.state.generations); ++p) {
      const auto at = static_cast<std::size_t>(p);
      if (g.chart.continuation[at] == 0 || g.chart.boxes[at].person.number == kNoRecord) continue;
      // The marriage is that of the couple he stands in: positions 8 and 9 are both in couple 4.
      // The generation is his own, so a four-generation chart starting at 1 queues him with 4.
      g.queue.push_back({
          .person = g.chart.boxes[at].person.number,
          .marriage = g.chart.couples[at / 2].marriage(),
          .continuation = g.chart.continuation[at],
          .position = static_cast<std::uint8_t>(p),
          .chart = g.state.chart_number,
          .generation =
              static_cast<std::uint8_t>(g.state.first_generation + g.state.generations - 1),
      });
    }
  }
  PatronBytes patron;
  (void)patron_read(patron);  // a disk without a patron record prints an empty block
  g.chart.patron = patron_decode(patron);
  return true;
}

// Reads number 1, his marriage (kNoRecord: none) and builds the chart.
bool gather_for(RecordNumber person, RecordNumber marriage) {
  IndividualBuffer number1;
  if (!indiv_read(number1, person)) return false;
  MarriageBuffer m;
  if (marriage != kNoRecord && !marr_read(m, marriage)) return false;
  return build_chart(number1, m);
}

}  // namespace

RecordNumber ChartCouple::marriage() const {
  // A couple that was never filled has zero bytes here and so reads as no marriage.
  return get_u16le(summary, chart_couple_layout::kMarriage);
}

EventData ChartCouple::event() const { return event_decode(summary, chart_couple_layout::kEvent); }

const PedigreeChart& pedigree_chart() { return g.chart; }
const ChartState& chart_state() { return g.state; }
const std::vector<RecordNumber>& chart_family_list() { return g.families; }

bool ordinance_done(const PackedDateBytes& date) {
  // The year alone settles a date; one with no year goes on to the status check.
  if (date_unpack(date).year != 0) return true;
  switch (date_status(date)) {
    case kStatusCleared:
    case kStatusCompleted:
    case kStatusCancelled:
    case kStatusStillborn:
    case kStatusInfant:
    case kStatusDnsCan:
    case kStatusDns:
    case kStatusBic:
    case kStatusChild:
      return true;
    default:
      return false;
  }
}

bool chart_letters_on() {
  return config().flag(cfg::kShowOrdinanceFields) && config().flag(cfg::kShowBepsc);
}

bool chart_print_start(int generations, int generation_limit, std::string_view no_memory) {
  // Tables left over from an earlier print are emptied before the state is replaced. Reserving all
  // room now reports a shortage before any chart is gathered.
  chart_print_end();
  g.state = ChartState{.generations = generations, .generation_limit = generation_limit};
  try {
    g.xref.reserve(kChartXrefRoom);
    g.queue.reserve(kChartQueueRoom);
    g.families.reserve(kChartFamilyRoom);
  } catch (const std::bad_alloc&) {
    chart_print_end();
    msg_wait(no_memory);
    return false;
  }
  return true;
}

// The queue and queue_read must be reset together, because their unsigned difference would wrap if
// the index outran the size. The chart and the print state are left as they are.
void chart_print_end() {
  g.out_of_room = false;
  g.xref = {};
  g.queue = {};
  g.queue_read = 0;
  g.families = {};
}

bool chart_gather_first(IdentifyRoutine identify) {
  const RecordNumber n = identify(0, "(Pedigree)");
  if (n == kNoRecord) return false;
  IndividualBuffer person;
  if (!indiv_read(person, n)) return false;
  (void)record_place(n, 1);
  RecordNumber marriage = person.record.own_marriage();
  if (marriage != kNoRecord) {
    MarriageBuffer first;
    if (!marr_read(first, marriage)) return false;
    const char sex = person.record.sex();
    // The list is offered when another marriage follows the first. Choosing none keeps the first
    // marriage and does not cancel the chart.
    if (first.record.next_marriage_for(sex) != kNoRecord) {
      scr_clear();
      marriage_list_heading(person, false);
      if (list_marriages(marriage, n) > 0) {
        const RecordNumber chosen = choose_marriage();
        if (chosen != kNoRecord) marriage = chosen;
      }
    }
  }
  return gather_for(n, marriage);
}

bool chart_gather_next() {
  if (g.queue_read >= g.queue.size()) return false;
  // The entry is copied because building the chart appends to the same vector, which may move its
  // elements. It is consumed even if gathering then fails.
  const ChartQueueEntry entry = g.queue[g.queue_read++];
  g.state.chart_number = entry.continuation;
  g.state.previous_position = entry.position;
  g.state.previous_chart = entry.chart;
  g.state.first_generation = entry.generation;
  return gather_for(entry.person, entry.marriage);
}

bool chart_queue_empty() { return g.queue_read >= g.queue.size(); }

bool chart_gather_single(RecordNumber person, RecordNumber marriage) {
  // This replaces the whole print state, including numbering, but does not touch the tables. A
  // limit equal to the chart's five generations lets every row be filled.
  g.state = ChartState{.generations = kChartMaxGenerations,
                       .generation_limit = kChartMaxGenerations,
                       .single_chart = true};
  if (person == kNoRecord) {
    g.chart = PedigreeChart{};
    return true;
  }
  return gather_for(person, marriage);
}

bool chart_first_place(RecordNumber person, std::uint32_t* chart, int* position) {
  for (const ChartXref& x : g.xref) {
    if (x.person != person) continue;
    *chart = x.chart;
    *position = x.position;
    return true;
  }
  return false;
}

// Number 1 of chart 2, first placed at position 8 of chart 1, yields true with 1 and 8. When the
// first place is this very position the result is false, though the outputs have been written.
bool chart_is_repeat(int position, std::uint32_t* chart, int* first_position) {
  if (g.state.single_chart) return false;
  const RecordNumber person = g.chart.boxes[static_cast<std::size_t>(position)].person.number;
  if (person == kNoRecord || !chart_first_place(person, chart, first_position)) return false;
  return *chart != g.state.chart_number || *first_position != position;
}

void chart_print_set_start(std::uint32_t first_chart, int previous_position,
                           std::uint32_t previous_chart, int generation_limit) {
  // A first chart of 0 is raised to 1; 7 makes the next free number 8. Call this before
  // chart_gather_first, which records number 1 under the current chart number.
  g.state.chart_number = std::max<std::uint32_t>(first_chart, 1);
  g.state.next_chart = g.state.chart_number + 1;
  g.state.previous_position = previous_position;
  g.state.previous_chart = previous_chart;
  g.state.generation_limit = generation_limit;
}

std::size_t chart_xref_count() { return g.xref.size(); }

ChartPlace chart_xref_at(std::size_t index) {
  // The bounds-checked access throws std::out_of_range for an index past the end.
  const ChartXref& x = g.xref.at(index);
  return {.person = x.person, .chart = x.chart, .position = x.position};
}

bool chart_out_of_room() { return g.out_of_room; }
