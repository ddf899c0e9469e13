// The renderer's two common jobs: repainting a whole screen (start-up, after a child program or a
// resize) and redrawing after one keystroke in a field (one cell and the cursor).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/key_decoder.h"
#include "platform/renderer.h"

namespace {

// A busy screen: text in several attributes, frames of line characters, a highlighted bar.
ScreenBuffer busy_screen() {
  ScreenBuffer s;
  const std::uint8_t attrs[] = {0x07, 0x0F, 0x70, 0x02, 0x1E, 0x4F};
  unsigned seed = 12345;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      seed = seed * 1103515245u + 12345u;
      std::uint8_t ch = static_cast<std::uint8_t>(32 + (seed >> 16) % 95);
      if (r == 0 || r == 21) ch = 0xCD;  // double line
      if (c == 0 || c == 79) ch = 0xBA;
      if ((seed >> 8) % 7 == 0) ch = static_cast<std::uint8_t>(128 + (seed >> 12) % 128);
      s.at(r, c) = {ch, attrs[(r + c / 16) % 6]};
    }
  }
  s.cursor_visible = true;
  s.cursor_row = 10;
  s.cursor_col = 20;
  return s;
}

void BM_FullRepaint(benchmark::State& state) {
  Renderer renderer;
  ScreenBuffer screen = busy_screen();
  std::string out;
  out.reserve(32768);
  for (auto _ : state) {
    renderer.invalidate();
    out.clear();
    renderer.render(screen, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FullRepaint);

void BM_KeystrokeRedraw(benchmark::State& state) {
  Renderer renderer;
  ScreenBuffer screen = busy_screen();
  std::string out;
  out.reserve(256);
  renderer.render(screen, out);
  int col = 20;
  unsigned typed = 0;
  for (auto _ : state) {
    // One character typed into a field: its cell changes and the cursor moves on. The field is
    // 41 cells wide, so a cell gets a different letter on every pass.
    screen.at(10, col).ch = static_cast<std::uint8_t>('a' + typed++ % 26);
    col = col == 60 ? 20 : col + 1;
    screen.cursor_col = col;
    out.clear();
    renderer.render(screen, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_KeystrokeRedraw);

void BM_DecodeKeys(benchmark::State& state) {
  // A burst of typing with arrows, function keys and a mouse click.
  const std::string input = "Smith\x1b[A\x1b[B\x1bOP\x1b[1;5Dabc\r\x1b[<0;10;5M\x1b[<0;10;5m\x7f";
  KeyDecoder decoder;
  for (auto _ : state) {
    decoder.feed(input);
    while (auto e = decoder.next()) benchmark::DoNotOptimize(e->code);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_DecodeKeys);

}  // namespace
