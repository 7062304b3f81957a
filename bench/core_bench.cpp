// The plug-in core's hot paths: parameter sets, settings refresh and blocks.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "lumentide/engine.hpp"
#include "lumentide/param_settings.hpp"

namespace {

using namespace lumentide;

void BM_SetParam(benchmark::State& state) {
  ParamStore store;
  std::size_t i = 0;
  float v = 0.0f;
  for (auto _ : state) {
    store.set_param(i, v);
    i = i + 1 == PARAM_COUNT ? 0 : i + 1;
    v = v > 1.0f ? 0.0f : v + 0.01f;
  }
  benchmark::DoNotOptimize(store.generation());
}
BENCHMARK(BM_SetParam);

void BM_SettingsFromParams(benchmark::State& state) {
  ParamStore store;
  for (auto _ : state) {
    lumensynth::Settings s = settings_from_params(store);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_SettingsFromParams);

// One host parameter event followed by the refresh that the next stretch makes.
void BM_SettingsRefresh(benchmark::State& state) {
  auto shared = new_shared_state();
  Engine engine(shared, 48000.0f);
  float v = 0.0f;
  for (auto _ : state) {
    shared->params.set_param(0, v);
    engine.render_block({});
    v = v > 1.0f ? 0.0f : v + 0.01f;
  }
}
BENCHMARK(BM_SettingsRefresh);

// A block with nothing to do: no table waiting, no parameter change, no voice.
void BM_IdleBlock(benchmark::State& state) {
  auto shared = new_shared_state();
  Engine engine(shared, 48000.0f);
  engine.begin_block(false, 0.0f, false, 0.0);
  engine.end_block();
  for (auto _ : state) {
    engine.begin_block(true, 120.0f, false, 0.0);
    engine.end_block();
  }
}
BENCHMARK(BM_IdleBlock);

// The same with 512 samples rendered from no voice.
void BM_IdleBlock512(benchmark::State& state) {
  auto shared = new_shared_state();
  Engine engine(shared, 48000.0f);
  std::vector<float> out(512);
  for (auto _ : state) {
    engine.begin_block(true, 120.0f, false, 0.0);
    engine.render_block(out);
    engine.end_block();
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_IdleBlock512);

// 512 samples, 8 sounding voices, a parameter event at every sample (so 512
// stretches of one sample, each after a settings refresh).
void BM_Block512With512EventsAnd8Voices(benchmark::State& state) {
  auto shared = new_shared_state();
  Engine engine(shared, 48000.0f);
  std::vector<float> out(512);
  shared->params.set_param(*param_index(405), 0.3f);  // some pitch modulation
  shared->params.set_param(*param_index(200), 1.0f);  // low-pass filter
  for (std::uint8_t n = 0; n < 8; ++n) engine.note_on(static_cast<std::uint8_t>(48 + 3 * n), 0.8f);
  float v = 0.0f;
  for (auto _ : state) {
    engine.begin_block(true, 120.0f, true, 0.0);
    for (std::size_t s = 0; s < 512; ++s) {
      shared->params.set_param(s % 3, v);
      engine.render_block(std::span<float>(out).subspan(s, 1));
      v = v > 1.0f ? 0.0f : v + 0.001f;
    }
    engine.end_block();
    benchmark::DoNotOptimize(out.data());
    // Keep the voices sounding: restart any that ended.
    if (!engine.any_voice_active()) {
      for (std::uint8_t n = 0; n < 8; ++n) engine.note_on(static_cast<std::uint8_t>(48 + 3 * n), 0.8f);
    }
  }
}
BENCHMARK(BM_Block512With512EventsAnd8Voices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
