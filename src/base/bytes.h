// Byte coding for the data files: every stored number is little-endian and many are unaligned,
// every stored text is fixed-width, zero-padded and not terminated when it fills its field.
// Records are byte arrays read and written only through these helpers, never by casting.
// REQUIRES for every helper: the field lies inside `bytes`.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The `size` bytes of a stored field at `field` (a forms engine value), for the helpers below.
inline std::span<const std::uint8_t> bytes_at(const void* field, std::size_t size) {
  return {static_cast<const std::uint8_t*>(field), size};
}
inline std::span<std::uint8_t> bytes_at(void* field, std::size_t size) {
  return {static_cast<std::uint8_t*>(field), size};
}

inline std::uint16_t get_u16le(std::span<const std::uint8_t> bytes, std::size_t offset) {
  assert(offset + 2 <= bytes.size());
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline void put_u16le(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t v) {
  assert(offset + 2 <= bytes.size());
  bytes[offset] = static_cast<std::uint8_t>(v & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline std::uint32_t get_u32le(std::span<const std::uint8_t> bytes, std::size_t offset) {
  assert(offset + 4 <= bytes.size());
  return static_cast<std::uint32_t>(bytes[offset]) |
         (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

inline void put_u32le(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t v) {
  assert(offset + 4 <= bytes.size());
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint64_t get_u64le(std::span<const std::uint8_t> bytes, std::size_t offset) {
  assert(offset + 8 <= bytes.size());
  std::uint64_t v = 0;
  for (std::size_t i = 8; i-- > 0;) v = (v << 8) | bytes[offset + i];
  return v;
}

// Appends a number's little-endian bytes to a growing image.
inline void append_u16le(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void append_u32le(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void append_u64le(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Signed 32-bit values are stored as their two's-complement bit pattern.
inline std::int32_t get_i32le(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::int32_t>(get_u32le(bytes, offset));
}

inline void put_i32le(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t v) {
  put_u32le(bytes, offset, static_cast<std::uint32_t>(v));
}

// The text of a fixed field: up to its first NUL byte or its full width. The view is into
// `bytes`.
inline std::string_view get_text_view(std::span<const std::uint8_t> bytes, std::size_t offset,
                                      std::size_t width) {
  assert(offset + width <= bytes.size());
  const auto* start = reinterpret_cast<const char*>(bytes.data() + offset);
  std::size_t n = 0;
  while (n < width && start[n] != 0) ++n;
  return std::string_view(start, n);
}

inline std::string get_text(std::span<const std::uint8_t> bytes, std::size_t offset,
                            std::size_t width) {
  return std::string(get_text_view(bytes, offset, width));
}

// Stores text into a fixed field: cut to the width, the rest zero (no terminator when full).
inline void put_text(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width,
                     std::string_view text) {
  assert(offset + width <= bytes.size());
  const std::size_t n = std::min(text.size(), width);
  if (n > 0) std::memcpy(bytes.data() + offset, text.data(), n);
  if (width > n) std::memset(bytes.data() + offset + n, 0, width - n);
}

// The bytes of an eight-byte word (read with memcpy) that are below `limit` (at most 0x80): the
// high bit of each such byte set. The lowest set bit always marks the first such byte; bits
// above it may be set for bytes that are not below the limit.
constexpr std::uint64_t bytes_below(std::uint64_t word, std::uint8_t limit) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  return (word - kOnes * limit) & ~word & kHigh;
}

// Copies the n bytes of a short text (a name, a report field, a printed row) in pieces of one
// fixed size (16, 8, 4 or 2 bytes by the length), the last piece overlapping the one before:
// for texts this short that costs less than a call to memcpy. The two ranges must not overlap.
inline void copy_short(void* to, const void* from, std::size_t n) {
  auto* out = static_cast<std::uint8_t*>(to);
  const auto* in = static_cast<const std::uint8_t*>(from);
  auto pieces = [&](auto size) {
    constexpr std::size_t k = decltype(size)::value;
    for (std::size_t i = 0; i + k <= n; i += k) std::memcpy(out + i, in + i, k);
    std::memcpy(out + n - k, in + n - k, k);
  };
  if (n >= 16) {
    pieces(std::integral_constant<std::size_t, 16>{});
  } else if (n >= 8) {
    pieces(std::integral_constant<std::size_t, 8>{});
  } else if (n >= 4) {
    pieces(std::integral_constant<std::size_t, 4>{});
  } else if (n >= 2) {
    pieces(std::integral_constant<std::size_t, 2>{});
  } else if (n == 1) {
    *out = *in;
  }
}
