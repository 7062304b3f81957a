#pragma once
// Adds one voice's samples to the chunk output, through the voice filter when
// it is on (internal to the renderer). The renderer calls it sample by sample
// from its read loops, so the filter's recursion overlaps the table reads.

#include <cmath>
#include <cstddef>

#include "lumensynth/engine_parts.hpp"
#include "lumensynth/synth.hpp"

namespace lumensynth {

struct VoiceMixer {
  float* out = nullptr;
  FilterType type = FilterType::off;
  FilterCoefs c{};
  float s1 = 0.0f;  // integrator states while the chunk runs
  float s2 = 0.0f;

  // Without the filter the caller adds the whole chunk afterwards (one plain,
  // vectorisable loop), so this does nothing.
  [[gnu::always_inline]] inline void add(std::size_t t, float in) {
    if (type == FilterType::off) return;
    const float w = in - s2;
    const float band = c.a1 * s1 + c.a2 * w;
    const float low = s2 + c.a2 * s1 + c.a3 * w;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    float y = 0.0f;
    switch (type) {
      case FilterType::lowpass: y = low; break;
      case FilterType::highpass: y = in - c.k * band - low; break;
      case FilterType::bandpass: y = c.k * band; break;
      case FilterType::off: break;
    }
    if (std::isfinite(y)) out[t] += y;  // a blown-up filter adds nothing
  }

  // The states after the chunk, flushed of non-finite and tiny values.
  static float flushed(float x) { return std::isfinite(x) && std::fabs(x) >= 1e-20f ? x : 0.0f; }
};

}  // namespace lumensynth

namespace lumensynth {

// The voice filters of one chunk, all voices side by side: every voice's
// samples are read first, then the filters run together, four voices to a
// vector, so their recursions overlap one another. Each voice's numbers are
// computed exactly as VoiceMixer::add does, and each output sample still
// receives the voices' outputs in voice order.
struct FilterLanes {
  static constexpr std::size_t kLanes = kVoiceCount;
  alignas(16) float in[kLanes][kChunk];  // each voice's samples for the chunk
  alignas(16) float k[kLanes];
  alignas(16) float a1[kLanes];
  alignas(16) float a2[kLanes];
  alignas(16) float a3[kLanes];
  alignas(16) float s1[kLanes];
  alignas(16) float s2[kLanes];
  std::size_t count = 0;

  // Adds the next voice; returns its sample buffer.
  float* add(const FilterCoefs& c, float ic1, float ic2) {
    const std::size_t n = count++;
    k[n] = c.k;
    a1[n] = c.a1;
    a2[n] = c.a2;
    a3[n] = c.a3;
    s1[n] = ic1;
    s2[n] = ic2;
    return in[n];
  }

  // Runs every voice's filter over its m samples and adds the outputs to out.
  void run(FilterType type, std::size_t m, float* out) {
    switch (type) {
      case FilterType::lowpass: run_as<FilterType::lowpass>(m, out); break;
      case FilterType::highpass: run_as<FilterType::highpass>(m, out); break;
      case FilterType::bandpass: run_as<FilterType::bandpass>(m, out); break;
      case FilterType::off: break;
    }
  }

 private:
  template <FilterType Type>
  void run_as(std::size_t m, float* out) {
#if defined(__SSE2__)
    // Unused lanes run on silence and are never added.
    const std::size_t used = count <= 4 ? 4 : 8;
    for (std::size_t n = count; n < used; ++n) {
      for (std::size_t t = 0; t < m; ++t) in[n][t] = 0.0f;
      k[n] = a1[n] = a2[n] = a3[n] = s1[n] = s2[n] = 0.0f;
    }
    const std::size_t groups = used / 4;
    __m128 vk[2], va1[2], va2[2], va3[2], v1[2], v2[2];
    for (std::size_t g = 0; g < groups; ++g) {
      vk[g] = _mm_load_ps(k + 4 * g);
      va1[g] = _mm_load_ps(a1 + 4 * g);
      va2[g] = _mm_load_ps(a2 + 4 * g);
      va3[g] = _mm_load_ps(a3 + 4 * g);
      v1[g] = _mm_load_ps(s1 + 4 * g);
      v2[g] = _mm_load_ps(s2 + 4 * g);
    }
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 zero = _mm_setzero_ps();
    for (std::size_t t = 0; t < m; ++t) {
      alignas(16) float y[kLanes];
      for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t b = 4 * g;
        const __m128 x = _mm_setr_ps(in[b][t], in[b + 1][t], in[b + 2][t], in[b + 3][t]);
        const __m128 w = _mm_sub_ps(x, v2[g]);
        const __m128 band = _mm_add_ps(_mm_mul_ps(va1[g], v1[g]), _mm_mul_ps(va2[g], w));
        const __m128 low = _mm_add_ps(_mm_add_ps(v2[g], _mm_mul_ps(va2[g], v1[g])), _mm_mul_ps(va3[g], w));
        v1[g] = _mm_sub_ps(_mm_mul_ps(two, band), v1[g]);
        v2[g] = _mm_sub_ps(_mm_mul_ps(two, low), v2[g]);
        __m128 o;
        if constexpr (Type == FilterType::lowpass) {
          o = low;
        } else if constexpr (Type == FilterType::highpass) {
          o = _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(vk[g], band)), low);
        } else {
          o = _mm_mul_ps(vk[g], band);
        }
        // A blown-up filter adds nothing: non-finite outputs (o - o is not 0)
        // become +0, and adding +0 leaves the sum as it is, since a sum that
        // starts at +0 is never -0.
        o = _mm_and_ps(o, _mm_cmpeq_ps(_mm_sub_ps(o, o), zero));
        _mm_store_ps(y + b, o);
      }
      float sum = out[t];
      for (std::size_t n = 0; n < count; ++n) sum += y[n];
      out[t] = sum;
    }
    for (std::size_t g = 0; g < groups; ++g) {
      _mm_store_ps(s1 + 4 * g, v1[g]);
      _mm_store_ps(s2 + 4 * g, v2[g]);
    }
#else
    for (std::size_t n = 0; n < count; ++n) {
      VoiceMixer mix{out, Type, FilterCoefs{k[n], a1[n], a2[n], a3[n]}, s1[n], s2[n]};
      for (std::size_t t = 0; t < m; ++t) mix.add(t, in[n][t]);
      s1[n] = mix.s1;
      s2[n] = mix.s2;
    }
#endif
  }
};

}  // namespace lumensynth
