// Mip levels: one forward transform per frame, then one inverse transform per
// level from the truncated spectrum.

#include <algorithm>
#include <bit>
#include <limits>

#include "lumencore/spectral.hpp"

namespace lumencore {
namespace {

// Highest harmonic kept at `level`: floor(n/2) >> level, at least 1; levels of
// 32 and above keep one harmonic.
std::uint64_t level_harmonics(std::uint64_t frameSize, std::uint32_t level) noexcept {
  if (level >= 32) return 1;
  return std::max<std::uint64_t>(1, (frameSize / 2) >> level);
}

}  // namespace

std::uint64_t mip_length64(std::uint64_t frameSize, std::uint32_t level) noexcept {
  const std::uint64_t harmonics = level_harmonics(frameSize, level);
  const std::uint64_t cap = std::max<std::uint64_t>(frameSize, 8);
  // Smallest power of two strictly above 2H; beyond 2^63 the cap decides.
  const std::uint64_t doubled = 2 * harmonics + 1;
  const std::uint64_t power =
      doubled > (std::uint64_t{1} << 63) ? std::numeric_limits<std::uint64_t>::max() : std::bit_ceil(doubled);
  return std::max<std::uint64_t>(8, std::min(power, cap));
}

std::uint32_t mipLength(std::uint32_t frameSize, std::uint32_t level) {
  return static_cast<std::uint32_t>(mip_length64(frameSize, level));
}

std::uint64_t mip_set_length(std::uint64_t frameSize, std::uint32_t levels) noexcept {
  if (frameSize == 0) return 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t total = 0;
  const std::uint32_t distinct = std::min<std::uint32_t>(levels, 32);
  for (std::uint32_t k = 0; k < distinct; ++k) {
    const std::uint64_t length = mip_length64(frameSize, k);
    if (total > kMax - length) return kMax;
    total += length;
  }
  // Levels of 32 and above all hold 8 samples.
  const std::uint64_t tail = static_cast<std::uint64_t>(levels - distinct) * 8;
  return total > kMax - tail ? kMax : total + tail;
}

Result<MipSet> mipmaps_checked(std::span<const float> frame, std::uint32_t levels) {
  const std::size_t n = frame.size();
  if (n == 0 || levels == 0) return MipSet{};
  const std::uint64_t total = mip_set_length(n, levels);
  if (total > kMaxMipSetSamples) return Error::invalid_argument("too many mip levels");

  const Spectrum source = frame_spectrum(frame);
  MipSet set(static_cast<std::size_t>(total));
  Spectrum level;
  const float scale = 1.0f / static_cast<float>(n);
  std::size_t offset = 0;
  std::uint64_t lastHarmonics = 0;
  std::size_t lastLength = 0;
  for (std::uint32_t k = 0; k < levels; ++k) {
    const std::uint64_t harmonics = level_harmonics(n, k);
    const std::size_t length = static_cast<std::size_t>(mip_length64(n, k));
    float* out = set.data() + offset;
    if (k > 0 && harmonics == lastHarmonics && length == lastLength) {
      // Same band and length as the level before: the same samples.
      std::copy_n(out - length, length, out);
      offset += length;
      continue;
    }
    // The band-limited frame resampled to `length`: bins 0 .. min(H, ceil(c/2)-1)
    // with their mirrors, plus the Nyquist bin when the length is kept and the
    // band reaches it.
    level.assign(length, Complex(0.0f, 0.0f));
    level[0] = source[0];
    const std::size_t shorter = std::min(n, length);
    // harmonics <= max(1, n / 2), so it fits a size_t.
    const std::size_t top = std::min(static_cast<std::size_t>(harmonics), (shorter + 1) / 2 - 1);
    for (std::size_t i = 1; i <= top; ++i) {
      level[i] = source[i];
      level[length - i] = source[n - i];
    }
    if (length == n && n % 2 == 0 && harmonics >= n / 2) level[n / 2] = source[n / 2];
    fft::inverse_real(level, std::span<float>(out, length));
    for (std::size_t t = 0; t < length; ++t) out[t] *= scale;
    offset += length;
    lastHarmonics = harmonics;
    lastLength = length;
  }
  return set;
}

MipSet mipmaps(std::span<const float> frame, std::uint32_t levels) {
  auto result = mipmaps_checked(frame, levels);
  if (!result) return {};
  return std::move(result).value();
}

}  // namespace lumencore
