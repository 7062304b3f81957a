#pragma once
// The per-chunk and per-sample building blocks of Synth::render_voices, exposed
// for tests and benchmarks. All of them are real-time safe.

#include <array>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Bit i set when route i (engine order) has an amount other than 0. A route
// whose amounts are all 0 adds nothing (source values are finite) and is skipped.
std::uint32_t active_routes(const ModMatrix& m);

VoiceTargets modulate_voice(const Synth& synth, const Voice& voice, const std::array<float, 3>& P,
                            std::uint32_t active_mask);
inline VoiceTargets modulate_voice(const Synth& synth, const Voice& voice, const std::array<float, 3>& P) {
  return modulate_voice(synth, voice, P, active_routes(synth.synth.mod));
}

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
  float len_f = 0.0f;  // len as a float
};

ReadPoint resolve(const LevelView& view, const Corners& c);

// A table level prepared for per-sample read points: the grid's sizes and
// their float forms, computed once per chunk.
struct GridView {
  const MipTable* table = nullptr;
  std::size_t cols = 1, rows = 1, layers = 1;
  float col_max = 0.0f, row_max = 0.0f, layer_max = 0.0f;  // cols - 1 etc. as floats
  std::size_t offset = 0;
  std::size_t len = 0;
  float len_f = 0.0f;
};

GridView grid_view(const LevelView& view);

namespace detail {
// Whole sizes here are far below 2^63, so the signed conversions are exact and
// cheaper than the unsigned ones.
inline float to_float(std::size_t i) { return static_cast<float>(static_cast<std::int64_t>(i)); }
// Saturating floor of g into 0..max, as for `corners`.
inline std::size_t floor_index(float g, std::size_t max, float maxF) {
  if (!(g > 0.0f)) return 0;
  if (!(g < maxF)) return max;
  const auto i = static_cast<std::size_t>(static_cast<std::int64_t>(g));
  return i < max ? i : max;
}
}  // namespace detail

// resolve(view, corners(table, pos)) in one step, for the per-sample path of a
// moving position: the same weights, computed in the same order.
inline ReadPoint read_point(const GridView& g, const std::array<float, 3>& pos) {
  const float gx = pos[0] * g.col_max;
  const float gy = pos[1] * g.row_max;
  const float gz = pos[2] * g.layer_max;
  const std::size_t x0 = detail::floor_index(gx, g.cols - 1, g.col_max);
  const std::size_t y0 = detail::floor_index(gy, g.rows - 1, g.row_max);
  const std::size_t z0 = detail::floor_index(gz, g.layers - 1, g.layer_max);
  const std::size_t x1 = x0 + 1 < g.cols ? x0 + 1 : g.cols - 1;
  const std::size_t y1 = y0 + 1 < g.rows ? y0 + 1 : g.rows - 1;
  const std::size_t z1 = z0 + 1 < g.layers ? z0 + 1 : g.layers - 1;
  const float fx = gx - detail::to_float(x0);
  const float fy = gy - detail::to_float(y0);
  const float fz = gz - detail::to_float(z0);
  const float gx0 = 1.0f - fx;
  const float gy0 = 1.0f - fy;
  const float gz0 = 1.0f - fz;
  ReadPoint rp;
  rp.len = g.len;
  rp.len_f = g.len_f;
  auto add = [&](std::size_t z, std::size_t y, std::size_t x, float w) {
    if (w == 0.0f) return;
    rp.base[rp.count] = g.table->frame((z * g.rows + y) * g.cols + x) + g.offset;
    rp.weight[rp.count] = w;
    ++rp.count;
  };
  add(z0, y0, x0, gx0 * gy0 * gz0);
  add(z0, y0, x1, fx * gy0 * gz0);
  add(z0, y1, x0, gx0 * fy * gz0);
  add(z0, y1, x1, fx * fy * gz0);
  add(z1, y0, x0, gx0 * gy0 * fz);
  add(z1, y0, x1, fx * gy0 * fz);
  add(z1, y1, x0, gx0 * fy * fz);
  add(z1, y1, x1, fx * fy * fz);
  return rp;
}

namespace detail {
#if defined(__SSE2__)
// The eight terms w[k] * (a + (b - a) * frac) with a = base[k][i], b = base[k][j],
// k = 0..3 in t0 and 4..7 in t1; each computed exactly as the scalar code does.
[[gnu::always_inline]] inline void terms_of_eight(const float* const* base, const float* w, std::size_t i,
                                                  std::size_t j, float frac, __m128& t0, __m128& t1) {
  __m128 a0, a1, b0, b1;
  if (j == i + 1) {
    // Each corner's two neighbouring samples in one 64-bit load, then split.
    auto pair = [&](std::size_t k) { return reinterpret_cast<const __m64*>(base[k] + i); };
    const __m128 p01 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pair(0)), pair(1));
    const __m128 p23 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pair(2)), pair(3));
    const __m128 p45 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pair(4)), pair(5));
    const __m128 p67 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pair(6)), pair(7));
    a0 = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
    b0 = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
    a1 = _mm_shuffle_ps(p45, p67, _MM_SHUFFLE(2, 0, 2, 0));
    b1 = _mm_shuffle_ps(p45, p67, _MM_SHUFFLE(3, 1, 3, 1));
  } else {
    a0 = _mm_setr_ps(base[0][i], base[1][i], base[2][i], base[3][i]);
    a1 = _mm_setr_ps(base[4][i], base[5][i], base[6][i], base[7][i]);
    b0 = _mm_setr_ps(base[0][j], base[1][j], base[2][j], base[3][j]);
    b1 = _mm_setr_ps(base[4][j], base[5][j], base[6][j], base[7][j]);
  }
  const __m128 f = _mm_set1_ps(frac);
  t0 = _mm_mul_ps(_mm_loadu_ps(w), _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(b0, a0), f)));
  t1 = _mm_mul_ps(_mm_loadu_ps(w + 4), _mm_add_ps(a1, _mm_mul_ps(_mm_sub_ps(b1, a1), f)));
}
#endif

// sum over k of w[k] * (a + (b - a) * frac) with a = base[k][i], b = base[k][j],
// added in order k = 0..7; each term computed exactly as the scalar code does.
inline float sum_of_eight(const float* const* base, const float* w, std::size_t i, std::size_t j, float frac) {
#if defined(__SSE2__)
  __m128 t0, t1;
  terms_of_eight(base, w, i, j, frac, t0, t1);
  alignas(16) float t[8];
  _mm_store_ps(t, t0);
  _mm_store_ps(t + 4, t1);
#else
  float t[8];
  for (std::size_t k = 0; k < 8; ++k) {
    const float a = base[k][i];
    const float b = base[k][j];
    t[k] = w[k] * (a + (b - a) * frac);
  }
#endif
  float sum = t[0];
  for (std::size_t k = 1; k < 8; ++k) sum += t[k];
  return sum;
}
}  // namespace detail

// One sample at phase p (0 <= p < 1), reading around the cycle.
inline float read_sample(const ReadPoint& rp, float p) {
  const float t = p * rp.len_f;
  const std::size_t last = rp.len - 1;
  const std::size_t i = detail::floor_index(t, last, detail::to_float(last));
  const float frac = t - detail::to_float(i);
  const std::size_t j = i == last ? 0 : i + 1;
  // All eight corners read: a zero-weight term would add exactly 0 anyway.
  if (rp.count == 8) return detail::sum_of_eight(rp.base.data(), rp.weight.data(), i, j, frac);
  if (rp.count == 2) {  // a point between two frames of one axis: the common case
    const float a0 = rp.base[0][i], b0 = rp.base[0][j];
    const float a1 = rp.base[1][i], b1 = rp.base[1][j];
    float sum = rp.weight[0] * (a0 + (b0 - a0) * frac);
    sum += rp.weight[1] * (a1 + (b1 - a1) * frac);
    return sum;
  }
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
void filter_and_mix(FilterType type, const FilterCoefs& c, const float* x, std::size_t m, float& ic1, float& ic2,
                    float* out);

}  // namespace lumensynth
