// Mip levels: one forward transform per frame, then one inverse transform per
// level from the truncated spectrum; small frames through one matrix.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "lumencore/mip_chain.hpp"
#include "lumencore/spectral.hpp"

namespace lumencore {
namespace {

// Highest harmonic kept at `level`: floor(n/2) >> level, at least 1; levels of
// 32 and above keep one harmonic.
std::uint64_t level_harmonics(std::uint64_t frameSize, std::uint32_t level) noexcept {
  if (level >= 32) return 1;
  return std::max<std::uint64_t>(1, (frameSize / 2) >> level);
}

// Frames up to this size run through the matrix: a few hundred products per
// frame cost less than the transforms' set-up.
constexpr std::size_t kMatrixFrameSize = 16;

// From this level on every level keeps one harmonic in 8 samples: a copy of
// the level before.
constexpr std::uint32_t kSteadyLevel = 33;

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

MipChainWriter::MipChainWriter(std::size_t frameSize, std::uint32_t levels) : n_(frameSize) {
  if (n_ == 0) std::abort();
  const std::size_t n = n_;
  std::uint64_t lastHarmonics = 0;
  std::size_t lastLength = 0;
  std::size_t offset = 0;
  const auto add_copy = [&](std::size_t at, std::size_t length, std::size_t count) {
    if (!copies_.empty() && copies_.back().length == length &&
        copies_.back().offset + copies_.back().count * length == at) {
      copies_.back().count += count;
    } else {
      copies_.push_back({at, length, count});
    }
  };
  const std::uint32_t listed = std::min(levels, kSteadyLevel);
  for (std::uint32_t k = 0; k < listed; ++k) {
    const std::uint64_t harmonics = level_harmonics(n, k);
    const auto length = static_cast<std::size_t>(mip_length64(n, k));
    if (k > 0 && harmonics == lastHarmonics && length == lastLength) {
      // Same band and length as the level before: the same samples.
      add_copy(offset, length, 1);
    } else {
      // The band-limited frame resampled to `length`: bins 0 .. min(H, ceil(c/2)-1)
      // with their mirrors, plus the Nyquist bin when the length is kept and the
      // band reaches it. harmonics <= max(1, n / 2), so it fits a size_t.
      const std::size_t shorter = std::min(n, length);
      Level level;
      level.offset = offset;
      level.length = length;
      level.top = std::min(static_cast<std::size_t>(harmonics), (shorter + 1) / 2 - 1);
      level.nyquist = length == n && n % 2 == 0 && harmonics >= n / 2;
      computed_.push_back(level);
      rows_ += length;
    }
    offset += length;
    lastHarmonics = harmonics;
    lastLength = length;
  }
  if (levels > listed) {
    add_copy(offset, 8, levels - listed);
    offset += static_cast<std::size_t>(levels - listed) * 8;
  }
  total_ = offset;

  if (n <= kMatrixFrameSize) {
    // Sample t of a level of length L keeping bins 0..top of an n-sample
    // frame is (1/n) sum over j of x[j] (1 + 2 sum_k cos(2 pi k (t/L - j/n))
    // [+ (-1)^(t+j) for the Nyquist bin]); the weights in double precision.
    matrix_.resize(n * rows_);
    sums_.resize(rows_);
    std::size_t row = 0;
    for (const Level& level : computed_) {
      for (std::size_t t = 0; t < level.length; ++t, ++row) {
        for (std::size_t j = 0; j < n; ++j) {
          const double phase = static_cast<double>(t) / static_cast<double>(level.length) -
                               static_cast<double>(j) / static_cast<double>(n);
          double weight = 1.0;
          for (std::size_t k = 1; k <= level.top; ++k) {
            weight += 2.0 * std::cos(2.0 * std::numbers::pi * static_cast<double>(k) * phase);
          }
          if (level.nyquist) weight += (t + j) % 2 == 0 ? 1.0 : -1.0;
          matrix_[j * rows_ + row] = static_cast<float>(weight / static_cast<double>(n));
        }
      }
    }
    return;
  }
  source_.resize(n / 2 + 1);
  std::size_t widest = 0;
  for (const Level& level : computed_) widest = std::max(widest, level.length);
  bins_.resize(widest / 2 + 1);
}

void MipChainWriter::write_small(std::span<const float> frame, float* out) {
  float* __restrict sums = sums_.data();
  const std::size_t rows = rows_;
  std::fill_n(sums, rows, 0.0f);
  for (std::size_t j = 0; j < n_; ++j) {
    const float x = frame[j];
    const float* __restrict column = matrix_.data() + j * rows;
    for (std::size_t r = 0; r < rows; ++r) sums[r] += column[r] * x;
  }
  std::size_t row = 0;
  for (const Level& level : computed_) {
    std::copy_n(sums + row, level.length, out + level.offset);
    row += level.length;
  }
}

void MipChainWriter::write_transformed(std::span<const float> frame, float* out) {
  fft::forward_real_half(frame, source_);
  const float scale = 1.0f / static_cast<float>(n_);
  for (const Level& level : computed_) {
    const std::size_t half = level.length / 2;
    std::span<Complex> bins(bins_.data(), half + 1);
    std::copy_n(source_.begin(), level.top + 1, bins.begin());
    std::fill(bins.begin() + static_cast<std::ptrdiff_t>(level.top + 1), bins.end(), Complex(0.0f, 0.0f));
    if (level.nyquist) bins[half] = source_[half];
    float* __restrict samples = out + level.offset;
    fft::inverse_real_half(bins, std::span<float>(samples, level.length));
    for (std::size_t t = 0; t < level.length; ++t) samples[t] *= scale;
  }
}

void MipChainWriter::write(std::span<const float> frame, std::span<float> out) {
  if (frame.size() != n_ || out.size() != total_) std::abort();
  if (matrix_.empty()) {
    write_transformed(frame, out.data());
  } else {
    write_small(frame, out.data());
  }
  for (const Copies& run : copies_) {
    for (std::size_t c = 0; c < run.count; ++c) {
      float* at = out.data() + run.offset + c * run.length;
      std::copy_n(at - run.length, run.length, at);
    }
  }
}

Result<MipSet> mipmaps_checked(std::span<const float> frame, std::uint32_t levels) {
  const std::size_t n = frame.size();
  if (n == 0 || levels == 0) return MipSet{};
  const std::uint64_t total = mip_set_length(n, levels);
  if (total > kMaxMipSetSamples) return Error::invalid_argument("too many mip levels");
  MipChainWriter writer(n, levels);
  MipSet set(static_cast<std::size_t>(total));
  writer.write(frame, set);
  return set;
}

MipSet mipmaps(std::span<const float> frame, std::uint32_t levels) {
  auto result = mipmaps_checked(frame, levels);
  if (!result) return {};
  return std::move(result).value();
}

}  // namespace lumencore
