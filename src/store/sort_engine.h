// The sort engine: one external sort of fixed-size records behind every sorted output (the
// alphabetic index, the sorted lists, the family group index, the surname frequencies, ...).
//
// The caller supplies three callbacks: input produces the records, compare orders two of them
// and output consumes them in ascending order. The engine sorts as many records as fit into one
// work block in memory. When the input does not fit, each block-full is sorted into a run and
// appended to the scratch file merge.tmp in the scratch directory; the runs are then merged in
// a single pass, each run read through its own buffer. Equal records come out in input order.
// The engine owns its progress messages on the message line, the break key (Ctrl-C) and the
// out-of-memory and scratch-disk-full messages; merge.tmp is deleted on every way out.
//
// Work block layout during input (offsets into the block):
//
//   [0, 4C)          C 32-bit record offsets, sorted instead of the records
//   [4C, 4C + C*s)   C records of s bytes in input order
//   top end          20 bytes accounted for every run already written
//
// with A = block size - 20 * runs and C = A / (s + 4).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// Writes one record of record_size bytes for input call `index` (1, 2, ..., count) to `dest`
// and returns true, or returns false to contribute nothing for this index.
using SortInput = std::function<bool(std::uint8_t* dest, std::uint32_t index)>;
// Negative, 0 or positive, like a byte comparison of a and b. A plain function: the sort calls
// it some n log n times.
using SortCompare = int (*)(const std::uint8_t* a, const std::uint8_t* b, int record_size);
// An optional key for the in-memory sort: a number whose order agrees with the comparison
// (a record whose key is lower compares lower; equal keys say nothing), so most comparisons are
// of two numbers. The first eight bytes of the record, big-endian, for a bytewise comparison.
using SortPrefix = std::uint64_t (*)(const std::uint8_t* record, int record_size);
// Consumes the next record in ascending order; false abandons the sort.
using SortOutput = std::function<bool(const std::uint8_t* record)>;

// The work block asked for by default (less is taken when that much cannot be had).
inline constexpr std::size_t kSortBlockSize = std::size_t{8} << 20;
// A block of this size or less cannot hold a sort.
inline constexpr std::size_t kSortMinBlock = 500;
// The name of the scratch file in the scratch directory.
inline constexpr std::string_view kMergeFileName = "merge.tmp";

// Sorts the records of `count` input calls and hands them to output in order. scratch_dir is
// the directory prefix merge.tmp is made in (the configured scratch path); quiet suppresses the
// progress messages. block_size is the largest work block asked for.
//
// Returns true when every record was output. False, with merge.tmp gone, when: no work block
// of more than kSortMinBlock bytes could be had (no message); the block cannot hold the runs
// ("Not enough memory to perform sort.", "Ran out of memory during sort."); the scratch disk
// is full ("ERROR - OUT OF ROOM ON SCRATCH DISK "); the break key was pressed or output
// returned false (no message); merge.tmp could not be made or read (shown by the record layer).
//
// `prefix` (optional) is the comparison's key (sort_compare_nocase has its own and needs none).
[[nodiscard]] bool sort_run(const SortInput& input, const SortOutput& output, SortCompare compare,
                            std::uint32_t count, int record_size, std::string_view scratch_dir,
                            bool quiet, std::size_t block_size = kSortBlockSize,
                            SortPrefix prefix = nullptr);

// The comparison most sorts use: the whole records byte by byte, with the letters a-z taken as
// A-Z.
int sort_compare_nocase(const std::uint8_t* a, const std::uint8_t* b, int record_size);
// The key of a bytewise comparison (memcmp over at least the first 16 bytes of the records):
// the first eight bytes, big-endian (zeros past the end). The engine takes the next eight
// bytes the same way where the first are equal.
std::uint64_t sort_prefix_bytes(const std::uint8_t* record, int record_size);
