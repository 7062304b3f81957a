/*
 * Per-frame attribute transforms, with the amount clamped to [-1, 1] and NaN treated as 0.
 * Spectral transforms break the frame into harmonic amplitudes and phases through Spectral, change
 * them and rebuild it. Waveshapers shape each sample of an 8 times longer copy, and warps read the
 * frame at moved positions with cyclic Catmull-Rom interpolation. transform_frame chooses the
 * transform, and applyAttr checks the attribute index and frame length first.
 */
#include "lumencore/attributes.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame_math.hpp"

namespace lumencore {
namespace {

using detail::kPi;
using detail::kTwoPi;

// Width of the resonant bump in squared octaves: 0.1 octave from fc keeps exp(-0.01/0.045), about
// 0.80, of the peak, and a whole octave keeps almost nothing.
constexpr float kBumpWidth = 0.045f;

// Harmonic amplitudes and phases of a frame, changed in place and rebuilt.
struct Spectral {
  std::vector<float> amps;
  std::vector<float> phases;
  std::size_t n;
  // Harmonic index of the top of the band: a 2048-sample frame gives 1024.
  float nyq;

  explicit Spectral(std::span<const float> frame) : n(frame.size()), nyq(static_cast<float>(frame.size() / 2)) {
    Harmonics h = frame_harmonics(frame);
    amps = std::move(h.amplitudes);
    phases = std::move(h.phases);
  }
  std::size_t count() const { return amps.size(); }
  Frame rebuild() const { return frameFromSpectrum(amps, phases, n); }
};

// Gain 1 + 5 x depth at k = fc, so depth 1 lifts the cutoff harmonic 6 times, falling back to 1
// within a few tenths of an octave.
float resonant_bump(float k, float fc, float depth) {
  const float octaves = std::log2(k / fc);
  return 1.0f + 5.0f * depth * std::exp(-(octaves * octaves) / kBumpWidth);
}

// Harmonic k is scaled by k^a, so at a = 1 harmonic 4 is 4 times louder and at a = -1 it is 4
// times quieter; the fundamental stays as it is since 1^a = 1.
Frame brightness(std::span<const float> frame, float a) {
  Spectral s(frame);
  s.amps[0] = 0.0f;
  for (std::size_t k = 2; k < s.count(); ++k) s.amps[k] *= std::pow(static_cast<float>(k), a);
  return s.rebuild();
}

// a > 0 is a high-pass with fc = nyq^a, and a < 0 a low-pass with fc = nyq^(1+a), both with gain
// 1/sqrt(1 + ratio^8). With nyq 1024 and a = 0.5, fc is 32 and harmonic 32 loses a factor of
// sqrt(2).
Frame filter(std::span<const float> frame, float a) {
  Spectral s(frame);
  s.amps[0] = 0.0f;
  if (a > 0.0f) {
    const float fc = std::pow(s.nyq, a);
    for (std::size_t k = 1; k < s.count(); ++k)
      s.amps[k] /= std::sqrt(1.0f + std::pow(fc / static_cast<float>(k), 8.0f));
  } else {
    const float fc = std::pow(s.nyq, 1.0f + a);
    for (std::size_t k = 1; k < s.count(); ++k)
      s.amps[k] /= std::sqrt(1.0f + std::pow(static_cast<float>(k) / fc, 8.0f));
  }
  return s.rebuild();
}

// At a = -1 every even harmonic is removed, leaving only odd ones; at a = 1 the odd ones go, the
// fundamental among them.
Frame odd_even(std::span<const float> frame, float a) {
  Spectral s(frame);
  s.amps[0] = 0.0f;
  // a < 0 scales the even harmonics, a > 0 the odd ones (the fundamental included).
  const std::size_t first = a < 0.0f ? 2 : 1;
  const float gain = a < 0.0f ? 1.0f + a : 1.0f - a;
  for (std::size_t k = first; k < s.count(); k += 2) s.amps[k] *= gain;
  return s.rebuild();
}

Frame skew(std::span<const float> frame, float a) {
  const std::size_t n = frame.size();
  const auto nf = static_cast<float>(n);
  Frame out(n);
  // Split point for a > 0: the first w of the cycle is stretched over its first half. At a = 1, w
  // = 0.99; for a < 0 the read position bends as x^(1 - 3a), up to x^4.
  const float w = 0.49f * a + 0.5f;
  for (std::size_t i = 0; i < n; ++i) {
    const float x = static_cast<float>(i) / nf;
    float q = 0.0f;
    if (a < 0.0f)
      q = std::pow(x, 1.0f - 3.0f * a);
    else
      q = x < w ? x * 0.5f / w : 0.5f + (x - w) * 0.5f / (1.0f - w);
    out[i] = detail::catmull_rom_cyclic(frame, q * nf);
  }
  return out;
}

// Shapes each sample of an 8 times longer resampled copy, then resamples it back to the frame's
// length.
template <class Shape>
Frame oversampled(std::span<const float> frame, Shape shape) {
  Frame up = resample_frame(frame, frame.size() * 8);
  for (float& v : up) v = shape(v);
  return resample_frame(up, frame.size());
}

Frame fold(std::span<const float> frame, float a) {
  // Drive from 1 to 8. a > 0 folds through a sine, and a < 0 through a triangle of period 4 that
  // passes |v| <= 1 unchanged at g = 1 (v = 1.5 folds back to 0.5).
  const float g = 1.0f + 7.0f * std::fabs(a);
  if (a > 0.0f) return oversampled(frame, [g](float v) { return std::sin(g * v * kPi * 0.5f); });
  return oversampled(frame, [g](float v) {
    float m = std::fmod(g * v + 1.0f, 4.0f);
    // fmod keeps the sign of its dividend, so negative inputs are moved into [0, 4).
    if (m < 0.0f) m += 4.0f;
    return m < 2.0f ? m - 1.0f : 3.0f - m;
  });
}

// a < 0 raises |v| to a power up to 4 while keeping its sign, which pulls small values toward
// zero. a > 0 applies tanh with gain up to 16, divided by tanh(g) so that an input of 1 still
// gives 1.
Frame drive(std::span<const float> frame, float a) {
  if (a < 0.0f) {
    const float exponent = 1.0f - 3.0f * a;
    return oversampled(frame, [exponent](float v) { return std::copysign(std::pow(std::fabs(v), exponent), v); });
  }
  const float g = 1.0f + 15.0f * a;
  const float norm = std::tanh(g);
  return oversampled(frame, [g, norm](float v) { return std::tanh(g * v) / norm; });
}

Frame sync(std::span<const float> frame, float a) {
  const std::size_t n = frame.size();
  const auto nf = static_cast<float>(n);
  // r runs from 1/8 to 8: at a = 1 the frame repeats 8 times, and below 0 only its first r of the
  // cycle is read, stretched over the frame.
  const float r = std::exp2(3.0f * a);
  Frame out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float y = static_cast<float>(i) / nf * r;
    out[i] = detail::catmull_rom_cyclic(frame, (y - std::trunc(y)) * nf);
  }
  return out;
}

Frame formant(std::span<const float> frame, float a) {
  const Spectral s(frame);
  // Scale from 1/4 to 4. Target harmonic k takes the amplitude of source k/scale interpolated
  // linearly, and the phase of the nearer source harmonic. At scale 2, harmonic 3 averages
  // harmonics 1 and 2 and takes harmonic 2's phase.
  const float scale = std::exp2(2.0f * a);
  std::vector<float> amps(s.count(), 0.0f);
  std::vector<float> phases(s.count(), 0.0f);
  // Harmonics beyond the reported list stay 0, whichever way the formant moves.
  for (std::size_t k = 1; k < s.count(); ++k) {
    const float src = static_cast<float>(k) / scale;
    // Targets that map below the fundamental stay silent, except harmonic 1, which keeps its own
    // value.
    if (src < 1.0f) {
      if (k == 1) {
        amps[1] = s.amps[1];
        phases[1] = s.phases[1];
      }
      continue;
    }
    const auto i0 = static_cast<std::size_t>(std::floor(src));
    const float f = src - static_cast<float>(i0);
    // Stops once the upper source harmonic falls outside the analysed list.
    if (i0 + 1 >= s.count()) break;
    amps[k] = (1.0f - f) * s.amps[i0] + f * s.amps[i0 + 1];
    phases[k] = f < 0.5f ? s.phases[i0] : s.phases[i0 + 1];
  }
  return frameFromSpectrum(amps, phases, frame.size());
}

Frame crush(std::span<const float> frame, float a) {
  const std::size_t n = frame.size();
  Frame out(n);
  if (a < 0.0f) {
    const auto nf = static_cast<float>(n);
    // Sample-and-hold: a 2048-sample frame at a = -0.5 gives e = 0.25, blocks of about 19.03 and a
    // hold of round(107.6) = 108. At a = -1 the hold is 512.
    const float e = (1.0f + a) * (1.0f + a);
    const float blocks = std::max(1.0f, 4.0f * std::pow(nf / 4.0f, e));
    const auto hold = static_cast<std::size_t>(std::max(1.0f, std::round(nf / blocks)));
    // Each sample repeats the first sample of its block.
    for (std::size_t i = 0; i < n; ++i) out[i] = frame[i - i % hold];
  } else {
    const float e = 1.0f - a;
    // Quantisation steps per unit: 2^15 near a = 0, falling to 2 at a = 1, where values round to
    // multiples of 0.5.
    const float levels = std::exp2(1.0f + 14.0f * e * e);
    for (std::size_t i = 0; i < n; ++i) out[i] = std::round(frame[i] * levels) / levels;
  }
  return out;
}

// Noise scaled to the frame's peak (at least 0.001) and mixed in by |a|; a < 0 first tilts it
// darker by 1/(1 + k/8), which halves harmonic 8.
Frame noise(std::span<const float> frame, float a, std::uint32_t seed) {
  const std::size_t n = frame.size();
  std::vector<float> values = attribute_noise(n, seed);
  if (a < 0.0f) {
    Spectral s(values);
    if (s.count() > 0) s.amps[0] = 0.0f;
    for (std::size_t k = 1; k < s.count(); ++k) s.amps[k] *= 1.0f / (1.0f + static_cast<float>(k) * 0.125f);
    values = s.rebuild();
  }
  // The floor keeps an all-zero noise buffer from dividing by zero.
  const float noisePeak = std::max(detail::peak_abs(values), 0.000001f);
  for (float& v : values) v /= noisePeak;
  const float p = std::max(detail::peak_abs(frame), 0.001f);
  const float wet = std::fabs(a);
  Frame out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = (1.0f - wet) * frame[i] + wet * (p * values[i]);
  return out;
}

// Low-pass (fc = max(1, nyq^(1 - |a|))) or high-pass (fc = nyq^|a|) of the
// harmonics, with a resonant bump at fc for a < 0.
Frame pass_filter(std::span<const float> frame, float a, bool high) {
  Spectral s(frame);
  s.amps[0] = 0.0f;
  // With nyq 1024 and |a| = 0.5, both the low-pass and the high-pass put fc at harmonic 32.
  const float fc = high ? std::pow(s.nyq, std::fabs(a)) : std::max(1.0f, std::pow(s.nyq, 1.0f - std::fabs(a)));
  for (std::size_t k = 1; k < s.count(); ++k) {
    const auto kf = static_cast<float>(k);
    s.amps[k] /= std::sqrt(1.0f + std::pow(high ? fc / kf : kf / fc, 8.0f));
    if (a < 0.0f) s.amps[k] *= resonant_bump(kf, fc, std::fabs(a));
  }
  return s.rebuild();
}

Frame band_pass(std::span<const float> frame, float a) {
  Spectral s(frame);
  s.amps[0] = 0.0f;
  // Gaussian window in log2 of the harmonic. It is centred a quarter or three quarters of the way
  // up the octaves (2.5 or 7.5 for nyq 1024), 0.5 octave wide at |a| = 1 and 20.5 octaves wide
  // near 0.
  const float centre = std::log2(s.nyq) * (a < 0.0f ? 0.25f : 0.75f);
  const float spread = 1.0f - std::fabs(a);
  const float w = 20.0f * spread * spread + 0.5f;
  for (std::size_t k = 1; k < s.count(); ++k) {
    const float d = std::log2(static_cast<float>(k)) - centre;
    s.amps[k] *= std::exp(-(d * d) / (2.0f * w * w));
  }
  return s.rebuild();
}

// Rebuilds with the amplitudes kept and the signed mean restored.
template <class PhaseShift>
Frame phase_only(std::span<const float> frame, PhaseShift shift) {
  Spectral s(frame);
  for (std::size_t k = 1; k < s.count(); ++k) s.phases[k] += shift(static_cast<float>(k));
  Frame out = s.rebuild();
  // amps[0] is the offset the rebuild used, so adding the mean minus amps[0] restores the frame's
  // signed mean.
  const float correction = detail::frame_mean(frame) - s.amps[0];
  for (float& v : out) v += correction;
  return out;
}

Frame comb(std::span<const float> frame, float a) {
  Spectral s(frame);
  s.amps[0] = 0.0f;
  // d is at most 0.5, so each gain stays between 1 - 2d and 1. a > 0 notches multiples of 6,
  // leaving harmonic 3 whole; a < 0 notches multiples of 3 and scales the rest by 1 - d/2.
  const float d = 0.5f * std::fabs(a);
  const float period = a > 0.0f ? 6.0f : 3.0f;
  for (std::size_t k = 1; k < s.count(); ++k) {
    s.amps[k] *= 1.0f - d * (1.0f + std::cos(kTwoPi * static_cast<float>(k) / period));
  }
  return s.rebuild();
}

// Transforms that need harmonics; noise needs them only for its filtered form, a < 0.
bool is_spectral(Attribute attribute, float a) {
  switch (attribute) {
    case Attribute::Skew:
    case Attribute::Fold:
    case Attribute::Drive:
    case Attribute::Sync:
    case Attribute::Crush: return false;
    case Attribute::Noise: return a < 0.0f;
    default: return true;
  }
}

}  // namespace

std::vector<float> attribute_noise(std::size_t n, std::uint32_t seed) {
  // The start state is forced odd, hence non-zero, which the xorshift steps need because a zero
  // state would stay zero.
  std::uint32_t state = ((seed * 2654435769u) & ~1u) ^ 1779033703u;
  std::vector<float> out(n);
  for (float& v : out) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The state divided by 2^32 lies in [0, 1), so v lies in [-1, 1).
    const float u = static_cast<float>(state) * 0x1p-32f;
    v = u + u - 1.0f;
  }
  return out;
}

Frame transform_frame(std::span<const float> frame, Attribute attribute, float amount, std::uint32_t noiseSeed) {
  // Clamped first, so every transform sees -1 <= a <= 1, and an amount of 0 returns an unchanged
  // copy.
  const float a = std::isnan(amount) ? 0.0f : std::clamp(amount, -1.0f, 1.0f);
  if (frame.empty() || a == 0.0f) return Frame(frame.begin(), frame.end());
  // A frame shorter than 2 samples has no harmonics to change.
  if (frame.size() < 2 && is_spectral(attribute, a)) return Frame(frame.begin(), frame.end());
  switch (attribute) {
    case Attribute::Brightness: return brightness(frame, a);
    case Attribute::Filter: return filter(frame, a);
    case Attribute::OddEven: return odd_even(frame, a);
    case Attribute::Skew: return skew(frame, a);
    case Attribute::Fold: return fold(frame, a);
    case Attribute::Drive: return drive(frame, a);
    case Attribute::Sync: return sync(frame, a);
    case Attribute::Formant: return formant(frame, a);
    case Attribute::Crush: return crush(frame, a);
    case Attribute::Noise: return noise(frame, a, noiseSeed);
    case Attribute::LowPass: return pass_filter(frame, a, false);
    case Attribute::HighPass: return pass_filter(frame, a, true);
    case Attribute::BandPass: return band_pass(frame, a);
    case Attribute::Dispersion: return phase_only(frame, [a](float k) { return a * kPi * (k * k) / 64.0f; });
    case Attribute::AllPass: return phase_only(frame, [a](float k) { return -(16.0f * a * std::atan(k / 8.0f)); });
    case Attribute::Comb: return comb(frame, a);
  }
  // Reached only by an Attribute value outside the listed cases; the frame is copied.
  return Frame(frame.begin(), frame.end());
}

// Rejects attribute indices at or above kAttributeCount and frames over kMaxAttributeFrame, then
// transforms with noise seed 0, so equal inputs give equal noise.
OpResult<Frame> applyAttr(std::span<const float> frame, std::uint32_t attribute, float amount) {
  if (attribute >= kAttributeCount) return PlainError{"unknown attribute"};
  if (frame.size() > kMaxAttributeFrame) {
    return Error::invalid_argument("frame of " + std::to_string(frame.size()) + " samples is too long");
  }
  return transform_frame(frame, static_cast<Attribute>(attribute), amount, 0);
}

}  // namespace lumencore
