// Building prepared wavetables and choosing their mip level.

#include "lumensynth/mip_table.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "lumencore/spectral.hpp"
#include "lumensynth/numeric.hpp"

namespace lumensynth {

std::size_t mip_level_count(std::size_t n) {
  const std::size_t half = std::max<std::size_t>(n / 2, 1);
  return static_cast<std::size_t>(std::floor(std::log2(static_cast<float>(half)))) + 1;
}

FrameLevels make_frame(std::span<const float> samples, std::size_t levels) {
  if (levels > 64) return nullptr;
  const std::uint64_t expected = lumencore::mip_set_length(samples.size(), static_cast<std::uint32_t>(levels));
  auto set = lumencore::mipmaps(samples, static_cast<std::uint32_t>(levels));
  // mipmaps refuses (returns nothing) for chains beyond its size limit.
  if (set.size() != expected) return nullptr;
  for (float& s : set) {
    if (!std::isfinite(s)) s = 0.0f;
  }
  return std::make_shared<const std::vector<float>>(std::move(set));
}

MipTablePtr build_mip_table(const std::vector<std::vector<float>>& frames, std::size_t rows,
                            std::size_t layers) {
  if (frames.empty() || frames[0].size() < 2) return nullptr;
  const std::size_t n = frames[0].size();
  for (const auto& f : frames) {
    if (f.size() != n) return nullptr;
  }
  const std::size_t r = std::max<std::size_t>(rows, 1);
  const std::size_t l = std::max<std::size_t>(layers, 1);
  std::size_t cells = 0;
  if (__builtin_mul_overflow(r, l, &cells)) return nullptr;
  if (frames.size() % cells != 0) return nullptr;

  auto t = std::make_shared<MipTable>();
  t->n = n;
  t->levels = mip_level_count(n);
  t->cols = frames.size() / cells;
  t->rows = r;
  t->layers = l;
  std::size_t offset = 0;
  for (std::size_t k = 0; k < t->levels; ++k) {
    const std::uint64_t len = lumencore::mip_length64(n, static_cast<std::uint32_t>(k));
    t->offsets.push_back(offset);
    t->lengths.push_back(static_cast<std::size_t>(len));
    offset += static_cast<std::size_t>(len);
  }
  t->frames.reserve(frames.size());
  for (const auto& f : frames) {
    auto levels = make_frame(f, t->levels);
    if (!levels) return nullptr;
    t->frames.push_back(std::move(levels));
  }
  return t;
}

MipTablePtr mip_table_from_samples(std::span<const float> samples, std::size_t frameSize,
                                   std::size_t rows, std::size_t layers) {
  if (frameSize == 0 || samples.size() % frameSize != 0) return nullptr;
  std::vector<std::vector<float>> frames;
  frames.reserve(samples.size() / frameSize);
  for (std::size_t at = 0; at < samples.size(); at += frameSize) {
    frames.emplace_back(samples.begin() + static_cast<std::ptrdiff_t>(at),
                        samples.begin() + static_cast<std::ptrdiff_t>(at + frameSize));
  }
  return build_mip_table(frames, rows, layers);
}

MipTablePtr with_frame_replaced(const MipTable& table, std::size_t index, std::span<const float> samples) {
  if (index >= table.frames.size() || samples.size() != table.n) return nullptr;
  auto levels = make_frame(samples, table.levels);
  if (!levels) return nullptr;
  auto t = std::make_shared<MipTable>(table);  // copies the references, not the samples
  t->frames[index] = std::move(levels);
  return t;
}

std::size_t mip_level_for(const MipTable& table, float f, float sampleRate) {
  if (table.levels == 0) return 0;
  const float half = static_cast<float>(table.n) * 0.5f;
  const float level = std::ceil(std::log2(half / (sampleRate / 2.0f / f)));
  return saturate_index(level, table.levels - 1);
}

}  // namespace lumensynth
