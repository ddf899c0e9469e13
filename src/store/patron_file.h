// The patron file namadd2.dat: one record (record 1) that belongs to the data disk as a whole,
// the name and address of the patron, the person who keeps the records and submits them. It is
// printed on charts and entry forms. The file is a record file with the usual header, opened
// just around each access and closed again at once.
//
// PatronRecord (224 bytes; every text zero-terminated and zero-padded, so each field holds one
// character less than its width):
//
//    0  41  patron_name  up to 40 characters
//   41  41  address1
//   82  41  address2
//  123  41  address3
//  164  26  telephone    up to 25 characters
//  190  26  stake        stake or mission name
//  216   8  stake_unit   stake unit number, up to 7 characters
//
// A new data set holds an all-zero patron record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr const char* kPatronFileName = "namadd2.dat";

namespace patron_layout {
inline constexpr std::size_t kPatronName = 0;
inline constexpr std::size_t kAddress1 = 41;
inline constexpr std::size_t kAddress2 = 82;
inline constexpr std::size_t kAddress3 = 123;
inline constexpr std::size_t kAddressWidth = 41;
inline constexpr std::size_t kTelephone = 164;
inline constexpr std::size_t kTelephoneWidth = 26;
inline constexpr std::size_t kStake = 190;
inline constexpr std::size_t kStakeWidth = 26;
inline constexpr std::size_t kStakeUnit = 216;
inline constexpr std::size_t kStakeUnitWidth = 8;
inline constexpr std::size_t kSize = 224;
static_assert(kPatronName + kAddressWidth == kAddress1);
static_assert(kAddress1 + kAddressWidth == kAddress2);
static_assert(kAddress2 + kAddressWidth == kAddress3);
static_assert(kAddress3 + kAddressWidth == kTelephone);
static_assert(kTelephone + kTelephoneWidth == kStake);
static_assert(kStake + kStakeWidth == kStakeUnit);
static_assert(kStakeUnit + kStakeUnitWidth == kSize);
}  // namespace patron_layout

// The record's bytes as read and written; the patron screen edits them in place.
using PatronBytes = std::array<std::uint8_t, patron_layout::kSize>;

// The texts of a patron record, each up to its terminator or its field width.
struct PatronRecord {
  std::string patron_name;
  std::string address1;
  std::string address2;
  std::string address3;
  std::string telephone;
  std::string stake;
  std::string stake_unit;
  bool operator==(const PatronRecord&) const = default;
};

// REQUIRES: bytes.size() >= patron_layout::kSize.
[[nodiscard]] PatronRecord patron_decode(std::span<const std::uint8_t> bytes);
// Each text is cut to one character less than its field, so it stays terminated.
void patron_encode(const PatronRecord& record, std::span<std::uint8_t> bytes);

// Reading and writing record 1

// Clears the buffer, then reads record 1 of namadd2.dat into it; true on success. A missing
// file is not reported (the caller starts from the empty record); other failures have been
// shown by the record layer.
[[nodiscard]] bool patron_read(PatronBytes& buffer);
// Writes the buffer as record 1; false after the failure has been shown. A missing file is
// reported too: the user is about to lose what was typed and must be told.
[[nodiscard]] bool patron_write(const PatronBytes& buffer);
