// What the benchmarks of the whole program share: a generated data set in a temporary directory
// that is removed when the benchmark program ends, and the program's console, field kinds and
// printing made ready on a headless host, as the program makes them at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "platform/headless_host.h"

struct BenchDataSet {
  const char* tag = "qln-bench";  // the temporary directory's name starts with it
  std::uint32_t people = 65535;
  std::uint64_t seed = 1;
  // Answers the program's waits for a key; the default answers none.
  HeadlessHost::Feeder feeder;
};

// Makes the directory, points QLN_PRINTER at a file in it and QLN_TODAY at 2 January 2026,
// opens the console on `host`, generates the people there and makes it the data directory.
// Returns the directory, ending in '/'. Aborts when any of it fails: no figure is worth having
// from a half-made set.
std::string bench_data_set(HeadlessHost& host, const BenchDataSet& set);

// Seconds of `LC_ALL=C sort -f -o sorted keys` (the system's sort, the floor of the sorted
// reports), or -1 when it could not be run.
double bench_sort_command_seconds(const std::string& keys, const std::string& sorted);
