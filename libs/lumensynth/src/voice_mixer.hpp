#pragma once
// Adds one voice's samples to the chunk output, through the voice filter when
// it is on (internal to the renderer). The renderer calls it sample by sample
// from its read loops, so the filter's recursion overlaps the table reads.

#include <cmath>
#include <cstddef>

#include "lumensynth/engine_parts.hpp"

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
