#include "lumentide/base64.hpp"

#include <array>
#include <bit>
#include <cstring>

namespace lumentide {
namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_decode_table() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr auto kDecode = make_decode_table();

inline void put_group(char* out, std::uint32_t group) {
  out[0] = kAlphabet[(group >> 18) & 63u];
  out[1] = kAlphabet[(group >> 12) & 63u];
  out[2] = kAlphabet[(group >> 6) & 63u];
  out[3] = kAlphabet[group & 63u];
}

// Encodes `count` bytes delivered by `byte_at` into `out` (already sized).
template <typename ByteAt>
void encode_into(char* out, std::size_t count, ByteAt byte_at) {
  std::size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const std::uint32_t group = (std::uint32_t{byte_at(i)} << 16) | (std::uint32_t{byte_at(i + 1)} << 8) |
                                std::uint32_t{byte_at(i + 2)};
    put_group(out, group);
    out += 4;
  }
  const std::size_t rest = count - i;
  if (rest == 1) {
    const std::uint32_t group = std::uint32_t{byte_at(i)} << 16;
    put_group(out, group);
    out[2] = '=';
    out[3] = '=';
  } else if (rest == 2) {
    const std::uint32_t group = (std::uint32_t{byte_at(i)} << 16) | (std::uint32_t{byte_at(i + 1)} << 8);
    put_group(out, group);
    out[3] = '=';
  }
}

// Checks the text and calls sink(byte) for each decoded byte. False on any fault.
template <typename Sink>
bool decode_into(std::string_view text, Sink sink) {
  const std::size_t n = text.size();
  if (n % 4 != 0) return false;
  for (std::size_t i = 0; i < n; i += 4) {
    const bool last = i + 4 == n;
    const auto c0 = kDecode[static_cast<unsigned char>(text[i])];
    const auto c1 = kDecode[static_cast<unsigned char>(text[i + 1])];
    if (c0 < 0 || c1 < 0) return false;
    const char t2 = text[i + 2];
    const char t3 = text[i + 3];
    if (last && t2 == '=' && t3 == '=') {
      if ((c1 & 0x0F) != 0) return false;
      sink(static_cast<std::uint8_t>((c0 << 2) | (c1 >> 4)));
      return true;
    }
    const auto c2 = kDecode[static_cast<unsigned char>(t2)];
    if (c2 < 0) return false;
    if (last && t3 == '=') {
      if ((c2 & 0x03) != 0) return false;
      sink(static_cast<std::uint8_t>((c0 << 2) | (c1 >> 4)));
      sink(static_cast<std::uint8_t>(((c1 & 0x0F) << 4) | (c2 >> 2)));
      return true;
    }
    const auto c3 = kDecode[static_cast<unsigned char>(t3)];
    if (c3 < 0) return false;
    sink(static_cast<std::uint8_t>((c0 << 2) | (c1 >> 4)));
    sink(static_cast<std::uint8_t>(((c1 & 0x0F) << 4) | (c2 >> 2)));
    sink(static_cast<std::uint8_t>(((c2 & 0x03) << 6) | c3));
  }
  return true;
}

// Bytes of the base64 text (upper bound before padding is accounted for).
std::size_t decoded_capacity(std::size_t text_length) { return text_length / 4 * 3; }

}  // namespace

std::size_t base64_length(std::size_t byte_count) { return (byte_count + 2) / 3 * 4; }

void append_base64(std::string& out, std::span<const std::uint8_t> bytes) {
  const std::size_t start = out.size();
  out.resize(start + base64_length(bytes.size()));
  encode_into(out.data() + start, bytes.size(), [&](std::size_t i) { return bytes[i]; });
}

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  std::string out;
  append_base64(out, bytes);
  return out;
}

void append_samples_base64(std::string& out, std::span<const float> samples) {
  const std::size_t count = samples.size() * 4;
  const std::size_t start = out.size();
  out.resize(start + base64_length(count));
  encode_into(out.data() + start, count, [&](std::size_t i) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(samples[i >> 2]);
    return static_cast<std::uint8_t>(bits >> (8u * (i & 3u)));
  });
}

std::string encode_samples_base64(std::span<const float> samples) {
  std::string out;
  append_samples_base64(out, samples);
  return out;
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(decoded_capacity(text.size()));
  if (!decode_into(text, [&](std::uint8_t b) { bytes.push_back(b); })) return std::nullopt;
  return bytes;
}

std::vector<float> samples_from_le_bytes(std::span<const std::uint8_t> bytes) {
  std::vector<float> samples(bytes.size() / 4);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::uint32_t bits = std::uint32_t{bytes[4 * i]} | (std::uint32_t{bytes[4 * i + 1]} << 8) |
                               (std::uint32_t{bytes[4 * i + 2]} << 16) | (std::uint32_t{bytes[4 * i + 3]} << 24);
    samples[i] = std::bit_cast<float>(bits);
  }
  return samples;
}

std::optional<std::vector<float>> decode_samples_base64(std::string_view text) {
  std::vector<float> samples;
  samples.reserve(decoded_capacity(text.size()) / 4);
  std::uint32_t bits = 0;
  unsigned filled = 0;
  const bool ok = decode_into(text, [&](std::uint8_t b) {
    bits |= std::uint32_t{b} << (8u * filled);
    if (++filled == 4) {
      samples.push_back(std::bit_cast<float>(bits));
      bits = 0;
      filled = 0;
    }
  });
  if (!ok) return std::nullopt;
  return samples;
}

}  // namespace lumentide
