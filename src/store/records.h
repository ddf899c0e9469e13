// Individual and marriage records: the family tree lives in indiv2.dat, one 92-byte
// IndividualRecord per person, and marr2.dat, one 28-byte MarriageRecord per couple. Names,
// places and temple codes are numbers of name-dictionary records (0: no text); dates are 3-byte
// packed dates. Every relation is a record-number link (0: none):
//
//   marriage.husband / .wife            the spouses
//   marriage.youngest_child             last child in birth order; each child's older_sibling
//                                       points to the one before it, the oldest holds 0
//   person.parents_marriage             the family the person is a child of
//   person.own_marriage                 the person's first marriage; the next one is
//                                       husband_next_marriage (sex 'M') or
//                                       wife_next_marriage (sex 'F') of that marriage
//
// A deleted record carries 'D' in `sex` or `divorced`, is otherwise zero and sits on its file's
// free chain (its first 4 bytes are the chain link). No live record points to it.
//
// The user sees record numbers as RIN and MRIN: record number + start_rin - 1 (start_mrin for
// marriages), at most 99999.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "store/record_file.h"

// The raw 3 bytes of a packed date (or of an ordinance status word).
using PackedDateBytes = std::array<std::uint8_t, 3>;

// EventData (12 bytes): when and where something happened.
//
//   0   3  date             packed date
//   3   1  alt_year_offset  second year minus first of a double-dated year (1750/51: 1), or 0
//   4   8  place            four name numbers, level 1 (town) to level 4; 0 where not given
namespace event_layout {
inline constexpr std::size_t kDate = 0;
inline constexpr std::size_t kAltYearOffset = 3;
inline constexpr std::size_t kPlace = 4;
inline constexpr std::size_t kPlaceLevels = 4;
inline constexpr std::size_t kSize = 12;
static_assert(kPlace + 2 * kPlaceLevels == kSize);
}  // namespace event_layout

struct EventData {
  PackedDateBytes date{};
  std::uint8_t alt_year_offset = 0;
  std::array<std::uint16_t, event_layout::kPlaceLevels> place{};
  bool operator==(const EventData&) const = default;
};

EventData event_decode(std::span<const std::uint8_t> bytes, std::size_t offset);
void event_encode(std::span<std::uint8_t> bytes, std::size_t offset, const EventData& event);

// OrdinanceData (5 bytes):
//
//   0   3  date    packed date, or a status word packed the same way
//   3   2  temple  name number of the temple code, 0 if none
namespace ordinance_layout {
inline constexpr std::size_t kDate = 0;
inline constexpr std::size_t kTemple = 3;
inline constexpr std::size_t kSize = 5;
static_assert(kTemple + 2 == kSize);
}  // namespace ordinance_layout

struct OrdinanceData {
  PackedDateBytes date{};
  std::uint16_t temple = 0;
  bool operator==(const OrdinanceData&) const = default;
};

OrdinanceData ordinance_decode(std::span<const std::uint8_t> bytes, std::size_t offset);
void ordinance_encode(std::span<std::uint8_t> bytes, std::size_t offset,
                      const OrdinanceData& ordinance);

// IndividualRecord (indiv2.dat, 92 bytes):
//
//   0   2  surname            name numbers of the five name parts
//   2   2  given1
//   4   2  given2
//   6   2  given3
//   8   2  title
//  10   1  sex                'M', 'F', blank (space or 0) unknown; 'D' deleted
//  11  12  birth              EventData
//  23  12  christening        EventData
//  35  12  death              EventData
//  47  12  burial             EventData
//  59   5  baptism            OrdinanceData
//  64   5  endowment          OrdinanceData
//  69   5  sealed_to_parents  OrdinanceData
//  74   2  older_sibling      the child before this one in its family; 0 for the oldest
//  76   2  own_marriage       first marriage as husband or wife
//  78   2  parents_marriage   the marriage this person is a child of
//  80  10  id_number          text, zero-padded, not terminated when all 10 are used
//  90   2  notes_record       first record of the notes in notes2.dat; 0 = no notes
namespace indiv_layout {
inline constexpr std::size_t kSurname = 0;
inline constexpr std::size_t kGiven1 = 2;
inline constexpr std::size_t kGiven2 = 4;
inline constexpr std::size_t kGiven3 = 6;
inline constexpr std::size_t kTitle = 8;
inline constexpr std::size_t kSex = 10;
inline constexpr std::size_t kBirth = 11;
inline constexpr std::size_t kChristening = 23;
inline constexpr std::size_t kDeath = 35;
inline constexpr std::size_t kBurial = 47;
inline constexpr std::size_t kBaptism = 59;
inline constexpr std::size_t kEndowment = 64;
inline constexpr std::size_t kSealedToParents = 69;
inline constexpr std::size_t kOlderSibling = 74;
inline constexpr std::size_t kOwnMarriage = 76;
inline constexpr std::size_t kParentsMarriage = 78;
inline constexpr std::size_t kIdNumber = 80;
inline constexpr std::size_t kIdNumberWidth = 10;
inline constexpr std::size_t kNotesRecord = 90;
inline constexpr std::size_t kSize = 92;
static_assert(kSex + 1 == kBirth);
static_assert(kBirth + 4 * event_layout::kSize == kBaptism);
static_assert(kBaptism + 3 * ordinance_layout::kSize == kOlderSibling);
static_assert(kIdNumber + kIdNumberWidth == kNotesRecord);
static_assert(kNotesRecord + 2 == kSize);
}  // namespace indiv_layout

// MarriageRecord (marr2.dat, 28 bytes; the words at 23 and 25 are unaligned):
//
//   0   2  husband                individual record number, 0 if unknown
//   2   2  wife
//   4   2  youngest_child         last child in birth order, 0 if no children
//   6  12  marriage               EventData
//  18   5  sealing                OrdinanceData: the wife sealed to the husband
//  23   2  husband_next_marriage  the husband's next marriage, 0 at the end
//  25   2  wife_next_marriage     the wife's next marriage
//  27   1  divorced               'Y'; 'N', space or 0 not divorced; 'D' deleted
namespace marr_layout {
inline constexpr std::size_t kHusband = 0;
inline constexpr std::size_t kWife = 2;
inline constexpr std::size_t kYoungestChild = 4;
inline constexpr std::size_t kMarriage = 6;
inline constexpr std::size_t kSealing = 18;
inline constexpr std::size_t kHusbandNextMarriage = 23;
inline constexpr std::size_t kWifeNextMarriage = 25;
inline constexpr std::size_t kDivorced = 27;
inline constexpr std::size_t kSize = 28;
static_assert(kMarriage + event_layout::kSize == kSealing);
static_assert(kSealing + ordinance_layout::kSize == kHusbandNextMarriage);
static_assert(kDivorced + 1 == kSize);
}  // namespace marr_layout

// The deletion mark in `sex` and `divorced`.
inline constexpr std::uint8_t kDeletedMark = 'D';

// The bytes of one individual, with typed access to its fields.
class IndividualRecord {
 public:
  using Bytes = std::array<std::uint8_t, indiv_layout::kSize>;

  std::span<std::uint8_t> bytes() { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

  std::uint16_t surname() const { return u16(indiv_layout::kSurname); }
  std::uint16_t given1() const { return u16(indiv_layout::kGiven1); }
  std::uint16_t given2() const { return u16(indiv_layout::kGiven2); }
  std::uint16_t given3() const { return u16(indiv_layout::kGiven3); }
  std::uint16_t title() const { return u16(indiv_layout::kTitle); }
  char sex() const { return static_cast<char>(bytes_[indiv_layout::kSex]); }
  bool deleted() const { return bytes_[indiv_layout::kSex] == kDeletedMark; }
  EventData birth() const { return event_decode(bytes_, indiv_layout::kBirth); }
  EventData christening() const { return event_decode(bytes_, indiv_layout::kChristening); }
  EventData death() const { return event_decode(bytes_, indiv_layout::kDeath); }
  EventData burial() const { return event_decode(bytes_, indiv_layout::kBurial); }
  OrdinanceData baptism() const { return ordinance_decode(bytes_, indiv_layout::kBaptism); }
  OrdinanceData endowment() const { return ordinance_decode(bytes_, indiv_layout::kEndowment); }
  OrdinanceData sealed_to_parents() const {
    return ordinance_decode(bytes_, indiv_layout::kSealedToParents);
  }
  RecordNumber older_sibling() const { return u16(indiv_layout::kOlderSibling); }
  RecordNumber own_marriage() const { return u16(indiv_layout::kOwnMarriage); }
  RecordNumber parents_marriage() const { return u16(indiv_layout::kParentsMarriage); }
  std::string id_number() const {
    return get_text(bytes_, indiv_layout::kIdNumber, indiv_layout::kIdNumberWidth);
  }
  std::uint16_t notes_record() const { return u16(indiv_layout::kNotesRecord); }

  void set_surname(std::uint16_t v) { put(indiv_layout::kSurname, v); }
  void set_given1(std::uint16_t v) { put(indiv_layout::kGiven1, v); }
  void set_given2(std::uint16_t v) { put(indiv_layout::kGiven2, v); }
  void set_given3(std::uint16_t v) { put(indiv_layout::kGiven3, v); }
  void set_title(std::uint16_t v) { put(indiv_layout::kTitle, v); }
  void set_sex(char v) { bytes_[indiv_layout::kSex] = static_cast<std::uint8_t>(v); }
  void set_birth(const EventData& v) { event_encode(bytes_, indiv_layout::kBirth, v); }
  void set_christening(const EventData& v) { event_encode(bytes_, indiv_layout::kChristening, v); }
  void set_death(const EventData& v) { event_encode(bytes_, indiv_layout::kDeath, v); }
  void set_burial(const EventData& v) { event_encode(bytes_, indiv_layout::kBurial, v); }
  void set_baptism(const OrdinanceData& v) { ordinance_encode(bytes_, indiv_layout::kBaptism, v); }
  void set_endowment(const OrdinanceData& v) {
    ordinance_encode(bytes_, indiv_layout::kEndowment, v);
  }
  void set_sealed_to_parents(const OrdinanceData& v) {
    ordinance_encode(bytes_, indiv_layout::kSealedToParents, v);
  }
  void set_older_sibling(RecordNumber v) { put(indiv_layout::kOlderSibling, v); }
  void set_own_marriage(RecordNumber v) { put(indiv_layout::kOwnMarriage, v); }
  void set_parents_marriage(RecordNumber v) { put(indiv_layout::kParentsMarriage, v); }
  // Cut to 10 characters; zero-padded.
  void set_id_number(std::string_view v) {
    put_text(bytes_, indiv_layout::kIdNumber, indiv_layout::kIdNumberWidth, v);
  }
  void set_notes_record(std::uint16_t v) { put(indiv_layout::kNotesRecord, v); }

  void clear() { bytes_.fill(0); }
  bool operator==(const IndividualRecord&) const = default;

 private:
  std::uint16_t u16(std::size_t offset) const { return get_u16le(bytes_, offset); }
  void put(std::size_t offset, std::uint16_t v) { put_u16le(bytes_, offset, v); }

  Bytes bytes_{};
};

// The bytes of one marriage, with typed access to its fields.
class MarriageRecord {
 public:
  using Bytes = std::array<std::uint8_t, marr_layout::kSize>;

  std::span<std::uint8_t> bytes() { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

  RecordNumber husband() const { return u16(marr_layout::kHusband); }
  RecordNumber wife() const { return u16(marr_layout::kWife); }
  RecordNumber youngest_child() const { return u16(marr_layout::kYoungestChild); }
  EventData marriage() const { return event_decode(bytes_, marr_layout::kMarriage); }
  OrdinanceData sealing() const { return ordinance_decode(bytes_, marr_layout::kSealing); }
  RecordNumber husband_next_marriage() const { return u16(marr_layout::kHusbandNextMarriage); }
  RecordNumber wife_next_marriage() const { return u16(marr_layout::kWifeNextMarriage); }
  char divorced() const { return static_cast<char>(bytes_[marr_layout::kDivorced]); }
  bool deleted() const { return bytes_[marr_layout::kDivorced] == kDeletedMark; }

  void set_husband(RecordNumber v) { put(marr_layout::kHusband, v); }
  void set_wife(RecordNumber v) { put(marr_layout::kWife, v); }
  void set_youngest_child(RecordNumber v) { put(marr_layout::kYoungestChild, v); }
  void set_marriage(const EventData& v) { event_encode(bytes_, marr_layout::kMarriage, v); }
  void set_sealing(const OrdinanceData& v) { ordinance_encode(bytes_, marr_layout::kSealing, v); }
  void set_husband_next_marriage(RecordNumber v) { put(marr_layout::kHusbandNextMarriage, v); }
  void set_wife_next_marriage(RecordNumber v) { put(marr_layout::kWifeNextMarriage, v); }
  void set_divorced(char v) { bytes_[marr_layout::kDivorced] = static_cast<std::uint8_t>(v); }

  // The next marriage in the chain of a spouse of sex `sex`: the husband's link for 'M', the
  // wife's for 'F', 0 (no walkable chain) for any other sex.
  RecordNumber next_marriage_for(char sex) const {
    if (sex == 'M') return husband_next_marriage();
    if (sex == 'F') return wife_next_marriage();
    return kNoRecord;
  }

  void clear() { bytes_.fill(0); }
  bool operator==(const MarriageRecord&) const = default;

 private:
  std::uint16_t u16(std::size_t offset) const { return get_u16le(bytes_, offset); }
  void put(std::size_t offset, std::uint16_t v) { put_u16le(bytes_, offset, v); }

  Bytes bytes_{};
};

// A record in memory with its record number (kNoRecord: the buffer holds no record).
struct IndividualBuffer {
  RecordNumber number = kNoRecord;
  IndividualRecord record;
};

struct MarriageBuffer {
  RecordNumber number = kNoRecord;
  MarriageRecord record;
};

// RIN and MRIN

// The first RIN and MRIN of this data disk (at least 1), from the report-title file.
extern std::uint32_t start_rin;
extern std::uint32_t start_mrin;
// The largest RIN or MRIN the program shows (five digits).
inline constexpr std::uint32_t kMaxRin = 99999;

// Record number + start - 1.
std::uint32_t rin_of(RecordNumber n);
std::uint32_t mrin_of(RecordNumber n);
// The record number of a typed RIN or MRIN; kNoRecord when it is below the start (not on this
// disk) or beyond any record number.
RecordNumber record_of_rin(std::uint32_t rin);
RecordNumber record_of_mrin(std::uint32_t mrin);

// The data files

// Slots of the five data files, kNoSlot when closed.
struct DataFiles {
  int indiv = kNoSlot;   // indiv2.dat
  int marr = kNoSlot;    // marr2.dat
  int name = kNoSlot;    // name2.dat
  int patron = kNoSlot;  // namadd2.dat
  int title = kNoSlot;   // reptitl2.dat
};
extern DataFiles data_files;

inline constexpr std::string_view kIndivFileName = "indiv2.dat";
inline constexpr std::string_view kMarrFileName = "marr2.dat";

// Closes those of the five data files that are open. Features call it when they start; each
// file is opened again on its first use. False when a close failed (it has been shown).
bool data_close_all();

// On at start: reading a deleted record fails with "%s record %ld has been deleted.". Whole-file
// scans switch it off, skip records marked 'D' themselves, and switch it on again.
extern bool deleted_check;

// Switches deleted_check off for its lifetime.
class ScopedDeletedCheckOff {
 public:
  ScopedDeletedCheckOff() : saved_(deleted_check) { deleted_check = false; }
  ~ScopedDeletedCheckOff() { deleted_check = saved_; }
  ScopedDeletedCheckOff(const ScopedDeletedCheckOff&) = delete;
  ScopedDeletedCheckOff& operator=(const ScopedDeletedCheckOff&) = delete;

 private:
  bool saved_;
};

// Individuals and marriages

// Opens indiv2.dat (marr2.dat) unless open; true when it is open. `quiet`: a missing file is not
// reported.
[[nodiscard]] bool indiv_open(bool quiet);
[[nodiscard]] bool marr_open(bool quiet);

// The number of individuals (marriages) on the data disk, with the data files closed first;
// 0 when the file cannot be opened or holds none, with the notice "There are no individuals on
// this data disk." ("... marriages ..."). Reports call them before they start.
std::uint32_t count_individuals();
std::uint32_t count_marriages();

// Reads record n into the buffer and sets its number to n; false (number 0, bytes undefined)
// after the failure has been shown, also for a deleted record while deleted_check is on.
[[nodiscard]] bool indiv_read(IndividualBuffer& buffer, RecordNumber n);
[[nodiscard]] bool marr_read(MarriageBuffer& buffer, RecordNumber n);

// Writes the buffer's record as record n (n may be one past the end: an append).
[[nodiscard]] bool indiv_write(const IndividualBuffer& buffer, RecordNumber n);
[[nodiscard]] bool marr_write(const MarriageBuffer& buffer, RecordNumber n);

// The record number for a new individual (marriage), or kNoRecord after the refusal has been
// shown: every record number in use ("\aAll individual records are in use.") or the RIN would
// pass 99999 ("\aCannot add -- RIN would be too large."). The record is reserved at once: it is
// written as a zeroed record with the deletion mark, so a second allocation cannot hand out the
// same number, and whole-file scans skip it until its owner writes it. An owner that gives up
// releases it with indiv_delete (marr_delete).
[[nodiscard]] RecordNumber indiv_alloc();
[[nodiscard]] RecordNumber marr_alloc();

// Writes a zeroed record with the deletion mark as record n and puts it on the free chain.
// Unlinking it from its relatives is the caller's job.
[[nodiscard]] bool indiv_delete(RecordNumber n);
[[nodiscard]] bool marr_delete(RecordNumber n);

// A record reserved by indiv_alloc or marr_alloc for a screen that may still be left without
// storing it: on every way out that does not keep() it (a quit, a failed write, end of input, a
// hang-up, an Abort unwinding through it) the record goes back on its file's free chain.
class RecordReservation {
 public:
  enum class Kind { kIndividual, kMarriage };
  RecordReservation(Kind kind, RecordNumber n)
      : individual_(kind == Kind::kIndividual), number_(n) {}
  ~RecordReservation() { release(); }
  RecordReservation(const RecordReservation&) = delete;
  RecordReservation& operator=(const RecordReservation&) = delete;

  // Holds record n from now on (after releasing one held before).
  void hold(RecordNumber n) {
    release();
    number_ = n;
  }
  // The record is stored (or given back by its owner): nothing to release.
  void keep() { number_ = kNoRecord; }
  // Gives the record back now.
  void release();
  [[nodiscard]] RecordNumber number() const { return number_; }

 private:
  bool individual_;
  RecordNumber number_;
};

// Creating a data set

// Creates an empty data set in the current data directory: indiv2.dat, marr2.dat, name2.dat
// (record 1, the name tree's root, holds "NAME"), namadd2.dat (an all-zero patron record),
// notes2.dat when missing (an existing notes file is kept), reptitl2.dat (an empty title, disk
// number 0, starting RIN and MRIN 1). An alphabetic index left from earlier data is deleted.
// True only when every file was written and closed; the starting numbers in use are then those
// of the new set. False after the failure has been shown. The console side is create_data_set.
[[nodiscard]] bool data_files_create();
