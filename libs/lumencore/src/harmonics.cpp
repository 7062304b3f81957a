// Harmonic analysis and synthesis of single frames.

#include <algorithm>
#include <cmath>

#include "half_spectrum.hpp"
#include "lumencore/spectral.hpp"

namespace lumencore {

// Returns floor(n/2) harmonics, none for n < 2. Bin 0's amplitude is |X0|/n, and bin k's amplitude
// is 2|Xk|/n. For n = 8, bins 0..3 are reported and the Nyquist bin 4 is left out.
Harmonics frame_harmonics(std::span<const float> frame) {
  const std::size_t n = frame.size();
  const std::size_t count = n / 2;
  Harmonics out;
  if (count == 0) return out;
  const Spectrum spectrum = detail::half_spectrum(frame);
  const float size = static_cast<float>(n);
  out.amplitudes.resize(count);
  out.phases.resize(count);
  // Bin 0 has no mirror, so it is not doubled; its sign is lost in the magnitude, and its phase is
  // fixed at 0.
  out.amplitudes[0] = detail::magnitude(spectrum[0]) / size;
  out.phases[0] = 0.0f;
  for (std::size_t k = 1; k < count; ++k) {
    const float magnitude = detail::magnitude(spectrum[k]);
    // Doubled because the conjugate bin n-k carries the other half of a real harmonic.
    out.amplitudes[k] = (magnitude + magnitude) / size;
    out.phases[k] = std::atan2(spectrum[k].imag(), spectrum[k].real());
  }
  return out;
}

std::vector<float> frameMagnitudes(std::span<const float> frame) { return frame_harmonics(frame).amplitudes; }

std::vector<float> framePhases(std::span<const float> frame) { return frame_harmonics(frame).phases; }

// Rebuilds the half spectrum and inverts it; bins past amplitudes.size() or past (n+1)/2 - 1 stay
// zero. For n = 8, the Nyquist bin is never set.
Frame frameFromSpectrum(std::span<const float> amplitudes, std::span<const float> phases, std::size_t frameSize) {
  const std::size_t n = frameSize;
  if (n == 0) return {};
  const float size = static_cast<float>(n);
  Spectrum spectrum(n / 2 + 1, Complex(0.0f, 0.0f));
  if (!amplitudes.empty()) spectrum[0] = Complex(amplitudes[0] * size, 0.0f);
  const std::size_t upper = std::min(amplitudes.size(), (n + 1) / 2);
  // A harmonic with no listed phase gets -pi/2, so it comes out as a sine.
  constexpr float kSinePhase = -1.5707964f;
  for (std::size_t k = 1; k < upper; ++k) {
    const float phase = k < phases.size() ? phases[k] : kSinePhase;
    // A*n/2 undoes the doubling and the 1/n that frame_harmonics applied.
    const float half = (amplitudes[k] * size) * 0.5f;
    const float re = std::cos(phase) * half;
    const float im = std::sin(phase) * half;
    spectrum[k] = Complex(re, im);
  }
  return detail::half_spectrum_to_frame(spectrum, n);
}

}  // namespace lumencore
