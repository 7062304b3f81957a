/*
 * Checks frame morphing, interpolation between two keyframes and weighted blending of a whole
 * table, each in a linear and a spectral mode. Test frames come from the partials fixture, and
 * results are mostly compared bit for bit with same_bits against frames the test builds itself.
 * Expected values for interpolation and blending are built from morph_frames, so those tests
 * assume morph_frames is right. The last tests pin the exact error texts returned for mismatched,
 * ragged or oversized input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "lumencore/blend.hpp"
#include "ops_fixtures.hpp"

namespace lumencore {
namespace {

using testing::concat;
using testing::partials;
using testing::same_bits;

// Pi as a float, for writing harmonic phases.
constexpr float kPiF = 3.1415927f;

// Sums in double so that the float rounding of 32 or 64 samples does not blur the 1e-5 tolerances
// below.
float mean_of(const Frame& f) {
  double s = 0;
  for (float v : f) s += v;
  return static_cast<float>(s / static_cast<double>(f.size()));
}

// Amounts are clamped to the range 0 to 1, so -3 gives exactly a and 7 gives exactly b. The linear
// midpoint is a + t (b - a) per sample.
TEST(Morph, EndsAreCopiesInBothModes) {
  const Frame a = partials(64, 0.1f, {{1, 0.5f, 0.3f}, {3, 0.2f, -1.0f}});
  const Frame b = partials(64, -0.2f, {{2, 0.7f, 1.0f}});
  for (bool spectral : {false, true}) {
    EXPECT_TRUE(same_bits(morph_frames(a, b, 0.0f, spectral), a));
    EXPECT_TRUE(same_bits(morph_frames(a, b, -3.0f, spectral), a));
    EXPECT_TRUE(same_bits(morph_frames(a, b, 1.0f, spectral), b));
    EXPECT_TRUE(same_bits(morph_frames(a, b, 7.0f, spectral), b));
  }
  const Frame mid = morph_frames(a, b, 0.5f, false);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_FLOAT_EQ(mid[i], a[i] + 0.5f * (b[i] - a[i]));
}

// Phases 0.9 pi and -0.9 pi are only 0.2 pi apart across the wrap. Halfway along that short arc is
// plus or minus pi, hence the fabs. The long way round would give 0. Equal amplitudes keep
// harmonic 3 at 0.5.
TEST(Morph, SpectralPhaseTurnsTheShortWay) {
  const Frame a = partials(64, 0.0f, {{3, 0.5f, 0.9f * kPiF}});
  const Frame b = partials(64, 0.0f, {{3, 0.5f, -0.9f * kPiF}});
  const Frame mid = morph_frames(a, b, 0.5f, true);
  const auto phases = framePhases(mid);
  const auto amps = frameMagnitudes(mid);
  EXPECT_NEAR(std::fabs(phases[3]), kPiF, 1e-3f);  // pi, not 0
  EXPECT_NEAR(amps[3], 0.5f, 1e-4f);
}

// Means of -0.2 and -0.4 blend to -0.3, so the mean keeps its sign in spectral mode.
TEST(Morph, SpectralKeepsTheSignedMean) {
  const Frame a = partials(32, -0.2f, {{1, 0.3f, 0.0f}});
  const Frame b = partials(32, -0.4f, {{2, 0.3f, 0.0f}});
  EXPECT_NEAR(mean_of(morph_frames(a, b, 0.5f, true)), -0.3f, 1e-5f);
}

// A one-sample frame has no harmonics: 0.25 and 0.75 at 0.5 give 0.5 as a plain average, and empty
// frames give an empty result.
TEST(Morph, SpectralOneSampleFramesMorphLinearly) {
  const Frame a{0.25f};
  const Frame b{0.75f};
  EXPECT_EQ(morph_frames(a, b, 0.5f, true), Frame{0.5f});
  EXPECT_EQ(morph_frames(Frame{}, Frame{}, 0.5f, true), Frame{});
}

// A count of 3 gives the frames strictly between the keys, at 1/4, 1/2 and 3/4. A count of 0 gives
// an empty table. interpolateAt takes explicit positions, so 0 and 1 return the keys themselves.
TEST(Interpolate, FramesBetweenKeyframes) {
  const Frame a = partials(16, 0.0f, {{1, 1.0f, 0.0f}});
  const Frame b = partials(16, 0.5f, {{2, 0.5f, 0.0f}});
  for (bool spectral : {false, true}) {
    auto r = interpolateFrames(a, b, 3, spectral);
    ASSERT_TRUE(r.ok());
    const Frame want = concat(
        {morph_frames(a, b, 0.25f, spectral), morph_frames(a, b, 0.5f, spectral), morph_frames(a, b, 0.75f, spectral)});
    EXPECT_TRUE(same_bits(*r, want));
    auto none = interpolateFrames(a, b, 0, spectral);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
  }
  auto at = interpolateAt(a, b, std::vector<float>{0.0f, 0.5f, 1.0f}, false);
  ASSERT_TRUE(at.ok());
  EXPECT_TRUE(same_bits(*at, concat({a, morph_frames(a, b, 0.5f, false), b})));
  EXPECT_TRUE(interpolateAt(a, b, {}, true)->empty());
}

// Both functions refuse frames of 16 and 8 samples with the same non-library error. A request for
// 4294967295 frames of 4096 samples is refused by size.
TEST(Interpolate, RefusesMismatchedAndOversizedRequests) {
  const Frame a(16, 0.0f);
  const Frame b(8, 0.0f);
  for (const auto& r : {interpolateFrames(a, b, 2, false), interpolateAt(a, b, std::vector<float>{0.5f}, true)}) {
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().is_library_error());
    EXPECT_EQ(r.error().text(), "frames must share a length");
  }
  const Frame big(4096, 0.0f);
  auto huge = interpolateFrames(big, big, 0xFFFFFFFFu, false);
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error().text(), "invalid argument: result of 4294967295 x 4096 samples is too large");
}

// expected builds the wanted frame from the list of source frames.
struct BlendCase {
  const char* name;
  std::vector<float> weights;
  bool spectral;
  std::function<Frame(const std::vector<Frame>&)> expected;
};

// Weights are relative: a lone weight of 2 copies frame 0. Weights 1 and 3 give a spectral morph
// at 3 / (1 + 3) = 0.75. All zeros give 32 zero samples. A weight of 1e-10 is dropped, leaving
// frame 2 alone.
TEST(Blend, WeightCases) {
  const std::vector<Frame> f{partials(32, 0.1f, {{1, 0.8f, 0.2f}}), partials(32, -0.3f, {{2, 0.4f, 1.1f}}),
                             partials(32, 0.0f, {{3, 0.6f, -0.5f}}), partials(32, 0.2f, {{1, 0.1f, 2.0f}})};
  const Frame table = concat({f[0], f[1], f[2], f[3]});
  const std::vector<BlendCase> cases{
      {"single weight copies", {2, 0, 0, 0}, true, [](auto& g) { return g[0]; }},
      {"two equal weights morph half-way",
       {1, 0, 1, 0},
       false,
       [](auto& g) { return morph_frames(g[0], g[2], 0.5f, false); }},
      {"two spectral", {1, 3, 0, 0}, true, [](auto& g) { return morph_frames(g[0], g[1], 0.75f, true); }},
      {"all zero gives silence", {0, 0, 0, 0}, true, [](auto&) { return Frame(32, 0.0f); }},
      {"1, -1, 1 lands on the third", {1, -1, 1, 0}, false, [](auto& g) { return g[2]; }},
      {"1, -1, 1 spectral lands on the third", {1, -1, 1, 0}, true, [](auto& g) { return g[2]; }},
      {"tiny weights drop", {1e-10f, 0, 1, 0}, false, [](auto& g) { return g[2]; }},
  };
  // The table passed in holds all four 32-sample frames back to back.
  for (const auto& c : cases) {
    auto r = blendFrames(table, 32, c.weights, c.spectral);
    ASSERT_TRUE(r.ok()) << c.name;
    EXPECT_TRUE(same_bits(*r, c.expected(f))) << c.name;
  }
}

// Weights 1, 2, 1 are divided by their sum 4, giving 0.25, 0.5 and 0.25 per sample in linear mode.
TEST(Blend, ThreeOrMoreFrames) {
  const std::vector<Frame> f{partials(32, 0.1f, {{1, 0.8f, 0.2f}}), partials(32, -0.3f, {{2, 0.4f, 1.1f}}),
                             partials(32, 0.5f, {{3, 0.6f, -0.5f}})};
  const Frame table = concat({f[0], f[1], f[2]});
  auto linear = blendFrames(table, 32, std::vector<float>{1, 2, 1}, false);
  ASSERT_TRUE(linear.ok());
  for (std::size_t i = 0; i < 32; ++i) {
    EXPECT_NEAR((*linear)[i], 0.25f * f[0][i] + 0.5f * f[1][i] + 0.25f * f[2][i], 1e-6f);
  }
  // Spectral: disjoint harmonics keep their phases, magnitudes scale by the weights.
  auto spectral = blendFrames(table, 32, std::vector<float>{1, 2, 1}, true);
  ASSERT_TRUE(spectral.ok());
  const auto amps = frameMagnitudes(*spectral);
  const auto phases = framePhases(*spectral);
  // Spectral magnitudes scale by the weights: 0.8 x 0.25 = 0.2, 0.4 x 0.5 = 0.2, 0.6 x 0.25 =
  // 0.15.
  EXPECT_NEAR(amps[1], 0.2f, 1e-5f);
  EXPECT_NEAR(amps[2], 0.2f, 1e-5f);
  EXPECT_NEAR(amps[3], 0.15f, 1e-5f);
  EXPECT_NEAR(phases[2], 1.1f, 1e-4f);
  EXPECT_NEAR(mean_of(*spectral), 0.25f * 0.1f - 0.5f * 0.3f + 0.25f * 0.5f, 1e-5f);
}

TEST(Blend, CancellingWeightsShareAmongTheKeptFrames) {
  // 1, 1, 1, -3 sum to 0: the three kept frames are averaged instead of divided by zero.
  const std::vector<Frame> f{Frame(8, 0.3f), Frame(8, 0.6f), Frame(8, 0.9f), Frame(8, -5.0f)};
  const Frame table = concat({f[0], f[1], f[2], f[3]});
  for (bool spectral : {false, true}) {
    auto r = blendFrames(table, 8, std::vector<float>{1, 1, 1, -3}, spectral);
    ASSERT_TRUE(r.ok());
    // In both modes the result is the average of the kept frames, (0.3 + 0.6 + 0.9) / 3 = 0.6, and
    // never inf or NaN.
    for (float v : *r) {
      EXPECT_TRUE(std::isfinite(v));
      EXPECT_NEAR(v, 0.6f, 1e-5f);
    }
  }
}

TEST(Blend, Refusals) {
  const Frame table(64, 0.0f);
  // 64 samples make two 32-sample frames, but only one weight is given.
  auto weights = blendFrames(table, 32, std::vector<float>{1}, false);
  ASSERT_FALSE(weights.ok());
  EXPECT_EQ(weights.error().text(), "need one weight per frame");
  // The table check comes first.
  auto shape = blendFrames(table, 0, std::vector<float>{1}, false);
  ASSERT_FALSE(shape.ok());
  EXPECT_EQ(shape.error().text(), "invalid argument: frame size must be > 0");
  // No frames, no weights: silence of the frame size, which must be buildable.
  EXPECT_EQ(*blendFrames({}, 16, {}, true), Frame(16, 0.0f));
  auto huge = blendFrames({}, 0xFFFFFFFFu, {}, false);
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error().text(), "invalid argument: result of 1 x 4294967295 samples is too large");
  // 64 is not a multiple of 30, so the shape error comes before the weight count is checked.
  auto ragged = blendFrames(table, 30, std::vector<float>{1, 1}, false);
  ASSERT_FALSE(ragged.ok());
  EXPECT_EQ(ragged.error().text(), "invalid argument: 64 samples is not a whole number of 30-sample frames");
}

}  // namespace
}  // namespace lumencore
