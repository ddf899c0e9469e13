// Throughput of the date parser and formatter: every date field drawn or edited, every sorted
// report and every search over the individual file goes through them.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "values/date.h"

namespace {

struct TypedDate {
  const char* text;
  int kind;
};

// What users type into date fields, accepted and refused, in rough proportion.
constexpr TypedDate kTyped[] = {
    {"12 JAN 1850", kDateKindEvent},
    {"3 mar 1901", kDateKindEvent},
    {"ABT 1850", kDateKindEvent},
    {"1/12/1850", kDateKindEvent},
    {"1750/51", kDateKindEvent},
    {"JUN 1776", kDateKindEvent},
    {"BEF 14 FEB 1799", kDateKindEvent},
    {"aft 1900", kDateKindEvent},
    {"1843", kDateKindEvent},
    {"", kDateKindEvent},
    {"SUB", kDateKindBaptism},
    {"COMPLETED", kDateKindEndowment},
    {"DNS/CAN", kDateKindSealSpouse},
    {"29 February 1851", kDateKindEvent},
    {"31 APR 1850", kDateKindEvent},
    {"JU 1850", kDateKindEvent},
};

void BM_DateParse(benchmark::State& state) {
  std::array<std::uint8_t, 4> field{};
  std::size_t i = 0;
  for (auto _ : state) {
    const TypedDate& t = kTyped[i];
    std::string message = date_parse(t.text, field, t.kind);
    benchmark::DoNotOptimize(message);
    benchmark::DoNotOptimize(field);
    i = i + 1 == std::size(kTyped) ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateParse);

std::vector<std::array<std::uint8_t, 4>> stored_fields() {
  std::vector<std::array<std::uint8_t, 4>> fields;
  for (const TypedDate& t : kTyped) {
    std::array<std::uint8_t, 4> f{};
    if (date_parse(t.text, f, t.kind).empty()) {
      fields.push_back(f);
    }
  }
  return fields;
}

// The argument is the buffer size (field width + 1).
void BM_DateFormat(benchmark::State& state) {
  const auto fields = stored_fields();
  const int size = static_cast<int>(state.range(0));
  std::array<char, 32> out{};
  std::size_t i = 0;
  for (auto _ : state) {
    date_format(fields[i], std::span<char>(out.data(), static_cast<std::size_t>(size)), true);
    benchmark::DoNotOptimize(out);
    i = i + 1 == fields.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateFormat)->Arg(5)->Arg(12)->Arg(16)->Arg(26);

// A search compares one criterion with the dates of every record.
void BM_DateMatches(benchmark::State& state) {
  const auto fields = stored_fields();
  std::array<std::uint8_t, 4> wanted{};
  (void)date_parse("ABT 1850", wanted, kDateKindEvent);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(date_matches(fields[i], wanted));
    i = i + 1 == fields.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateMatches);

}  // namespace
