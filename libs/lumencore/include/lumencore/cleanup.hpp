#pragma once
// Clean-up passes over a whole table: rotate each frame to its rising zero
// crossing, normalise the peak, remove the mean. Each checks the table first
// (frame size > 0 and dividing the sample count) and returns new samples.

#include <cstddef>
#include <span>
#include <vector>

#include "lumencore/result.hpp"

namespace lumencore {

/// Rotates each frame left so that the rising crossing nearest its start
/// (cyclically; the lower index on a tie) becomes sample 0.
Result<std::vector<float>> alignZeroCrossings(std::span<const float> samples, std::size_t frameSize);

/// Scales the table (or, with perFrame, each frame) so that its largest absolute
/// value becomes `peak`; ranges whose peak is not above 1e-9 stay as they are.
Result<std::vector<float>> normalize(std::span<const float> samples, std::size_t frameSize, bool perFrame, float peak);

/// Subtracts each frame's mean from its samples.
Result<std::vector<float>> removeDc(std::span<const float> samples, std::size_t frameSize);

}  // namespace lumencore
