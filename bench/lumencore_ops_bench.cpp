// The library's table operations as the page calls them (the same calls are
// measured in the WebAssembly module by web/bench/lumencore.bench.ts).

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "lumencore/attributes.hpp"
#include "lumencore/blend.hpp"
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

// One two-frame spectral blend, as each cell of the page's lattice fill makes it.
void BM_BlendFramesSpectral2(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto frames = rich_frame(n);
  const auto second = sine(n, 3.0, static_cast<double>(n));
  frames.insert(frames.end(), second.begin(), second.end());
  const std::vector<float> weights{0.625f, 0.375f};
  for (auto _ : state) benchmark::DoNotOptimize(blendFrames(frames, n, weights, true));
}
BENCHMARK(BM_BlendFramesSpectral2)->Arg(2048)->Arg(600)->ArgNames({"n"})->Unit(benchmark::kMicrosecond);

// A three-frame spectral blend (magnitudes and harmonic vectors summed).
void BM_BlendFramesSpectral3(benchmark::State& state) {
  auto frames = rich_frame(2048);
  for (double hz : {3.0, 5.0}) {
    const auto more = sine(2048, hz, 2048.0);
    frames.insert(frames.end(), more.begin(), more.end());
  }
  const std::vector<float> weights{0.5f, 0.25f, 0.25f};
  for (auto _ : state) benchmark::DoNotOptimize(blendFrames(frames, 2048, weights, true));
}
BENCHMARK(BM_BlendFramesSpectral3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
