#pragma once
// Per-format WAV sample decoders and the mono mix (library-internal).

#include <cstdint>

#include "byte_io.hpp"

namespace lumencore::wav {

/// 8-bit unsigned: (byte - 128) x 2^-7.
inline float decode_u8_sample(const std::uint8_t* p) noexcept {
  return static_cast<float>(static_cast<int>(p[0]) - 128) * 0x1p-7f;
}
/// 16-bit signed x 2^-15.
inline float decode_i16_sample(const std::uint8_t* p) noexcept { return static_cast<float>(bytes::i16(p)) * 0x1p-15f; }
/// 24-bit: the three bytes in the upper 24 bits of a signed 32-bit value, x 2^-31.
inline float decode_i24_sample(const std::uint8_t* p) noexcept {
  const std::uint32_t bits = (static_cast<std::uint32_t>(p[0]) << 8) | (static_cast<std::uint32_t>(p[1]) << 16) |
                             (static_cast<std::uint32_t>(p[2]) << 24);
  return static_cast<float>(static_cast<std::int32_t>(bits)) * 0x1p-31f;
}
/// 32-bit signed x 2^-31.
inline float decode_i32_sample(const std::uint8_t* p) noexcept { return static_cast<float>(bytes::i32(p)) * 0x1p-31f; }
/// 32-bit float as stored.
inline float decode_f32_sample(const std::uint8_t* p) noexcept { return bytes::f32(p); }
/// 64-bit float rounded to single precision.
inline float decode_f64_sample(const std::uint8_t* p) noexcept { return static_cast<float>(bytes::f64(p)); }

using SampleDecoder = float (*)(const std::uint8_t*) noexcept;

/// One sample frame of `channels` interleaved values, `slot` bytes apart,
/// mixed to mono: the sum in channel order from -0, times the single-precision
/// 1 / channels.
inline float mix_to_mono(const std::uint8_t* frame, std::uint32_t channels, std::uint32_t slot, SampleDecoder decode,
                         float reciprocal) noexcept {
  float sum = -0.0f;
  for (std::uint32_t c = 0; c < channels; ++c) sum += decode(frame + static_cast<std::size_t>(c) * slot);
  return sum * reciprocal;
}

}  // namespace lumencore::wav
