#include "lumencore/blend.hpp"

#include <algorithm>
#include <cmath>
#include <complex>

#include "frame_math.hpp"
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

// The phase difference wrapped into [-pi, pi).
float wrapped_difference(float from, float to) {
  float w = std::fmod(to - from + detail::kPi, detail::kTwoPi);
  if (w < 0.0f) w += detail::kTwoPi;
  return w - detail::kPi;
}

Frame spectral_morph(std::span<const float> a, std::span<const float> b, float t) {
  const Harmonics ha = frame_harmonics(a);
  const Harmonics hb = frame_harmonics(b);
  const std::size_t na = std::min(ha.amplitudes.size(), hb.amplitudes.size());
  if (na == 0) return linear_morph(a, b, t);  // no harmonics to interpolate
  std::vector<float> amps(na);
  for (std::size_t k = 0; k < na; ++k) amps[k] = ha.amplitudes[k] + t * (hb.amplitudes[k] - ha.amplitudes[k]);
  const std::size_t np = std::min(ha.phases.size(), hb.phases.size());
  std::vector<float> phases(np);
  for (std::size_t k = 0; k < np; ++k) phases[k] = ha.phases[k] + t * wrapped_difference(ha.phases[k], hb.phases[k]);

  Frame out = frameFromSpectrum(amps, phases, a.size());
  // amps[0] is only the magnitude of the mean: restore the interpolated signed mean.
  const float meanA = detail::frame_mean(a);
  const float meanB = detail::frame_mean(b);
  const float shift = (meanA + t * (meanB - meanA)) - amps[0];
  for (float& v : out) v += shift;
  return out;
}

Frame spectral_blend(std::span<const std::span<const float>> frames, std::span<const float> weights,
                     std::size_t frameSize) {
  const std::size_t harmonics = frameSize / 2;
  std::vector<float> magnitudes(harmonics, 0.0f);
  std::vector<Complex> vectors(harmonics, Complex(0.0f, 0.0f));
  float mean = 0.0f;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const float w = weights[f];
    const Harmonics h = frame_harmonics(frames[f]);
    for (std::size_t k = 1; k < harmonics && k < h.amplitudes.size(); ++k) {
      const float wa = w * h.amplitudes[k];
      magnitudes[k] += wa;
      vectors[k] += Complex(std::cos(h.phases[k]) * wa, wa * std::sin(h.phases[k]));
    }
    mean += w * (detail::ordered_sum(frames[f]) / static_cast<float>(frameSize));
  }
  std::vector<float> phases(harmonics, 0.0f);
  for (std::size_t k = 1; k < harmonics; ++k) phases[k] = std::atan2(vectors[k].imag(), vectors[k].real());
  Frame out = frameFromSpectrum(magnitudes, phases, frameSize);
  for (float& v : out) v += mean;
  return out;
}

}  // namespace

Frame morph_frames(std::span<const float> a, std::span<const float> b, float t, bool spectral) {
  if (t <= 0.0f) return Frame(a.begin(), a.end());
  if (t >= 1.0f) return Frame(b.begin(), b.end());
  return spectral ? spectral_morph(a, b, t) : linear_morph(a, b, t);
}

OpResult<std::vector<float>> interpolateAt(std::span<const float> a, std::span<const float> b,
                                           std::span<const float> positions, bool spectral) {
  if (a.size() != b.size()) return kLengthMismatch;
  auto total = checked_result_size(positions.size(), a.size());
  if (!total) return total.error();
  std::vector<float> out;
  out.reserve(*total);
  for (float p : positions) {
    const Frame f = morph_frames(a, b, p, spectral);
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

OpResult<std::vector<float>> interpolateFrames(std::span<const float> a, std::span<const float> b,
                                               std::uint32_t count, bool spectral) {
  if (a.size() != b.size()) return kLengthMismatch;
  auto total = checked_result_size(count, a.size());
  if (!total) return total.error();
  std::vector<float> out;
  out.reserve(*total);
  const auto denominator = static_cast<float>(std::uint64_t{count} + 1);
  for (std::uint32_t i = 1; i <= count; ++i) {
    const Frame f = morph_frames(a, b, static_cast<float>(i) / denominator, spectral);
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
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
