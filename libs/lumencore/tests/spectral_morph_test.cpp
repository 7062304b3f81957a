// Spectral morphs and blends against a double-precision evaluation of their
// definitions: harmonic amplitudes and phases from a direct DFT, amplitudes
// interpolated, phases turned the short way round (or the phase of the summed
// harmonic vectors for three frames or more), the signed mean restored.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "lumencore/blend.hpp"
#include "ops_fixtures.hpp"

namespace lumencore {
namespace {

using testing::concat;
using testing::same_bits;

constexpr double kPi = std::numbers::pi;

struct Reference {
  std::vector<double> amplitudes;
  std::vector<double> phases;
  double mean = 0.0;
};

Reference analyse(const Frame& x) {
  const std::size_t n = x.size();
  Reference r;
  for (float v : x) r.mean += v;
  r.mean /= static_cast<double>(n);
  for (std::size_t k = 0; k < n / 2; ++k) {
    std::complex<double> sum = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
      sum += static_cast<double>(x[t]) *
             std::polar(1.0, -2.0 * kPi * static_cast<double>(k * t % n) / static_cast<double>(n));
    }
    r.amplitudes.push_back((k == 0 ? 1.0 : 2.0) * std::abs(sum) / static_cast<double>(n));
    r.phases.push_back(k == 0 ? 0.0 : std::arg(sum));
  }
  return r;
}

// mean + sum over k >= 1 of A[k] cos(2 pi k t / n + P[k]).
Frame synthesise(const std::vector<double>& amplitudes, const std::vector<double>& phases, double mean, std::size_t n) {
  Frame out(n);
  for (std::size_t t = 0; t < n; ++t) {
    double v = mean;
    for (std::size_t k = 1; k < amplitudes.size(); ++k) {
      v += amplitudes[k] * std::cos(2.0 * kPi * static_cast<double>(k * t % n) / static_cast<double>(n) + phases[k]);
    }
    out[t] = static_cast<float>(v);
  }
  return out;
}

Frame reference_morph(const Frame& a, const Frame& b, double t) {
  const Reference ra = analyse(a);
  const Reference rb = analyse(b);
  std::vector<double> amplitudes(ra.amplitudes.size());
  std::vector<double> phases(ra.amplitudes.size());
  for (std::size_t k = 0; k < amplitudes.size(); ++k) {
    amplitudes[k] = ra.amplitudes[k] + t * (rb.amplitudes[k] - ra.amplitudes[k]);
    double turn = std::fmod(rb.phases[k] - ra.phases[k] + kPi, 2.0 * kPi);
    if (turn < 0.0) turn += 2.0 * kPi;
    phases[k] = ra.phases[k] + t * (turn - kPi);
  }
  return synthesise(amplitudes, phases, ra.mean + t * (rb.mean - ra.mean), a.size());
}

Frame reference_blend(const std::vector<Frame>& frames, const std::vector<double>& weights) {
  const std::size_t n = frames[0].size();
  std::vector<double> magnitudes(n / 2, 0.0);
  std::vector<std::complex<double>> vectors(n / 2, 0.0);
  double mean = 0.0;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const Reference r = analyse(frames[f]);
    for (std::size_t k = 1; k < n / 2; ++k) {
      magnitudes[k] += weights[f] * r.amplitudes[k];
      vectors[k] += weights[f] * std::polar(r.amplitudes[k], r.phases[k]);
    }
    mean += weights[f] * r.mean;
  }
  std::vector<double> phases(n / 2, 0.0);
  for (std::size_t k = 1; k < n / 2; ++k) phases[k] = std::arg(vectors[k]);
  return synthesise(magnitudes, phases, mean, n);
}

// A frame of `n` samples with a mean and 40 partials of pseudo-random
// amplitude and phase; `shift` turns every partial's phase by a different
// amount inside (-0.9 pi, 0.9 pi), away from the ambiguous half turn.
Frame rich(std::size_t n, std::uint32_t seed, float mean, double shift) {
  std::uint32_t state = seed;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
  };
  Frame out(n, mean);
  for (int h = 1; h <= 40 && static_cast<std::size_t>(h) < (n + 1) / 2; ++h) {
    const double amplitude = 0.5 * next() / h;
    const double phase = 2.0 * kPi * next() + shift * (2.0 * next() - 1.0) * 0.9 * kPi;
    for (std::size_t t = 0; t < n; ++t) {
      out[t] += static_cast<float>(
          amplitude * std::cos(2.0 * kPi * static_cast<double>(h * t % n) / static_cast<double>(n) + phase));
    }
  }
  return out;
}

Frame join(const std::vector<Frame>& frames) {
  Frame out;
  for (const Frame& f : frames) out.insert(out.end(), f.begin(), f.end());
  return out;
}

double worst_difference(const Frame& got, const Frame& want) {
  EXPECT_EQ(got.size(), want.size());
  double worst = 0.0;
  for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
    worst = std::max(worst, std::fabs(static_cast<double>(got[i]) - static_cast<double>(want[i])));
  }
  return worst;
}

TEST(SpectralMorph, MatchesItsDefinition) {
  // The page's sizes, a size whose half-length transform is not a power of
  // two, one whose half goes through the chirp transform, and odd sizes.
  for (const std::size_t n : {7u, 64u, 600u, 1021u, 2042u, 2048u}) {
    const Frame a = rich(n, 1u + static_cast<std::uint32_t>(n), -0.2f, 0.0);
    const Frame b = rich(n, 1u + static_cast<std::uint32_t>(n), 0.35f, 1.0);
    for (const float t : {0.05f, 0.5f, 0.8f}) {
      EXPECT_LT(worst_difference(morph_frames(a, b, t, true), reference_morph(a, b, t)), 4e-6) << n << " at " << t;
    }
  }
}

TEST(SpectralMorph, SeriesAreTheSingleMorphsBitForBit) {
  const Frame a = rich(2048, 7u, 0.1f, 0.0);
  const Frame b = rich(2048, 7u, -0.1f, 1.0);
  const std::vector<float> positions{-0.5f, 0.25f, 1.0f, 0.5f, 0.0f, 0.75f, 2.0f};
  std::vector<Frame> singles;
  for (const float p : positions) singles.push_back(morph_frames(a, b, p, true));
  const auto at = interpolateAt(a, b, positions, true);
  ASSERT_TRUE(at.ok());
  EXPECT_TRUE(same_bits(*at, join(singles)));
  const auto between = interpolateFrames(a, b, 3, true);
  ASSERT_TRUE(between.ok());
  EXPECT_TRUE(same_bits(*between, concat({singles[1], singles[3], singles[5]})));
  // The two-frame blend is the same morph.
  const auto blend = blendFrames(concat({a, b}), 2048, std::vector<float>{3, 1}, true);
  ASSERT_TRUE(blend.ok());
  EXPECT_TRUE(same_bits(*blend, singles[1]));
}

TEST(SpectralMorph, NonFiniteSamplesAndPositionsStayInTheirFrame) {
  // Such inputs have no meaningful morph; the calls still return a frame of
  // the right length, and finite frames with a NaN position do too.
  Frame odd = rich(64, 5u, 0.0f, 0.0);
  odd[3] = std::numeric_limits<float>::quiet_NaN();
  odd[9] = std::numeric_limits<float>::infinity();
  const Frame fine = rich(64, 6u, 0.1f, 1.0);
  EXPECT_EQ(morph_frames(odd, fine, 0.5f, true).size(), 64u);
  EXPECT_EQ(morph_frames(fine, odd, 0.5f, true).size(), 64u);
  EXPECT_EQ(morph_frames(fine, fine, std::numeric_limits<float>::quiet_NaN(), true).size(), 64u);
  const auto blend = blendFrames(join({odd, fine, fine}), 64, std::vector<float>{1, 1, 1}, true);
  ASSERT_TRUE(blend.ok());
  EXPECT_EQ(blend->size(), 64u);
}

TEST(SpectralBlend, MatchesItsDefinition) {
  for (const std::size_t n : {64u, 600u, 2048u}) {
    const std::vector<Frame> frames{rich(n, 3u, 0.2f, 0.0), rich(n, 3u, -0.4f, 1.0), rich(n, 11u, 0.05f, 0.0)};
    const Frame got = *blendFrames(join(frames), n, std::vector<float>{1, 2, 1}, true);
    EXPECT_LT(worst_difference(got, reference_blend(frames, {0.25, 0.5, 0.25})), 4e-6) << n;
  }
}

}  // namespace
}  // namespace lumencore
