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
#pragma once

#include <cstddef>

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

// Sets start_rin and start_mrin from record 1 of reptitl2.dat: each stored value when it is at
// least 1, else 1. When the file cannot be read both are 1 (a missing file is not reported).
void start_numbers_load();
