/*
 * Turns audio into frames stored back to back in one vector, in one of three ways. sliceFixed
 * keeps the input's whole frames as they stand. extractCycles reads `count` single cycles of a
 * known period, spread evenly through the audio, optionally moved to the nearest rising zero
 * crossing, and resamples each with catmull_rom_read. spectralSnapshots applies a Hann window to
 * `count` evenly spaced stretches, takes an FFT, reads each harmonic's interpolated magnitude and
 * builds a frame from those amplitudes. Both reading paths check `count` x `frameSize` with
 * checked_result_size before reserving.
 */
#include "lumencore/slice.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame_math.hpp"
#include "lumencore/fft.hpp"
#include "lumencore/op_result.hpp"
#include "lumencore/spectral.hpp"

namespace lumencore {
namespace {

// The rising zero crossing (interpolated position) nearest `nominal` within
// [lo, hi), the earlier on a tie; `nominal` itself when there is none.
float snap_to_crossing(std::span<const float> audio, float nominal, float lo, float hi) {
  // Indices are clamped so that audio[j + 1] always exists, however long the audio.
  const auto last = static_cast<double>(audio.size()) - 2.0;
  // With 10 samples, last is 8, so lo = 20.3 gives first = 8 and audio[9] is the last sample read;
  // with fewer than two samples end becomes 0 and the loop never runs.
  const auto first =
      static_cast<std::size_t>(std::clamp(static_cast<double>(std::floor(lo)), 0.0, std::max(last, 0.0)));
  const double end = std::clamp(static_cast<double>(std::floor(hi)), 0.0, std::max(last + 1.0, 0.0));
  float best = nominal;
  float bestDistance = INFINITY;
  for (std::size_t j = first; static_cast<double>(j) < end; ++j) {
    const float here = audio[j];
    const float next = audio[j + 1];
    // A rising crossing needs here < 0 <= next, so next - here is positive and the division below
    // cannot be by zero.
    if (here < 0.0f && next >= 0.0f) {
      // For example, here = -0.2 and next = 0.6 at j = 5 give 5 + 0.2 / 0.8 = 5.25.
      const float crossing = static_cast<float>(j) - here / (next - here);
      const float distance = std::fabs(crossing - nominal);
      // The strict comparison keeps the earlier of two equally near crossings.
      if (distance < bestDistance) {
        best = crossing;
        bestDistance = distance;
      }
    }
  }
  return best;
}

// i x length / (count - 1), rounded down, without overflow (i < count).
std::uint64_t spread_start(std::uint64_t i, std::uint64_t length, std::uint64_t count) {
  const std::uint64_t steps = count - 1;
  // For i = 2, length = 10 and count = 4: steps = 3, giving 2 x 3 + (2 x 1) / 3 = 6, which is
  // floor(20 / 3). This needs count > 1, because steps would otherwise be zero.
  return i * (length / steps) + (i * (length % steps)) / steps;
}

}  // namespace

Result<std::vector<float>> sliceFixed(std::span<const float> audio, std::size_t frameSize) {
  if (frameSize == 0) return Error::invalid_argument("frame size must be > 0");
  if (audio.size() < frameSize) {
    return Error::invalid_argument("audio is shorter than one " + std::to_string(frameSize) + "-sample frame");
  }
  // Any partial frame at the end is dropped, so 1000 samples in 256-sample frames keep 768.
  const std::size_t kept = audio.size() / frameSize * frameSize;
  return std::vector<float>(audio.begin(), audio.begin() + static_cast<std::ptrdiff_t>(kept));
}

Result<std::vector<float>> extractCycles(std::span<const float> audio, float period, std::uint32_t count,
                                         std::uint32_t frameSize, bool snap) {
  // The negated comparison also rejects a NaN period.
  if (!(period >= 2.0f) || count == 0 || frameSize == 0) {
    return Error::invalid_argument("period, frame count and frame size must be positive");
  }
  // Starts run from 1 to span, and a frame reads one period past its start: 1000 samples with
  // period 100 give span 897.
  const float span = static_cast<float>(audio.size()) - period - 3.0f;
  if (!(span >= 1.0f)) return Error::invalid_argument("audio is shorter than one cycle");
  auto total = checked_result_size(count, frameSize);
  if (!total) return total.error();

  // frameSize steps of this size cover exactly one period.
  const float step = period / static_cast<float>(frameSize);
  std::vector<float> out;
  out.reserve(*total);
  for (std::uint32_t i = 0; i < count; ++i) {
    float start = 1.0f;
    // count = 3 with span = 897 gives starts 1, 449 and 897.
    if (count > 1) start = 1.0f + (span - 1.0f) * (static_cast<float>(i) / static_cast<float>(count - 1));
    if (snap) {
      // The search window is one period wide, centred on the start where it fits and shifted to
      // stay within [1, span]; start = 1 gives lo = 1 and hi = 101.
      const float lo = std::clamp(start - period * 0.5f, 1.0f, std::max(1.0f, span - period));
      const float hi = std::min(lo + period, span);
      start = snap_to_crossing(audio, start, lo, hi);
    }
    for (std::uint32_t k = 0; k < frameSize; ++k) {
      out.push_back(detail::catmull_rom_read(audio, start + step * static_cast<float>(k)));
    }
  }
  return out;
}

Result<std::vector<float>> spectralSnapshots(std::span<const float> audio, std::uint32_t sampleRate,
                                             std::uint32_t count, std::uint32_t frameSize, float pitch,
                                             std::uint32_t window, std::uint32_t maxHarmonic) {
  // frameSize >= 4 keeps frameSize / 2 - 1 from wrapping below zero.
  if (count == 0 || frameSize < 4 || !(pitch > 0.0f) || window < 16) {
    return Error::invalid_argument("frame count, frame size, pitch and window must be positive");
  }
  // The window is rounded up to a power of two, so 1000 becomes 1024.
  std::uint64_t n = 1;
  while (n < window) n <<= 1;
  if (audio.size() < n) {
    return Error::invalid_argument("audio is shorter than the " + std::to_string(n) + "-sample window");
  }
  auto total = checked_result_size(count, frameSize);
  if (!total) return total.error();

  // At 48000 Hz and pitch 440 this is floor(54.5) = 54, which caps `highest` when frameSize and
  // maxHarmonic would allow more.
  const float nyquistHarmonic = std::floor(static_cast<float>(sampleRate) * 0.5f / pitch);
  std::uint64_t highest = std::min<std::uint64_t>(frameSize / 2 - 1, maxHarmonic);
  if (nyquistHarmonic < static_cast<float>(highest))
    highest = static_cast<std::uint64_t>(std::max(nyquistHarmonic, 0.0f));
  const auto harmonics = static_cast<std::size_t>(highest);

  const auto points = static_cast<std::size_t>(n);
  std::vector<float> hann(points);
  for (std::size_t k = 0; k < points; ++k) {
    hann[k] = 0.5f - 0.5f * std::cos(static_cast<float>(k) * detail::kTwoPi / static_cast<float>(points));
  }

  const std::uint64_t room = audio.size() - n;
  std::vector<float> windowed(points);
  std::vector<Complex> bins(points);
  std::vector<float> amplitudes(harmonics + 1);
  std::vector<float> out;
  out.reserve(*total);
  for (std::uint32_t i = 0; i < count; ++i) {
    // A single snapshot is centred; otherwise the starts span [0, room] evenly, so room 1000 with
    // count 3 gives 0, 500 and 1000.
    const std::uint64_t start = std::min(room, count == 1 ? room / 2 : spread_start(i, room, count));
    for (std::size_t k = 0; k < points; ++k) windowed[k] = audio[static_cast<std::size_t>(start) + k] * hann[k];
    fft::forward_real(windowed, bins);

    // The harmonic loop can stop early, and index 0 is never written, so leftovers from the
    // previous snapshot are cleared here.
    std::fill(amplitudes.begin(), amplitudes.end(), 0.0f);
    for (std::size_t h = 1; h <= harmonics; ++h) {
      // For example, 440 Hz, h = 1, 1024 points at 48000 Hz gives b = 9.39, so the amplitude is
      // 0.61 x |bins[9]| + 0.39 x |bins[10]|.
      const float b = pitch * static_cast<float>(h) * static_cast<float>(points) / static_cast<float>(sampleRate);
      if (!(b < static_cast<float>(points / 2))) break;  // also stops a zero sample rate
      const auto i0 = static_cast<std::size_t>(std::floor(b));
      const float f = b - static_cast<float>(i0);
      // This keeps bins[i0 + 1] below the Nyquist bin.
      if (i0 + 1 >= points / 2) break;
      amplitudes[h] = (1.0f - f) * std::abs(bins[i0]) + f * std::abs(bins[i0 + 1]);
    }
    const Frame frame = frameFromSpectrum(amplitudes, {}, frameSize);
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

}  // namespace lumencore
