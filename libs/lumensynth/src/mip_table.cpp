// Building prepared wavetables and choosing their mip level.

#include "lumensynth/mip_table.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "lumencore/mip_chain.hpp"
#include "lumencore/spectral.hpp"
#include "lumensynth/numeric.hpp"

namespace lumensynth {
namespace {

// Gives no value when a × b wraps around size_t. Layout uses it so that neither the rows × layers
// grid nor chain × frames can silently overflow.
std::optional<std::size_t> checked_product(std::size_t a, std::size_t b) {
  std::size_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

// The table's layout without its blocks: levels, grid and block size. Null
// when the samples don't make a table of that frame size and grid.
std::shared_ptr<MipTable> layout(std::size_t sampleCount, std::size_t frameSize, std::size_t rows, std::size_t layers) {
  // Rejects any input that doesn't divide into whole frames. For example, 10 samples with
  // frameSize 4 leave 2 over, so the result is null.
  if (frameSize < 2 || sampleCount == 0 || sampleCount % frameSize != 0) return nullptr;
  const std::size_t r = std::max<std::size_t>(rows, 1);
  const std::size_t l = std::max<std::size_t>(layers, 1);
  const auto cells = checked_product(r, l);
  const std::size_t frames = sampleCount / frameSize;
  // The frames must fill whole columns. With rows 2 and layers 3 there are 6 cells, so 12 frames
  // make 2 columns and 10 frames give null.
  if (!cells || frames % *cells != 0) return nullptr;

  auto t = std::make_shared<MipTable>();
  t->n = frameSize;
  t->levels = mip_level_count(frameSize);
  t->cols = frames / *cells;
  t->rows = r;
  t->layers = l;
  t->frames = frames;
  const std::uint64_t chain = lumencore::mip_set_length(frameSize, static_cast<std::uint32_t>(t->levels));
  // A chain beyond the library's limit is none, as for mipmaps.
  if (chain > lumencore::kMaxMipSetSamples) return nullptr;
  t->chain = static_cast<std::size_t>(chain);
  // Only the overflow test matters here. Later code indexes the source by first × chain, so that
  // product must fit in size_t.
  if (!checked_product(t->chain, frames)) return nullptr;
  // Offsets are running sums of the lengths. Level lengths of 4, 2 and 1 would give offsets 0, 4
  // and 6.
  for (std::size_t k = 0, offset = 0; k < t->levels; ++k) {
    const std::uint64_t len = lumencore::mip_length64(frameSize, static_cast<std::uint32_t>(k));
    t->offsets.push_back(offset);
    t->lengths.push_back(static_cast<std::size_t>(len));
    offset += static_cast<std::size_t>(len);
  }
  // Counts how many whole chains fit in kBlockBytes, with at least 1, then rounds down to a power
  // of two. A 3000-float chain is 12000 bytes, so 5 fit; bit_width(5) is 3, giving shift 2 and 4
  // frames per block. A chain larger than 64 KiB gets one frame per block.
  const std::size_t perBlock = std::max<std::size_t>(1, MipTable::kBlockBytes / (t->chain * sizeof(float)));
  t->block_shift = static_cast<std::size_t>(std::bit_width(perBlock) - 1);  // the power of two at or below
  // The block count is frames / 2^shift rounded up. Frames is at least 1 here, because the sample
  // count was non-zero and divided evenly.
  t->blocks.reserve(((frames - 1) >> t->block_shift) + 1);
  return t;
}

// Room for block b of a table being built (its frames' chains, uninitialised).
std::shared_ptr<float[]> new_block(const MipTable& t, std::size_t b) {
  const std::size_t first = b << t.block_shift;
  // Only the last block can be short. With 10 frames and shift 2, block 2 starts at frame 8 and
  // holds 2 frames.
  const std::size_t count = std::min(t.frames - first, std::size_t{1} << t.block_shift);
  // The samples are left uninitialised, so every caller must fill all count × chain of them before
  // the block is published.
  return std::make_shared_for_overwrite<float[]>(count * t.chain);
}

// Non-finite samples (NaN, infinities) become 0; the bit test keeps the loop
// a plain vector loop.
void zero_non_finite(float* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, samples + i, sizeof bits);
    // An exponent of all ones marks an infinity or a NaN.
    if ((bits & 0x7F800000u) == 0x7F800000u) samples[i] = 0.0f;
  }
}

}  // namespace

// Block sizes come from frame counts, not from ownership, so a block shared between tables is
// counted in each of them.
std::size_t MipTable::bytes() const {
  std::size_t total = sizeof(MipTable) + (lengths.capacity() + offsets.capacity()) * sizeof(std::size_t) +
                      blocks.capacity() * sizeof(FrameBlock);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const std::size_t first = b << block_shift;
    total += std::min(frames - first, std::size_t{1} << block_shift) * chain * sizeof(float);
  }
  return total;
}

std::size_t mip_level_count(std::size_t n) {
  const std::size_t half = std::max<std::size_t>(n / 2, 1);
  // For n = 2048, half is 1024 and log2 is 10, giving 11 levels. For n = 2 or 3, half is 1, giving
  // 1 level.
  return static_cast<std::size_t>(std::floor(std::log2(static_cast<float>(half)))) + 1;
}

MipTablePtr mip_table_from_samples(std::span<const float> samples, std::size_t frameSize, std::size_t rows,
                                   std::size_t layers) {
  auto t = layout(samples.size(), frameSize, rows, layers);
  if (!t) return nullptr;
  lumencore::MipChainWriter writer(frameSize, static_cast<std::uint32_t>(t->levels));
  // Exactly one block is pushed per pass, so blocks.size() always equals first >> block_shift, the
  // index of the block being filled.
  for (std::size_t first = 0; first < t->frames; first += std::size_t{1} << t->block_shift) {
    auto block = new_block(*t, t->blocks.size());
    const std::size_t count = std::min(t->frames - first, std::size_t{1} << t->block_shift);
    for (std::size_t f = 0; f < count; ++f) {
      writer.write(samples.subspan((first + f) * frameSize, frameSize), {block.get() + f * t->chain, t->chain});
    }
    // This runs after the writer, so it cleans the computed levels as well as the copied source
    // samples.
    zero_non_finite(block.get(), count * t->chain);
    t->blocks.push_back(std::move(block));
  }
  return t;
}

MipTablePtr build_mip_table(const std::vector<std::vector<float>>& frames, std::size_t rows, std::size_t layers) {
  // The first frame's size sets n, and any frame of a different size makes the result null. The
  // frames are joined into one buffer before building.
  if (frames.empty() || frames[0].size() < 2) return nullptr;
  const std::size_t n = frames[0].size();
  std::vector<float> samples;
  for (const auto& f : frames) {
    if (f.size() != n) return nullptr;
    samples.insert(samples.end(), f.begin(), f.end());
  }
  return mip_table_from_samples(samples, n, rows, layers);
}

MipTablePtr mip_table_from_chains(std::span<const float> chains, std::size_t frameSize, std::size_t rows,
                                  std::size_t layers) {
  const std::uint64_t chain =
      lumencore::mip_set_length(frameSize, static_cast<std::uint32_t>(mip_level_count(frameSize)));
  // The chain length is computed with the same level count that layout uses. The chain == 0 test
  // keeps the modulo from dividing by zero.
  if (frameSize < 2 || chain == 0 || chains.size() % chain != 0) return nullptr;
  const auto samples = checked_product(chains.size() / static_cast<std::size_t>(chain), frameSize);
  if (!samples) return nullptr;
  auto t = layout(*samples, frameSize, rows, layers);
  if (!t) return nullptr;
  for (std::size_t first = 0; first < t->frames; first += std::size_t{1} << t->block_shift) {
    auto block = new_block(*t, t->blocks.size());
    const std::size_t count = std::min(t->frames - first, std::size_t{1} << t->block_shift);
    // Chains are copied unchanged; the header puts the replacement of non-finite samples on the
    // caller.
    std::copy_n(chains.begin() + static_cast<std::ptrdiff_t>(first * t->chain), count * t->chain, block.get());
    t->blocks.push_back(std::move(block));
  }
  return t;
}

MipTablePtr with_frame_replaced(const MipTable& table, std::size_t index, std::span<const float> samples) {
  if (index >= table.frames || samples.size() != table.n) return nullptr;
  auto t = std::make_shared<MipTable>(table);  // copies the block references, not the samples
  const std::size_t b = index >> table.block_shift;
  const std::size_t first = b << table.block_shift;
  const std::size_t count = std::min(table.frames - first, std::size_t{1} << table.block_shift);
  auto block = new_block(table, b);
  // The whole block is copied because its other frames must stay as they were; the new table
  // shares every other block.
  std::copy_n(table.blocks[b].get(), count * table.chain, block.get());
  float* chain = block.get() + (index - first) * table.chain;
  lumencore::MipChainWriter writer(table.n, static_cast<std::uint32_t>(table.levels));
  writer.write(samples, {chain, table.chain});
  // Only the rewritten chain needs zeroing, since the rest of the block came from an already-built
  // table.
  zero_non_finite(chain, table.chain);
  t->blocks[b] = std::move(block);
  return t;
}

std::size_t mip_level_for(const MipTable& table, float f, float sampleRate) {
  if (table.levels == 0) return 0;
  const float half = static_cast<float>(table.n) * 0.5f;
  // The ratio is samples per half-cycle of the target over the Nyquist limit. For n 2048, 48 kHz
  // and 440 Hz: 1024 / 54.5 ≈ 18.8, log2 ≈ 4.23, ceil gives 5. An f of 0 yields −infinity and a
  // negative f yields NaN; both become 0.
  const float level = std::ceil(std::log2(half / (sampleRate / 2.0f / f)));
  // Levels past the range are clamped to levels − 1.
  return saturate_index(level, table.levels - 1);
}

}  // namespace lumensynth
