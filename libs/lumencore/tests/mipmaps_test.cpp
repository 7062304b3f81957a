/*
 * Checks the mip-chain calls: mipLength gives each level's sample count and mip_set_length the
 * total of a chain. mipmaps builds the chain by band-limiting the frame to fewer harmonics per
 * level, resampling each to its level length and laying the levels end to end. The tests pin the
 * level table, overflow and empty cases, and compare every level with that definition. They also
 * check that MipChainWriter, writing into one shared block, gives the same samples as mipmaps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "lumencore/mip_chain.hpp"
#include "lumencore/spectral.hpp"

namespace lumencore {
namespace {

// A rising ramp from -1 to just below 1 plus a small sine whose frequency does not divide the
// frame, so energy lands on many harmonics.
Frame saw_like(std::size_t n) {
  Frame out(n);
  for (std::size_t t = 0; t < n; ++t) {
    out[t] = static_cast<float>(2.0 * static_cast<double>(t) / static_cast<double>(n) - 1.0 +
                                0.1 * std::sin(0.7 * static_cast<double>(t)));
  }
  return out;
}

TEST(MipLength, LevelTables) {
  struct Row {
    std::uint32_t n;
    std::vector<std::uint32_t> lengths;
  };
  // In these rows level 0 is the frame size, and later levels start from the largest power of two
  // not above it and halve each time. No level goes below 8, even for frames of 4 or 0 samples.
  const Row rows[] = {
      {2048, {2048, 2048, 1024, 512, 256, 128, 64, 32, 16, 8, 8, 8}},
      {600, {600, 512, 256, 128, 64, 32, 16, 8, 8, 8}},
      {256, {256, 256, 128, 64, 32, 16, 8, 8, 8}},
      {4, {8, 8, 8}},
      {0, {8, 8}},
  };
  for (const auto& row : rows) {
    for (std::uint32_t k = 0; k < row.lengths.size(); ++k) {
      EXPECT_EQ(mipLength(row.n, k), row.lengths[k]) << "n=" << row.n << " k=" << k;
    }
  }
  EXPECT_EQ(mipLength(2048, 1), 2048u);
  EXPECT_EQ(mipLength(2048, 9), 8u);
  EXPECT_EQ(mipLength(4, 0), 8u);
}

TEST(MipLength, HugeLevelsAndSizes) {
  const std::uint32_t big = std::numeric_limits<std::uint32_t>::max();
  for (const std::uint32_t k : {31u, 32u, 33u, 63u, 64u, 1000u, big}) EXPECT_EQ(mipLength(big, k), 8u) << k;
  // Levels of 32 and above keep one harmonic whatever the frame size.
  EXPECT_EQ(mip_length64(std::uint64_t{1} << 40, 31), 1024u);
  for (const std::uint32_t k : {32u, 64u, big}) EXPECT_EQ(mip_length64(std::uint64_t{1} << 40, k), 8u) << k;
  EXPECT_EQ(mipLength(big, 0), big);
  EXPECT_EQ(mip_length64(std::numeric_limits<std::uint64_t>::max(), 0), std::numeric_limits<std::uint64_t>::max());
  // For 11 levels of 2048: level 0 has 2048 samples, levels 1 to 9 have 2048 + 1024 + ... + 8 =
  // 4088, and level 10 has 8, giving 6144 in all.
  EXPECT_EQ(mip_set_length(2048, 11), 6144u);
  // An empty frame gives an empty chain, even though each level length alone would be 8.
  EXPECT_EQ(mip_set_length(0, 11), 0u);
  // Every level past 10 adds 8 samples. The sum is done in 64 bits because it exceeds the 32-bit
  // range.
  EXPECT_EQ(mip_set_length(2048, big), 6144u - 16u + 8ull * (big - 9ull));
}

TEST(Mipmaps, EmptyCases) {
  EXPECT_TRUE(mipmaps(saw_like(2048), 0).empty());
  EXPECT_TRUE(mipmaps({}, 11).empty());
  // A chain too large to hold: empty here, an error from the checked form.
  const std::uint32_t huge = std::numeric_limits<std::uint32_t>::max();
  EXPECT_TRUE(mipmaps(saw_like(16), huge).empty());
  auto checked = mipmaps_checked(saw_like(16), huge);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error().text(), "invalid argument: too many mip levels");
}

// Each level equals the band-limited frame resampled to the level's length,
// up to rounding.
void expect_levels_match_definition(std::size_t n, std::uint32_t levels) {
  const Frame x = saw_like(n);
  const MipSet set = mipmaps(x, levels);
  ASSERT_EQ(set.size(), mip_set_length(n, levels)) << n;
  std::size_t offset = 0;
  for (std::uint32_t k = 0; k < levels; ++k) {
    // Harmonics halve per level from n / 2 but never drop below 1. For n = 2048, level 3 keeps
    // 1024 >> 3 = 128 harmonics on a 256-sample level.
    const auto harmonics = static_cast<std::uint32_t>(std::max<std::size_t>(1, (n / 2) >> k));
    const Frame want = resample_frame(bandlimitFrame(x, harmonics), mipLength(static_cast<std::uint32_t>(n), k));
    for (std::size_t i = 0; i < want.size(); ++i) {
      ASSERT_NEAR(set[offset + i], want[i], 2e-5f) << "n=" << n << " level " << k << " sample " << i;
    }
    // Levels are laid out in order, each starting where the previous one ends.
    offset += want.size();
  }
}

TEST(Mipmaps, LevelsFollowTheirDefinition) {
  expect_levels_match_definition(2048, 11);
  expect_levels_match_definition(600, 10);
  // 4093 and 7 are odd sizes, and 4 and 1 are shorter than the 8-sample floor. 40 levels on 256
  // run well past the point where levels stop shrinking.
  expect_levels_match_definition(4093, 12);
  expect_levels_match_definition(7, 3);
  expect_levels_match_definition(4, 2);
  expect_levels_match_definition(1, 2);
  expect_levels_match_definition(256, 40);
  // Small frames run through one matrix; 17 is the first size past it.
  expect_levels_match_definition(2, 3);
  expect_levels_match_definition(3, 1);
  expect_levels_match_definition(16, 40);
  expect_levels_match_definition(17, 5);
}

// Frames written one after another into one block: each chain is what
// `mipmaps` gives for that frame alone.
TEST(MipChainWriter, WritesEachFrameLikeMipmaps) {
  // One writer per size and level count is reused for three frames scaled by 1, 2 and 3, each
  // written to its own slice of one block. Exact equality with mipmaps shows a write leaves
  // nothing behind that changes the next chain.
  for (const std::size_t n : {2u, 12u, 64u, 2048u}) {
    const std::uint32_t levels = 3;
    MipChainWriter writer(n, levels);
    ASSERT_EQ(writer.chain_length(), mip_set_length(n, levels));
    std::vector<float> block(3 * writer.chain_length());
    std::vector<Frame> frames;
    for (std::size_t f = 0; f < 3; ++f) {
      Frame x = saw_like(n);
      for (float& v : x) v *= static_cast<float>(f + 1);
      writer.write(x, std::span<float>(block).subspan(f * writer.chain_length(), writer.chain_length()));
      frames.push_back(std::move(x));
    }
    for (std::size_t f = 0; f < 3; ++f) {
      const MipSet alone = mipmaps(frames[f], levels);
      for (std::size_t i = 0; i < alone.size(); ++i) {
        ASSERT_EQ(block[f * writer.chain_length() + i], alone[i]) << n << " frame " << f << " sample " << i;
      }
    }
  }
}

TEST(Mipmaps, TwoThousandFortyEightWithElevenLevels) {
  const Frame x = saw_like(2048);
  const MipSet set = mipmaps(x, 11);
  ASSERT_EQ(set.size(), 6144u);
  const MipSet twelve = mipmaps(x, 12);
  // A twelfth level adds one more 8-sample level and leaves the first 6144 samples unchanged.
  ASSERT_EQ(twelve.size(), 6152u);
  EXPECT_TRUE(std::equal(set.begin(), set.end(), twelve.begin()));
  // Level 0 is the frame after one round trip.
  for (std::size_t i = 0; i < 2048; ++i) ASSERT_NEAR(set[i], x[i], 1e-5f) << i;
  // Levels 10 and 11 are 8-sample frames of the fundamental alone.
  for (std::size_t i = 6144 - 8; i < 6144; ++i) EXPECT_EQ(twelve[i], twelve[i + 8]);
}

}  // namespace
}  // namespace lumencore
