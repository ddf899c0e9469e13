// The System Utilities screens that edit the two one-record files of a data disk: the patron's
// name and address (namadd2.dat) and the printed reports title with the disk number and the
// disk's starting RIN and MRIN (reptitl2.dat). Both are fill-in forms edited with the forms
// engine: F1 saves and leaves, F2 leaves after "Are you sure?".
#pragma once

#include <cstdint>

// "Add/Change Patron Name and Address". Starts from the stored record (an empty one when it
// cannot be read). The stake fields are shown only when the ordinance fields are switched on;
// otherwise their stored texts are kept as they are.
void edit_patron();

// "Add/Change Printed Reports Title": the title (up to 79 characters), the disk number and the
// beginning RIN and MRIN. Ends at once when the title record cannot be read. On save a
// beginning number below 1 becomes 1, and one that would let the disk's existing records pass
// RIN (MRIN) 99999 is refused with "\aThe maximum starting RIN is %ld." ("...MRIN...") and the
// user is back in the form; a saved record sets start_rin and start_mrin at once.
void edit_start_numbers();

// The largest beginning RIN (MRIN) a disk holding `records` individuals (marriages) allows:
// 100000 - records, at most 99999.
[[nodiscard]] std::int32_t start_number_max(std::uint32_t records);
