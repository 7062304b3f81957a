// Render cost of the synthesis engine in nanoseconds per voice-sample, with
// eight sounding voices.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "lumensynth/synth.hpp"

using namespace lumensynth;

namespace {

constexpr std::size_t kBlock = 256;

// Builds cols × rows × layers frames of 2048 samples and hands them to build_mip_table with the
// row and layer counts. Each frame is a sine shifted by phaseShift plus 0.3 of harmonic f + 2, so
// frame 0 adds the 2nd harmonic and frame 1 the 3rd, and no two frames are alike.
MipTablePtr make_table(std::size_t cols, std::size_t rows, std::size_t layers, float phaseShift) {
  const std::size_t n = 2048;
  std::vector<std::vector<float>> frames;
  const std::size_t count = cols * rows * layers;
  for (std::size_t f = 0; f < count; ++f) {
    std::vector<float> frame(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double p = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
      frame[i] = static_cast<float>(std::sin(p + phaseShift) + 0.3 * std::sin(static_cast<double>(f + 2) * p));
    }
    frames.push_back(std::move(frame));
  }
  return build_mip_table(frames, rows, layers);
}

struct Case {
  std::size_t cols, rows, layers;
  bool moving;
  bool filter;
  bool crossfade;
};

void run(benchmark::State& state, const Case& c) {
  // The two tables differ only by a 0.5 radian phase shift, which gives the crossfade cases a real
  // change of table.
  const MipTablePtr a = make_table(c.cols, c.rows, c.layers, 0.0f);
  const MipTablePtr b = make_table(c.cols, c.rows, c.layers, 0.5f);
  Synth s(48000.0f);
  s.target = {0.37f, 0.52f, 0.61f};
  // Three LFOs, each moving one axis by 0.4 at rates 3, 5 and 7, keep the position changing during
  // every block.
  if (c.moving) {
    s.synth.mod.lfo[0].x = 0.4f;
    s.synth.mod.lfo[1].y = 0.4f;
    s.synth.mod.lfo[2].z = 0.4f;
    s.synth.lfos[0].rate = 3.0f;
    s.synth.lfos[1].rate = 5.0f;
    s.synth.lfos[2].rate = 7.0f;
  }
  if (c.filter) s.synth.filter = {FilterType::lowpass, 1200.0f, 0.5f};
  s.swap_table(a);
  // Keys 36, 41, 46 and so on, one per voice.
  for (std::uint8_t k = 0; k < kVoiceCount; ++k) s.note_on(static_cast<std::uint8_t>(36 + 5 * k), 0.9f);
  std::vector<float> out(kBlock);
  s.render_voices(out);  // past the first chunk
  bool flip = false;
  for (auto _ : state) {
    if (c.crossfade) {
      // The first swap goes to b, then a, b and so on, so every swap is to the table not in use.
      s.swap_table(flip ? a : b);  // restarts the fade every block
      flip = !flip;
    }
    s.render_voices(out);
    benchmark::DoNotOptimize(out.data());
  }
  // With kInvert, the rate of kBlock × kVoiceCount voice-samples per iteration is reported as time
  // per voice-sample.
  state.counters["per_voice_sample"] =
      benchmark::Counter(static_cast<double>(kBlock * kVoiceCount),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// 5 × 1 × 1 is five frames in one dimension; 4 × 4 × 4 is 64 frames.
BENCHMARK_CAPTURE(run, table1d_still, Case{5, 1, 1, false, false, false});
BENCHMARK_CAPTURE(run, table3d_still, Case{4, 4, 4, false, false, false});
BENCHMARK_CAPTURE(run, table1d_moving, Case{5, 1, 1, true, false, false});
BENCHMARK_CAPTURE(run, table3d_moving_filter, Case{4, 4, 4, true, true, false});
BENCHMARK_CAPTURE(run, table1d_still_crossfade, Case{5, 1, 1, false, false, true});
BENCHMARK_CAPTURE(run, table3d_still_crossfade, Case{4, 4, 4, false, false, true});
BENCHMARK_CAPTURE(run, table1d_moving_crossfade, Case{5, 1, 1, true, false, true});
BENCHMARK_CAPTURE(run, table3d_moving_filter_crossfade, Case{4, 4, 4, true, true, true});

BENCHMARK_MAIN();
