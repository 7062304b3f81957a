#include "lumentide/base64.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <optional>

// The AVX2 decoder, chosen at run time, is left out when only the portable
// paths are built (LUMENTIDE_PORTABLE_PATHS): the tests then run the
// table-driven decoder that machines without AVX2 use.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(LUMENTIDE_PORTABLE_PATHS)
#define LUMENTIDE_BASE64_AVX2 1
#include <immintrin.h>
#endif

namespace lumentide {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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
    const std::uint32_t group =
        (std::uint32_t{byte_at(i)} << 16) | (std::uint32_t{byte_at(i + 1)} << 8) | std::uint32_t{byte_at(i + 2)};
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

// Per-character tables for the group decoder: table k holds character c's six
// bits shifted into place for position k of a group, or kInvalid.
constexpr std::uint32_t kInvalid = 0x01000000u;

constexpr std::array<std::array<std::uint32_t, 256>, 4> make_group_tables() {
  std::array<std::array<std::uint32_t, 256>, 4> tables{};
  for (int c = 0; c < 256; ++c) {
    const int v = kDecode[static_cast<std::size_t>(c)];
    for (int k = 0; k < 4; ++k) {
      tables[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] =
          v < 0 ? kInvalid : static_cast<std::uint32_t>(v) << (18 - 6 * k);
    }
  }
  return tables;
}
constexpr auto kGroup = make_group_tables();

// Full groups (no padding) of `groups` x 4 characters into 3 bytes each; false
// on a character outside the alphabet.
bool decode_groups(const char* in, std::size_t groups, std::uint8_t* out) {
  for (std::size_t g = 0; g < groups; ++g, in += 4, out += 3) {
    const std::uint32_t bits =
        kGroup[0][static_cast<unsigned char>(in[0])] | kGroup[1][static_cast<unsigned char>(in[1])] |
        kGroup[2][static_cast<unsigned char>(in[2])] | kGroup[3][static_cast<unsigned char>(in[3])];
    if (bits >= kInvalid) return false;
    out[0] = static_cast<std::uint8_t>(bits >> 16);
    out[1] = static_cast<std::uint8_t>(bits >> 8);
    out[2] = static_cast<std::uint8_t>(bits);
  }
  return true;
}

#ifdef LUMENTIDE_BASE64_AVX2
// 32 characters into 24 bytes at a time with AVX2, while at least 32
// characters and 32 bytes of room remain (each store writes 8 bytes past the
// 24 it decodes). Classifies every character by its two nibbles: valid when
// low[lo] & high[hi] is not zero (bit 0 '+' '/', bit 1 digits, bit 2 'A'-'O'
// and 'a'-'o', bit 3 'P'-'Z' and 'p'-'z'); bytes from 0x80 have no class.
// Returns the characters decoded, or SIZE_MAX at a character outside the alphabet.
__attribute__((target("avx2"))) std::size_t decode_wide(const char* in, std::size_t chars, std::uint8_t* out,
                                                        std::size_t room) {
  const __m256i low_classes =
      _mm256_setr_epi8(0x0A, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0C, 0x05, 0x04, 0x04, 0x04, 0x05,
                       0x0A, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0C, 0x05, 0x04, 0x04, 0x04, 0x05);
  const __m256i high_classes =
      _mm256_setr_epi8(0, 0, 1, 2, 4, 8, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0);
  // What to add to a character to get its value, by high nibble ('/' at index 1).
  const __m256i shifts = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                                          -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i slash = _mm256_set1_epi8('/');
  const __m256i pairs = _mm256_set1_epi32(0x01400140);  // v0 << 6 | v1, v2 << 6 | v3
  const __m256i quads = _mm256_set1_epi32(0x00011000);  // (v0 v1) << 12 | (v2 v3)
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                         9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  std::size_t done = 0;
  while (chars - done >= 32 && room >= 32) {
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), nibble);
    const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(low_classes, _mm256_and_si256(text, nibble)),
                                             _mm256_shuffle_epi8(high_classes, high));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(classes, _mm256_setzero_si256())) != 0) return SIZE_MAX;
    const __m256i shift = _mm256_shuffle_epi8(shifts, _mm256_add_epi8(_mm256_cmpeq_epi8(text, slash), high));
    const __m256i values = _mm256_add_epi8(text, shift);
    const __m256i packed = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairs), quads);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(packed, order), lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    done += 32;
    out += 24;
    room -= 24;
  }
  return done;
}

bool has_avx2() {
  static const bool present = __builtin_cpu_supports("avx2");
  return present;
}
#endif

// Bytes that canonical text of this length and ending decodes to; none when
// the length is not a multiple of four.
std::optional<std::size_t> decoded_length(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t bytes = text.size() / 4 * 3;
  if (!text.empty() && text.back() == '=') bytes -= text[text.size() - 2] == '=' ? 2 : 1;
  return bytes;
}

// Decodes canonical text into `out`, which holds exactly decoded_length(text)
// bytes. False on any fault (the bytes written so far are then meaningless).
bool decode_into(std::string_view text, std::uint8_t* out) {
  const std::size_t n = text.size();
  if (n == 0) return true;
  // Every group but the last has no padding.
  const std::size_t body = n - 4;
  std::size_t done = 0;
#ifdef LUMENTIDE_BASE64_AVX2
  if (body >= 64 && has_avx2()) {
    done = decode_wide(text.data(), body, out, body / 4 * 3);
    if (done == SIZE_MAX) return false;
  }
#endif
  if (!decode_groups(text.data() + done, (body - done) / 4, out + done / 4 * 3)) return false;
  out += body / 4 * 3;
  const char* last = text.data() + body;
  const auto c0 = kDecode[static_cast<unsigned char>(last[0])];
  const auto c1 = kDecode[static_cast<unsigned char>(last[1])];
  if (c0 < 0 || c1 < 0) return false;
  if (last[2] == '=' && last[3] == '=') {
    if ((c1 & 0x0F) != 0) return false;
    out[0] = static_cast<std::uint8_t>((c0 << 2) | (c1 >> 4));
    return true;
  }
  const auto c2 = kDecode[static_cast<unsigned char>(last[2])];
  if (c2 < 0) return false;
  if (last[3] == '=') {
    if ((c2 & 0x03) != 0) return false;
    out[0] = static_cast<std::uint8_t>((c0 << 2) | (c1 >> 4));
    out[1] = static_cast<std::uint8_t>(((c1 & 0x0F) << 4) | (c2 >> 2));
    return true;
  }
  return decode_groups(last, 1, out);
}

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
  const auto length = decoded_length(text);
  if (!length) return std::nullopt;
  std::vector<std::uint8_t> bytes(*length);
  if (!decode_into(text, bytes.data())) return std::nullopt;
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
  const auto length = decoded_length(text);
  if (!length) return std::nullopt;
  // The bytes go straight into the samples' storage (one more sample's room
  // for 1 to 3 bytes left over, which are then dropped).
  std::vector<float> samples((*length + 3) / 4);
  if (!decode_into(text, reinterpret_cast<std::uint8_t*>(samples.data()))) return std::nullopt;
  samples.resize(*length / 4);
  if constexpr (std::endian::native == std::endian::big) {
    for (float& s : samples) s = std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(s)));
  }
  return samples;
}

}  // namespace lumentide
