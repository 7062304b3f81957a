/*
 * Tests the mip-mapped wavetable builder. It checks level lengths and offsets, grid shapes and
 * refused inputs. It also checks how replacing a frame shares storage blocks, how memory stays
 * bounded, how non-finite samples are handled, and which level is picked for a frequency. The test
 * frames are saw ramps whose amplitude falls as 1/(i+1), so no two frames are equal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "lumensynth/mip_table.hpp"

using namespace lumensynth;

namespace {

std::vector<float> saw(std::size_t n, float scale = 1.0f) {
  std::vector<float> f(n);
  // For n = 4 and scale 1 this gives -1, -0.5, 0, 0.5.
  for (std::size_t i = 0; i < n; ++i) f[i] = scale * (2.0f * static_cast<float>(i) / static_cast<float>(n) - 1.0f);
  return f;
}

std::vector<std::vector<float>> frames(std::size_t count, std::size_t n) {
  std::vector<std::vector<float>> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(saw(n, 1.0f / static_cast<float>(i + 1)));
  return out;
}

}  // namespace

TEST(MipTable, LevelLayoutForTheDocumentedSizes) {
  struct Case {
    std::size_t n;
    std::vector<std::size_t> lengths;
    std::vector<std::size_t> offsets;
  };
  // The first two levels keep the full length, then each halves down to 8, and 8 appears twice.
  // Offsets are running sums, such as 2048+2048 = 4096. Frames shorter than 8 are never made
  // shorter than a level of 8, so 4 gives two levels of 8 and 2 gives one.
  const std::vector<Case> cases{
      {2048,
       {2048, 2048, 1024, 512, 256, 128, 64, 32, 16, 8, 8},
       {0, 2048, 4096, 5120, 5632, 5888, 6016, 6080, 6112, 6128, 6136}},
      {256, {256, 256, 128, 64, 32, 16, 8, 8}, {0, 256, 512, 640, 704, 736, 752, 760}},
      {4, {8, 8}, {0, 8}},
      {2, {8}, {0}},
  };
  for (const auto& c : cases) {
    const auto t = build_mip_table(frames(1, c.n), 1, 1);
    ASSERT_TRUE(t) << c.n;
    EXPECT_EQ(t->levels, c.lengths.size()) << c.n;
    EXPECT_EQ(t->lengths, c.lengths) << c.n;
    EXPECT_EQ(t->offsets, c.offsets) << c.n;
    EXPECT_EQ(t->frame_levels(0).size(), c.offsets.back() + c.lengths.back()) << c.n;
  }
}

TEST(MipTable, FiveFramesOf2048) {
  const auto t = build_mip_table(frames(5, 2048), 1, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cols, 5u);
  EXPECT_EQ(t->levels, 11u);
  EXPECT_EQ(t->frame_count(), 5u);
  // 6144 is the last offset plus the last length, 6136 + 8, which is three times 2048.
  for (std::size_t f = 0; f < 5; ++f) EXPECT_EQ(t->frame_levels(f).size(), 6144u);
}

TEST(MipTable, GridShapes) {
  struct Case {
    std::size_t count, rows, layers;
    bool ok;
    std::size_t cols;
  };
  // Each case is frame count, rows, layers, expected success and columns. With 0 rows and 0
  // layers, every frame is a column. 6 frames do not split into 4 rows, and 7 rows is more than 6
  // frames, so both are refused.
  const Case cases[] = {
      {6, 0, 0, true, 6}, {6, 4, 1, false, 0}, {8, 2, 2, true, 2}, {6, 3, 2, true, 1}, {6, 7, 1, false, 0},
  };
  for (const auto& c : cases) {
    const auto t = build_mip_table(frames(c.count, 16), c.rows, c.layers);
    EXPECT_EQ(static_cast<bool>(t), c.ok) << c.count << " " << c.rows << " " << c.layers;
    if (t) {
      EXPECT_EQ(t->cols, c.cols);
    }
  }
  const auto t = build_mip_table(frames(8, 16), 2, 2);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->frame_index(1, 0, 1), 5u);
}

TEST(MipTable, RowsTimesLayersOverflowIsRefused) {
  // 2^32 times 2^32, and max times 2, wrap around in a 64-bit size_t. Both must be refused and not
  // accepted as a small product.
  const std::size_t big = std::size_t{1} << 32;
  EXPECT_FALSE(build_mip_table(frames(4, 16), big, big));
  const std::size_t max = std::numeric_limits<std::size_t>::max();
  EXPECT_FALSE(build_mip_table(frames(4, 16), max, 2));
  std::vector<float> samples(64, 0.5f);
  EXPECT_FALSE(mip_table_from_samples(samples, 16, big, big));
}

TEST(MipTable, RefusedInputs) {
  // Refused: no frames, a single-sample frame, frames of different lengths, 4097 samples that 2048
  // does not divide, frame size 0, and no samples at all.
  EXPECT_FALSE(build_mip_table({}, 1, 1));
  EXPECT_FALSE(build_mip_table({{0.5f}}, 1, 1));
  EXPECT_FALSE(build_mip_table({saw(16), saw(8)}, 1, 1));
  const std::vector<float> samples(4097, 0.1f);
  EXPECT_FALSE(mip_table_from_samples(samples, 0, 1, 1));
  EXPECT_FALSE(mip_table_from_samples(samples, 2048, 1, 1));
  EXPECT_FALSE(mip_table_from_samples({}, 2048, 1, 1));
}

TEST(MipTable, FromSamplesCutsFrames) {
  std::vector<float> samples;
  for (const auto& f : frames(3, 64)) samples.insert(samples.end(), f.begin(), f.end());
  const auto t = mip_table_from_samples(samples, 64, 1, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cols, 3u);
  const auto direct = build_mip_table(frames(3, 64), 1, 1);
  EXPECT_TRUE(std::ranges::equal(t->frame_levels(2), direct->frame_levels(2)));
}

TEST(MipTable, ReplacingAFrameSharesTheOtherBlocks) {
  // Frames of 4096 samples fill a block each; frames of 256 share one.
  for (const std::size_t n : {4096u, 256u}) {
    const auto t = build_mip_table(frames(4, n), 2, 1);
    ASSERT_TRUE(t);
    // Index 4 is past the four frames, and a frame one sample short is refused.
    EXPECT_FALSE(with_frame_replaced(*t, 4, saw(n)));
    EXPECT_FALSE(with_frame_replaced(*t, 1, saw(n - 1)));
    const auto r = with_frame_replaced(*t, 1, std::vector<float>(n, 0.25f));
    ASSERT_TRUE(r);
    for (const std::size_t f : {0u, 2u, 3u}) {
      // Frame f lies in block f >> block_shift. own_block is true when f is outside the replaced
      // frame's block; only those frames keep the very same storage, because the replaced frame's
      // block is copied whole.
      const bool own_block = (f >> t->block_shift) != (std::size_t{1} >> t->block_shift);
      EXPECT_EQ(r->frame(f) == t->frame(f), own_block) << n << " frame " << f;  // other blocks are shared
      EXPECT_TRUE(std::ranges::equal(r->frame_levels(f), t->frame_levels(f))) << n << " frame " << f;
    }
    EXPECT_NEAR(r->frame_levels(1)[10], 0.25f, 1e-6f);
    // Replacing a frame builds a new table and leaves the source table unchanged.
    EXPECT_NE(t->frame_levels(1)[10], r->frame_levels(1)[10]);  // the source is unchanged
    EXPECT_EQ(r->cols, 2u);
    EXPECT_EQ(r->rows, 2u);
    EXPECT_EQ(r->lengths, t->lengths);
    EXPECT_EQ(r->blocks.size(), t->blocks.size());
  }
}

// A prepared table's memory is its chains plus a small fixed part, whatever
// the frame size: with frames of 2 samples (one level of 8 samples each) it
// stays within 4.1 times the samples' bytes.
TEST(MipTable, MemoryIsBoundedByTheSamplesWhateverTheFrameSize) {
  struct Case {
    std::size_t n;
    double ratio;  // the chains' own share: chain samples per frame sample
  };
  // The chains hold 3n samples per frame of n (2n + n/2 + ... + 8 + 8), which is a ratio of 3.
  // Frames of 2 and 4 are padded up to levels of 8 and reach 4. The 2.5% slack covers the fixed
  // part at 2^20 samples.
  for (const Case c : {Case{2, 4.0}, Case{4, 4.0}, Case{16, 3.0}, Case{2048, 3.0}}) {
    const std::size_t samples = std::size_t{1} << 20;
    const auto t = mip_table_from_samples(std::vector<float>(samples, 0.5f), c.n, 1, 1);
    ASSERT_TRUE(t) << c.n;
    const double ratio = static_cast<double>(t->bytes()) / static_cast<double>(samples * sizeof(float));
    EXPECT_LE(ratio, c.ratio * 1.025) << c.n;
    EXPECT_GE(ratio, c.ratio) << c.n;
  }
}

TEST(MipTable, NonFiniteSamplesBecomeZero) {
  std::vector<float> f = saw(16);
  f[3] = std::numeric_limits<float>::quiet_NaN();
  const auto t = build_mip_table({f}, 1, 1);
  ASSERT_TRUE(t);
  // A single NaN makes the whole frame zero at every level, not just the one sample.
  for (float x : t->frame_levels(0)) EXPECT_EQ(x, 0.0f);  // NaN spreads through the transform
}

TEST(MipTable, LevelChoice) {
  const auto t = build_mip_table(frames(1, 2048), 1, 1);
  ASSERT_TRUE(t);
  struct Case {
    float f;
    std::size_t level;
  };
  // 23.4375 is 48000/2048, the fundamental of a full-length frame, and maps to level 0. NaN, 0,
  // negatives and very low frequencies also stay at level 0. Infinity and 1e30 clamp to the last
  // level, 10.
  const Case cases[] = {
      {23.4375f, 0}, {440.0f, 5}, {20000.0f, 10}, {std::numeric_limits<float>::quiet_NaN(), 0},
      {1.0f, 0},     {0.0f, 0},   {-5.0f, 0},     {std::numeric_limits<float>::infinity(), 10},
      {1e30f, 10},
  };
  for (const auto& c : cases) EXPECT_EQ(mip_level_for(*t, c.f, 48000.0f), c.level) << c.f;
}
