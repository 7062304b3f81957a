/*
 * Writers append values least significant byte first, and the readers rebuild them the same way,
 * so a value put at offset k reads back at offset k. Floats travel as their raw bit patterns
 * through memcpy. The RIFF helpers lay out the chunk framing used by the WAV tests.
 */
#pragma once
// Little helpers for building byte fixtures in the library's tests.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace lumencore::testing {

using ByteVec = std::vector<std::uint8_t>;

// Copies the characters with no terminator, so "vawt" adds exactly four bytes.
inline void put(ByteVec& out, std::string_view text) {
  for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
}
inline void put_u16(ByteVec& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_u32(ByteVec& out, std::uint32_t v) {
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}
inline void put_f32(ByteVec& out, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  put_u32(out, bits);
}
// Writes the low 32 bits first, then the high 32, giving eight little-endian bytes.
inline void put_f64(ByteVec& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  put_u32(out, static_cast<std::uint32_t>(bits));
  put_u32(out, static_cast<std::uint32_t>(bits >> 32));
}
// Callers must keep at + 3 inside the vector, because operator[] performs no bounds check.
inline std::uint32_t u32_at(const ByteVec& in, std::size_t at) {
  return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8) |
         (static_cast<std::uint32_t>(in[at + 2]) << 16) | (static_cast<std::uint32_t>(in[at + 3]) << 24);
}
inline std::uint16_t u16_at(const ByteVec& in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}
inline float f32_at(const ByteVec& in, std::size_t at) {
  const std::uint32_t bits = u32_at(in, at);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

/// A chunk: id, declared size, body, and a pad byte after an odd body.
inline void put_chunk(ByteVec& out, std::string_view id, const ByteVec& body) {
  put(out, id);
  put_u32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  // The declared size stays the unpadded length. The pad byte only keeps the next chunk at an even
  // offset.
  if (body.size() & 1) out.push_back(0);
}

/// A "fmt " body: tag, channels, rate, byte rate, block align, bits.
inline ByteVec fmt_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  ByteVec body;
  put_u16(body, tag);
  put_u16(body, channels);
  put_u32(body, rate);
  // The byte rate is rate x channels x bytes per sample: mono 16-bit at 44100 gives 88200. bits /
  // 8 truncates, so 12 bits counts as 1 byte. Block align lands at body bytes 12 and 13.
  put_u32(body, rate * channels * (bits / 8u));
  put_u16(body, static_cast<std::uint16_t>(channels * (bits / 8u)));
  put_u16(body, bits);
  return body;
}

/// "RIFF", a length, "WAVE", then the given chunk bytes.
inline ByteVec riff(const ByteVec& chunks) {
  ByteVec out;
  put(out, "RIFF");
  // The RIFF length covers "WAVE" and the chunks, not the 8-byte RIFF header, so riff({}) is 12
  // bytes with a length of 4.
  put_u32(out, static_cast<std::uint32_t>(chunks.size() + 4));
  put(out, "WAVE");
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

}  // namespace lumencore::testing
