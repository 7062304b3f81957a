#pragma once
// Frame interpolation and blending: linear or spectral morphs between two
// frames, the in-between frames of a gap, and weighted blends of several frames.
// Pure functions in single precision; results are new sequences.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lumencore/op_result.hpp"
#include "lumencore/spectral.hpp"

namespace lumencore {

/// One frame between a (t <= 0) and b (t >= 1). Linear: min(|a|, |b|) samples,
/// a[i] + t (b[i] - a[i]). Spectral: amplitudes interpolated, phases turned the
/// short way round, the signed mean interpolated; |a| samples. Frames shorter
/// than 2 samples have no harmonics and always morph linearly.
Frame morph_frames(std::span<const float> a, std::span<const float> b, float t, bool spectral);

/// morph_frames(a, b, p) for each position p, back to back. Frames of different
/// lengths fail with "frames must share a length".
OpResult<std::vector<float>> interpolateAt(std::span<const float> a, std::span<const float> b,
                                           std::span<const float> positions, bool spectral);

/// The `count` frames strictly between a and b at t = i / (count + 1), back to
/// back. Frames of different lengths fail with "frames must share a length".
OpResult<std::vector<float>> interpolateFrames(std::span<const float> a, std::span<const float> b, std::uint32_t count,
                                               bool spectral);

/// A weighted blend of the table's frames (one weight per frame): weights at or
/// below 1e-9 drop their frame; one kept frame is copied, two morph, three or
/// more are summed (linear) or blend magnitudes and harmonic vectors (spectral).
/// Errors: the table check; "need one weight per frame".
OpResult<Frame> blendFrames(std::span<const float> frames, std::size_t frameSize, std::span<const float> weights,
                            bool spectral);

}  // namespace lumencore
