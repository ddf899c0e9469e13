// The report-title file reptitl2.dat: one record (record 1) that belongs to the data disk as a
// whole, holding the title printed on every report, the disk number and the first RIN and MRIN
// of the disk. It is a record file with the usual header, opened quietly just around each access.
//
// TitleRecord (92 bytes):
//
//   0  80  report_title  up to 79 characters, zero-terminated
//  80   4  disk_number   signed; 0 = no disk number
//  84   4  first_rin     starting RIN of this disk, 1 in a new data set
//  88   4  first_mrin    starting MRIN
//
// The patron file (store/patron_file.h) is kept the same way; the single-record access below
// serves both.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr const char* kTitleFileName = "reptitl2.dat";

namespace title_layout {
inline constexpr std::size_t kReportTitle = 0;
inline constexpr std::size_t kReportTitleWidth = 80;
inline constexpr std::size_t kDiskNumber = 80;
inline constexpr std::size_t kFirstRin = 84;
inline constexpr std::size_t kFirstMrin = 88;
inline constexpr std::size_t kSize = 92;
static_assert(kReportTitle + kReportTitleWidth == kDiskNumber);
static_assert(kFirstMrin + 4 == kSize);
}  // namespace title_layout

// The longest title: the field keeps its last byte for the terminator.
inline constexpr std::size_t kReportTitleMax = title_layout::kReportTitleWidth - 1;
// A title longer than this is printed without its disk number.
inline constexpr std::size_t kDiskNumberTitleMax = 65;

// The record's bytes as read and written; the title screen edits them in place.
using TitleBytes = std::array<std::uint8_t, title_layout::kSize>;

struct TitleRecord {
  std::string report_title;  // at most kReportTitleMax characters when encoded
  std::int32_t disk_number = 0;
  std::int32_t first_rin = 1;
  std::int32_t first_mrin = 1;
  bool operator==(const TitleRecord&) const = default;
};

// REQUIRES: bytes.size() >= title_layout::kSize. The title stops at its terminator or at
// kReportTitleMax characters, so a field that was stored full never runs on.
[[nodiscard]] TitleRecord title_decode(std::span<const std::uint8_t> bytes);
// The title is cut to kReportTitleMax characters and zero-padded.
void title_encode(const TitleRecord& record, std::span<std::uint8_t> bytes);

// Single-record files
// Record 1 of the one-record file `name` (record size buffer.size()): opened into `slot`
// unless it is open there, read or written, and closed again when it was opened here. With
// `quiet` a missing file is not reported; other failures have been shown by the record layer.
[[nodiscard]] bool single_record_read(int& slot, std::string_view name,
                                      std::span<std::uint8_t> buffer, bool quiet);
[[nodiscard]] bool single_record_write(int& slot, std::string_view name,
                                       std::span<const std::uint8_t> buffer, bool quiet);

// Reading and writing record 1

// Clears the buffer, then reads record 1 of reptitl2.dat into it; true on success. A missing
// file is not reported.
[[nodiscard]] bool title_read(TitleBytes& buffer);
// Writes the buffer as record 1; false after the failure has been shown (a missing file too:
// the user is about to lose what was typed).
[[nodiscard]] bool title_write(const TitleBytes& buffer);

// Sets start_rin and start_mrin from record 1 of reptitl2.dat: each stored value when it is at
// least 1, else 1. When the file cannot be read both are 1 (a missing file is not reported).
void start_numbers_load();

// The report title
// Reads the title record into the shared report title: the stored title, followed by
// " (Disk %ld)" with the disk number when that is not 0 and the title has at most 65
// characters. The result never exceeds kReportTitleMax characters. When the record cannot be
// read the report title is empty and the result is false. Reports call it before they print.
bool report_title_load();
// The shared report title, the first heading line of every report.
std::string_view report_title();
