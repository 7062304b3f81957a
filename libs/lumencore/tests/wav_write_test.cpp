/*
 * Checks that encodeWav lays out a RIFF/WAVE file byte for byte and that decodeWav reads it back.
 * The helpers tag_at and chunk_list walk the encoded bytes with the shared u16_at/u32_at readers,
 * so each test can compare the chunk sequence and sizes against a list. The cases cover the full
 * tagged float layout, which optional chunks appear for which sizes and flags, odd-length padding,
 * a grid round trip, integer rounding and clamping, and the refusal texts with the order in which
 * their checks run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lumencore/wav.hpp"
#include "test_bytes.hpp"

namespace lumencore {
namespace {

using testing::ByteVec;
using testing::u16_at;
using testing::u32_at;

// Four bytes from `at` as a string; the caller must leave at least four bytes after `at`.
std::string tag_at(const ByteVec& bytes, std::size_t at) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

// Chunk ids and body sizes in file order.
std::vector<std::pair<std::string, std::uint32_t>> chunk_list(const ByteVec& file) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  // Chunks start after the 12-byte RIFF header (tag, size, "WAVE"), and the walk stops once fewer
  // than the 8 bytes of a chunk header remain.
  for (std::size_t pos = 12; pos + 8 <= file.size();) {
    const std::uint32_t size = u32_at(file, pos + 4);
    out.emplace_back(tag_at(file, pos), size);
    // An odd-sized body is followed by one pad byte, so a 9-byte data body moves `pos` on by 8 + 9
    // + 1 = 18.
    pos += 8 + size + (size & 1);
  }
  return out;
}

TEST(EncodeWav, TaggedFloatFileOf2048Samples) {
  std::vector<float> samples(2048);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(static_cast<float>(i) * 0.01f);
  auto file = encodeWav(samples, 2048, 44100, 32, true, 0, 0);
  ASSERT_TRUE(file.ok());
  // 12 header + (8+16) fmt + (8+38) clm + (8+8) srge + (8+8192) data = 8298.
  ASSERT_EQ(file->size(), 8298u);
  EXPECT_EQ(tag_at(*file, 0), "RIFF");
  // The RIFF size counts everything after its own 8-byte header: 8298 - 8.
  EXPECT_EQ(u32_at(*file, 4), 8290u);
  EXPECT_EQ(tag_at(*file, 8), "WAVE");
  using Chunks = std::vector<std::pair<std::string, std::uint32_t>>;
  EXPECT_EQ(chunk_list(*file), (Chunks{{"fmt ", 16}, {"clm ", 38}, {"srge", 8}, {"data", 8192}}));
  // fmt: float, mono, rate, byte rate, align, bits.
  EXPECT_EQ(u16_at(*file, 20), 3u);
  EXPECT_EQ(u16_at(*file, 22), 1u);
  EXPECT_EQ(u32_at(*file, 24), 44100u);
  // Byte rate 44100 frames per second times 4 bytes per mono 32-bit sample.
  EXPECT_EQ(u32_at(*file, 28), 176400u);
  EXPECT_EQ(u16_at(*file, 32), 4u);
  EXPECT_EQ(u16_at(*file, 34), 32u);
  // The fmt body ends at 36 and the clm header takes 8 bytes, so the clm text fills bytes 44 to
  // 81.
  EXPECT_EQ(std::string(file->begin() + 44, file->begin() + 82), "<!>2048 10000000 wavetable (Lumentide)");
  // The srge body starts at 82 + 8 = 90; its second word is the frame size.
  EXPECT_EQ(u32_at(*file, 90), 1u);
  EXPECT_EQ(u32_at(*file, 94), 2048u);
  // The data body starts after the srge chunk (90 + 8) and its 8-byte header, at 106.
  EXPECT_EQ(testing::f32_at(*file, 106), samples[0]);
  EXPECT_EQ(testing::f32_at(*file, 106 + 4 * 2047), samples[2047]);

  auto back = decodeWav(*file);
  ASSERT_TRUE(back.ok());
  // 32-bit float data comes back bit for bit, so exact equality holds.
  EXPECT_EQ(back->samples, samples);
  EXPECT_EQ(back->frameSizeHint, std::optional<std::size_t>(2048));
  EXPECT_EQ(back->surgeFrameSize, std::optional<std::size_t>(2048));
}

TEST(EncodeWav, ChunkSetsBySizeAndFlags) {
  using Chunks = std::vector<std::pair<std::string, std::uint32_t>>;
  struct Case {
    const char* what;
    std::size_t count;
    std::uint32_t frameSize;
    std::uint8_t bits;
    bool tagged;
    std::uint32_t rows, layers;
    Chunks chunks;
  };
  const Case cases[] = {
      {"frame size above 9999: no clm", 12000, 12000, 16, true, 0, 0, {{"fmt ", 16}, {"srge", 8}, {"data", 24000}}},
      {"untagged", 64, 64, 16, false, 0, 0, {{"fmt ", 16}, {"data", 128}}},
      {"small frame size padded to four digits",
       8,
       8,
       16,
       true,
       0,
       0,
       {{"fmt ", 16}, {"clm ", 38}, {"srge", 8}, {"data", 16}}},
      {"grid", 24, 4, 16, true, 2, 3, {{"fmt ", 16}, {"clm ", 38}, {"srge", 8}, {"wt3d", 28}, {"data", 48}}},
      {"grid needs both rows and layers", 24, 4, 16, false, 2, 0, {{"fmt ", 16}, {"data", 48}}},
      {"odd 24-bit data padded", 3, 1, 24, false, 0, 0, {{"fmt ", 16}, {"data", 9}}},
  };
  for (const auto& c : cases) {
    auto file = encodeWav(std::vector<float>(c.count, 0.25f), c.frameSize, 48000, c.bits, c.tagged, c.rows, c.layers);
    ASSERT_TRUE(file.ok()) << c.what;
    EXPECT_EQ(chunk_list(*file), c.chunks) << c.what;
    // The RIFF size stays file size minus 8 in every case, pad byte included.
    EXPECT_EQ(u32_at(*file, 4), file->size() - 8) << c.what;
  }
  // Three 24-bit samples: a 9-byte body, one zero pad byte, 54 bytes in all.
  auto odd = encodeWav(std::vector<float>{0.5f, -0.5f, 0.25f}, 1, 48000, 24, false, 0, 0);
  ASSERT_TRUE(odd.ok());
  // 12 header + 24 fmt + 8 data header + 9 body + 1 pad = 54.
  ASSERT_EQ(odd->size(), 54u);
  EXPECT_EQ(odd->back(), 0u);
  // 54 - 8: the pad byte counts towards the RIFF size even though the data chunk says 9.
  EXPECT_EQ(u32_at(*odd, 4), 46u);
  auto back = decodeWav(*odd);
  ASSERT_TRUE(back.ok());
  // 24-bit samples are scaled by 2^23 and read back through 2^-23: 0.5 gives 4194304 and 0.25
  // gives 2097152.
  EXPECT_EQ(back->samples, (std::vector<float>{4194304 * 0x1p-23f, -4194304 * 0x1p-23f, 2097152 * 0x1p-23f}));
  auto smallClm = encodeWav(std::vector<float>(8), 8, 48000, 16, true, 0, 0);
  // A frame size of 8 is written in four digits after the leading marker.
  EXPECT_EQ(std::string(smallClm->begin() + 44, smallClm->begin() + 51), "<!>0008");
}

TEST(EncodeWav, GridRoundTrip) {
  auto file = encodeWav(std::vector<float>(24, 0.5f), 4, 44100, 24, false, 2, 3);
  ASSERT_TRUE(file.ok());
  auto back = decodeWav(*file);
  ASSERT_TRUE(back.ok());
  ASSERT_TRUE(back->shape);
  EXPECT_EQ(*back->shape, (Wt3dShape{{}, 4, 1, 2, 3, 0}));
  EXPECT_EQ(back->frameSizeHint, std::optional<std::size_t>(4));
  EXPECT_EQ(back->bitsPerSample, 24u);
}

TEST(EncodeWav, IntegerRounding) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> samples{0.5f, -1.5f, nan, 1.0f, -0.5f, 2.0f};
  auto file16 = encodeWav(samples, 1, 44100, 16, false, 0, 0);
  ASSERT_TRUE(file16.ok());
  // Untagged files end with their data, and 6 samples of 2 bytes leave no pad, so the data starts
  // 12 bytes from the end.
  const std::size_t data16 = file16->size() - samples.size() * 2;
  // Values scale by 32768 and clamp to plus or minus 32767: 0.5 gives 16384, -1.5 gives -32767,
  // 2.0 gives 32767, and NaN gives 0.
  const std::int16_t want16[] = {16384, -32767, 0, 32767, -16384, 32767};
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(static_cast<std::int16_t>(u16_at(*file16, data16 + 2 * i)), want16[i]) << i;
  }
  auto file24 = encodeWav(samples, 1, 44100, 24, false, 0, 0);
  ASSERT_TRUE(file24.ok());
  const std::size_t data24 = file24->size() - samples.size() * 3;
  const std::int32_t want24[] = {4194304, -8388607, 0, 8388607, -4194304, 8388607};
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Rebuilds each little-endian 24-bit sample from its three bytes.
    const std::uint32_t raw = (*file24)[data24 + 3 * i] | ((*file24)[data24 + 3 * i + 1] << 8) |
                              (static_cast<std::uint32_t>((*file24)[data24 + 3 * i + 2]) << 16);
    // Shifting left 8 and then arithmetically right 8 sign-extends bit 23, so bytes FF FF FF read
    // as -1.
    const std::int32_t value = static_cast<std::int32_t>(raw << 8) >> 8;
    EXPECT_EQ(value, want24[i]) << i;
  }
  auto file32 = encodeWav(samples, 1, 44100, 32, false, 0, 0);
  ASSERT_TRUE(file32.ok());
  const std::size_t data32 = file32->size() - samples.size() * 4;
  // Float output is clamped as well (-1.5 becomes -1.0 and 2.0 becomes 1.0), but NaN is kept.
  EXPECT_EQ(testing::f32_at(*file32, data32 + 4), -1.0f);
  EXPECT_TRUE(std::isnan(testing::f32_at(*file32, data32 + 8)));
  EXPECT_EQ(testing::f32_at(*file32, data32 + 20), 1.0f);
}

TEST(EncodeWav, Refusals) {
  struct Case {
    std::size_t count;
    std::uint32_t frameSize;
    std::uint8_t bits;
    std::uint32_t rows, layers;
    const char* text;
  };
  const Case cases[] = {
      {8, 8, 8, 0, 0, "invalid argument: unsupported bit depth 8"},
      {8, 8, 0, 0, 0, "invalid argument: unsupported bit depth 0"},
      {6 * 4, 4, 16, 4, 1, "invalid argument: 6 frames don't fill 4 rows x 1 layers"},
      {6 * 4, 4, 8, 4, 1, "invalid argument: 6 frames don't fill 4 rows x 1 layers"},  // grid checked first
      {8, 0, 16, 0, 0, "invalid argument: frame size must be > 0"},
      {1000, 300, 16, 0, 0, "invalid argument: 1000 samples is not a whole number of 300-sample frames"},
  };
  for (const auto& c : cases) {
    // Each case is tagged, and any non-ok result must carry exactly the listed text.
    auto result = encodeWav(std::vector<float>(c.count), c.frameSize, 44100, c.bits, true, c.rows, c.layers);
    ASSERT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.error().text(), c.text);
  }
}

}  // namespace
}  // namespace lumencore
