// The wavetable every instance starts with: five additive frames.
#pragma once

#include "lumensynth/mip_table.hpp"
#include "lumentide/table_data.hpp"

namespace lumentide {

inline constexpr std::size_t BUILTIN_FRAME_SIZE = 2048;
inline constexpr std::size_t BUILTIN_FRAME_COUNT = 5;

// "Built-in": sine, triangle, sawtooth, square and a 25 % pulse, 2048 samples
// each, one row and one layer, every frame scaled to a peak of exactly 1.
// The samples are computed once per process (on first use, thread-safe) and
// copied for each caller.
TableData builtin_table_data();

// The prepared form of the built-in table, built once per process and shared
// (it is immutable) by every instance that starts from it.
lumensynth::MipTablePtr builtin_mip_table();

}  // namespace lumentide
