#pragma once
// Standard base64 (A-Z, a-z, 0-9, "+", "/", "=" padding, no line breaks), the
// form every JSON text of the plug-in uses for sample data and file bytes.
// The decoder accepts only canonical text: length a multiple of four, padding
// exactly where an encoder puts it, no other characters, and the unused low
// bits of the last character before the padding zero.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumentide {

// Appends the base64 text of `bytes` to `out`.
void append_base64(std::string& out, std::span<const std::uint8_t> bytes);
std::string encode_base64(std::span<const std::uint8_t> bytes);

// Samples as little-endian IEEE 754 single floats, four bytes each.
void append_samples_base64(std::string& out, std::span<const float> samples);
std::string encode_samples_base64(std::span<const float> samples);

// Characters of the base64 text of `byte_count` bytes.
std::size_t base64_length(std::size_t byte_count);

// Decodes canonical base64; none for any other text. The empty text is zero bytes.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// Each group of four bytes becomes one float, least significant byte first;
// 1 to 3 bytes left over at the end are ignored.
std::vector<float> samples_from_le_bytes(std::span<const std::uint8_t> bytes);

// decode_base64 followed by samples_from_le_bytes, without the byte copy.
std::optional<std::vector<float>> decode_samples_base64(std::string_view text);

}  // namespace lumentide
