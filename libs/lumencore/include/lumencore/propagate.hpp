#pragma once
// Building a whole table from one seed frame by sweeping attributes along the
// grid: z over the layers, y over the rows, x over the columns.

#include <cstdint>
#include <span>
#include <vector>

#include "lumencore/op_result.hpp"

namespace lumencore {

/// One axis of a propagation: an attribute number (anything outside 0..15,
/// e.g. -1, applies nothing) and the amount reached at the axis' end.
struct PropagateAxis {
  std::int32_t attribute = -1;
  float range = 0.0f;
};

/// cols x rows x layers frames of the seed's length, frame (c, r, l) at index
/// (l x rows + r) x cols + c. Each cell is the seed transformed by the z, then
/// the y, then the x attribute at amounts that run from 0 to the range
/// (or -range to +range when centered) along each axis; with normalize each
/// cell loses its mean and is scaled to a peak of 1 (silent cells become zeros).
/// Errors: "seed, columns, rows and layers must be non-empty"; a result or
/// seed too large to build.
OpResult<std::vector<float>> propagate(std::span<const float> seed, std::uint32_t cols, std::uint32_t rows,
                                       std::uint32_t layers, PropagateAxis x, PropagateAxis y, PropagateAxis z,
                                       bool centered, bool normalize, std::uint32_t noiseSeed);

}  // namespace lumencore
