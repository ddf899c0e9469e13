// Work memory and the small in-memory sort. The reports that sort short lists sort them in
// place with heap_sort; the features that need one large work area (the sort engine, the notes
// editor, the statistics screen) size it with the same probe: ask for the largest block first
// and 256 bytes less each time until a request is granted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Work blocks

// The block the probe asks for first.
inline constexpr std::size_t kProbeBlockSize = 62720;
// Each refused request is followed by one this much smaller.
inline constexpr std::size_t kProbeStep = 256;

// A block obtained by memory_obtain; empty when nothing could be obtained. The block is
// aligned for 32-bit words.
struct WorkBlock {
  std::unique_ptr<std::uint32_t[]> words;
  std::size_t size = 0;  // bytes

  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(words.get()); }
  explicit operator bool() const { return words != nullptr; }
};

// Asks for `first` bytes, then kProbeStep fewer each time, until a request is granted or the
// size would reach 0. Returns the granted block (empty when none).
WorkBlock memory_obtain(std::size_t first);
// The size of the largest block the probe obtains from kProbeBlockSize down (the block is
// released again); 0 when none.
std::size_t memory_probe();
// Makes every request larger than `bytes` fail, as on a machine with that much free memory
// (0: no limit). For tests.
void memory_set_limit(std::size_t bytes);

// In-place sort

// Orders two elements: negative, 0 or positive. `extra` is the caller's value, passed through.
using HeapCompare = int (*)(const void* a, const void* b, void* extra);
// The largest element heap_sort accepts.
inline constexpr std::size_t kHeapSortMaxElement = 512;

// Sorts `count` elements of `element_size` bytes at `array` into ascending order of `compare`
// (the order among equal elements is not kept). Returns 1, or 0 with nothing sorted when an
// element is larger than kHeapSortMaxElement.
[[nodiscard]] int heap_sort(void* array, std::size_t count, std::size_t element_size,
                            HeapCompare compare, void* extra);
