/*
 * Composes report lines as plain strings and hands each finished line to the page control as a
 * one-field block.
 */
#include "charts/chart_lines.h"

#include <algorithm>
#include <cstddef>

#include "console/form.h"
#include "print/page_control.h"

namespace {

constexpr std::size_t kLineWidth = 80;

struct ChartLine {
  char text[kLineWidth + 1];
};

constexpr FormField kLineLayout[] = {
    form_text_member<&ChartLine::text>(0, 0),
    form_end(),
};

}  // namespace

// A negative width counts as 0, but a negative `col` would turn into a huge offset.
void chart_place(std::string& line, int col, std::string_view text, int width) {
  text = text.substr(0, std::min(text.size(), static_cast<std::size_t>(std::max(width, 0))));
  const auto at = static_cast<std::size_t>(col);
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

bool chart_add_line(std::string_view text, int lines) {
  // Zeroed, so 80 copied characters still end in a terminator.
  ChartLine line{};
  text.copy(line.text, std::min(text.size(), kLineWidth));
  return pr_lines(lines, &line, kLineLayout);
}
