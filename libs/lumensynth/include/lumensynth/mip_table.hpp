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

// One frame's levels back to back, level 0 first. Shared between tables.
using FrameLevels = std::shared_ptr<const std::vector<float>>;

struct MipTable {
  std::vector<std::size_t> lengths;  // samples in level k
  std::vector<std::size_t> offsets;  // start of level k inside a frame's array
  std::vector<FrameLevels> frames;   // cols x rows x layers arrays, each of sum(lengths) samples
  std::size_t n = 0;                 // source frame size (at least 2)
  std::size_t levels = 0;
  std::size_t cols = 0;
  std::size_t rows = 1;
  std::size_t layers = 1;

  std::size_t frame_count() const { return frames.size(); }
  // Frame number of column x, row y, layer z.
  std::size_t frame_index(std::size_t x, std::size_t y, std::size_t z) const {
    return (z * rows + y) * cols + x;
  }
};

using MipTablePtr = std::shared_ptr<const MipTable>;

// Number of mip levels for frame size n: floor(log2(max(floor(n/2), 1))) + 1.
std::size_t mip_level_count(std::size_t n);

// All functions below allocate; they never run on the audio thread. A null
// result means "none": the input does not make a table.

// Frames of equal length (at least 2 samples); rows and layers of 0 count as 1.
MipTablePtr build_mip_table(const std::vector<std::vector<float>>& frames, std::size_t rows,
                            std::size_t layers);

// All frames back to back.
MipTablePtr mip_table_from_samples(std::span<const float> samples, std::size_t frameSize,
                                   std::size_t rows, std::size_t layers);

// A new table that shares every frame array of `table` except frame `index`.
MipTablePtr with_frame_replaced(const MipTable& table, std::size_t index, std::span<const float> samples);

// One frame's level chain with non-finite samples replaced by 0. Null when the
// chain cannot be built at that size.
FrameLevels make_frame(std::span<const float> samples, std::size_t levels);

// The smallest level whose highest harmonic stays below half the sample rate
// for frequency f; NaN counts as level 0, anything above the range as the last.
// Real-time safe.
std::size_t mip_level_for(const MipTable& table, float f, float sampleRate);

}  // namespace lumensynth
