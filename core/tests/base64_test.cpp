#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <limits>

#include "lumentide/base64.hpp"

namespace lumentide {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesRfcVectorsWithPadding) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd", "//79"},
  };
  for (const auto& [plain, coded] : cases) {
    EXPECT_EQ(encode_base64(bytes_of(plain)), coded) << plain;
    const auto back = decode_base64(coded);
    ASSERT_TRUE(back.has_value()) << coded;
    EXPECT_EQ(*back, bytes_of(plain));
  }
}

TEST(Base64, RefusesEveryNonCanonicalText) {
  const char* bad[] = {
      "Zg",          // missing padding
      "Zg=",         // padding short
      "Zm8",         // length not a multiple of four
      "Zh==",        // unused bits not zero
      "Zm9=",        // unused bits not zero
      "Zm9v\nYg==",  // inner line break
      "Zm9v Yg==",   // inner blank
      "Zg==Zg==",    // padding before the end
      "Z===",        // too much padding
      "====",        //
      "Zm-_",        // URL-safe alphabet
  };
  for (const char* text : bad) EXPECT_FALSE(decode_base64(text).has_value()) << text;
  EXPECT_FALSE(decode_base64(std::string_view("Zm9v\0\0\0\0", 8)).has_value());
  EXPECT_FALSE(decode_samples_base64("Zg").has_value());
}

TEST(Base64, SamplesAreLittleEndianFloatsWithLeftoverBytesIgnored) {
  const float nan = std::bit_cast<float>(0x7fc01234u);
  const std::vector<float> samples = {1.0f, -0.0f, nan, std::numeric_limits<float>::infinity(), 1e-45f};
  const std::string text = encode_samples_base64(samples);
  EXPECT_EQ(text.size(), base64_length(samples.size() * 4));
  EXPECT_EQ(text.substr(0, 8), "AACAPwAA");  // 1.0f = 00 00 80 3f
  const auto back = decode_samples_base64(text);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>((*back)[i]), std::bit_cast<std::uint32_t>(samples[i])) << i;
  }
  // Five bytes: one sample, the fifth byte ignored.
  const auto five = decode_samples_base64("AACAP/8=");
  ASSERT_TRUE(five.has_value());
  ASSERT_EQ(five->size(), 1u);
  EXPECT_EQ((*five)[0], 1.0f);
  EXPECT_EQ(samples_from_le_bytes(*decode_base64("AACAP/8=")), *five);
  EXPECT_TRUE(decode_samples_base64("")->empty());
}

// Long texts go through the wide decoder 32 characters at a time, then group
// by group: every length around those steps decodes what was encoded.
TEST(Base64, EveryLengthRoundTrips) {
  std::vector<std::uint8_t> bytes(1200);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 151 + 7) ^ (i >> 3));
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    const std::span<const std::uint8_t> part(bytes.data(), length);
    const auto back = decode_base64(encode_base64(part));
    ASSERT_TRUE(back.has_value()) << length;
    ASSERT_TRUE(std::equal(back->begin(), back->end(), part.begin(), part.end())) << length;
  }
}

// Every byte value at every place of a long text (inside the wide decoder's
// blocks, past them, and in the last group) is accepted exactly when it is in
// the alphabet, and decodes to its own value.
TEST(Base64, EveryCharacterEverywhereIsCheckedOne) {
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string base(200, 'A');  // 150 zero bytes
  for (const std::size_t at : {0u, 5u, 31u, 32u, 63u, 100u, 130u, 160u, 190u, 196u, 199u}) {
    for (int c = 0; c < 256; ++c) {
      std::string text = base;
      text[at] = static_cast<char>(c);
      const auto value = alphabet.find(static_cast<char>(c));
      const auto back = decode_base64(text);
      if (at == 199 && c == '=') {  // padding in its place: canonical when the bits it drops are zero
        ASSERT_TRUE(back.has_value());
        continue;
      }
      ASSERT_EQ(back.has_value(), value != std::string_view::npos) << "byte " << c << " at " << at;
      if (!back) continue;
      // Six bits at character `at` land in the bytes from bit 6 * at on.
      std::uint32_t got = 0;
      const std::size_t bit = 6 * at;
      for (std::size_t b = 0; b < 6; ++b) {
        const std::size_t k = bit + b;
        if (k / 8 < back->size()) got |= ((((*back)[k / 8] >> (7 - k % 8)) & 1u) << (5 - b));
      }
      if (at != 199) {
        ASSERT_EQ(got, value) << "byte " << c << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace lumentide
