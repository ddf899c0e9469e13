/*
 * Moves one-record files between disk and memory. The single-record functions hold a slot open for
 * just one transfer, the title functions put the 92-byte layout on top of them, and two loaders
 * turn the record into shared state: start_rin and start_mrin, or the static heading buffer.
 * report_title hands out a view of that buffer, so a later load changes the text under a view
 * already taken.
 */
#include "store/title_file.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/bytes.h"
#include "base/format.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

// The shared report title and its terminator.
std::array<char, kReportTitleMax + 1> g_report_title{};

// The test is made on the signed value, so a stored -5 gives 1 instead of wrapping to a huge
// unsigned number.
std::uint32_t start_value(std::int32_t stored) {
  return stored >= 1 ? static_cast<std::uint32_t>(stored) : 1;
}

// Opens record file `name` into `slot` unless it is open there; true when this call opened it.
// `ok` tells whether the file is open.
bool open_here(int& slot, std::string_view name, int record_size, bool quiet, bool* ok) {
  *ok = true;
  // False with *ok still true means the slot was open before the call, so close_here will leave it
  // open.
  if (slot != kNoSlot) return false;
  OpenFlags flags = UF_RDWR | UF_HEADER | (quiet ? UF_QUIET : 0);
  slot = uopen(name, flags, record_size);
  *ok = slot != kNoSlot;
  return *ok;
}

void close_here(int& slot, bool opened_here) {
  if (!opened_here) return;
  uclose(slot);
  // Without this reset the next open_here would take the closed slot for an open file.
  slot = kNoSlot;
}

}  // namespace

TitleRecord title_decode(std::span<const std::uint8_t> bytes) {
  return {.report_title = get_text(bytes, title_layout::kReportTitle, kReportTitleMax),
          .disk_number = get_i32le(bytes, title_layout::kDiskNumber),
          .first_rin = get_i32le(bytes, title_layout::kFirstRin),
          .first_mrin = get_i32le(bytes, title_layout::kFirstMrin)};
}

void title_encode(const TitleRecord& record, std::span<std::uint8_t> bytes) {
  std::string_view title = record.report_title;
  put_text(bytes, title_layout::kReportTitle, title_layout::kReportTitleWidth,
           title.substr(0, kReportTitleMax));
  put_i32le(bytes, title_layout::kDiskNumber, record.disk_number);
  put_i32le(bytes, title_layout::kFirstRin, record.first_rin);
  put_i32le(bytes, title_layout::kFirstMrin, record.first_mrin);
}

bool single_record_read(int& slot, std::string_view name, std::span<std::uint8_t> buffer,
                        bool quiet) {
  bool ok;
  bool opened = open_here(slot, name, static_cast<int>(buffer.size()), quiet, &ok);
  if (!ok) return false;
  ok = ubread(slot, buffer, 1);
  // The close comes before the result is returned, so a failed read does not leave the slot open
  // either.
  close_here(slot, opened);
  return ok;
}

bool single_record_write(int& slot, std::string_view name, std::span<const std::uint8_t> buffer,
                         bool quiet) {
  bool ok;
  bool opened = open_here(slot, name, static_cast<int>(buffer.size()), quiet, &ok);
  if (!ok) return false;
  ok = ubwrite(slot, buffer, 1);
  close_here(slot, opened);
  return ok;
}

bool title_read(TitleBytes& buffer) {
  buffer.fill(0);
  return single_record_read(data_files.title, kTitleFileName, buffer, true);
}

bool title_write(const TitleBytes& buffer) {
  return single_record_write(data_files.title, kTitleFileName, buffer, false);
}

void start_numbers_load() {
  start_rin = 1;
  start_mrin = 1;
  TitleBytes title;
  if (!title_read(title)) return;
  start_rin = start_value(get_i32le(title, title_layout::kFirstRin));
  start_mrin = start_value(get_i32le(title, title_layout::kFirstMrin));
}

bool report_title_load() {
  g_report_title.fill('\0');
  TitleBytes bytes;
  if (!title_read(bytes)) return false;
  const TitleRecord record = title_decode(bytes);
  // The buffer holds kReportTitleMax characters: a long title with a large disk number is cut
  // there rather than run past it.
  if (record.disk_number != 0 && record.report_title.size() <= kDiskNumberTitleMax) {
    // A 65-character title with " (Disk 99999)" makes 78 characters and fits; with -2147483648 it
    // would make 84, and the last five are cut.
    buf_printf(g_report_title, "%s (Disk %ld)", record.report_title,
               static_cast<long>(record.disk_number));
  } else {
    buf_printf(g_report_title, "%s", record.report_title);
  }
  return true;
}

std::string_view report_title() { return g_report_title.data(); }
