/*
 * Checks heap_sort against std::sort and on both sides of its element size limit, and the block
 * probe under imposed memory limits. The limit is shared by the whole program, so the test that
 * sets it returns it to 0 before later tests ask for memory.
 */
#include "store/heap_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

int compare_ints(const void* a, const void* b, void* extra) {
  // The caller's counter arrives through extra, so a count above 0 also shows that the pointer was
  // passed on.
  ++*static_cast<int*>(extra);
  int x = 0;
  int y = 0;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x < y ? -1 : x > y ? 1 : 0;
}

int compare_first_byte(const void* a, const void* b, void*) {
  return *static_cast<const std::uint8_t*>(a) - *static_cast<const std::uint8_t*>(b);
}

}  // namespace

TEST(HeapSort, SortsLikeStdSort) {
  // The fixed seed repeats the same 1000 values on each run; they fall in -25 to 24, so duplicates
  // are certain.
  std::mt19937 rng(7);
  const std::vector<std::vector<int>> inputs = {
      {},
      {5},
      {2, 1},
      {1, 2, 3, 4, 5, 6, 7, 8},
      {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
      std::vector<int>(100, 4),
      [&rng] {
        std::vector<int> v(1000);
        for (int& x : v) x = static_cast<int>(rng() % 50) - 25;
        return v;
      }(),
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.size());
    std::vector<int> got = input;
    std::vector<int> want = input;
    std::sort(want.begin(), want.end());
    int calls = 0;
    ASSERT_EQ(heap_sort(got.data(), got.size(), sizeof(int), compare_ints, &calls), 1);
    EXPECT_EQ(got, want);
    // Lists of zero or one element return before the first comparison.
    if (input.size() > 1) {
      EXPECT_GT(calls, 0);
    }
  }
}

TEST(HeapSort, ElementsOfMoreThan512BytesAreRefused) {
  for (std::size_t size : {std::size_t{512}, std::size_t{513}}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> data(3 * size, 0);
    // The first bytes 3, 1, 2 are the sort keys: at 512 bytes they must become 1, 2, 3, at 513 the
    // array must stay untouched.
    data[0] = 3;
    data[size] = 1;
    data[2 * size] = 2;
    std::vector<std::uint8_t> before = data;
    int result = heap_sort(data.data(), 3, size, compare_first_byte, nullptr);
    if (size == 512) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(data[0], 1);
      EXPECT_EQ(data[size], 2);
      EXPECT_EQ(data[2 * size], 3);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(data, before);
    }
  }
}

TEST(MemoryProbe, AsksFor62720AndSteps256Down) {
  struct Case {
    std::size_t limit;
    std::size_t probed;
  };
  // A limit of 62719 refuses 62720 and grants 62464; 40000 refuses 40192 and grants 39936; 100
  // refuses even the last request of 256, which leaves 0.
  const Case cases[] = {
      {0, 62720},           // no limit
      {200 * 1024, 62720},  // plenty of memory: still the first request
      {62720, 62720},      {62719, 62464}, {40000, 39936}, {100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    memory_set_limit(c.limit);
    EXPECT_EQ(memory_probe(), c.probed);
  }
  memory_set_limit(0);
}

TEST(MemoryProbe, ObtainedBlockIsWritable) {
  WorkBlock block = memory_obtain(1000);
  ASSERT_TRUE(block);
  EXPECT_EQ(block.size, 1000u);
  std::memset(block.bytes(), 0xAB, block.size);
  EXPECT_EQ(block.bytes()[999], 0xAB);
}
