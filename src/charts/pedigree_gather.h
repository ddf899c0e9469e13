// The gathering of pedigree charts: one chart's person (number 1), its spouse and up to five
// generations of ancestors, numbered by the ahnentafel rule (the father of position n is 2n, the
// mother 2n + 1; position 0 is the spouse of number 1), with the marriage of each couple. The
// printed pedigree chart, the large pedigree display and the cascading print all read what this
// module gathers.
//
// A print of charts (one chart, or a cascade of them) runs:
//
//   chart_print_start(generations, limit)  chart numbering from 1, empty tables
//   chart_gather_first / chart_gather_next  fill the chart for number 1 of each chart
//   ... compose the chart from pedigree_chart() ...
//
// Cross-references: every person placed on a chart of the print is recorded with the chart and
// position where he first appeared; a person met again is a repeat, printed with a reference to
// that first place and never continued. Continuations: a last-generation ancestor whose own
// parents lie beyond the chart, while the print's generation limit allows, gets the next free
// chart number and is queued; the next chart is gathered from the oldest queued entry, so charts
// follow in breadth-first order. Both tables have fixed room (kChartXrefRoom, kChartQueueRoom):
// when the cross-reference table is full later people are no longer recorded (they print in
// full), and when the queue is full no further continuation is given.
//
// The large pedigree display gathers single charts (chart_gather_single): five generations, no
// cross-references, no continuations.
//
// Pedigrees from damaged or foreign data may loop (a person his own ancestor). A person met again
// on his own line of descent is placed, but his branch ends there: his parents are not gathered
// and he gets no continuation. Every walk of the gathering is bounded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "maintain/identify.h"
#include "store/patron_file.h"
#include "store/records.h"

// ---- Positions ----

inline constexpr int kChartPositions = 32;  // 0 spouse, 1 number 1, 2-31 ancestors
inline constexpr int kChartCouples = 17;    // couple j: the parents of position j; 0: number 1
inline constexpr int kChartMaxGenerations = 5;
inline constexpr int kSpousePosition = 0;

// The first position of the last generation of a chart of `generations` (4: 8, 5: 16), and
// the number of positions of the chart (4: 16, 5: 32).
constexpr int chart_last_generation_start(int generations) { return 1 << (generations - 1); }
constexpr int chart_position_end(int generations) { return 1 << generations; }

// ---- The chart data ----

// An event as the record holds it (date, second-year byte, four place references).
using ChartEvent = std::array<std::uint8_t, event_layout::kSize>;

// One position. The person is the whole individual record (number kNoRecord: empty position).
struct ChartBox {
  IndividualBuffer person;
  ChartEvent first_event{};   // birth, or christening
  char first_label[6]{};      // "BORN:", "CHR.:" or "B:", "C:"
  ChartEvent second_event{};  // death, or burial
  char second_label[6]{};     // "DIED:", "BUR.:" or "D:", "B:"
  char letters[4]{};          // B, E, P or spaces; empty when the letters are not shown
};

// One couple. The first 15 bytes are laid out as the marriage summary field kind takes them.
//
//   0   2  marriage   marriage record number (0: no marriage)
//   2  12  event      the marriage event
//  14   1  divorced   'Y' when divorced
namespace chart_couple_layout {
inline constexpr std::size_t kMarriage = 0;
inline constexpr std::size_t kEvent = 2;
inline constexpr std::size_t kDivorced = 14;
inline constexpr std::size_t kSize = 15;
static_assert(kEvent + event_layout::kSize == kDivorced);
static_assert(kDivorced + 1 == kSize);
}  // namespace chart_couple_layout

struct ChartCouple {
  std::array<std::uint8_t, chart_couple_layout::kSize> summary{};
  char letters[3]{};  // S and C or spaces; empty when the letters are not shown

  RecordNumber marriage() const;
  EventData event() const;
};

struct PedigreeChart {
  std::array<ChartBox, kChartPositions> boxes{};
  std::array<ChartCouple, kChartCouples> couples{};
  // The family each position is a child of (0: none, or not to be followed).
  std::array<RecordNumber, kChartPositions> parents{};
  // The continuation chart number of each last-generation position, indexed by position (0:
  // none). Only the last generation's entries are ever set.
  std::array<std::uint32_t, kChartPositions> continuation{};
  PatronRecord patron;  // the submitter block
};

// The chart last gathered.
const PedigreeChart& pedigree_chart();

// ---- Print state ----

struct ChartState {
  std::uint32_t chart_number = 1;    // of the chart being built
  std::uint32_t previous_chart = 0;  // where number 1 appeared before (0: first chart)
  int previous_position = 0;
  std::uint32_t next_chart = 2;  // the next free chart number
  int generations = 4;           // generations on one chart (4 or 5)
  int first_generation = 1;      // generation of number 1, counted from the print's start
  int generation_limit = 4;      // of the whole print
  bool single_chart = false;     // no cross-references, no continuations
};

const ChartState& chart_state();

// Starts a print of charts of `generations` (4 or 5) up to `generation_limit` generations from
// the first number 1 (equal to `generations` for a single chart): chart 1 comes first, the
// cross-reference table, the queue and the family list are emptied and their room is taken.
// False after `no_memory` ("Not enough memory for pedigree print." unless the caller has its
// own text) when the room cannot be had.
inline constexpr std::string_view kChartNoMemory = "Not enough memory for pedigree print.";
[[nodiscard]] bool chart_print_start(int generations, int generation_limit,
                                     std::string_view no_memory = kChartNoMemory);
// Gives the room of the tables back (the end of every print).
void chart_print_end();
// For a cascade that continues an earlier one: the first chart gets number `first_chart` (the
// next free number follows it), its number 1 is said to be the same as `previous_position` on
// chart `previous_chart` (0 and 0: nowhere), and the print reaches `generation_limit`
// generations. REQUIRES: chart_print_start was called.
void chart_print_set_start(std::uint32_t first_chart, int previous_position,
                           std::uint32_t previous_chart, int generation_limit);
// True once a table of the print ran out of room ("Out of room on pedigree chart work space."
// was shown, once): from then on no continuation is given, and people or families that did not
// fit are not recorded.
[[nodiscard]] bool chart_out_of_room();

// ---- Gathering ----

// Identifies number 1 through `identify` (corner title "(Pedigree)"), lets the user choose among
// the person's marriages when there is more than one, and gathers the chart. False when nobody
// was chosen or a record could not be read.
[[nodiscard]] bool chart_gather_first(IdentifyRoutine identify);
// Gathers the chart of the oldest queued continuation. False when the queue is empty or a
// record could not be read.
[[nodiscard]] bool chart_gather_next();
// True when no continuation waits for its chart.
[[nodiscard]] bool chart_queue_empty();
// Gathers a five-generation chart for the person shown with the marriage (kNoRecord: none)
// without cross-references or continuations (the large pedigree display); person kNoRecord
// gives an empty chart. False when a record could not be read.
[[nodiscard]] bool chart_gather_single(RecordNumber person, RecordNumber marriage);

// Where a person was first placed in this print: true with the chart and position, false when
// the person was not recorded.
[[nodiscard]] bool chart_first_place(RecordNumber person, std::uint32_t* chart, int* position);
// The position's repeat reference: true, with the first place, when the person at `position`
// was first placed on another chart or at another position of this one. Always false on single
// charts.
[[nodiscard]] bool chart_is_repeat(int position, std::uint32_t* chart, int* first_position);

// The cross-reference table: the first place of every person placed in this print, in the
// order they were placed.
struct ChartPlace {
  RecordNumber person = kNoRecord;
  std::uint32_t chart = 0;
  int position = 0;
};
[[nodiscard]] std::size_t chart_xref_count();
// REQUIRES: index < chart_xref_count().
[[nodiscard]] ChartPlace chart_xref_at(std::size_t index);

// The MRINs of every couple of every chart of the print, in the order the charts were built (at
// most kChartFamilyRoom).
inline constexpr std::size_t kChartFamilyRoom = 4096;
const std::vector<RecordNumber>& chart_family_list();

// ---- Parts the layouts and the tests share ----

// True when an ordinance date or status counts as done: a date with a year, or one of the
// status words CLEARED, COMPLETED, CANCELLED, STILLBORN, INFANT, DNS/CAN, DNS, BIC, CHILD.
[[nodiscard]] bool ordinance_done(const PackedDateBytes& date);
// The ordinance letters are shown when both the ordinance fields and the BEPSC letters are on.
[[nodiscard]] bool chart_letters_on();

inline constexpr std::size_t kChartXrefRoom = 8177;
inline constexpr std::size_t kChartQueueRoom = 584;
