// The wavetable every instance starts with: five additive frames.
#pragma once

#include <span>

#include "lumensynth/mip_table.hpp"
#include "lumentide/table_data.hpp"

namespace lumentide {

inline constexpr std::size_t BUILTIN_FRAME_SIZE = 2048;
inline constexpr std::size_t BUILTIN_FRAME_COUNT = 5;
inline constexpr const char* BUILTIN_TABLE_NAME = "Built-in";

// "Built-in": sine, triangle, sawtooth, square and a 25 % pulse, 2048 samples
// each, one row and one layer, every frame scaled to a peak of exactly 1.
// Copied for each caller from samples compiled into the library, so creating
// an instance computes nothing.
TableData builtin_table_data();

// The prepared form of the built-in table, assembled once per process from
// mip levels compiled into the library and shared (it is immutable) by every
// instance that starts from it.
lumensynth::MipTablePtr builtin_mip_table();

// The synthesis that made those samples: 3071 harmonic sweeps of 2048 single-
// precision sines. The build runs it; tests compare its result with the
// compiled-in samples bit for bit.
TableData synthesize_builtin_table();

// The compiled-in form: the samples, and each frame's mip levels back to back
// with the level layout that prepared them.
struct BuiltinTableImage {
  std::span<const float> samples;
  std::span<const std::size_t> level_lengths;
  std::span<const std::size_t> level_offsets;
  std::span<const float> frame_levels;  // BUILTIN_FRAME_COUNT chains of equal length
};
const BuiltinTableImage& builtin_table_image();

}  // namespace lumentide
