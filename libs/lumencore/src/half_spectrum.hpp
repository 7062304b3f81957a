#pragma once
// Half spectra of real frames (bins 0 .. floor(n/2); the rest are their
// conjugates) and the per-bin helpers the harmonic code shares (private to the library).

#include <cmath>
#include <cstddef>
#include <span>

#include "lumencore/fft.hpp"
#include "lumencore/spectral.hpp"

namespace lumencore::detail {

/// Bins 0 .. floor(n/2) of the frame's forward transform.
inline Spectrum half_spectrum(std::span<const float> frame) {
  Spectrum half(frame.size() / 2 + 1);
  if (!frame.empty()) fft::forward_real_half(frame, half);
  return half;
}

/// The frame of n > 0 samples whose conjugate-symmetric spectrum starts with
/// `half` (floor(n/2) + 1 bins): the inverse transform scaled by 1/n.
inline Frame half_spectrum_to_frame(std::span<const Complex> half, std::size_t n) {
  Frame frame(n);
  fft::inverse_real_half(half, frame);
  const float scale = 1.0f / static_cast<float>(n);
  for (float& sample : frame) sample *= scale;
  return frame;
}

/// |z| rounded once from double precision: the correctly rounded hypot of its
/// parts, without hypot's scaling steps (no float square can overflow a double).
inline float magnitude(float re, float im) noexcept {
  const double r = re;
  const double i = im;
  return static_cast<float>(std::sqrt(r * r + i * i));
}

inline float magnitude(Complex z) noexcept { return magnitude(z.real(), z.imag()); }

/// A power of two that brings the largest real or imaginary part of `bins` to
/// [1, 2), so that single-precision squares of the scaled parts neither
/// overflow nor lose the larger bins to underflow; 1 for silent or non-finite
/// spectra. Scaling by it is exact.
inline float unit_scale(std::span<const Complex> bins) noexcept {
  const float* parts = reinterpret_cast<const float*>(bins.data());
  const std::size_t count = 2 * bins.size();
  // Eight running maxima side by side: vector code, no serial dependency.
  float lanes[8] = {};
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    for (std::size_t j = 0; j < 8; ++j) {
      const float v = std::fabs(parts[i + j]);
      lanes[j] = v > lanes[j] ? v : lanes[j];
    }
  }
  for (; i < count; ++i) {
    const float v = std::fabs(parts[i]);
    lanes[0] = v > lanes[0] ? v : lanes[0];
  }
  float peak = 0.0f;
  for (const float v : lanes) peak = v > peak ? v : peak;
  if (!(peak > 0.0f) || !std::isfinite(peak)) return 1.0f;
  const int exponent = std::ilogb(peak);
  return std::ldexp(1.0f, exponent < -126 ? 126 : -exponent);
}

}  // namespace lumencore::detail
