// Report lines of the line-by-line charts (ancestry, ahnentafel, the pedigree chart index): a
// line is composed as text, each piece placed at its column, and added to the page through the
// page control as one block.
#pragma once

#include <string>
#include <string_view>

// Writes `text`, cut to `width` characters, over `line` from column `col` (the line is
// lengthened with blanks where it is shorter).
void chart_place(std::string& line, int col, std::string_view text, int width);

// Adds the line (at most 80 characters) as a block of `lines` lines, the rest of them blank.
// False when the page break before it failed (pr_lines).
[[nodiscard]] bool chart_add_line(std::string_view text, int lines = 1);
