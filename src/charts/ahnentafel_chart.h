// The ahnentafel chart: a person's ancestors generation by generation, each with his ahnentafel
// number (the person is 1, the father of n is 2n, the mother 2n + 1), name, birth (or
// christening) date and death (or burial) date. An ancestor reached a second time (cousins who
// married) is listed once more only as a reference to the number under which he was first
// listed ("12        == 8"), and his ancestors are not listed again.
//
// Ancestors are taken in the order they are found (a queue of at most kAhnentafelRoom entries),
// so each generation lists its numbers in ascending order. Numbers are unsigned 32-bit: the
// 32nd generation holds 2^31 to 2^32 - 1, and nobody is numbered beyond it.
#pragma once

#include <cstddef>

#include "store/records.h"

inline constexpr int kAhnentafelMaxGenerations = 32;
inline constexpr std::size_t kAhnentafelRoom = 8176;

// Prints the chart of `person` over `generations` (1 to kAhnentafelMaxGenerations) from the
// paper question on. False when it ended early (the paper question quit, a marriage that could
// not be read, a printing failure).
[[nodiscard]] bool ahnentafel_chart_print(RecordNumber person, int generations);

// The Ahnentafel Chart entry of the Charts and Forms menu: the person (by RIN or by a search),
// "How many generations? (Maximum is 32)", then the chart; again until the user leaves the
// selection menu.
void ahnentafel_chart();
