// The built-in wavetable's shape and frame properties.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "lumentide/builtin_table.hpp"

namespace lumentide {
namespace {

// The start of frame c, with frames 2048 samples apart.
const float* frame(const TableData& t, std::size_t c) { return t.data.data() + c * 2048; }

TEST(BuiltinTable, HasFiveFramesOf2048) {
  const TableData t = builtin_table_data();
  EXPECT_EQ(t.name, "Built-in");
  EXPECT_EQ(t.frame_size, 2048u);
  EXPECT_EQ(t.rows, 1u);
  EXPECT_EQ(t.layers, 1u);
  // Five frames of 2048 samples each: 5 * 2048 = 10240.
  EXPECT_EQ(t.data.size(), 10240u);
  // Two calls compare equal, so every call yields the same table.
  EXPECT_EQ(builtin_table_data(), t);  // every caller gets the same samples
}

TEST(BuiltinTable, EveryFramePeaksAtExactlyOne) {
  const TableData t = builtin_table_data();
  for (std::size_t c = 0; c < 5; ++c) {
    float peak = 0.0f;
    for (std::size_t i = 0; i < 2048; ++i) peak = std::fmax(peak, std::fabs(frame(t, c)[i]));
    EXPECT_EQ(peak, 1.0f) << c;  // the peak sample divided by itself
  }
}

// Checks each frame's shape at landmark samples: sine, triangle, saw, square and pulse in frame
// order. The tolerances allow for band-limited ripple and overshoot.
TEST(BuiltinTable, FramesHaveTheirShapes) {
  const TableData t = builtin_table_data();
  const float* sine = frame(t, 0);
  const float* tri = frame(t, 1);
  const float* saw = frame(t, 2);
  const float* square = frame(t, 3);
  const float* pulse = frame(t, 4);
  EXPECT_EQ(sine[0], 0.0f);
  EXPECT_NEAR(sine[512], 1.0f, 1e-6f);
  EXPECT_NEAR(sine[1536], -1.0f, 1e-6f);
  EXPECT_NEAR(tri[0], 0.0f, 1e-7f);
  EXPECT_NEAR(tri[512], 1.0f, 1e-3f);
  EXPECT_NEAR(tri[1536], -1.0f, 1e-3f);
  EXPECT_EQ(saw[0], 0.0f);
  EXPECT_NEAR(saw[1], 1.0f, 1e-6f);  // the peak
  EXPECT_NEAR(saw[256], 0.636f, 2e-3f);
  EXPECT_NEAR(saw[2047], -1.0f, 1e-5f);
  EXPECT_NEAR(square[1], 1.0f, 1e-6f);   // the band-limiting overshoot
  EXPECT_NEAR(pulse[255], 1.0f, 1e-5f);  // the overshoot at the pulse's edges
  EXPECT_NEAR(pulse[1793], 1.0f, 1e-5f);
  EXPECT_NEAR(saw[512], 0.424f, 2e-3f);
  EXPECT_NEAR(saw[1024], 0.0f, 1e-3f);
  EXPECT_EQ(square[0], 0.0f);
  EXPECT_NEAR(square[1024], 0.0f, 1e-3f);
  EXPECT_NEAR(square[512], 0.848f, 2e-3f);
  EXPECT_NEAR(square[1536], -0.848f, 2e-3f);
  EXPECT_NEAR(pulse[0], 0.892f, 2e-3f);
  EXPECT_NEAR(pulse[1024], -0.297f, 5e-3f);
  // Symmetry checks: the triangle is odd about sample 1024 and even about 512, and the pulse is
  // even about 1024, since sample i matches sample 2048 - i.
  for (std::size_t i = 1; i < 1024; ++i) {
    EXPECT_NEAR(tri[1024 + i], -tri[1024 - i], 1e-5f) << i;
    EXPECT_NEAR(pulse[i], pulse[2048 - i], 1e-4f) << i;
  }
  for (std::size_t i = 0; i < 512; ++i) EXPECT_NEAR(tri[512 + i], tri[512 - i], 1e-5f) << i;
  // The pulse averages to about zero over a frame, so it carries no DC offset.
  double sum = 0.0;
  for (std::size_t i = 0; i < 2048; ++i) sum += pulse[i];
  EXPECT_NEAR(sum / 2048.0, 0.0, 1e-4);
}

// The compiled-in samples are the synthesis's, bit for bit (compared as bit
// patterns, so even a changed sign of zero shows).
TEST(BuiltinTable, CompiledInSamplesAreTheSynthesisBitForBit) {
  const TableData synthesized = synthesize_builtin_table();
  const TableData compiled = builtin_table_data();
  ASSERT_EQ(compiled.data.size(), synthesized.data.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < compiled.data.size(); ++i) {
    // Comparing bit patterns counts -0 against +0, or two different NaN payloads, as differences
    // that float equality would miss.
    differing += std::bit_cast<std::uint32_t>(compiled.data[i]) != std::bit_cast<std::uint32_t>(synthesized.data[i]);
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(compiled.name, synthesized.name);
  EXPECT_EQ(compiled.frame_size, synthesized.frame_size);
  EXPECT_EQ(compiled.rows, synthesized.rows);
  EXPECT_EQ(compiled.layers, synthesized.layers);
}

// The compiled-in prepared table is what preparing the synthesized samples gives.
TEST(BuiltinTable, CompiledInMipLevelsArePreparedFromThoseSamples) {
  const TableData synthesized = synthesize_builtin_table();
  const lumensynth::MipTablePtr expected = lumensynth::mip_table_from_samples(synthesized.data, synthesized.frame_size,
                                                                              synthesized.rows, synthesized.layers);
  const lumensynth::MipTablePtr compiled = builtin_mip_table();
  ASSERT_TRUE(expected && compiled);
  // The layout fields are compared first, then each frame's levels bit for bit.
  EXPECT_EQ(compiled->n, expected->n);
  EXPECT_EQ(compiled->levels, expected->levels);
  EXPECT_EQ(compiled->cols, expected->cols);
  EXPECT_EQ(compiled->rows, expected->rows);
  EXPECT_EQ(compiled->layers, expected->layers);
  EXPECT_EQ(compiled->lengths, expected->lengths);
  EXPECT_EQ(compiled->offsets, expected->offsets);
  ASSERT_EQ(compiled->frame_count(), expected->frame_count());
  for (std::size_t f = 0; f < compiled->frame_count(); ++f) {
    const std::span<const float> a = compiled->frame_levels(f);
    const std::span<const float> b = expected->frame_levels(f);
    ASSERT_EQ(a.size(), b.size()) << f;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      differing += std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i]);
    EXPECT_EQ(differing, 0u) << "frame " << f;
  }
  // A second call returns the same pointer, so the prepared built-in table is shared, not rebuilt.
  EXPECT_EQ(builtin_mip_table(), compiled);  // one per process
}

}  // namespace
}  // namespace lumentide
