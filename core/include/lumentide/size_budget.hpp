#pragma once
// The size budget every road into the plug-in agrees on: the largest table it
// takes (a file opened or dropped, a state, the editor's "table" message, a
// pick the page imports), the most a pick's files may hold together, and the
// longest table name kept. The editor's channel is sized from these.
// Header-only and free of other includes of ours: the editor's own program
// uses it too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumentide {

// The most samples one table holds: 2^23, 32 MiB of float samples (4096
// frames of 2048, or 2048 frames of 4096).
inline constexpr std::uint64_t kMaxTableSamples = std::uint64_t{1} << 23;
inline constexpr std::uint64_t kMaxTableBytes = kMaxTableSamples * sizeof(float);

// What every road says when it refuses a larger table.
inline constexpr std::string_view kTableTooLarge = "That table is too large: a table holds at most 8,388,608 samples.";
static_assert(kMaxTableSamples == 8'388'608, "kTableTooLarge names the limit");

constexpr bool table_size_fits(std::uint64_t samples) noexcept { return samples <= kMaxTableSamples; }

// The most the files of one pick in the editor hold together.
inline constexpr std::uint64_t kMaxPickedBytes = std::uint64_t{128} << 20;

// Characters of the base64 text of `bytes` bytes (with "=" padding).
constexpr std::uint64_t base64_chars(std::uint64_t bytes) noexcept { return (bytes + 2) / 3 * 4; }

// The samples (whole groups of four bytes) that base64 text of this form
// decodes to, from its length and padding alone; the text itself is checked
// when it is decoded.
constexpr std::uint64_t base64_samples(std::string_view text) noexcept {
  std::uint64_t bytes = text.size() / 4 * 3;
  if (text.size() % 4 == 0 && !text.empty() && text.back() == '=') bytes -= text[text.size() - 2] == '=' ? 2 : 1;
  return bytes / sizeof(float);
}

// Table names are kept to this many bytes of UTF-8, cut before the first
// character that would not fit whole.
inline constexpr std::size_t kMaxTableNameBytes = 256;

// `name` (UTF-8) cut to kMaxTableNameBytes on a character boundary.
inline std::string capped_table_name(std::string name) {
  if (name.size() <= kMaxTableNameBytes) return name;
  std::size_t end = kMaxTableNameBytes;
  // Back to the first byte of the character that straddles the limit.
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  name.resize(end);
  return name;
}

}  // namespace lumentide
