// The renderer's vector paths must give bit for bit what the one-at-a-time
// code gives, or rendering would stop being reproducible.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "../src/moving_reader.hpp"
#include "../src/voice_mixer.hpp"
#include "lumensynth/engine_parts.hpp"
#include "test_tables.hpp"

namespace lumensynth {
namespace {

// Compares floats by their bit patterns, so a NaN matches only an identical NaN and -0.0 differs
// from 0.0; plain == would treat both cases the other way.
std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

#if defined(__SSE2__)
// Each chunk holds m points along a straight ramp from L to F, and every Spot from locate_chunk3
// is checked against locate<3> on the same point and phase. The ramps include NaN, infinities and
// coordinates outside 0..1, and the start phases include NaN and a value just below 1.
TEST(VectorPaths, FourAtATimeSpotsMatchOneAtATime) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Ramp {
    std::array<float, 3> L, F;
  };
  const Ramp ramps[] = {
      {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},     {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
      {{0.37f, 0.52f, 0.61f}, {0.41f, 0.5f, 0.7f}}, {{-0.5f, 0.3f, 2.0f}, {1.5f, nan, 0.25f}},
      {{0.5f, 0.5f, 0.5f}, {0.5f, inf, -inf}},      {{1.0f / 3.0f, 2.0f / 3.0f, 0.999999f}, {0.0f, 1.0f, 0.5f}},
  };
  // A one-column grid, a flat one and a full cube; a short level and a long one.
  const MipTablePtr tables[] = {fixtures::sine_table(1 * 1 * 3, 64, 1, 3), fixtures::sine_table(4 * 3 * 2, 64, 3, 2),
                                fixtures::sine_table(4 * 4 * 4, 2048, 4, 4)};
  const float freqs[] = {30.0f, 4000.0f};
  const float startPhases[] = {0.0f, 0.25f, 0.9999999f, nan};
  for (const MipTablePtr& table : tables) {
    for (float f : freqs) {
      const GridView g = grid_view(level_view(*table, f, 48000.0f));
      // The four-wide path is only tested on views it accepts; if fits_four refuses one of these
      // tables the test stops instead of passing without checking anything.
      ASSERT_TRUE(moving::fits_four(g));
      for (const Ramp& r : ramps) {
        for (std::size_t m : {std::size_t{32}, std::size_t{7}, std::size_t{1}}) {
          for (float p0 : startPhases) {
            alignas(16) std::array<float, kChunk> u{};
            alignas(16) std::array<float, kChunk> phases{};
            for (std::size_t t = 0; t < m; ++t) {
              // u climbs from 1/m to exactly 1 at t = m - 1, so the last point is F itself; with m
              // = 7 it runs 1/7, 2/7, ... 7/7, and with m = 1 the only point is F.
              u[t] = static_cast<float>(t + 1) / static_cast<float>(m);
              // Phases spread over the cycle, including its very ends.
              phases[t] = t == 0 ? p0 : std::fmod(p0 + 0.173f * static_cast<float>(t), 1.0f);
            }
            std::array<moving::Spot, kChunk> four{};
            moving::locate_chunk3(g, r.L, r.F, u.data(), phases.data(), m, four.data());
            for (std::size_t t = 0; t < m; ++t) {
              // The scalar reference point, built per axis as L + (F - L) * u from the same u and
              // ramp.
              const std::array<float, 3> q{r.L[0] + (r.F[0] - r.L[0]) * u[t], r.L[1] + (r.F[1] - r.L[1]) * u[t],
                                           r.L[2] + (r.F[2] - r.L[2]) * u[t]};
              const moving::Spot one = moving::locate<3>(g, q, phases[t]);
              SCOPED_TRACE(testing::Message() << "m " << m << " t " << t << " phase " << phases[t]);
              EXPECT_EQ(four[t].x0, one.x0);
              EXPECT_EQ(four[t].y0, one.y0);
              EXPECT_EQ(four[t].z0, one.z0);
              EXPECT_EQ(four[t].i, one.i);
              EXPECT_EQ(four[t].j, one.j);
              EXPECT_EQ(bits(four[t].frac), bits(one.frac));
              // All eight weights must match bit for bit, not merely come close.
              for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(bits(four[t].w[k]), bits(one.w[k])) << "corner " << k;
            }
          }
        }
      }
    }
  }
}
#endif

// Runs every voice count from 1 to kVoiceCount through FilterLanes together and through one
// VoiceMixer per voice. It then checks both the summed output and each voice's s1 and s2 state bit
// for bit.
TEST(VectorPaths, VoicesFilteredTogetherMatchEachVoiceAlone) {
  const FilterType types[] = {FilterType::lowpass, FilterType::highpass, FilterType::bandpass};
  for (FilterType type : types) {
    // One to eight voices: a part-filled vector of four and a part-filled second one.
    for (std::size_t voices = 1; voices <= kVoiceCount; ++voices) {
      // Odd voice counts run a full chunk and even ones only 5 samples: with 3 voices m is kChunk,
      // and with 4 voices it is 5.
      const std::size_t m = voices % 2 ? kChunk : 5;
      FilterLanes lanes;
      std::vector<float> expected(m, 0.0f);
      std::vector<VoiceMixer> alone;
      for (std::size_t n = 0; n < voices; ++n) {
        // Parameters change with n so that a lane mix-up would show: voice 0 gets 300 and 0, voice
        // 2 gets 900 and 0.2.
        const Filter filter{type, 300.0f * static_cast<float>(n + 1), 0.1f * static_cast<float>(n)};
        const FilterCoefs c = filter_coefs(filter, 0.05f * static_cast<float>(n), 0.0f, 48000.0f);
        const float ic1 = 0.01f * static_cast<float>(n), ic2 = -0.02f * static_cast<float>(n);
        // add hands back this voice's input buffer, filled below; the lone mixer gets the same
        // coefficients and ic1/ic2 start values.
        float* in = lanes.add(c, ic1, ic2);
        for (std::size_t t = 0; t < m; ++t) {
          in[t] = std::sin(0.3f * static_cast<float>(t * (n + 1)));
          // Voice 3 blows up: its outputs must add nothing from then on.
          if (n == 3 && t >= 2) in[t] = 3e38f;
        }
        // Every lone mixer adds into the one expected buffer, so expected ends up as the sum over
        // voices, the same thing lanes.run writes into out.
        alone.push_back(VoiceMixer{expected.data(), type, c, ic1, ic2});
        for (std::size_t t = 0; t < m; ++t) alone.back().add(t, in[t]);
      }
      std::vector<float> out(m, 0.0f);
      lanes.run(type, m, out.data());
      SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(type) << " voices " << voices);
      // Bit equality here also covers voice 3's huge inputs: whatever that voice yields must reach
      // the sum in the same way on both paths.
      for (std::size_t t = 0; t < m; ++t) EXPECT_EQ(bits(out[t]), bits(expected[t])) << "sample " << t;
      for (std::size_t n = 0; n < voices; ++n) {
        EXPECT_EQ(bits(lanes.s1[n]), bits(alone[n].s1)) << "voice " << n;
        EXPECT_EQ(bits(lanes.s2[n]), bits(alone[n].s2)) << "voice " << n;
      }
    }
  }
}

}  // namespace
}  // namespace lumensynth
