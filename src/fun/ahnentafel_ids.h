// Ahnentafel ID numbers: writes into the ID number of a chosen individual and of all his or her
// recorded ancestors their Ahnentafel numbers. The individual is 1; the father of number n is
// 2n and the mother 2n + 1. Existing ID numbers stay unless the user asks to replace them.
//
// The ancestors are walked father first, depth first, so an ancestor reached along several
// lines (cousins who married) keeps the number of the first, paternal, line. Each person is
// walked once, so a loop in damaged data ends and a family whose lines meet again is not walked
// again and again. Numbers are 32-bit: parents are numbered only while 2n + 1 still fits.
#pragma once

#include <cstdint>
#include <string>

#include "store/records.h"

// "Ahnentafel ID Numbers" (Facts and Fun).
void ahnentafel_ids();

// Writes the numbers from `start` (blanking first, when `replace`, the IDs of everyone the
// numbering reaches) as one change; false when it could not be made (shown, nothing changed).
[[nodiscard]] bool ahnentafel_number(RecordNumber start, bool replace);

// The ID text of number n: left-aligned, blank-padded, exactly 10 characters.
[[nodiscard]] std::string ahnentafel_id_text(std::uint32_t n);
