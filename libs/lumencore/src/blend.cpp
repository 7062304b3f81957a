#include "lumencore/blend.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>

#include "fast_trig.hpp"
#include "frame_math.hpp"
#include "half_spectrum.hpp"
#include "lumencore/table.hpp"

namespace lumencore {
namespace {

constexpr float kWeightFloor = 1e-9f;

const PlainError kLengthMismatch{"frames must share a length"};

Frame linear_morph(std::span<const float> a, std::span<const float> b, float t) {
  const std::size_t n = std::min(a.size(), b.size());
  Frame out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = a[i] + t * (b[i] - a[i]);
  return out;
}

// Direction of bin (re, im) as a unit vector, given its magnitude m. A silent
// bin points along its real axis (backwards for a negative-zero real part), as
// the cosine and sine of its atan2 phase would.
inline void direction(float re, float im, float m, float& dirRe, float& dirIm) {
  const bool live = m > 0.0f;
  const float inverse = 1.0f / (live ? m : 1.0f);  // divides unconditionally: no branch
  dirRe = live ? re * inverse : (std::signbit(re) ? -1.0f : 1.0f);
  dirIm = live ? im * inverse : 0.0f;
}

// Two frames analysed once for spectral morphs at any number of positions.
// Each harmonic's amplitude is interpolated, and its phase turns from a's the
// short way round towards b's: the turn is the phase difference wrapped into
// [-pi, pi) (a half turn goes the negative way), taken as the angle between
// the two bins' directions, so that a morph rotates a's direction by a part of
// it instead of going through both phases and back. The per-harmonic loops run
// without branches or calls, as vector code.
class SpectralPair {
 public:
  SpectralPair(std::span<const float> a, std::span<const float> b)
      : size_(a.size()),
        bins_(std::min(a.size(), b.size()) / 2),
        meanA_(detail::frame_mean(a)),
        meanB_(detail::frame_mean(b)) {
    if (bins_ == 0) return;
    const Spectrum sa = detail::half_spectrum(a);
    const Spectrum sb = detail::half_spectrum(b);
    const float sizeA = static_cast<float>(a.size());
    const float sizeB = static_cast<float>(b.size());
    mean0_ = detail::magnitude(sa[0]) / sizeA;
    meanDelta0_ = detail::magnitude(sb[0]) / sizeB - mean0_;
    amplitude_.assign(bins_, 0.0f);
    delta_.assign(bins_, 0.0f);
    dir_re_.assign(bins_, 1.0f);
    dir_im_.assign(bins_, 0.0f);
    turn_.assign(bins_, 0.0f);
    analyse(reinterpret_cast<const float*>(sa.data()), reinterpret_cast<const float*>(sb.data()),
            detail::unit_scale(sa), detail::unit_scale(sb), sizeA, sizeB);
  }

  // True when the frames have harmonics to interpolate (at least 2 samples each).
  bool spectral() const { return bins_ > 0; }

  // The morph at 0 < t < 1.
  Frame at(float t) const {
    const std::size_t n = size_;
    const float size = static_cast<float>(n);
    Spectrum half(n / 2 + 1, Complex(0.0f, 0.0f));
    const float mean0 = mean0_ + t * meanDelta0_;
    half[0] = Complex(mean0 * size, 0.0f);
    float* out = reinterpret_cast<float*>(half.data());
    const float* amplitude = amplitude_.data();
    const float* delta = delta_.data();
    const float* dirRe = dir_re_.data();
    const float* dirIm = dir_im_.data();
    const float* turn = turn_.data();
    for (std::size_t k = 1; k < bins_; ++k) {
      const float scale = ((amplitude[k] + t * delta[k]) * size) * 0.5f;
      float s, c;
      detail::fast_sincos(t * turn[k], s, c);
      out[2 * k] = (dirRe[k] * c - dirIm[k] * s) * scale;
      out[2 * k + 1] = (dirRe[k] * s + dirIm[k] * c) * scale;
    }
    Frame frame = detail::half_spectrum_to_frame(half, n);
    // mean0 is only the magnitude of the mean: restore the interpolated signed mean.
    const float shift = (meanA_ + t * (meanB_ - meanA_)) - mean0;
    for (float& v : frame) v += shift;
    return frame;
  }

 private:
  // Per-harmonic analysis of the two half spectra (interleaved real and
  // imaginary parts), each scaled by its unit_scale so that magnitudes can be
  // taken in single precision.
  void analyse(const float* __restrict pa, const float* __restrict pb, float scaleA, float scaleB, float sizeA,
               float sizeB) {
    float* __restrict amplitude = amplitude_.data();
    float* __restrict delta = delta_.data();
    float* __restrict dirRe = dir_re_.data();
    float* __restrict dirIm = dir_im_.data();
    float* __restrict turns = turn_.data();
    const float unscaleA = 1.0f / scaleA;  // exact: powers of two
    const float unscaleB = 1.0f / scaleB;
    LUMENCORE_VECTOR_LOOP
    for (std::size_t k = 1; k < bins_; ++k) {
      const float ar = pa[2 * k] * scaleA, ai = pa[2 * k + 1] * scaleA;
      const float br = pb[2 * k] * scaleB, bi = pb[2 * k + 1] * scaleB;
      const float ma = std::sqrt(ar * ar + ai * ai);
      const float mb = std::sqrt(br * br + bi * bi);
      const float ampA = (ma * unscaleA + ma * unscaleA) / sizeA;
      amplitude[k] = ampA;
      delta[k] = (mb * unscaleB + mb * unscaleB) / sizeB - ampA;
      float uaRe, uaIm;
      direction(ar, ai, ma, uaRe, uaIm);
      dirRe[k] = uaRe;
      dirIm[k] = uaIm;
      // b's bin (its direction when silent) only for the angle: its length does not count.
      const bool liveB = mb > 0.0f;
      const float vbRe = liveB ? br : (std::signbit(br) ? -1.0f : 1.0f);
      const float vbIm = liveB ? bi : 0.0f;
      const float turn = detail::fast_atan2(uaRe * vbIm - uaIm * vbRe, uaRe * vbRe + uaIm * vbIm);
      turns[k] = turn >= detail::kPi ? -detail::kPi : turn;
    }
  }

  std::size_t size_;  // a's length: the morph's length
  std::size_t bins_;  // harmonics 0 .. bins_-1 are interpolated
  float meanA_;
  float meanB_;
  float mean0_ = 0.0f;       // |mean a|
  float meanDelta0_ = 0.0f;  // |mean b| - |mean a|
  // Per harmonic k >= 1: a's amplitude, b's minus a's, a's direction, the turn.
  std::vector<float> amplitude_, delta_, dir_re_, dir_im_, turn_;
};

Frame spectral_morph(std::span<const float> a, std::span<const float> b, float t) {
  const SpectralPair pair(a, b);
  if (!pair.spectral()) return linear_morph(a, b, t);  // no harmonics to interpolate
  return pair.at(t);
}

// Magnitudes are summed, and each harmonic's phase is that of the weighted sum
// of the frames' harmonic vectors (amplitude times direction).
Frame spectral_blend(std::span<const std::span<const float>> frames, std::span<const float> weights,
                     std::size_t frameSize) {
  const std::size_t harmonics = frameSize / 2;
  const float size = static_cast<float>(frameSize);
  std::vector<float> magnitudes(harmonics, 0.0f);
  std::vector<float> sumRe(harmonics, 0.0f);
  std::vector<float> sumIm(harmonics, 0.0f);
  float mean = 0.0f;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const float w = weights[f];
    const Spectrum spectrum = detail::half_spectrum(frames[f]);
    const float* __restrict bins = reinterpret_cast<const float*>(spectrum.data());
    float* __restrict magnitude = magnitudes.data();
    float* __restrict vectorRe = sumRe.data();
    float* __restrict vectorIm = sumIm.data();
    LUMENCORE_VECTOR_LOOP
    for (std::size_t k = 1; k < harmonics; ++k) {
      const float re = bins[2 * k], im = bins[2 * k + 1];
      const float m = detail::magnitude(re, im);
      const float wa = w * ((m + m) / size);
      magnitude[k] += wa;
      // A silent bin adds nothing, whatever its phase.
      const bool live = m > 0.0f;
      const float divisor = live ? m : 1.0f;
      vectorRe[k] += live ? (re / divisor) * wa : 0.0f;
      vectorIm[k] += live ? wa * (im / divisor) : 0.0f;
    }
    mean += w * (detail::ordered_sum(frames[f]) / size);
  }
  Spectrum half(frameSize / 2 + 1, Complex(0.0f, 0.0f));
  float* out = reinterpret_cast<float*>(half.data());
  for (std::size_t k = 1; k < harmonics; ++k) {
    const float scale = (magnitudes[k] * size) * 0.5f;
    float dirRe, dirIm;
    direction(sumRe[k], sumIm[k], detail::magnitude(sumRe[k], sumIm[k]), dirRe, dirIm);
    out[2 * k] = dirRe * scale;
    out[2 * k + 1] = dirIm * scale;
  }
  Frame frame = detail::half_spectrum_to_frame(half, frameSize);
  for (float& v : frame) v += mean;
  return frame;
}

}  // namespace

Frame morph_frames(std::span<const float> a, std::span<const float> b, float t, bool spectral) {
  if (t <= 0.0f) return Frame(a.begin(), a.end());
  if (t >= 1.0f) return Frame(b.begin(), b.end());
  return spectral ? spectral_morph(a, b, t) : linear_morph(a, b, t);
}

namespace {

// Morphs between a and b at each position from `position_at(i)`, i < count, back
// to back. A spectral pair is analysed once, on the first position strictly
// between the two frames, and serves every later one.
template <class PositionAt>
std::vector<float> morph_series(std::span<const float> a, std::span<const float> b, std::size_t count,
                                std::size_t total, bool spectral, PositionAt position_at) {
  std::vector<float> out;
  out.reserve(total);
  std::optional<SpectralPair> pair;
  for (std::size_t i = 0; i < count; ++i) {
    const float t = position_at(i);
    if (spectral && !(t <= 0.0f) && !(t >= 1.0f)) {
      if (!pair) pair.emplace(a, b);
      if (pair->spectral()) {
        const Frame f = pair->at(t);
        out.insert(out.end(), f.begin(), f.end());
        continue;
      }
    }
    const Frame f = morph_frames(a, b, t, false);
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

}  // namespace

OpResult<std::vector<float>> interpolateAt(std::span<const float> a, std::span<const float> b,
                                           std::span<const float> positions, bool spectral) {
  if (a.size() != b.size()) return kLengthMismatch;
  auto total = checked_result_size(positions.size(), a.size());
  if (!total) return total.error();
  return morph_series(a, b, positions.size(), *total, spectral, [&](std::size_t i) { return positions[i]; });
}

OpResult<std::vector<float>> interpolateFrames(std::span<const float> a, std::span<const float> b, std::uint32_t count,
                                               bool spectral) {
  if (a.size() != b.size()) return kLengthMismatch;
  auto total = checked_result_size(count, a.size());
  if (!total) return total.error();
  const auto denominator = static_cast<float>(std::uint64_t{count} + 1);
  return morph_series(a, b, count, *total, spectral,
                      [&](std::size_t i) { return static_cast<float>(i + 1) / denominator; });
}

OpResult<Frame> blendFrames(std::span<const float> frames, std::size_t frameSize, std::span<const float> weights,
                            bool spectral) {
  if (auto bad = check_table(frames.size(), frameSize)) return *bad;
  const std::size_t count = frames.size() / frameSize;
  if (weights.size() != count) return PlainError{"need one weight per frame"};

  const float sum = detail::ordered_sum(weights);
  std::vector<std::span<const float>> kept;
  std::vector<float> keptWeights;
  float keptSum = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    if (weights[i] > kWeightFloor) {
      kept.push_back(frames.subspan(i * frameSize, frameSize));
      keptWeights.push_back(weights[i]);
      keptSum += weights[i];
    }
  }
  // Negative weights can cancel the positive ones; the kept weights then share
  // the blend among themselves instead of dividing by a vanishing sum.
  const float divisor = sum > kWeightFloor ? sum : keptSum;
  for (float& w : keptWeights) w /= divisor;

  if (kept.empty()) {
    // A table without frames still asks for a frame of its frame size.
    if (auto size = checked_result_size(1, frameSize); !size) return size.error();
    return Frame(frameSize, 0.0f);
  }
  if (kept.size() == 1) return Frame(kept[0].begin(), kept[0].end());
  if (kept.size() == 2) return morph_frames(kept[0], kept[1], keptWeights[1], spectral);
  if (spectral) return spectral_blend(kept, keptWeights, frameSize);

  Frame out(frameSize, 0.0f);
  for (std::size_t f = 0; f < kept.size(); ++f) {
    const float w = keptWeights[f];
    for (std::size_t i = 0; i < frameSize; ++i) out[i] += w * kept[f][i];
  }
  return out;
}

}  // namespace lumencore
