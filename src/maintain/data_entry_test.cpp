#include "maintain/data_entry.h"

#include <gtest/gtest.h>

#include <cstdint>

// Both sides of the boundary for both operations, a free record to reuse, and disks whose free
// space does not fit in 32 bits (taken modulo 2^32 they would read as nearly full).
TEST(DataEntryRoom, FreeSpaceBoundaries) {
  struct Case {
    EntryKind kind;
    std::uint64_t free_bytes;
    bool free_record;
    bool room;
  };
  constexpr std::uint64_t k4G = std::uint64_t{1} << 32;
  const Case cases[] = {
      {EntryKind::kIndividual, kEntryRoomBytes, false, false},
      {EntryKind::kIndividual, kEntryRoomBytes + 1, false, true},
      {EntryKind::kIndividual, 0, true, true},
      {EntryKind::kFamily, kEntryRoomBytes - 1, false, false},
      {EntryKind::kFamily, kEntryRoomBytes, false, true},
      {EntryKind::kFamily, 0, true, true},
      {EntryKind::kIndividual, k4G + 100, false, true},
      {EntryKind::kFamily, 5 * k4G, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.kind == EntryKind::kFamily ? "family " : "individual ")
                                    << c.free_bytes << (c.free_record ? " with free record" : ""));
    EXPECT_EQ(entry_has_room(c.kind, c.free_bytes, c.free_record), c.room);
  }
}
