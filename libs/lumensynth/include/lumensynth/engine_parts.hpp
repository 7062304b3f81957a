#pragma once
// The per-chunk and per-sample building blocks of Synth::render_voices, exposed
// for tests and benchmarks. All of them are real-time safe.

#include <array>
#include <cstddef>
#include <cstdint>

#include "lumensynth/mip_table.hpp"
#include "lumensynth/settings.hpp"
#include "lumensynth/synth.hpp"

namespace lumensynth {

// ---- modulation (once per chunk) -----------------------------------------

// One-pole smoothing factor for a chunk of dt seconds: 1 - e^(-dt / tau).
float smoothing_coefficient(float dt, float tau);

// One 32-bit xorshift step; returns the new value mapped to -1..1.
float next_random(std::uint32_t& rng);

// One envelope step of dt seconds.
void step_envelope(float& level, EnvStage& stage, const Adsr& adsr, float dt);

// What the chunk start hands on to the voices.
struct ChunkStart {
  std::array<float, 3> P{};  // positions
};

// Moves positions, controllers, song position and LFOs by one chunk of dt
// seconds and sets `reported` to the chunk's positions.
ChunkStart begin_chunk(Synth& synth, float dt);

// A voice's targets for the chunk after its envelope step.
struct VoiceTargets {
  float f = 0.0f;            // frequency in Hz
  std::array<float, 3> F{};  // position target
  float I = 0.0f;            // gain target
  float M = 0.0f;            // phase increment target (cycles per sample)
  float dcut = 0.0f;         // filter cutoff offset, in six-octave units
  float dres = 0.0f;         // filter resonance offset
};

VoiceTargets modulate_voice(const Synth& synth, const Voice& voice, const std::array<float, 3>& P);

// ---- table reads (per sample) ----------------------------------------------

// One level of every frame of a table.
struct LevelView {
  const MipTable* table = nullptr;
  std::size_t offset = 0;
  std::size_t len = 0;
};

LevelView level_view(const MipTable& table, float f, float sampleRate);

// Trilinear read point in a table's grid: eight frame indices and weights.
struct Corners {
  std::array<std::size_t, 8> frame{};
  std::array<float, 8> weight{};
};

Corners corners(const MipTable& table, const std::array<float, 3>& pos);

// Corners resolved against one level: only the corners with a non-zero weight,
// in corner order, with pointers to their level's first sample.
struct ReadPoint {
  std::array<const float*, 8> base{};
  std::array<float, 8> weight{};
  std::size_t count = 0;
  std::size_t len = 0;
};

ReadPoint resolve(const LevelView& view, const Corners& c);

// One sample at phase p (0 <= p < 1), reading around the cycle.
inline float read_sample(const ReadPoint& rp, float p) {
  const float t = p * static_cast<float>(rp.len);
  std::size_t i = 0;
  if (t > 0.0f) {  // saturating: NaN and negatives read index 0
    i = t < static_cast<float>(rp.len) ? static_cast<std::size_t>(t) : rp.len - 1;
    if (i > rp.len - 1) i = rp.len - 1;
  }
  const float frac = t - static_cast<float>(i);
  const std::size_t j = i + 1 == rp.len ? 0 : i + 1;
  float sum = 0.0f;
  for (std::size_t c = 0; c < rp.count; ++c) {
    const float a = rp.base[c][i];
    const float b = rp.base[c][j];
    sum += rp.weight[c] * (a + (b - a) * frac);
  }
  return sum;
}

float table_sample(const LevelView& view, float phase, const Corners& c);

// ---- filter -----------------------------------------------------------------

struct FilterCoefs {
  float k = 2.0f;
  float a1 = 1.0f;
  float a2 = 0.0f;
  float a3 = 0.0f;
};

FilterCoefs filter_coefs(const Filter& filter, float dcut, float dres, float sampleRate);

// Runs the filter over x[0..m) and adds its output to out[0..m); non-finite
// outputs add nothing. Flushes the states after the chunk.
void filter_and_mix(FilterType type, const FilterCoefs& c, const float* x, std::size_t m, float& ic1,
                    float& ic2, float* out);

}  // namespace lumensynth
