#pragma once
// The prepared, playable form of a wavetable: every frame as a chain of
// band-limited mip levels, laid out in a grid of columns, rows and layers.
// Immutable once built and shared by reference count between the thread that
// builds it and the audio thread, which only reads it.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace lumensynth {

// The level chains of consecutive frames back to back, shared between tables.
using FrameBlock = std::shared_ptr<const float[]>;

// Frames' chains are kept in blocks of 2^block_shift frames (the last block
// may hold fewer), each about kBlockBytes at most: memory stays a fixed
// multiple of the chains' own size whatever the frame size, and a one-frame
// edit copies one block while the new table shares all the others.
struct MipTable {
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

  std::vector<std::size_t> lengths;  // samples in level k
  std::vector<std::size_t> offsets;  // start of level k inside a frame's chain
  std::size_t n = 0;                 // source frame size (at least 2)
  std::size_t levels = 0;
  std::size_t cols = 0;
  std::size_t rows = 1;
  std::size_t layers = 1;
  std::size_t chain = 0;        // samples of one frame's chain: sum(lengths)
  std::size_t frames = 0;       // cols x rows x layers
  std::size_t block_shift = 0;  // frames per block = 2^block_shift
  std::vector<FrameBlock> blocks;

  std::size_t frame_count() const { return frames; }
  // Frame number of column x, row y, layer z.
  std::size_t frame_index(std::size_t x, std::size_t y, std::size_t z) const { return (z * rows + y) * cols + x; }
  // The first sample of frame i's chain (level 0 first). Real-time safe.
  const float* frame(std::size_t i) const {
    const std::size_t within = i & ((std::size_t{1} << block_shift) - 1);
    return blocks[i >> block_shift].get() + within * chain;
  }
  // Frame i's chain. Real-time safe.
  std::span<const float> frame_levels(std::size_t i) const { return {frame(i), chain}; }
  // Heap bytes this table refers to (its blocks, shared or not, and its lists).
  std::size_t bytes() const;
};

using MipTablePtr = std::shared_ptr<const MipTable>;

// Number of mip levels for frame size n: floor(log2(max(floor(n/2), 1))) + 1.
std::size_t mip_level_count(std::size_t n);

// All functions below allocate; they never run on the audio thread. A null
// result means "none": the input does not make a table. Running out of memory
// throws std::bad_alloc.

// Frames of equal length (at least 2 samples); rows and layers of 0 count as 1.
MipTablePtr build_mip_table(const std::vector<std::vector<float>>& frames, std::size_t rows, std::size_t layers);

// All frames back to back; every frame's chain is written straight into the
// table's blocks.
MipTablePtr mip_table_from_samples(std::span<const float> samples, std::size_t frameSize, std::size_t rows,
                                   std::size_t layers);

// A table of frames of `frameSize` samples from their chains, already computed
// (with non-finite samples replaced by 0), back to back.
MipTablePtr mip_table_from_chains(std::span<const float> chains, std::size_t frameSize, std::size_t rows,
                                  std::size_t layers);

// A new table that shares every block of `table` except the one holding frame
// `index`, which is copied with that frame's chain rebuilt from `samples`.
MipTablePtr with_frame_replaced(const MipTable& table, std::size_t index, std::span<const float> samples);

// The smallest level whose highest harmonic stays below half the sample rate
// for frequency f; NaN counts as level 0, anything above the range as the last.
// Real-time safe.
std::size_t mip_level_for(const MipTable& table, float f, float sampleRate);

}  // namespace lumensynth
