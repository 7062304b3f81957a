#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumencore/attributes.hpp"
#include "ops_fixtures.hpp"

namespace lumencore {
namespace {

using testing::partials;
using testing::same_bits;

// A frame with harmonics 1..6 of known amplitudes and phases, and a mean.
Frame rich_frame(std::size_t n = 64) {
  return partials(
      n, 0.1f,
      {{1, 0.6f, 0.2f}, {2, 0.5f, -0.4f}, {3, 0.4f, 1.0f}, {4, 0.3f, 0.0f}, {5, 0.2f, 2.0f}, {6, 0.1f, -1.5f}});
}

Frame apply(const Frame& f, Attribute a, float amount) { return transform_frame(f, a, amount, 0); }

TEST(Attributes, ZeroAndClampedAmounts) {
  const Frame f = rich_frame();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::uint32_t a = 0; a < kAttributeCount; ++a) {
    const auto attr = static_cast<Attribute>(a);
    EXPECT_TRUE(same_bits(apply(f, attr, 0.0f), f)) << a;
    EXPECT_TRUE(same_bits(apply(f, attr, nan), f)) << a;  // NaN counts as 0
    EXPECT_TRUE(same_bits(apply(f, attr, 5.0f), apply(f, attr, 1.0f))) << a;
    EXPECT_TRUE(same_bits(apply(f, attr, -5.0f), apply(f, attr, -1.0f))) << a;
    EXPECT_TRUE(apply({}, attr, 0.5f).empty()) << a;
    // Frames without harmonics never break a transform.
    for (const Frame& tiny : {Frame{0.5f}, Frame{0.5f, -0.5f}, Frame{0.1f, 0.2f, 0.3f}}) {
      for (float amount : {-1.0f, -0.3f, 0.3f, 1.0f}) {
        const Frame out = apply(tiny, attr, amount);
        EXPECT_EQ(out.size(), tiny.size()) << a;
      }
    }
  }
}

struct SpectralCase {
  const char* name;
  Attribute attribute;
  float amount;
  std::vector<float> gains;  // expected amplitude ratio for harmonics 1..6
};

TEST(Attributes, SpectralGains) {
  const Frame f = rich_frame();
  const auto before = frameMagnitudes(f);
  const std::vector<SpectralCase> cases{
      {"brightness +1 multiplies by k", Attribute::Brightness, 1.0f, {1, 2, 3, 4, 5, 6}},
      {"brightness -1 divides by k", Attribute::Brightness, -1.0f, {1, 0.5f, 1 / 3.0f, 0.25f, 0.2f, 1 / 6.0f}},
      {"odd only", Attribute::OddEven, -1.0f, {1, 0, 1, 0, 1, 0}},
      {"even only", Attribute::OddEven, 1.0f, {0, 1, 0, 1, 0, 1}},
      {"half odd", Attribute::OddEven, 0.5f, {0.5f, 1, 0.5f, 1, 0.5f, 1}},
      {"comb every third", Attribute::Comb, -1.0f, {0.75f, 0.75f, 0, 0.75f, 0.75f, 0}},
      {"comb every sixth", Attribute::Comb, 1.0f, {0.25f, 0.75f, 1, 0.75f, 0.25f, 0}},
      {"dispersion keeps amplitudes", Attribute::Dispersion, 0.7f, {1, 1, 1, 1, 1, 1}},
      {"all-pass keeps amplitudes", Attribute::AllPass, -0.6f, {1, 1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    const auto after = frameMagnitudes(apply(f, c.attribute, c.amount));
    for (std::size_t k = 1; k <= 6; ++k) {
      EXPECT_NEAR(after[k], before[k] * c.gains[k - 1], 2e-5f) << c.name << " harmonic " << k;
    }
    for (std::size_t k = 7; k < after.size(); ++k) EXPECT_NEAR(after[k], 0.0f, 2e-5f) << c.name;
  }
}

TEST(Attributes, MeanHandling) {
  const Frame f = rich_frame();
  auto mean = [](const Frame& x) {
    double s = 0;
    for (float v : x) s += v;
    return s / static_cast<double>(x.size());
  };
  for (Attribute a : {Attribute::Brightness, Attribute::Filter, Attribute::OddEven, Attribute::Formant,
                      Attribute::LowPass, Attribute::HighPass, Attribute::BandPass, Attribute::Comb}) {
    EXPECT_NEAR(mean(apply(f, a, 0.4f)), 0.0, 1e-6) << static_cast<int>(a);
  }
  // The phase attributes keep the signed mean.
  const Frame negative = partials(64, -0.25f, {{1, 0.5f, 0.0f}, {2, 0.25f, 1.0f}});
  EXPECT_NEAR(mean(apply(negative, Attribute::Dispersion, 0.5f)), -0.25, 1e-6);
  EXPECT_NEAR(mean(apply(negative, Attribute::AllPass, -1.0f)), -0.25, 1e-6);
  const auto phases = framePhases(apply(negative, Attribute::Dispersion, 0.5f));
  EXPECT_NEAR(phases[2], 1.0f + 0.5f * 3.1415927f * 4.0f / 64.0f, 1e-4f);
}

TEST(Attributes, FormantMovesHarmonics) {
  const Frame f = rich_frame();
  const auto before = frameMagnitudes(f);
  // Stretch by 2 (a = 0.5): harmonic k takes the amplitude at k / 2.
  const auto up = frameMagnitudes(apply(f, Attribute::Formant, 0.5f));
  EXPECT_NEAR(up[1], before[1], 1e-5f);
  EXPECT_NEAR(up[2], before[1], 1e-5f);
  EXPECT_NEAR(up[3], 0.5f * (before[1] + before[2]), 1e-5f);
  EXPECT_NEAR(up[12], before[6], 1e-5f);
  // Squeeze by 2: harmonic k takes the amplitude of harmonic 2k.
  const auto down = frameMagnitudes(apply(f, Attribute::Formant, -0.5f));
  EXPECT_NEAR(down[1], before[2], 1e-5f);
  EXPECT_NEAR(down[3], before[6], 1e-5f);
  EXPECT_NEAR(down[4], 0.0f, 1e-5f);
  // Full stretch of a short frame stays inside its harmonic list.
  const Frame small = partials(8, 0.0f, {{1, 1.0f, 0.0f}, {3, 0.5f, 0.0f}});
  const auto s = frameMagnitudes(apply(small, Attribute::Formant, 1.0f));
  ASSERT_EQ(s.size(), 4u);
  EXPECT_NEAR(s[1], 1.0f, 1e-5f);
  EXPECT_NEAR(s[2], 0.0f, 1e-5f);
}

TEST(Attributes, FilterCutoffs) {
  const Frame f = partials(256, 0.0f, {{1, 1.0f, 0.0f}, {100, 1.0f, 0.0f}});
  for (Attribute a : {Attribute::Filter, Attribute::LowPass}) {
    const auto lp = frameMagnitudes(apply(f, a, a == Attribute::Filter ? -0.5f : 0.5f));
    EXPECT_GT(lp[1], 0.99f);
    EXPECT_LT(lp[100], 0.01f);
  }
  for (Attribute a : {Attribute::Filter, Attribute::HighPass}) {
    const auto hp = frameMagnitudes(apply(f, a, 0.5f));
    EXPECT_LT(hp[1], 0.01f);
    EXPECT_GT(hp[100], 0.99f);
  }
  // The resonant low-pass lifts the cutoff harmonic (fc = 128^(1/2), about 11.3).
  const Frame flat = partials(256, 0.0f, {{4, 1.0f, 0.0f}, {11, 1.0f, 0.0f}, {38, 1.0f, 0.0f}});
  EXPECT_GT(frameMagnitudes(apply(flat, Attribute::LowPass, -0.5f))[11], 1.5f);
  // The resonant high-pass lifts it too, and damps harmonic 4 below the cutoff.
  const auto resonantHigh = frameMagnitudes(apply(flat, Attribute::HighPass, -0.5f));
  EXPECT_GT(resonantHigh[11], 1.5f);
  EXPECT_LT(resonantHigh[4], 0.05f);
  EXPECT_NEAR(resonantHigh[38], 1.0f, 1e-3f);
  // A narrow high band (centre 2^5.25, about 38) keeps harmonic 38 and drops harmonic 4.
  const auto band = frameMagnitudes(apply(flat, Attribute::BandPass, 0.9f));
  EXPECT_GT(band[38], 0.99f);
  EXPECT_LT(band[4], 1e-4f);
}

TEST(Attributes, TimeDomainShapes) {
  const std::size_t n = 2048;
  Frame ramp(n);
  for (std::size_t i = 0; i < n; ++i) ramp[i] = static_cast<float>(i) / static_cast<float>(n) - 0.3f;

  const Frame sync8 = apply(ramp, Attribute::Sync, 1.0f);
  const Frame sub8 = apply(ramp, Attribute::Sync, -1.0f);
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(sync8[i], ramp[(8 * i) % n]) << i;
  for (std::size_t i = 0; i < n; i += 8) EXPECT_EQ(sub8[i], ramp[i / 8]) << i;

  const Frame bits = apply(ramp, Attribute::Crush, 1.0f);
  for (float v : bits) EXPECT_EQ(v * 2.0f, std::round(v * 2.0f));
  const Frame held = apply(ramp, Attribute::Crush, -1.0f);
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(held[i], ramp[i - i % 512]) << i;

  // Skew at a = 1 reads the first half of the wave over w = 0.99 of the cycle:
  // the middle sample reads position 0.5 x 0.5 / 0.99 of the ramp.
  const Frame skewed = apply(ramp, Attribute::Skew, 1.0f);
  EXPECT_EQ(skewed[0], ramp[0]);
  EXPECT_NEAR(skewed[1024], 0.25f / 0.99f - 0.3f, 1e-4f);
  // Phase bend at a = -1 reads position x^4: the middle sample reads sample 128.
  const Frame bent = apply(ramp, Attribute::Skew, -1.0f);
  EXPECT_EQ(bent[0], ramp[0]);
  EXPECT_EQ(bent[1024], ramp[128]);
}

TEST(Attributes, FoldAndDrive) {
  const Frame quiet = partials(256, 0.0f, {{1, 0.1f, 0.0f}, {2, 0.05f, 0.5f}});
  // a < 0: g |v| stays within 1, so the triangle passes g v.
  const Frame folded = apply(quiet, Attribute::Fold, -0.5f);
  for (std::size_t i = 0; i < quiet.size(); ++i) EXPECT_NEAR(folded[i], 4.5f * quiet[i], 1e-4f);
  // a > 0 bends through the sine already at small amounts.
  const Frame bent = apply(quiet, Attribute::Fold, 0.1f);
  for (std::size_t i = 0; i < quiet.size(); ++i) {
    EXPECT_NEAR(bent[i], std::sin(1.7f * quiet[i] * 3.1415927f * 0.5f), 1e-3f);
  }
  const Frame loud = partials(256, 0.0f, {{1, 1.0f, 0.0f}});
  const Frame saturated = apply(loud, Attribute::Drive, 1.0f);
  EXPECT_NEAR(saturated[0], 1.0f, 0.1f);
  EXPECT_GT(saturated[32], 0.95f);  // a sine at 45 degrees is pushed to the rail
  const Frame sharpened = apply(loud, Attribute::Drive, -1.0f);
  EXPECT_LT(std::fabs(sharpened[32]), 0.3f);  // 0.707^4
}

TEST(Attributes, Noise) {
  // Seed 0 starts from 1779033703.
  std::uint32_t state = 1779033703u;
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  const float u = static_cast<float>(state) * 0x1p-32f;
  EXPECT_EQ(attribute_noise(1, 0)[0], u + u - 1.0f);
  EXPECT_EQ(attribute_noise(300, 7), attribute_noise(300, 7));
  EXPECT_NE(attribute_noise(300, 7), attribute_noise(300, 8));

  const Frame f = rich_frame(512);
  float peak = 0;
  for (float v : f) peak = std::max(peak, std::fabs(v));
  for (float amount : {1.0f, -1.0f}) {
    const Frame noisy = apply(f, Attribute::Noise, amount);
    float outPeak = 0;
    for (float v : noisy) outPeak = std::max(outPeak, std::fabs(v));
    EXPECT_NEAR(outPeak, peak, 1e-5f) << amount;  // noise scaled to the frame's peak
  }
  EXPECT_TRUE(same_bits(transform_frame(f, Attribute::Noise, 0.5f, 3), transform_frame(f, Attribute::Noise, 0.5f, 3)));
}

TEST(Attributes, ApplyAttrChecksItsArguments) {
  const Frame f = rich_frame();
  EXPECT_TRUE(same_bits(*applyAttr(f, 0, 0.3f), apply(f, Attribute::Brightness, 0.3f)));
  for (std::uint32_t bad : {16u, 17u, 0xFFFFFFFFu}) {
    auto r = applyAttr(f, bad, 0.5f);
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().is_library_error());
    EXPECT_EQ(r.error().text(), "unknown attribute");
  }
  auto huge = applyAttr(std::vector<float>(kMaxAttributeFrame + 1, 0.0f), 4, 0.5f);
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error().text(), "invalid argument: frame of 8388609 samples is too long");
}

}  // namespace
}  // namespace lumencore
