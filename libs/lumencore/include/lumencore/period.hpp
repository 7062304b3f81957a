#pragma once
// Period estimate of a pitched sound: a cumulative-mean-normalised difference
// over a window centred in the audio, refined by a parabola through the minimum.

#include <cstdint>
#include <optional>
#include <span>

namespace lumencore {

/// The period in samples (a fraction) of the audio's pitch between minHz and
/// maxHz, or nothing when the audio is too short or no lag is periodic enough.
/// Never fails. Cost: O(W x maxLag) with maxLag = ceil(sampleRate / minHz) and
/// W = max(2048, 3 maxLag).
std::optional<float> detectPeriod(std::span<const float> audio, std::uint32_t sampleRate, float minHz, float maxHz);

}  // namespace lumencore
