#pragma once
// Small single-precision helpers shared by the table operations (private to the library).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace lumencore::detail {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;

/// Sum of the values added in order, starting from negative zero.
inline float ordered_sum(std::span<const float> values) noexcept {
  float sum = -0.0f;
  for (float v : values) sum += v;
  return sum;
}

/// The frame's sum divided by its length as a float (0 for an empty frame).
inline float frame_mean(std::span<const float> frame) noexcept {
  if (frame.empty()) return 0.0f;
  return ordered_sum(frame) / static_cast<float>(frame.size());
}

/// Largest absolute value, NaN values ignored; 0 for no values.
inline float peak_abs(std::span<const float> values) noexcept {
  float peak = 0.0f;
  for (float v : values) {
    const float m = std::fabs(v);
    if (m > peak) peak = m;
  }
  return peak;
}

/// Catmull-Rom interpolation between p1 and p2 at fraction t.
inline float catmull_rom(float p0, float p1, float p2, float p3, float t) noexcept {
  return p1 +
         0.5f * t * ((p2 - p0) + t * ((2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) + t * (3.0f * (p1 - p2) + p3 - p0)));
}

/// Catmull-Rom read at position x of `a`; the four neighbour indices are
/// clamped to the sequence, so any finite x reads safely. `a` must not be empty.
inline float catmull_rom_read(std::span<const float> a, double x) noexcept {
  const double base = std::floor(x);
  const float t = static_cast<float>(x - base);
  const auto last = static_cast<std::int64_t>(a.size()) - 1;
  auto at = [&](double offset) {
    const double raw = base + offset;
    std::int64_t i = 0;
    if (raw >= static_cast<double>(last))
      i = last;
    else if (raw > 0.0)
      i = static_cast<std::int64_t>(raw);
    return a[static_cast<std::size_t>(i)];
  };
  return catmull_rom(at(-1.0), at(0.0), at(1.0), at(2.0), t);
}

/// Catmull-Rom read at position x of a cycle of n = a.size() samples; the four
/// neighbour indices wrap modulo n, so x may run past either end. `a` must not be empty.
inline float catmull_rom_cyclic(std::span<const float> a, float x) noexcept {
  if (!std::isfinite(x)) return 0.0f;
  const float base = std::floor(x);
  const float t = x - base;
  const auto n = static_cast<std::int64_t>(a.size());
  const auto i = static_cast<std::int64_t>(base);
  auto at = [&](std::int64_t k) { return a[static_cast<std::size_t>(((k % n) + n) % n)]; };
  return catmull_rom(at(i - 1), at(i), at(i + 1), at(i + 2), t);
}

}  // namespace lumencore::detail
