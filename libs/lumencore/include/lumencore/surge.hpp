#pragma once
// Surge wavetable files (magic "vawt"): a 12-byte header, then frame count x
// frame size samples as 32-bit floats or signed 16-bit integers.

#include <cstdint>
#include <span>
#include <vector>

#include "lumencore/result.hpp"
#include "lumencore/table.hpp"

namespace lumencore {

/// Flag bits of the header's flags field (only the low byte is read).
inline constexpr std::uint16_t kSurgeFlagSample = 0x01;     ///< a single sample, not a wavetable
inline constexpr std::uint16_t kSurgeFlagInt16 = 0x04;      ///< samples are signed 16-bit integers
inline constexpr std::uint16_t kSurgeFlagFullRange = 0x08;  ///< with kSurgeFlagInt16: divide by 32768, else 16384

/// Reads a Surge .wt file. Errors: InvalidFormat "not a Surge .wt file",
/// Unsupported "Surge .wt sample (not a wavetable)", InvalidFormat "Surge .wt
/// data is truncated", and the `table_from_samples` errors (frame size 0).
/// Bytes after the samples are ignored. Never allocates more than the input holds.
Result<Table> read_surge_wt(std::span<const std::uint8_t> bytes);

/// Writes a Surge .wt file: floats as stored, or (int16) clamped 16-bit integers
/// with flags 0x0C. Errors: the `table_from_samples` errors, InvalidArgument
/// "Surge .wt holds at most 65535 frames". Output: 12 + count x 2 or x 4 bytes.
Result<std::vector<std::uint8_t>> encodeSurge(std::span<const float> samples, std::uint32_t frameSize, bool int16);

}  // namespace lumencore
