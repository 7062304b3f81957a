// Float to whole-number conversions that are defined for every input.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace lumentide {

// Truncated toward zero as an unsigned 32-bit number; negative values and NaN
// give 0, values past the range saturate.
inline std::uint32_t truncate_to_u32(float v) noexcept {
  if (!(v > 0.0f)) return 0;
  if (v >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

// The nearest whole number (halves away from zero) as an unsigned 32-bit
// number, with the same rules.
inline std::uint32_t round_to_u32(float v) noexcept { return truncate_to_u32(std::round(v)); }

}  // namespace lumentide
