// Start-up of the whole program to its first frame (the title screen waiting for Return), on the
// headless host.
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/config_block.h"
#include "console/screen.h"
#include "frame/program.h"
#include "platform/headless_host.h"

static void BM_StartupToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    config_reset();
    console_reset();
    HeadlessHost host;
    auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    host.set_feeder([&](HeadlessHost&, const ScreenBuffer& screen) {
      benchmark::DoNotOptimize(screen.at(0, 0));
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return false;
    });
    qln_run({"qln"}, host);
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
