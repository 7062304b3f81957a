#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "lumensynth/mip_table.hpp"

using namespace lumensynth;

namespace {

std::vector<float> saw(std::size_t n, float scale = 1.0f) {
  std::vector<float> f(n);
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
  const std::vector<Case> cases{
      {2048, {2048, 2048, 1024, 512, 256, 128, 64, 32, 16, 8, 8},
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
    EXPECT_EQ(t->frames[0]->size(), c.offsets.back() + c.lengths.back()) << c.n;
  }
}

TEST(MipTable, FiveFramesOf2048) {
  const auto t = build_mip_table(frames(5, 2048), 1, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cols, 5u);
  EXPECT_EQ(t->levels, 11u);
  for (const auto& f : t->frames) EXPECT_EQ(f->size(), 6144u);
}

TEST(MipTable, GridShapes) {
  struct Case {
    std::size_t count, rows, layers;
    bool ok;
    std::size_t cols;
  };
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
  const std::size_t big = std::size_t{1} << 32;
  EXPECT_FALSE(build_mip_table(frames(4, 16), big, big));
  const std::size_t max = std::numeric_limits<std::size_t>::max();
  EXPECT_FALSE(build_mip_table(frames(4, 16), max, 2));
  std::vector<float> samples(64, 0.5f);
  EXPECT_FALSE(mip_table_from_samples(samples, 16, big, big));
}

TEST(MipTable, RefusedInputs) {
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
  EXPECT_EQ(*t->frames[2], *direct->frames[2]);
}

TEST(MipTable, ReplacingAFrameSharesTheOthers) {
  const auto t = build_mip_table(frames(4, 256), 2, 1);
  ASSERT_TRUE(t);
  EXPECT_FALSE(with_frame_replaced(*t, 4, saw(256)));
  EXPECT_FALSE(with_frame_replaced(*t, 1, saw(255)));
  const auto r = with_frame_replaced(*t, 1, std::vector<float>(256, 0.25f));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->frames[0].get(), t->frames[0].get());
  EXPECT_EQ(r->frames[2].get(), t->frames[2].get());
  EXPECT_EQ(r->frames[3].get(), t->frames[3].get());
  EXPECT_NE(r->frames[1].get(), t->frames[1].get());
  EXPECT_NEAR((*r->frames[1])[10], 0.25f, 1e-6f);
  EXPECT_NE((*t->frames[1])[10], (*r->frames[1])[10]);  // the source is unchanged
  EXPECT_EQ(r->cols, 2u);
  EXPECT_EQ(r->rows, 2u);
  EXPECT_EQ(r->lengths, t->lengths);
}

TEST(MipTable, NonFiniteSamplesBecomeZero) {
  std::vector<float> f = saw(16);
  f[3] = std::numeric_limits<float>::quiet_NaN();
  const auto t = build_mip_table({f}, 1, 1);
  ASSERT_TRUE(t);
  for (float x : *t->frames[0]) EXPECT_EQ(x, 0.0f);  // NaN spreads through the transform
}

TEST(MipTable, LevelChoice) {
  const auto t = build_mip_table(frames(1, 2048), 1, 1);
  ASSERT_TRUE(t);
  struct Case {
    float f;
    std::size_t level;
  };
  const Case cases[] = {
      {23.4375f, 0}, {440.0f, 5}, {20000.0f, 10}, {std::numeric_limits<float>::quiet_NaN(), 0},
      {1.0f, 0},     {0.0f, 0},   {-5.0f, 0},     {std::numeric_limits<float>::infinity(), 10},
      {1e30f, 10},
  };
  for (const auto& c : cases) EXPECT_EQ(mip_level_for(*t, c.f, 48000.0f), c.level) << c.f;
}
