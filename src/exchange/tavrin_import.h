// TAVRIN import: a TAVRIN interchange file read into a new data set. It reads what the export
// writes and what other programs that exchange TAVRIN files write: records in any order,
// identifiers of any form, nested levels, tags it does not know (skipped with their lines and
// counted), dates in the forms the date parser takes or in the packed TAVRIN forms, UTF-8 with
// or without a byte-order mark, Latin-1 or plain ASCII, and LF, CR or CR LF line ends.
//
// The data set is built whole in a new directory beside the target and renamed into place only
// when every record was taken and the checker finds it sound; on any failure nothing is left
// behind. Individuals keep the number of an identifier @I<number>@ as their RIN and families
// that of @F<number>@ as their MRIN (the new set starts both at 1); other identifiers get the
// numbers after them, and numbers nobody has become free records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TavrinImportSummary {
  std::uint32_t people = 0;
  std::uint32_t families = 0;
  std::uint32_t notes = 0;
  std::uint32_t skipped_tags = 0;
  std::uint32_t changed_dates = 0;
  std::uint32_t replaced_characters = 0;
  std::uint32_t cut_texts = 0;
  // One line for every record or link that could not be taken ("line 12: ...").
  std::vector<std::string> messages;
};

// Imports the file's bytes into the directory `target`, which must be missing or empty. False
// when nothing was made: `summary.messages` says why (the first of the format's limits passed,
// named with its line; a target that holds files; a set the checker would refuse).
[[nodiscard]] bool tavrin_import(std::string_view bytes, const std::string& target,
                                 TavrinImportSummary* summary);
