#pragma once
// Turning recorded audio (mono floats) into wavetable frames: fixed-size
// slicing, evenly spaced single cycles resampled to a frame size, and frames
// rebuilt from harmonic snapshots of the spectrum. Results are frames back to back.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lumencore/result.hpp"

namespace lumencore {

/// The whole frames at the start of the audio (a partial last frame is dropped).
/// Errors: "frame size must be > 0"; "audio is shorter than one {}-sample frame".
Result<std::vector<float>> sliceFixed(std::span<const float> audio, std::size_t frameSize);

/// `count` cycles of `period` samples, their starts spread evenly over the
/// audio (optionally moved to the nearest rising zero crossing), each read with
/// Catmull-Rom interpolation into `frameSize` samples.
/// Errors: "period, frame count and frame size must be positive";
/// "audio is shorter than one cycle"; a result too large to build.
Result<std::vector<float>> extractCycles(std::span<const float> audio, float period, std::uint32_t count,
                                         std::uint32_t frameSize, bool snap);

/// `count` frames rebuilt (as sines) from the magnitudes of a Hann-windowed
/// transform at the multiples of `pitch`, the windows spread evenly over the
/// audio. The window length is `window` rounded up to a power of two; the
/// amplitudes are raw transform magnitudes, not rescaled.
/// Errors: "frame count, frame size, pitch and window must be positive";
/// "audio is shorter than the {}-sample window"; a result too large to build.
Result<std::vector<float>> spectralSnapshots(std::span<const float> audio, std::uint32_t sampleRate,
                                             std::uint32_t count, std::uint32_t frameSize, float pitch,
                                             std::uint32_t window, std::uint32_t maxHarmonic);

}  // namespace lumencore
