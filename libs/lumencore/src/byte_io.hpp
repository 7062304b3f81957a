/*
 * Reads little-endian integers and floats from raw byte pointers and appends them to byte vectors,
 * low byte first. Floats pass as their bit patterns through memcpy, so no value conversion
 * happens. Readers check no bounds: the caller must have 2, 4 or 8 readable bytes at p.
 */
#pragma once
// Little-endian reading and writing over byte buffers (library-internal).

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace lumencore::bytes {

// Bytes 0x34, 0x12 give 0x1234.
inline std::uint16_t u16(const std::uint8_t* p) noexcept { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t u32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t i32(const std::uint8_t* p) noexcept { return static_cast<std::int32_t>(u32(p)); }
// Bytes 0xFF, 0xFF read as 65535, then convert to -1.
inline std::int16_t i16(const std::uint8_t* p) noexcept { return static_cast<std::int16_t>(u16(p)); }
inline float f32(const std::uint8_t* p) noexcept {
  const std::uint32_t bits = u32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
inline double f64(const std::uint8_t* p) noexcept {
  // The first four bytes are the low half.
  const std::uint64_t bits = static_cast<std::uint64_t>(u32(p)) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // 0x11223344 appends 0x44, 0x33, 0x22, 0x11.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
inline void put_f32(std::vector<std::uint8_t>& out, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  put_u32(out, bits);
}
// Writes only the four characters, not the terminator; has_tag compares the same four.
inline void put_tag(std::vector<std::uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }
inline bool has_tag(const std::uint8_t* p, const char (&tag)[5]) noexcept { return std::memcmp(p, tag, 4) == 0; }

}  // namespace lumencore::bytes
