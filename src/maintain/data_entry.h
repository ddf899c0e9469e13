// Data entry: how new people and new families get into the data files, the two operations of
// the DATA ENTRY MENU. Add Individual creates one unattached individual on the individual
// screen. Add Family walks the user through a husband, a wife, the marriage data and up to 30
// children in birth order, entering new people on the way or picking known ones by RIN or by a
// search, and links them into one family: each spouse through own_marriage or the next-marriage
// link of his or her last marriage, each child at the young end of the chain of children, so the
// first child entered is the oldest.
//
// The family's marriage record is reserved before the spouses are asked for and stays reserved
// (on disk it carries the deletion mark) until the marriage screen is saved; every way out
// before that gives it back to marr2.dat. From then on the family is stored: the marriage and
// both spouses' links are written together, each child is linked as soon as it is identified,
// "No more children--STORE RECORD" keeps everything, and only "Return to Data Entry
// Menu--DO NOT STORE FAMILY" with its confirmation takes the family apart again. A write that
// fails while linking (the record store shows why) leaves the records of that step as they were.
#pragma once

#include <cstdint>

// ---- Menu operations ----

// "Add Individual": the individual screen for a new record, sex editable, no corner title.
void add_individual();
// "Add Family".
void add_family();

// ---- Room on the data disk ----

// The free bytes a new individual or family needs on the data disk, unless its file has a
// record on its free chain to reuse.
inline constexpr std::uint64_t kEntryRoomBytes = 18432;

enum class EntryKind { kIndividual, kFamily };

// Whether there is room for an individual (more than kEntryRoomBytes free) or a family (at least
// kEntryRoomBytes free), or a deleted record of its file to reuse. Free space is counted in 64
// bits: a large disk never reads as a small one.
[[nodiscard]] bool entry_has_room(EntryKind kind, std::uint64_t free_bytes, bool free_record);

// The free-space test of both operations on the data directory: false after "There is not enough
// room on your data disk to add an individual." (or "... a family.") with the bell. The data
// files are closed on return.
[[nodiscard]] bool entry_room_check(EntryKind kind);
