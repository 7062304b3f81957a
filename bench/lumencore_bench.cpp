// Mip level generation speed: the work of preparing a table for playback.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "lumencore/fft.hpp"
#include "lumencore/spectral.hpp"

namespace {

std::vector<float> test_frame(std::size_t n, std::size_t seed = 0) {
  std::vector<float> out(n);
  for (std::size_t t = 0; t < n; ++t) {
    const double u = static_cast<double>(t) / static_cast<double>(n);
    out[t] = static_cast<float>(2.0 * u - 1.0 + 0.2 * std::sin(37.0 * u + static_cast<double>(seed)));
  }
  return out;
}

void MipmapsOneFrame2048(benchmark::State& state) {
  const auto frame = test_frame(2048);
  for (auto _ : state) {
    auto set = lumencore::mipmaps(frame, 11);
    benchmark::DoNotOptimize(set.data());
  }
}
BENCHMARK(MipmapsOneFrame2048)->Unit(benchmark::kMicrosecond);

void MipmapsTable256x2048(benchmark::State& state) {
  std::vector<std::vector<float>> frames;
  for (std::size_t f = 0; f < 256; ++f) frames.push_back(test_frame(2048, f));
  for (auto _ : state) {
    for (const auto& frame : frames) {
      auto set = lumencore::mipmaps(frame, 11);
      benchmark::DoNotOptimize(set.data());
    }
  }
}
BENCHMARK(MipmapsTable256x2048)->Unit(benchmark::kMillisecond);

void MipmapsPrimeFrame4093(benchmark::State& state) {
  const auto frame = test_frame(4093);
  for (auto _ : state) {
    auto set = lumencore::mipmaps(frame, 12);
    benchmark::DoNotOptimize(set.data());
  }
}
BENCHMARK(MipmapsPrimeFrame4093)->Unit(benchmark::kMicrosecond);

// Any frame length from a file: a large prime goes through the chirp convolution
// (plan cached after the first call).
void ForwardFftPrime65521(benchmark::State& state) {
  const auto frame = test_frame(65521);
  std::vector<lumencore::Complex> spectrum(frame.size());
  for (auto _ : state) {
    lumencore::fft::forward_real(frame, spectrum);
    benchmark::DoNotOptimize(spectrum.data());
  }
}
BENCHMARK(ForwardFftPrime65521)->Unit(benchmark::kMicrosecond);

// The same with its plan built in every call: a file of a one-off length pays
// for the plan (chirp, kernel and its transform) once.
void ForwardFftPrime65521WithPlanBuilt(benchmark::State& state) {
  const auto frame = test_frame(65521);
  std::vector<lumencore::Complex> spectrum(frame.size());
  for (auto _ : state) {
    lumencore::fft::release_thread_cache();
    lumencore::fft::forward_real(frame, spectrum);
    benchmark::DoNotOptimize(spectrum.data());
  }
}
BENCHMARK(ForwardFftPrime65521WithPlanBuilt)->Unit(benchmark::kMicrosecond);

void ForwardFftPrime1048573(benchmark::State& state) {
  const auto frame = test_frame(1048573);
  std::vector<lumencore::Complex> spectrum(frame.size());
  for (auto _ : state) {
    lumencore::fft::forward_real(frame, spectrum);
    benchmark::DoNotOptimize(spectrum.data());
  }
}
BENCHMARK(ForwardFftPrime1048573)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
