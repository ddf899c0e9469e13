#include "store/title_file.h"

#include <array>
#include <cstdint>

#include "store/bytes.h"
#include "store/records.h"

namespace {
std::uint32_t start_value(std::int32_t stored) {
  return stored >= 1 ? static_cast<std::uint32_t>(stored) : 1;
}
}  // namespace

void start_numbers_load() {
  start_rin = 1;
  start_mrin = 1;
  bool opened_here = data_files.title == kNoSlot;
  if (opened_here) {
    data_files.title = uopen(kTitleFileName, UF_RDWR | UF_HEADER | UF_QUIET, title_layout::kSize);
    if (data_files.title == kNoSlot) return;
  }
  std::array<std::uint8_t, title_layout::kSize> title{};
  if (ubread(data_files.title, title, 1)) {
    start_rin = start_value(get_i32le(title, title_layout::kFirstRin));
    start_mrin = start_value(get_i32le(title, title_layout::kFirstMrin));
  }
  if (opened_here) {
    uclose(data_files.title);
    data_files.title = kNoSlot;
  }
}
