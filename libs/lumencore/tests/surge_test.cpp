/*
 * Covers writing and reading Surge .wt wavetables. The 12-byte header is "vawt", a u32 frame size,
 * a u16 frame count and u16 flags, all little-endian, followed by the samples as f32 or as i16.
 * surge_header builds that header, so the tests can compare encodeSurge output byte for byte. They
 * also feed encoded bytes back through read_surge_wt and list the malformed files it must refuse,
 * each with its exact error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumencore/surge.hpp"
#include "test_bytes.hpp"

namespace lumencore {
namespace {

using testing::ByteVec;

// Always 12 bytes long: the 4 magic bytes, then 4, 2 and 2 bytes of fields.
ByteVec surge_header(std::uint32_t frameSize, std::uint16_t frames, std::uint16_t flags) {
  ByteVec out;
  testing::put(out, "vawt");
  testing::put_u32(out, frameSize);
  testing::put_u16(out, frames);
  testing::put_u16(out, flags);
  return out;
}

TEST(SurgeWrite, FloatBytesForMixedSamples) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Four samples in 4-sample frames make one frame, so the float output is 12 + 4 x 4 = 28 bytes.
  auto bytes = encodeSurge(std::vector<float>{1.0f, -0.25f, 1.5f, nan}, 4, false);
  ASSERT_TRUE(bytes.ok());
  ByteVec expected = surge_header(4, 1, 0);
  for (float v : {1.0f, -0.25f, 1.5f}) testing::put_f32(expected, v);
  ASSERT_EQ(bytes->size(), 28u);
  // Only the header and the first three floats are compared byte for byte. The last sample is
  // checked only for being NaN, not for its exact bits.
  EXPECT_EQ(ByteVec(bytes->begin(), bytes->begin() + 24), expected);
  EXPECT_TRUE(std::isnan(testing::f32_at(*bytes, 24)));  // passes unchanged
}

TEST(SurgeWrite, Int16BytesForMixedSamples) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With the int16 flag the header carries flags 12. 1.0 becomes 32767, -0.25 becomes -8192, 1.5
  // is held at 32767 and NaN becomes 0, for 12 + 8 = 20 bytes.
  auto bytes = encodeSurge(std::vector<float>{1.0f, -0.25f, 1.5f, nan}, 4, true);
  ASSERT_TRUE(bytes.ok());
  ByteVec expected = surge_header(4, 1, 12);
  for (std::int16_t v : {std::int16_t{32767}, std::int16_t{-8192}, std::int16_t{32767}, std::int16_t{0}}) {
    testing::put_u16(expected, static_cast<std::uint16_t>(v));
  }
  EXPECT_EQ(*bytes, expected);
}

TEST(SurgeWrite, FrameLimitAndTableChecks) {
  // The frame count is a u16 field, so 65535 frames is the most accepted and 65536 is refused.
  EXPECT_TRUE(encodeSurge(std::vector<float>(65535 * 4), 4, true).ok());
  auto tooMany = encodeSurge(std::vector<float>(65536 * 4), 4, true);
  ASSERT_FALSE(tooMany.ok());
  EXPECT_EQ(tooMany.error().text(), "invalid argument: Surge .wt holds at most 65535 frames");
  // message is the bare text, while text() adds the kind prefix, such as "invalid argument: ".
  EXPECT_EQ(encodeSurge(std::vector<float>(8), 0, false).error().message, "frame size must be > 0");
  EXPECT_EQ(encodeSurge(std::vector<float>(1000), 300, false).error().message,
            "1000 samples is not a whole number of 300-sample frames");
  // No samples still produce a 12-byte header, with a frame count of 0 and the given frame size.
  auto empty = encodeSurge({}, 2048, false);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, surge_header(2048, 0, 0));
}

TEST(SurgeRead, RoundTripsBothSampleFormats) {
  const std::vector<float> samples{1.0f, -0.25f, 0.5f, -1.0f};
  auto floats = read_surge_wt(encodeSurge(samples, 2, false).value());
  ASSERT_TRUE(floats.ok());
  EXPECT_EQ(floats->samples(), samples);
  EXPECT_EQ(floats->frameSize(), 2u);
  // -1.0 comes back as -32767/32768, so the encoder's lowest written value is -32767.
  auto ints = read_surge_wt(encodeSurge(samples, 2, true).value());
  ASSERT_TRUE(ints.ok());
  // Flags 12 read back with the divisor 32768.
  EXPECT_EQ(ints->samples(),
            (std::vector<float>{32767.0f / 32768.0f, -8192.0f / 32768.0f, 16384.0f / 32768.0f, -32767.0f / 32768.0f}));
}

TEST(SurgeRead, Int16Divisors) {
  // Raw 16384 reads as 1.0 under flags 0x04 and as 0.5 under 0x0C, so the two flag values divide
  // by 16384 and by 32768 respectively.
  for (const auto& [flags, expected] : {std::pair{std::uint16_t{0x04}, 1.0f}, std::pair{std::uint16_t{0x0C}, 0.5f}}) {
    ByteVec file = surge_header(1, 1, flags);
    testing::put_u16(file, 16384);
    auto table = read_surge_wt(file);
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table->samples(), std::vector<float>{expected});
  }
}

TEST(SurgeRead, RefusesBadFiles) {
  struct Case {
    const char* what;
    ByteVec bytes;
    const char* text;
  };
  // 3 frames x 2048 samples x 4 bytes = 24576 bytes of data, plus the 12-byte header, gives
  // exactly 24588.
  ByteVec exact = surge_header(2048, 3, 0);
  exact.resize(24588);
  ByteVec shortByOne = exact;
  shortByOne.pop_back();
  // One byte short of the 12-byte header.
  ByteVec elevenBytes = surge_header(1, 0, 0);
  elevenBytes.pop_back();
  ByteVec notSurge = exact;
  // The magic check is case-sensitive: only the first byte changes.
  notSurge[0] = 'V';
  // A sample flag (low byte 0x01) is refused before any size check, and a zero frame size is
  // refused before truncation is considered.
  const Case cases[] = {
      {"empty", {}, "invalid format: not a Surge .wt file"},
      {"eleven bytes", elevenBytes, "invalid format: not a Surge .wt file"},
      {"wrong magic", notSurge, "invalid format: not a Surge .wt file"},
      {"sample flag", surge_header(4, 1, 0x0101), "unsupported: Surge .wt sample (not a wavetable)"},
      {"truncated floats", shortByOne, "invalid format: Surge .wt data is truncated"},
      {"zero frame size", surge_header(0, 5, 0), "invalid argument: frame size must be > 0"},
      // 2^32-1 x 65535 samples claimed by a 12-byte file: refused before any allocation.
      {"huge claim", surge_header(0xFFFFFFFFu, 65535, 0), "invalid format: Surge .wt data is truncated"},
      {"huge int16 claim", surge_header(0xFFFFFFFFu, 65535, 0x04), "invalid format: Surge .wt data is truncated"},
  };
  for (const auto& c : cases) {
    auto result = read_surge_wt(c.bytes);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error().text(), c.text) << c.what;
  }
}

TEST(SurgeRead, SizesAndIgnoredBytes) {
  ByteVec exact = surge_header(2048, 3, 0);
  exact.resize(24588);
  auto table = read_surge_wt(exact);
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->frame_count(), 3u);
  ByteVec longer = exact;
  // 5412 trailing bytes of 0xAB beyond the declared data are ignored, leaving 3 x 2048 = 6144
  // samples.
  longer.resize(30000, 0xAB);
  EXPECT_EQ(read_surge_wt(longer)->samples().size(), 6144u);
  // Only the low byte of the flags is read.
  ByteVec highFlags = surge_header(1, 1, 0x0100);
  // With a low byte of 0, 0x0100 reads as float data, unlike the refused 0x0101.
  testing::put_f32(highFlags, 0.75f);
  EXPECT_EQ(read_surge_wt(highFlags)->samples(), std::vector<float>{0.75f});
  // No frames: an empty table.
  auto empty = read_surge_wt(surge_header(256, 0, 0));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace lumencore
