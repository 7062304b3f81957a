#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "lumentide/base64.hpp"

namespace lumentide {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesRfcVectorsWithPadding) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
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
      "Zg",         // missing padding
      "Zg=",        // padding short
      "Zm8",        // length not a multiple of four
      "Zh==",       // unused bits not zero
      "Zm9=",       // unused bits not zero
      "Zm9v\nYg==", // inner line break
      "Zm9v Yg==",  // inner blank
      "Zg==Zg==",   // padding before the end
      "Z===",       // too much padding
      "====",       //
      "Zm-_",       // URL-safe alphabet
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

}  // namespace
}  // namespace lumentide
