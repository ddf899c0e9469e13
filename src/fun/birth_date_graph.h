// The birth date graph of the Facts and Fun menu: how many individuals were born in each period
// of years, counted back from this year, as 21 bars on the screen. A bar is W years wide, W
// chosen so that the oldest person's birth year falls in about the top bar (1 when the oldest
// is 20 years old or less, else a twentieth of the oldest age).
#pragma once

#include <cstdint>
#include <vector>

// "Birth Date Graph": gathers the birth years (the christening's when the birth has none),
// draws the graph and waits for Return.
void birth_date_graph();

// The counts of the graph: per age in years (this year less the birth year, 0 to 2,999), how
// many people have it, and the oldest age met (-1 when nobody was counted).
struct BirthAges {
  std::vector<std::uint32_t> count = std::vector<std::uint32_t>(3000);
  int oldest = -1;
};

// The width of a bar for the oldest age, and the bars: bucket k holds ages kW to kW + W - 1.
[[nodiscard]] int birth_graph_width(int oldest);
[[nodiscard]] std::vector<std::uint32_t> birth_graph_buckets(const BirthAges& ages, int width);
