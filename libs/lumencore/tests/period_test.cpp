/*
 * Checks detectPeriod, which returns a fractional period in samples for pitched audio, or nothing.
 * Pitched sounds give their period. Silence, noise, too-short audio and unusable frequency limits
 * give none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumencore/period.hpp"
#include "ops_fixtures.hpp"

namespace lumencore {
namespace {

TEST(DetectPeriod, FindsThePeriodOfAPitchedSound) {
  // 441 Hz at 44100 samples per second repeats every 100 samples.
  const auto audio = testing::sine(44100, 441.0, 44100.0);
  struct Case {
    float minHz, maxHz;
  };
  // maxHz above half the rate still searches from lag 2.
  for (const auto& c : {Case{20.0f, 2000.0f}, Case{50.0f, 100000.0f}, Case{20.0f, NAN}}) {
    const auto p = detectPeriod(audio, 44100, c.minHz, c.maxHz);
    ASSERT_TRUE(p.has_value()) << c.minHz << " " << c.maxHz;
    EXPECT_NEAR(*p, 100.0f, 0.05f);
    EXPECT_NE(*p, 100.0f);  // a fraction from the parabolic step, not the bare lag
  }
  // A harmonic-rich wave: the fundamental, not an overtone.
  auto rich = testing::sine(20000, 200.0, 44100.0);
  const auto third = testing::sine(20000, 600.0, 44100.0, 0.0, 0.5f);
  for (std::size_t i = 0; i < rich.size(); ++i) rich[i] += third[i];
  const auto p = detectPeriod(rich, 44100, 50.0f, 2000.0f);
  ASSERT_TRUE(p.has_value());
  // A 200 Hz fundamental with a half-amplitude 600 Hz partial repeats every 44100 / 200 = 220.5
  // samples, not at the overtone's 73.5.
  EXPECT_NEAR(*p, 220.5f, 0.2f);
}

TEST(DetectPeriod, NoPeriod) {
  std::vector<float> noise(44100);
  std::uint32_t state = 12345;
  for (float& v : noise) {
    // A linear congruential step. The top 24 bits, divided by 2^23 and less 1, give noise in [-1,
    // 1).
    state = state * 1664525u + 1013904223u;
    v = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
  const auto sine = testing::sine(44100, 441.0, 44100.0);
  struct Case {
    const char* name;
    std::vector<float> audio;
    float minHz, maxHz;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases{
      {"silence", std::vector<float>(44100, 0.0f), 20.0f, 2000.0f},
      {"noise", noise, 20.0f, 2000.0f},
      // maxLag 2205, W 6615: 8822 samples are needed.
      {"too short", std::vector<float>(sine.begin(), sine.begin() + 8821), 20.0f, 2000.0f},
      {"minHz near 0", sine, 1e-30f, 2000.0f},
      {"minHz 0", sine, 0.0f, 2000.0f},
      {"negative minHz", sine, -20.0f, 2000.0f},
      {"NaN minHz", sine, nan, 2000.0f},
      {"maxHz 0", sine, 20.0f, 0.0f},
      {"empty", {}, 20.0f, 2000.0f},
  };
  for (const auto& c : cases) EXPECT_FALSE(detectPeriod(c.audio, 44100, c.minHz, c.maxHz).has_value()) << c.name;
  // One more sample than the too-short case is enough.
  EXPECT_TRUE(detectPeriod(std::vector<float>(sine.begin(), sine.begin() + 8822), 44100, 20.0f, 2000.0f).has_value());
}

}  // namespace
}  // namespace lumencore
