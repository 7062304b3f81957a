/*
 * Checks the frame analysis calls and frameFromSpectrum, which builds a frame back from amplitudes
 * and phases. Analysis turns an n-sample frame into n / 2 harmonic amplitudes and phases, with the
 * mean in slot 0. Known partials must come back at their amplitudes and phases. An
 * analyse-then-synthesise round trip is also checked, including how a negative mean returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "lumencore/spectral.hpp"

namespace lumencore {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

TEST(Harmonics, SizesOfSmallFrames) {
  EXPECT_TRUE(frameMagnitudes({}).empty());
  EXPECT_TRUE(framePhases({}).empty());
  EXPECT_TRUE(frameMagnitudes(Frame{0.5f}).empty());
  const auto two = frameMagnitudes(Frame{-1.0f, 0.5f});
  ASSERT_EQ(two.size(), 1u);
  EXPECT_FLOAT_EQ(two[0], 0.25f);  // the absolute mean
  // Seven samples give 7 / 2 = 3 harmonics, so odd sizes round down; one sample gives none.
  EXPECT_EQ(frameMagnitudes(Frame(7, 0.0f)).size(), 3u);
}

TEST(Harmonics, AmplitudesAndPhasesOfKnownPartials) {
  const std::size_t n = 64;
  Frame x(n);
  for (std::size_t t = 0; t < n; ++t) {
    const double u = kTwoPi * static_cast<double>(t) / static_cast<double>(n);
    // Harmonic 1 is 0.5 at phase 0.3. Because sin(3u) equals cos(3u - pi/2), harmonic 3 has phase
    // -pi/2. cos(32u) sits on the Nyquist bin of a 64-sample frame.
    x[t] = static_cast<float>(0.1 + 0.5 * std::cos(u + 0.3) + 0.25 * std::sin(3 * u) + 0.75 * std::cos(32 * u));
  }
  const Harmonics h = frame_harmonics(x);
  ASSERT_EQ(h.amplitudes.size(), 32u);
  EXPECT_NEAR(h.amplitudes[0], 0.1f, 1e-6f);
  EXPECT_EQ(h.phases[0], 0.0f);
  EXPECT_NEAR(h.amplitudes[1], 0.5f, 1e-6f);
  EXPECT_NEAR(h.phases[1], 0.3f, 1e-5f);
  EXPECT_NEAR(h.amplitudes[3], 0.25f, 1e-6f);
  EXPECT_NEAR(h.phases[3], -std::numbers::pi_v<float> / 2, 1e-5f);
  EXPECT_NEAR(h.amplitudes[2], 0.0f, 1e-6f);
  // Harmonic 32 (the Nyquist bin) is not reported.
  EXPECT_EQ(frameMagnitudes(x), h.amplitudes);
  EXPECT_EQ(framePhases(x), h.phases);
}

TEST(FrameFromSpectrum, Cases) {
  EXPECT_TRUE(frameFromSpectrum(std::vector<float>{1.0f}, {}, 0).empty());
  // With no amplitudes at all the result is n zeros, not an empty frame.
  EXPECT_EQ(frameFromSpectrum({}, {}, 8), Frame(8, 0.0f));
  // Amplitude 0 is the mean, so a lone value gives a constant frame.
  const Frame constant = frameFromSpectrum(std::vector<float>{0.3f}, {}, 5);
  ASSERT_EQ(constant.size(), 5u);
  for (float v : constant) EXPECT_NEAR(v, 0.3f, 1e-7f);
  // A = [0, 1], no phases: one period of a sine starting at 0.
  const Frame sine = frameFromSpectrum(std::vector<float>{0.0f, 1.0f}, {}, 16);
  for (std::size_t t = 0; t < 16; ++t) {
    EXPECT_NEAR(sine[t], std::sin(kTwoPi * static_cast<double>(t) / 16.0), 1e-6) << t;
  }
  // Amplitudes at or beyond ceil(n/2) are ignored: the Nyquist bin is never set.
  const Frame capped = frameFromSpectrum(std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 1.0f}, {}, 8);
  for (float v : capped) EXPECT_NEAR(v, 0.0f, 1e-7f);
  // p[0] is ignored; a given phase shifts its harmonic.
  const Frame shifted =
      frameFromSpectrum(std::vector<float>{0.0f, 0.0f, 2.0f}, std::vector<float>{5.0f, 0.0f, 0.5f}, 9);
  for (std::size_t t = 0; t < 9; ++t) {
    EXPECT_NEAR(shifted[t], 2.0 * std::cos(kTwoPi * 2.0 * static_cast<double>(t) / 9.0 + 0.5), 1e-5) << t;
  }
}

TEST(FrameFromSpectrum, RebuildsAnalysedFramesWithNonNegativeMean) {
  // An even size, an odd size and a larger even one.
  for (const std::size_t n : {16u, 15u, 600u}) {
    Frame x(n);
    float mean = 0.0f;
    for (std::size_t t = 0; t < n; ++t) {
      const double u = kTwoPi * static_cast<double>(t) / static_cast<double>(n);
      x[t] = static_cast<float>(-0.25 + 0.5 * std::sin(u) + 0.2 * std::cos(2 * u + 1.0));
      mean += x[t];
    }
    const Frame rebuilt = frameFromSpectrum(frameMagnitudes(x), framePhases(x), n);
    ASSERT_EQ(rebuilt.size(), n);
    // Analysis reports the mean as its absolute value with phase 0. A mean of -0.25 therefore
    // comes back as +0.25, and every rebuilt sample sits 0.5 above the input.
    for (std::size_t t = 0; t < n; ++t) EXPECT_NEAR(rebuilt[t], x[t] + 0.5f, 1e-5f) << n << " at " << t;
  }
}

}  // namespace
}  // namespace lumencore
