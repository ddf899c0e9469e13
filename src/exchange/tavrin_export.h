// TAVRIN export: a data set written as a TAVRIN interchange file, so that a family's data can
// leave this program. One INDI record per individual (@I<RIN>@), one FAM record per marriage
// (@F<MRIN>@), between a HEAD and a TRLR record; texts in UTF-8, lines ending in CR LF.
//
//   0 @I3@ INDI
//   1 NAME John Henry /Smith/
//   1 BIRT
//   2 DATE 12 JAN 1850
//   2 PLAC Boston, Suffolk, Massachusetts
//   1 FAMC @F1@
//   1 NOTE First line of the note
//   2 CONT
//   2 CONT A new paragraph (the empty line before it marks it)
//
// Dates are written as this program shows them in their widest form ("ABT 12 JAN 1850",
// "1750/1751", status words as words), places as their levels joined by ", ".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TavrinExportOptions {
  std::uint32_t from_rin = 0;  // 0: from the first
  std::uint32_t to_rin = 0;    // 0: to the last
  bool force = false;          // export a set the checker finds damaged
  std::string date;            // the export date ("24 DEC 2026"); empty: today
};

struct TavrinExportSummary {
  std::uint32_t people = 0;
  std::uint32_t families = 0;
  std::uint32_t notes = 0;
};

// Writes the data set of directory `dir` to the text `out`. False, with the reasons in
// `problems`, when the set is damaged (unless forced) or cannot be read.
[[nodiscard]] bool tavrin_export(const std::string& dir, const TavrinExportOptions& options,
                                 std::string* out, TavrinExportSummary* summary,
                                 std::vector<std::string>* problems);
