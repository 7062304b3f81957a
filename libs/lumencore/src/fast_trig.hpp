#pragma once
// Branch-free single-precision atan2 and sine/cosine for the per-harmonic loops
// of the spectral morphs and blends (private to the library). Written with
// selects instead of branches so that loops calling them become vector code.
// Both stay within about 2 units in the last place of the correctly rounded
// result over the ranges the callers use.

#include <cmath>
#include <cstdint>

#include "vector_loop.hpp"

namespace lumencore::detail {

/// atan2(y, x) in radians for finite y and x, in [-pi, pi]; signed zeros as in
/// std::atan2, so (+0, -1) gives pi and (-0, -1) gives -pi; (0, 0) gives 0 or pi.
inline float fast_atan2(float y, float x) noexcept {
  const float ax = std::fabs(x);
  const float ay = std::fabs(y);
  const bool steep = ay > ax;
  const float num = steep ? ax : ay;
  const float den = steep ? ay : ax;
  // Divisions run unconditionally (by 1 where they do not count), so that the
  // selects need no branches.
  float a = num / (den > 0.0f ? den : 1.0f);  // in [0, 1]
  // atan(a) = pi/4 + atan((a - 1) / (a + 1)) above tan(pi/8), so the
  // polynomial only meets |a| <= tan(pi/8).
  const bool upper = a > 0.41421356f;
  const float folded = (a - 1.0f) / (a + 1.0f);
  a = upper ? folded : a;
  const float z = a * a;
  float r = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * a + a;
  r = upper ? r + 0.78539816f : r;
  r = steep ? 1.57079633f - r : r;
  r = std::signbit(x) ? 3.14159265f - r : r;
  return std::signbit(y) ? -r : r;
}

/// sin(x) and cos(x) for |x| up to a few pi (the callers pass at most pi).
inline void fast_sincos(float x, float& sine, float& cosine) noexcept {
  // x = q pi/2 + r with |r| <= pi/4; pi/2 in three parts keeps r exact enough.
  // Rounded to the nearest integer by adding and taking away 1.5 x 2^23 (exact
  // for |x| below 2^21), which vectorises where a rounding instruction is missing.
  constexpr float kRound = 12582912.0f;
  const float q = (x * 0.63661977f + kRound) - kRound;
  const float r = ((x - q * 1.5703125f) - q * 4.837512969970703125e-4f) - q * 7.54978995489188216e-8f;
  const float z = r * r;
  const float s = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
  const float c =
      ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
  // q as an integer; a NaN (whose results are NaN anyway) counts as 0, so the
  // conversion is always defined.
  const auto quadrant = static_cast<std::int32_t>(q >= -1e6f && q <= 1e6f ? q : 0.0f);
  const bool swap = (quadrant & 1) != 0;
  const float sv = swap ? c : s;
  const float cv = swap ? s : c;
  sine = (quadrant & 2) != 0 ? -sv : sv;
  cosine = ((quadrant + 1) & 2) != 0 ? -cv : cv;
}

}  // namespace lumencore::detail
