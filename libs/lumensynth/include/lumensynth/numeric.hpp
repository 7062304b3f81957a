#pragma once
// Small numeric helpers of the engine that never produce undefined behaviour:
// float-to-index conversions saturate and clamps send NaN to the low end.

#include <cmath>
#include <cstddef>

namespace lumensynth {

// floor-free conversion of x to an index in 0..max: NaN and values below 0 give
// 0, values at or above max (including infinity) give max, others truncate.
inline std::size_t saturate_index(float x, std::size_t max) {
  if (!(x > 0.0f)) return 0;
  if (!(x < static_cast<float>(max))) return max;
  const auto i = static_cast<std::size_t>(x);
  return i < max ? i : max;
}

// clamp(x, lo, hi) with NaN taken as lo.
inline float clamp_or_low(float x, float lo, float hi) {
  if (!(x > lo)) return lo;
  if (x > hi) return hi;
  return x;
}

}  // namespace lumensynth
