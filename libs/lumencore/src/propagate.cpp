/*
 * Builds a grid of cols × rows × layers cells from one seed frame. Each layer applies the z axis's
 * attribute transform to the seed, each row applies y to its layer, and each cell applies x to its
 * row. Cells are appended with the column varying fastest, then the row, then the layer. Sizes are
 * checked before any cell is built.
 */
#include "lumencore/propagate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "frame_math.hpp"
#include "lumencore/attributes.hpp"

namespace lumencore {
namespace {

// The amount at position j of an axis with `count` cells.
float axis_amount(float range, std::uint32_t j, std::uint32_t count, bool centered) {
  // A single cell gets amount 0, which also avoids dividing by count - 1 = 0.
  if (count == 1) return 0.0f;
  const float t = static_cast<float>(j) / static_cast<float>(count - 1);
  // Centred positions span [-range, range]; for example, count 3 and range 2 give -2, 0, 2.
  // Otherwise positions span [0, range].
  return centered ? range * (2.0f * t - 1.0f) : range * t;
}

Frame apply_axis(std::span<const float> frame, PropagateAxis axis, float amount, std::uint32_t noiseSeed) {
  // An attribute outside the enumeration leaves the frame unchanged (a copy).
  if (axis.attribute < 0 || axis.attribute >= static_cast<std::int32_t>(kAttributeCount)) {
    return Frame(frame.begin(), frame.end());
  }
  return transform_frame(frame, static_cast<Attribute>(axis.attribute), amount, noiseSeed);
}

// Mean removed, then scaled to a peak of 1; a (nearly) silent cell becomes zeros.
void normalize_cell(Frame& frame) {
  const float mean = detail::frame_mean(frame);
  for (float& v : frame) v -= mean;
  const float peak = detail::peak_abs(frame);
  // A cell whose peak after mean removal is at most 0.001 becomes all zeros.
  if (peak > 0.001f) {
    for (float& v : frame) v /= peak;
  } else {
    std::fill(frame.begin(), frame.end(), 0.0f);
  }
}

}  // namespace

OpResult<std::vector<float>> propagate(std::span<const float> seed, std::uint32_t cols, std::uint32_t rows,
                                       std::uint32_t layers, PropagateAxis x, PropagateAxis y, PropagateAxis z,
                                       bool centered, bool normalize, std::uint32_t noiseSeed) {
  if (seed.empty() || cols == 0 || rows == 0 || layers == 0) {
    return PlainError{"seed, columns, rows and layers must be non-empty"};
  }
  if (seed.size() > kMaxAttributeFrame) {
    return Error::invalid_argument("frame of " + std::to_string(seed.size()) + " samples is too long");
  }
  const std::uint64_t plane = std::uint64_t{cols} * rows;
  const std::uint64_t cells = plane > UINT64_MAX / layers ? UINT64_MAX : plane * layers;
  auto total = checked_result_size(cells, seed.size());
  if (!total) return total.error();

  std::vector<float> out;
  out.reserve(*total);
  for (std::uint32_t l = 0; l < layers; ++l) {
    // Each layer and row frame is computed once and reused by all of its cells. The same noiseSeed
    // is passed to every axis and cell.
    const Frame layer = apply_axis(seed, z, axis_amount(z.range, l, layers, centered), noiseSeed);
    for (std::uint32_t r = 0; r < rows; ++r) {
      const Frame row = apply_axis(layer, y, axis_amount(y.range, r, rows, centered), noiseSeed);
      for (std::uint32_t c = 0; c < cols; ++c) {
        Frame cell = apply_axis(row, x, axis_amount(x.range, c, cols, centered), noiseSeed);
        if (normalize) normalize_cell(cell);
        out.insert(out.end(), cell.begin(), cell.end());
      }
    }
  }
  return out;
}

}  // namespace lumencore
