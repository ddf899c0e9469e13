/*
 * Sorts arrays in place as a binary heap and obtains large work blocks by trial. heap_sort first
 * makes each parent no smaller than its children, then repeatedly swaps the root behind a
 * shrinking heap; both phases use sift_down and one 512-byte stack buffer for exchanges. The block
 * functions share a byte limit that makes larger requests fail.
 */
#include "store/heap_sort.h"

#include <cstring>
#include <new>

namespace {

std::size_t g_limit = 0;

std::uint32_t* allocate_words(std::size_t bytes) {
  if (g_limit != 0 && bytes > g_limit) return nullptr;
  // Rounds up to whole words: 1000 bytes take 250 words, 1001 take 251. A failed allocation gives
  // null instead of an exception, so the caller can try a smaller size.
  return new (std::nothrow) std::uint32_t[(bytes + 3) / 4];
}

// Sifts the element at heap position `at` (1-based) down a heap of `n` elements: it moves to
// the larger child (the right one when the left compares smaller) and stops once it is not
// smaller than that child.
void sift_down(std::uint8_t* base, std::size_t size, std::size_t at, std::size_t n,
               HeapCompare compare, void* extra, std::uint8_t* swap) {
  auto element = [base, size](std::size_t k) { return base + (k - 1) * size; };
  while (2 * at <= n) {
    std::size_t child = 2 * at;
    if (child < n && compare(element(child), element(child + 1), extra) < 0) ++child;
    if (compare(element(at), element(child), extra) >= 0) return;
    std::memcpy(swap, element(at), size);
    std::memcpy(element(at), element(child), size);
    std::memcpy(element(child), swap, size);
    at = child;
  }
}

}  // namespace

WorkBlock memory_obtain(std::size_t first) {
  // The size is unsigned, so the last step goes to 0 instead of wrapping around.
  for (std::size_t size = first; size > 0; size = size > kProbeStep ? size - kProbeStep : 0) {
    if (std::uint32_t* words = allocate_words(size)) {
      WorkBlock block;
      block.words.reset(words);
      block.size = size;
      return block;
    }
  }
  return {};
}

std::size_t memory_probe() { return memory_obtain(kProbeBlockSize).size; }

void memory_set_limit(std::size_t bytes) { g_limit = bytes; }

int heap_sort(void* array, std::size_t count, std::size_t element_size, HeapCompare compare,
              void* extra) {
  if (element_size > kHeapSortMaxElement) return 0;
  if (count < 2 || element_size == 0) return 1;
  std::uint8_t swap[kHeapSortMaxElement];
  auto* base = static_cast<std::uint8_t*>(array);
  // Positions beyond count / 2 have no children, so the heap is built from the last parent back to
  // the root.
  for (std::size_t at = count / 2; at >= 1; --at) {
    sift_down(base, element_size, at, count, compare, extra, swap);
  }
  for (std::size_t n = count; n > 1; --n) {
    std::uint8_t* last = base + (n - 1) * element_size;
    std::memcpy(swap, base, element_size);
    std::memcpy(base, last, element_size);
    std::memcpy(last, swap, element_size);
    sift_down(base, element_size, 1, n - 1, compare, extra, swap);
  }
  return 1;
}
