// The library's table operations as the page calls them (the same calls are
// measured in the WebAssembly module by web/bench/lumencore.bench.ts).

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "lumencore/attributes.hpp"
#include "lumencore/period.hpp"
#include "lumencore/propagate.hpp"
#include "lumencore/spectral.hpp"

namespace {

using namespace lumencore;

std::vector<float> sine(std::size_t length, double hz, double rate) {
  std::vector<float> out(length);
  for (std::size_t i = 0; i < length; ++i) {
    out[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return out;
}

// A bright frame: a sine plus a few harmonics.
std::vector<float> rich_frame(std::size_t n) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    out[i] = static_cast<float>(0.6 * std::sin(x) + 0.3 * std::sin(3 * x + 0.4) + 0.1 * std::cos(7 * x));
  }
  return out;
}

void BM_Mipmaps2048x11(benchmark::State& state) {
  const auto frame = rich_frame(2048);
  for (auto _ : state) benchmark::DoNotOptimize(mipmaps(frame, 11));
}
BENCHMARK(BM_Mipmaps2048x11)->Unit(benchmark::kMillisecond);

void BM_ApplyAttr(benchmark::State& state) {
  const auto frame = rich_frame(2048);
  const auto attribute = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(applyAttr(frame, attribute, 0.6f));
}
// 10 Low-pass (spectral), 4 Fold (oversampled time domain).
BENCHMARK(BM_ApplyAttr)->Arg(10)->Arg(4)->ArgNames({"attribute"})->Unit(benchmark::kMillisecond);

void BM_DetectPeriod1s(benchmark::State& state) {
  const auto audio = sine(44100, 441.0, 44100.0);
  for (auto _ : state) benchmark::DoNotOptimize(detectPeriod(audio, 44100, 20.0f, 2000.0f));
}
BENCHMARK(BM_DetectPeriod1s)->Unit(benchmark::kMillisecond);

void BM_Propagate8x8x4(benchmark::State& state) {
  const auto seed = rich_frame(2048);
  for (auto _ : state) {
    benchmark::DoNotOptimize(propagate(seed, 8, 8, 4, {0, 0.8f}, {7, 0.5f}, {4, 0.7f}, true, true, 0));
  }
}
BENCHMARK(BM_Propagate8x8x4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
