#include "store/sort_engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/format.h"
#include "store/heap_sort.h"
#include "store/record_file.h"

namespace {

inline int compare_nocase(const std::uint8_t* a, const std::uint8_t* b, int record_size) {
  // Bytes that are equal need no folding: equal words are passed over whole, and only the bytes
  // from the first difference on are folded and compared.
  int i = 0;
  for (; i + 8 <= record_size; i += 8) {
    std::uint64_t wa = 0;
    std::uint64_t wb = 0;
    std::memcpy(&wa, a + i, sizeof wa);
    std::memcpy(&wb, b + i, sizeof wb);
    if (wa != wb) break;
  }
  for (; i < record_size; ++i) {
    if (a[i] == b[i]) continue;
    auto fold = [](std::uint8_t c) {
      return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
    };
    const int d = fold(a[i]) - fold(b[i]);
    if (d != 0) return d;
  }
  return 0;
}

// The first eight bytes of a record as a big-endian number, each byte through `fold`.
template <typename Fold>
std::uint64_t prefix_of(const std::uint8_t* record, int record_size, Fold fold) {
  std::uint64_t key = 0;
  const int n = std::min(record_size, 8);
  for (int i = 0; i < n; ++i) key = key << 8 | fold(record[i]);
  return key << (8 * (8 - n));
}

// A big-endian word of record bytes with each byte from 'a' to 'z' taken as its capital.
std::uint64_t fold_word(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  const std::uint64_t low7 = word & ~kHigh;  // each byte below 0x80, so the sums below stay in it
  const std::uint64_t from_a = low7 + (0x80 - 'a') * kOnes;        // high bit: byte >= 'a'
  const std::uint64_t past_z = low7 + (0x80 - ('z' + 1)) * kOnes;  // high bit: byte > 'z'
  const std::uint64_t lower = from_a & ~past_z & ~word & kHigh;
  return word - (lower >> 2);
}

// The eight bytes at `at` as a big-endian number.
std::uint64_t load_big_endian(const std::uint8_t* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

std::uint64_t prefix_nocase(const std::uint8_t* record, int record_size) {
  if (record_size < 8) {
    return prefix_of(record, record_size, [](std::uint8_t c) -> std::uint64_t {
      return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    });
  }
  return fold_word(load_big_endian(record));
}

// word_nocase for a word that runs past the record's end.
std::uint64_t last_word_nocase(const std::uint8_t* record, int from, int record_size) {
  if (from >= record_size) return 0;
  if (record_size < 8) return prefix_nocase(record + from, record_size - from);
  // The record's last eight bytes, shifted so that the bytes before `from` fall out.
  return fold_word(load_big_endian(record + record_size - 8) << (8 * (from + 8 - record_size)));
}

// The case-blind key of the record's eight bytes from `from`, zeros past its end: what
// prefix_nocase gives for the record from there, with a short last word read in one load.
inline std::uint64_t word_nocase(const std::uint8_t* record, int from, int record_size) {
  if (from + 8 <= record_size) [[likely]] {
    return fold_word(load_big_endian(record + from));
  }
  return last_word_nocase(record, from, record_size);
}

// A record of the block with the key of its comparison, sorted instead of the bare offset.
struct Keyed {
  std::uint64_t key;
  std::uint32_t offset;
  std::uint32_t next;  // the case-blind order only: the key of the record's bytes 8 to 11
};

// The counts of each of the `Values` values of each digit of a radix sort's keys, the least
// significant digit first.
template <std::size_t Digits, std::size_t Values = 256>
using DigitCounts = std::array<std::array<std::uint32_t, Values>, Digits>;
using KeyByteCounts = DigitCounts<8>;

void count_key_bytes(KeyByteCounts& counts, std::uint64_t key) {
  for (std::size_t d = 0; d < counts.size(); ++d) ++counts[d][key >> (8 * d) & 0xFF];
}

// Puts the n pairs of `pairs` in ascending order of their digits (digit(pair, d), the least
// significant d = 0 first), pairs of equal digits in the order they had: a least-significant-
// digit-first radix sort between `pairs` and `spare`, which has room for n more. `counts` holds
// the counts of the digits' values and is used up. Returns the array that holds the result.
template <std::size_t Digits, std::size_t Values, typename Digit>
Keyed* radix_passes(Keyed* pairs, Keyed* spare, std::size_t n, DigitCounts<Digits, Values>& counts,
                    Digit digit) {
  if (n < 2) return pairs;
  Keyed* from = pairs;
  Keyed* to = spare;
  for (std::size_t d = 0; d < Digits; ++d) {
    auto& count = counts[d];
    // A digit that is the same in every pair moves nothing.
    if (count[digit(from[0], d)] == n) continue;
    std::uint32_t start = 0;
    for (std::uint32_t& c : count) {
      const std::uint32_t here = c;
      c = start;
      start += here;
    }
    for (std::size_t k = 0; k < n; ++k) to[count[digit(from[k], d)]++] = from[k];
    std::swap(from, to);
  }
  return from;
}

// Puts the n pairs of `pairs` in ascending order of their keys, pairs of equal keys in the order
// they had; `spare` is room for n more, `counts` holds the counts of the keys' bytes.
void radix_by_key(Keyed* pairs, Keyed* spare, std::size_t n, KeyByteCounts& counts) {
  const Keyed* sorted = radix_passes(pairs, spare, n, counts, [](const Keyed& pair, std::size_t d) {
    return static_cast<std::size_t>(pair.key >> (8 * d) & 0xFF);
  });
  if (sorted != pairs) std::copy(sorted, sorted + n, pairs);
}

// The bytes of the case-blind order's records that its radix sort orders by: the key of the
// first eight (Keyed::key) and of the next four (Keyed::next).
constexpr int kCaseBlindRadixBytes = 12;

// The digits of Bits bits of the case-blind radix sort: those of Keyed::next, then those of
// Keyed::key, the least significant first.
template <int Bits>
struct CaseBlindDigits {
  static constexpr std::size_t kOfNext = (32 + Bits - 1) / Bits;
  static constexpr std::size_t kOfKey = (64 + Bits - 1) / Bits;
  static constexpr std::size_t kValues = std::size_t{1} << Bits;
  using Counts = DigitCounts<kOfNext + kOfKey, kValues>;

  static std::size_t of(const Keyed& pair, std::size_t d) {
    constexpr std::uint64_t kMask = kValues - 1;
    return static_cast<std::size_t>(d < kOfNext ? pair.next >> (Bits * d) & kMask
                                                : pair.key >> (Bits * (d - kOfNext)) & kMask);
  }
};
// A large run is sorted on digits of 11 bits (nine passes) rather than of bytes (twelve): the
// larger counts take longer to clear and add up, which a small run would not make up for.
constexpr int kWideDigitBits = 11;
constexpr std::size_t kWideDigitsFrom = 8192;
using WideDigitCounts = CaseBlindDigits<kWideDigitBits>::Counts;
// Tie groups of up to this many records are sorted on the keys of their remaining bytes, at most
// kCaseBlindRestWords words, held beside them.
constexpr std::size_t kSmallTieGroup = 32;
// Of those, groups of up to this many are ordered by counting (sort_tie_group).
constexpr std::size_t kRankedTieGroup = 8;
constexpr int kCaseBlindRestWords = 4;

// Bytes of the block accounted for by each run written to merge.tmp.
constexpr std::size_t kRunDescriptorSize = 20;
// The largest single read of merge.tmp while a run's buffer is filled.
constexpr std::size_t kMergeReadSize = 16192;
// Runs are written to merge.tmp through a staging area of this size.
constexpr std::size_t kRunWriteSize = 16384;
// Progress and the break key are looked at every this many records.
constexpr std::uint32_t kPollEvery = 10;

// One run in merge.tmp and, during the merge, its buffer in the block (offsets into the block).
struct Run {
  std::int64_t next = 0;  // next byte of merge.tmp to read
  std::int64_t stop = 0;  // end of the run in merge.tmp
  std::size_t buffer = 0;
  std::size_t capacity = 0;  // bytes of the buffer
  std::size_t current = 0;
  std::size_t end = 0;  // end of the valid data in the buffer
};

class SortEngine {
 public:
  SortEngine(const SortInput& input, const SortOutput& output, SortCompare compare,
             SortPrefix prefix, std::uint32_t count, int record_size, std::string_view scratch_dir,
             bool quiet)
      : input_(input),
        output_(output),
        compare_(compare),
        prefix_(compare == &sort_compare_nocase ? &prefix_nocase : prefix),
        count_(count),
        size_(static_cast<std::size_t>(record_size)),
        scratch_dir_(scratch_dir),
        quiet_(quiet) {}
  ~SortEngine() { cleanup(); }
  SortEngine(const SortEngine&) = delete;
  SortEngine& operator=(const SortEngine&) = delete;

  bool run(std::size_t block_size);

 private:
  bool memory_suffices() const;
  bool input_runs();
  void sort_offsets(std::uint32_t* offsets, std::size_t n);
  bool sort_keyed(std::uint32_t* offsets, std::size_t n);
  void sort_case_blind(Keyed* pairs, Keyed* spare, std::size_t n);
  template <int Bits>
  Keyed* radix_case_blind(Keyed* pairs, Keyed* spare, std::size_t n,
                          typename CaseBlindDigits<Bits>::Counts& counts);
  void sort_tie_group(Keyed* pairs, std::size_t n, int from);
  template <typename Prefix>
  void sort_words(Keyed* pairs, Keyed* spare, std::size_t n, int skip, int keyed_bytes,
                  bool keys_decide, Prefix prefix);
  bool write_run(const std::uint32_t* offsets, std::size_t n);
  bool output_memory(std::size_t n);
  bool merge();
  bool refill(Run& run);
  bool poll_output();
  void cleanup();
  void fail_with(std::string_view text);
  std::string_view counted(std::string_view text, std::uint32_t count);
  std::size_t room() const { return block_.size - kRunDescriptorSize * runs_.size(); }
  std::uint8_t* at(std::size_t offset) { return block_.bytes() + offset; }

  const SortInput& input_;
  const SortOutput& output_;
  SortCompare compare_;
  SortPrefix prefix_;
  std::uint32_t count_;
  std::size_t size_;
  std::string scratch_dir_;
  bool quiet_;

  WorkBlock block_;
  std::uint32_t next_index_ = 1;
  std::uint32_t accepted_ = 0;
  std::uint32_t put_out_ = 0;
  int merge_slot_ = kNoSlot;
  bool merge_made_ = false;  // merge.tmp exists and must be deleted
  std::int64_t merge_length_ = 0;
  std::vector<Run> runs_;
  KeyByteCounts counts_;  // for the radix passes of sort_words
  CaseBlindDigits<8>::Counts case_blind_counts_;
  std::array<char, 64> progress_;  // the last progress text made by counted()
  std::size_t progress_text_ = 0;  // the length of its text before the count
};

// A progress text followed by a space and the count, written as "%lu" would, in a buffer of the
// engine's own (it is shown every few records); valid until the next call.
std::string_view SortEngine::counted(std::string_view text, std::uint32_t count) {
  if (progress_text_ != text.size() + 1 ||
      std::string_view(progress_.data(), text.size()) != text) {
    std::copy(text.begin(), text.end(), progress_.begin());
    progress_[text.size()] = ' ';
    progress_text_ = text.size() + 1;
  }
  char* const digits = progress_.data() + progress_text_;
  const auto [end, error] = std::to_chars(digits, progress_.data() + progress_.size(), count);
  (void)error;  // ten digits always fit
  return {progress_.data(), static_cast<std::size_t>(end - progress_.data())};
}

// Simulates the runs before any input: every run takes a descriptor from the block, and the
// merge needs one record of buffer per run besides the minimum.
bool SortEngine::memory_suffices() const {
  std::int64_t room = static_cast<std::int64_t>(block_.size);
  std::int64_t left = count_;
  std::int64_t runs = 0;
  const auto size = static_cast<std::int64_t>(size_);
  for (;;) {
    std::int64_t per_run = room / (size + 4);
    if (per_run >= left) break;
    if (per_run == 0) return false;
    left -= per_run;
    room -= static_cast<std::int64_t>(kRunDescriptorSize);
    ++runs;
  }
  return room / size >= runs + 1;
}

bool SortEngine::run(std::size_t block_size) {
  if (size_ == 0) return false;
  block_size = std::min<std::size_t>(block_size, std::numeric_limits<std::uint32_t>::max());
  block_ = memory_obtain(block_size);
  if (!block_ || block_.size <= kSortMinBlock) return false;
  ufile_progress_clear();
  if (!memory_suffices()) {
    ufile_notice("Not enough memory to perform sort.");
    return false;
  }
  return input_runs();
}

bool SortEngine::input_runs() {
  for (;;) {
    const std::size_t room_now = room();
    const std::size_t per_run = room_now / (size_ + 4);
    if (room_now / size_ <= runs_.size() || per_run == 0) {
      fail_with("Ran out of memory during sort.");
      return false;
    }
    auto* offsets = block_.words.get();
    const std::size_t records = 4 * per_run;
    std::size_t n = 0;
    while (n < per_run && next_index_ <= count_) {
      const std::uint32_t index = next_index_++;
      const std::size_t offset = records + n * size_;
      if (input_(at(offset), index)) {
        offsets[n++] = static_cast<std::uint32_t>(offset);
        ++accepted_;
      }
      if (index % kPollEvery == 0) {
        if (ufile_break_pressed()) return false;
        if (!quiet_) {
          constexpr std::string_view kInputting = "Inputting records for sort...";
          ufile_progress(accepted_ == 0 ? kInputting : counted(kInputting, accepted_));
        }
      }
    }
    if (!quiet_) ufile_progress(str_printf("Sorting %ld records...", static_cast<long>(accepted_)));
    sort_offsets(offsets, n);
    const bool input_done = next_index_ > count_;
    if (merge_slot_ == kNoSlot && input_done) return output_memory(n);
    if (!write_run(offsets, n)) return false;
    if (input_done) return merge();
  }
}

// Only the offsets move; equal records keep their input order.
void SortEngine::sort_offsets(std::uint32_t* offsets, std::size_t n) {
  if (sort_keyed(offsets, n)) return;
  std::uint8_t* base = block_.bytes();
  const int size = static_cast<int>(size_);
  if (compare_ == &sort_compare_nocase) {
    // The common order, called directly so that it is compiled into the sort.
    std::stable_sort(offsets, offsets + n, [base, size](std::uint32_t a, std::uint32_t b) {
      return compare_nocase(base + a, base + b, size) < 0;
    });
  } else {
    std::stable_sort(offsets, offsets + n, [this, base, size](std::uint32_t a, std::uint32_t b) {
      return compare_(base + a, base + b, size) < 0;
    });
  }
}

// With a key for the comparison, the run is sorted as (key, offset) pairs, and the records are
// read only where keys are equal. The engine's own keys read the record from its start, byte by
// byte, so pairs of equal keys are ordered by the key of the next eight bytes in turn (names of
// one surname), as far as the key agrees with the comparison: the whole record for the
// case-blind order, the first sixteen bytes for a bytewise one; the comparison decides the
// rest. Offsets grow with input order within a run, so ordering equal records by offset keeps
// them in input order. False (nothing done) without a key, or when the pairs cannot have memory.
bool SortEngine::sort_keyed(std::uint32_t* offsets, std::size_t n) {
  if (prefix_ == nullptr) return false;
  // Filled before they are read: no need to clear them.
  const std::unique_ptr<Keyed[]> keyed(new (std::nothrow) Keyed[n]);
  const std::unique_ptr<Keyed[]> spare(new (std::nothrow) Keyed[n]);
  if (!keyed || !spare) return false;
  for (std::size_t k = 0; k < n; ++k) keyed[k].offset = offsets[k];
  const int size = static_cast<int>(size_);
  if (prefix_ == &prefix_nocase) {
    sort_case_blind(keyed.get(), spare.get(), n);
  } else {
    // The bytes at the records' start that the keys agree with the comparison on.
    const int keyed_bytes = std::min(prefix_ == &sort_prefix_bytes ? 16 : 8, size);
    sort_words(keyed.get(), spare.get(), n, 0, keyed_bytes, false, prefix_);
  }
  for (std::size_t k = 0; k < n; ++k) offsets[k] = keyed[k].offset;
  return true;
}

// The case-blind order, which most sorts use: one radix sort of the whole run on the keys of the
// records' first twelve bytes (for a name list: the surname and the given names' start), built in
// one pass over the records in input order (radix_case_blind). Records equal in those bytes (and
// longer) are ordered on the rest of their bytes group by group: most groups are small, and
// those are sorted on the rest's keys held beside them (sort_tie_group); larger ones by
// sort_words.
void SortEngine::sort_case_blind(Keyed* pairs, Keyed* spare, std::size_t n) {
  const std::uint8_t* base = block_.bytes();
  const int size = static_cast<int>(size_);
  Keyed* sorted = nullptr;
  if (n >= kWideDigitsFrom) {
    // The wide digits' counts (72 KB) from the heap; without them the run takes byte digits.
    const std::unique_ptr<WideDigitCounts> wide(new (std::nothrow) WideDigitCounts);
    if (wide) sorted = radix_case_blind<kWideDigitBits>(pairs, spare, n, *wide);
  }
  if (sorted == nullptr) sorted = radix_case_blind<8>(pairs, spare, n, case_blind_counts_);
  Keyed* other = sorted == pairs ? spare : pairs;
  if (size > kCaseBlindRadixBytes) {
    // The records of the coming groups are asked for ahead of their turn: they lie anywhere in
    // the block.
    constexpr std::size_t kAhead = 16;
    std::size_t fetched = 0;
    for (std::size_t first = 0; first < n;) {
      std::size_t last = first + 1;
      while (last < n && sorted[last].key == sorted[first].key &&
             sorted[last].next == sorted[first].next) {
        ++last;
      }
      for (const std::size_t stop = std::min(n, last + kAhead); fetched < stop; ++fetched) {
        __builtin_prefetch(base + sorted[fetched].offset + kCaseBlindRadixBytes);
        __builtin_prefetch(base + sorted[fetched].offset + size - 1);
      }
      const std::size_t m = last - first;
      if (m > 1) {
        if (m <= kSmallTieGroup && size - kCaseBlindRadixBytes <= 8 * kCaseBlindRestWords) {
          sort_tie_group(sorted + first, m, kCaseBlindRadixBytes);
        } else {
          sort_words(sorted + first, other, m, kCaseBlindRadixBytes, size, true,
                     [](const std::uint8_t* record, int record_size) {
                       return prefix_nocase(record, record_size);
                     });
        }
      }
      first = last;
    }
  }
  if (sorted != pairs) {
    for (std::size_t k = 0; k < n; ++k) pairs[k].offset = sorted[k].offset;
  }
}

// Builds the keys of the n pairs of `pairs` (in input order) and sorts them on the case-blind
// radix sort's digits of Bits bits, pairs of equal keys in input order, between `pairs` and
// `spare`; `counts` is used up. Returns the array that holds the result.
template <int Bits>
Keyed* SortEngine::radix_case_blind(Keyed* pairs, Keyed* spare, std::size_t n,
                                    typename CaseBlindDigits<Bits>::Counts& counts) {
  using Digits = CaseBlindDigits<Bits>;
  const std::uint8_t* base = block_.bytes();
  const int size = static_cast<int>(size_);
  for (auto& c : counts) c.fill(0);
  for (std::size_t k = 0; k < n; ++k) {
    Keyed& pair = pairs[k];
    const std::uint8_t* record = base + pair.offset;
    pair.key = word_nocase(record, 0, size);
    pair.next = static_cast<std::uint32_t>(word_nocase(record, 8, size) >> 32);
    for (std::size_t d = 0; d < counts.size(); ++d) ++counts[d][Digits::of(pair, d)];
  }
  return radix_passes(pairs, spare, n, counts,
                      [](const Keyed& pair, std::size_t d) { return Digits::of(pair, d); });
}

// Orders the n <= kSmallTieGroup pairs of `pairs`, which are in ascending order of offset and
// equal in the case-blind order in their records' bytes before `from`, by the keys of the rest
// of their records (at most kCaseBlindRestWords words), equal records in offset order: up to
// kRankedTieGroup pairs by counting for each the pairs that go before it, more by an insertion
// sort that passes only greater records.
void SortEngine::sort_tie_group(Keyed* pairs, std::size_t n, int from) {
  const std::uint8_t* base = block_.bytes();
  const int size = static_cast<int>(size_);
  const auto words = static_cast<std::size_t>((size - from + 7) / 8);
  struct Rest {
    std::array<std::uint64_t, kCaseBlindRestWords> words;
    std::uint32_t offset;
  };
  std::array<Rest, kSmallTieGroup> rest;
  for (std::size_t k = 0; k < n; ++k) {
    Rest& r = rest[k];
    r.offset = pairs[k].offset;
    const std::uint8_t* record = base + r.offset;
    r.words.fill(0);
    for (std::size_t w = 0; w < words; ++w) {
      r.words[w] = word_nocase(record, from + 8 * static_cast<int>(w), size);
    }
  }
  if (n <= kRankedTieGroup) {
    // Each record's place is the number of records that go before it: the lower ones, and the
    // equal ones before it in input order; the comparisons are made without branches, which
    // the small groups' random orders would mostly guess wrong.
    auto lower = [words](const Rest& a, const Rest& b) {
      bool lt = false;
      for (std::size_t w = words; w-- > 0;) {
        lt = (a.words[w] < b.words[w]) | ((a.words[w] == b.words[w]) & lt);
      }
      return lt;
    };
    std::array<std::uint8_t, kRankedTieGroup> place{};
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        const bool j_first = lower(rest[j], rest[i]);
        place[i] = static_cast<std::uint8_t>(place[i] + j_first);
        place[j] = static_cast<std::uint8_t>(place[j] + !j_first);
      }
    }
    for (std::size_t k = 0; k < n; ++k) pairs[place[k]].offset = rest[k].offset;
    return;
  }
  for (std::size_t k = 1; k < n; ++k) {
    const Rest r = rest[k];
    std::size_t j = k;
    for (; j > 0 && r.words < rest[j - 1].words; --j) rest[j] = rest[j - 1];
    rest[j] = r;
  }
  for (std::size_t k = 0; k < n; ++k) pairs[k].offset = rest[k].offset;
}

// Orders pairs[0, n), which are in ascending order of offset and equal in the comparison's keys
// of the bytes before `skip`, by the key of the record's eight bytes from `skip`, then by the
// keys of the following words (as far as the keys agree with the comparison: its first
// keyed_bytes bytes) and at last by the comparison (unless the keys decide) and the offset.
template <typename Prefix>
void SortEngine::sort_words(Keyed* pairs, Keyed* spare, std::size_t n, int skip, int keyed_bytes,
                            bool keys_decide, Prefix prefix) {
  const std::uint8_t* base = block_.bytes();
  const int size = static_cast<int>(size_);
  auto key_of = [&](const Keyed& pair) { return prefix(base + pair.offset + skip, size - skip); };
  // A radix sort keeps the order of offsets among equal keys; so does the offset as the last key.
  constexpr std::size_t kRadixFrom = 256;
  if (n >= kRadixFrom) {
    // One set of counts serves every level: a level is done with them before it goes deeper.
    KeyByteCounts& counts = counts_;
    for (auto& c : counts) c.fill(0);
    for (std::size_t k = 0; k < n; ++k) {
      pairs[k].key = key_of(pairs[k]);
      count_key_bytes(counts, pairs[k].key);
    }
    radix_by_key(pairs, spare, n, counts);
  } else {
    for (std::size_t k = 0; k < n; ++k) pairs[k].key = key_of(pairs[k]);
    std::sort(pairs, pairs + n, [](const Keyed& a, const Keyed& b) {
      return a.key != b.key ? a.key < b.key : a.offset < b.offset;
    });
  }
  const bool last_word = skip + 8 >= keyed_bytes;
  if (last_word && keys_decide) return;
  for (std::size_t first = 0; first < n;) {
    std::size_t last = first + 1;
    while (last < n && pairs[last].key == pairs[first].key) ++last;
    if (last - first > 1) {
      if (!last_word) {
        sort_words(pairs + first, spare, last - first, skip + 8, keyed_bytes, keys_decide, prefix);
      } else {
        std::sort(pairs + first, pairs + last, [this, base, size](const Keyed& a, const Keyed& b) {
          const int c = compare_(base + a.offset, base + b.offset, size);
          return c != 0 ? c < 0 : a.offset < b.offset;
        });
      }
    }
    first = last;
  }
}

bool SortEngine::write_run(const std::uint32_t* offsets, std::size_t n) {
  if (merge_slot_ == kNoSlot) {
    upushdir(scratch_dir_);
    merge_slot_ = ucreat(kMergeFileName, UF_RDWR);
    upopdir();
    if (merge_slot_ == kNoSlot) {
      ufile_progress_clear();
      return false;
    }
    merge_made_ = true;
  }
  const std::size_t limit = std::max(kRunWriteSize, size_);
  std::vector<std::uint8_t> staging;
  staging.reserve(limit);
  auto flush = [this, &staging]() {
    if (staging.empty()) return true;
    std::int64_t put = uwrite(merge_slot_, staging);
    if (put != static_cast<std::int64_t>(staging.size())) return false;
    staging.clear();
    return true;
  };
  const std::int64_t start = merge_length_;
  for (std::size_t k = 0; k < n; ++k) {
    if (staging.size() + size_ > limit && !flush()) {
      fail_with("ERROR - OUT OF ROOM ON SCRATCH DISK ");
      return false;
    }
    const std::uint8_t* record = at(offsets[k]);
    staging.insert(staging.end(), record, record + size_);
  }
  if (!flush()) {
    fail_with("ERROR - OUT OF ROOM ON SCRATCH DISK ");
    return false;
  }
  merge_length_ += static_cast<std::int64_t>(n * size_);
  runs_.push_back(Run{.next = start, .stop = merge_length_});
  return true;
}

bool SortEngine::poll_output() {
  ++put_out_;
  if (put_out_ % kPollEvery != 0) return true;
  if (ufile_break_pressed()) return false;
  if (!quiet_) {
    ufile_progress(counted("Outputting sorted records...", put_out_));
  }
  return true;
}

bool SortEngine::output_memory(std::size_t n) {
  const auto* offsets = block_.words.get();
  for (std::size_t k = 0; k < n; ++k) {
    if (!output_(at(offsets[k]))) {
      ufile_progress_clear();
      return false;
    }
    if (!poll_output()) return false;
  }
  ufile_progress_clear();
  return true;
}

bool SortEngine::refill(Run& run) {
  const auto want = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(run.capacity), run.stop - run.next));
  if (useek(merge_slot_, static_cast<std::int32_t>(run.next), 0) < 0) return false;
  std::size_t got = 0;
  while (got < want) {
    const std::size_t chunk = std::min(kMergeReadSize, want - got);
    std::int64_t read = uread(merge_slot_, std::span<std::uint8_t>(at(run.buffer + got), chunk));
    if (read != static_cast<std::int64_t>(chunk)) return false;
    got += chunk;
  }
  run.next += static_cast<std::int64_t>(want);
  run.current = run.buffer;
  run.end = run.buffer + want;
  return true;
}

bool SortEngine::merge() {
  // The block now holds the current minimum in its first record slot and one buffer per run.
  const std::size_t slots = room() / size_;
  if (slots < runs_.size() + 1) {
    fail_with("Ran out of memory during sort.");
    return false;
  }
  const std::size_t per_run = (slots - 1) / runs_.size();
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    Run& run = runs_[r];
    run.buffer = size_ * (1 + r * per_run);
    run.capacity = per_run * size_;
    if (!refill(run)) return false;
  }
  std::uint8_t* minimum = at(0);
  auto has_record = [](const Run& run) { return run.current < run.end; };
  auto advance = [this](Run& run) {
    run.current += size_;
    return run.current < run.end || run.next >= run.stop || refill(run);
  };
  const int size = static_cast<int>(size_);
  for (;;) {
    Run* best = nullptr;
    for (Run& run : runs_) {
      if (!has_record(run)) continue;
      // Only a strictly lower record displaces an earlier run's: equal records leave in run
      // order, which is input order.
      if (best == nullptr || compare_(at(run.current), at(best->current), size) < 0) best = &run;
    }
    if (best == nullptr) break;
    std::memcpy(minimum, at(best->current), size_);
    do {
      if (!output_(at(best->current))) return false;
      if (!poll_output()) return false;
      if (!advance(*best)) return false;
    } while (has_record(*best) && compare_(at(best->current), minimum, size) == 0);
  }
  return true;
}

void SortEngine::fail_with(std::string_view text) {
  ufile_notice(text);
  cleanup();
}

// Closes and deletes merge.tmp if this sort made it, and clears the message line.
void SortEngine::cleanup() {
  if (merge_slot_ != kNoSlot) {
    uclose(merge_slot_);
    merge_slot_ = kNoSlot;
  }
  if (merge_made_) {
    merge_made_ = false;
    upushdir(scratch_dir_);
    (void)uunlink(kMergeFileName);
    upopdir();
  }
  ufile_progress_clear();
}

}  // namespace

bool sort_run(const SortInput& input, const SortOutput& output, SortCompare compare,
              std::uint32_t count, int record_size, std::string_view scratch_dir, bool quiet,
              std::size_t block_size, SortPrefix prefix) {
  if (record_size <= 0) return false;
  SortEngine engine(input, output, compare, prefix, count, record_size, scratch_dir, quiet);
  return engine.run(block_size);
}

int sort_compare_nocase(const std::uint8_t* a, const std::uint8_t* b, int record_size) {
  return compare_nocase(a, b, record_size);
}

std::uint64_t sort_prefix_bytes(const std::uint8_t* record, int record_size) {
  return prefix_of(record, record_size, [](std::uint8_t c) -> std::uint64_t { return c; });
}
