#pragma once
// Attribute transforms: sixteen ways to change one audible property of a
// single-cycle frame by a signed amount (-1..1), and the propagation of up to
// three of them across the columns, rows and layers of a grid.

#include <cstdint>
#include <span>
#include <vector>

#include "lumencore/op_result.hpp"
#include "lumencore/spectral.hpp"

namespace lumencore {

/// The attribute numbers; the page shows them with these meanings.
enum class Attribute : std::uint8_t {
  Brightness = 0,
  Filter = 1,
  OddEven = 2,
  Skew = 3,
  Fold = 4,
  Drive = 5,
  Sync = 6,
  Formant = 7,
  Crush = 8,
  Noise = 9,
  LowPass = 10,
  HighPass = 11,
  BandPass = 12,
  Dispersion = 13,
  AllPass = 14,
  Comb = 15,
};

inline constexpr std::uint32_t kAttributeCount = 16;

/// Longest frame the attributes take: Fold and Drive work at eight times its length.
inline constexpr std::size_t kMaxAttributeFrame = kMaxResultSamples / 8;

/// The frame changed by `attribute` at `amount` (clamped to -1..1; NaN counts
/// as 0). An amount of 0 or an empty frame gives an unchanged copy; so does a
/// spectral attribute on a frame shorter than 2 samples, which has no harmonics.
/// `noiseSeed` seeds the Noise attribute. The frame must not exceed kMaxAttributeFrame.
Frame transform_frame(std::span<const float> frame, Attribute attribute, float amount, std::uint32_t noiseSeed);

/// transform_frame with noise seed 0. Errors: "unknown attribute" (16 or more);
/// a frame longer than kMaxAttributeFrame.
OpResult<Frame> applyAttr(std::span<const float> frame, std::uint32_t attribute, float amount);

/// n noise values in -1..1 from a seeded xorshift generator (the Noise attribute's source).
std::vector<float> attribute_noise(std::size_t n, std::uint32_t seed);

}  // namespace lumencore
