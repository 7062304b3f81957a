/*
 * Checks the audio slicing calls. sliceFixed cuts audio into whole fixed-size frames.
 * extractCycles reads evenly spaced cycles of a given period and resamples each to a frame with
 * Catmull-Rom interpolation, optionally snapped to rising zero crossings. spectralSnapshots builds
 * frames from the magnitudes at a pitch's harmonics in windows of the audio. Each call's refusals
 * are checked by their message text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lumencore/slice.hpp"
#include "lumencore/spectral.hpp"
#include "ops_fixtures.hpp"

namespace lumencore {
namespace {

using testing::sine;

TEST(SliceFixed, KeepsWholeFrames) {
  std::vector<float> audio(5000);
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<float>(i);
  // 5000 samples hold two 2048-sample frames. The 904 left over are dropped, so the output ends at
  // sample 4095.
  auto r = sliceFixed(audio, 2048);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 4096u);
  EXPECT_EQ(r->back(), 4095.0f);
  struct Case {
    std::size_t length, frameSize;
    const char* text;
  };
  for (const auto& c : {Case{2000, 2048, "invalid argument: audio is shorter than one 2048-sample frame"},
                        Case{0, 16, "invalid argument: audio is shorter than one 16-sample frame"},
                        Case{100, 0, "invalid argument: frame size must be > 0"}}) {
    // A zero frame size is refused before the length check, with its own message.
    auto bad = sliceFixed(std::vector<float>(c.length), c.frameSize);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text(), c.text);
  }
}

TEST(ExtractCycles, ReadsEvenlySpacedCycles) {
  std::vector<float> ramp(1000);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
  // On a straight line Catmull-Rom is exact: each frame is start + step x k.
  auto one = extractCycles(ramp, 100.0f, 1, 50, false);
  ASSERT_TRUE(one.ok());
  ASSERT_EQ(one->size(), 50u);
  for (std::size_t k = 0; k < 50; ++k) EXPECT_NEAR((*one)[k], 1.0f + 2.0f * static_cast<float>(k), 1e-3f);
  auto three = extractCycles(ramp, 100.0f, 3, 10, false);
  ASSERT_TRUE(three.ok());
  // With three cycles the starts spread evenly from 1 to the audio length less the period less 3,
  // here 897: the starts are 1, 449 and 897.
  const float span = 1000.0f - 100.0f - 3.0f;
  EXPECT_NEAR((*three)[0], 1.0f, 1e-3f);
  EXPECT_NEAR((*three)[10], 1.0f + (span - 1.0f) * 0.5f, 1e-3f);
  EXPECT_NEAR((*three)[20], span, 1e-3f);
}

TEST(ExtractCycles, SnappedCyclesStartAtARisingCrossing) {
  // 441 Hz at 44100 repeats every 100 samples. The start phase of 1 radian puts no crossing at
  // sample 0, so snapping must move each start.
  const auto audio = sine(44100, 441.0, 44100.0, 1.0);
  auto r = extractCycles(audio, 100.0f, 5, 256, true);
  ASSERT_TRUE(r.ok());
  for (std::size_t c = 0; c < 5; ++c) {
    const float* f = r->data() + c * 256;
    EXPECT_NEAR(f[0], 0.0f, 1e-3f) << c;
    EXPECT_GT(f[10], f[0]) << c;
    EXPECT_NEAR(f[64], 1.0f, 1e-3f) << c;  // a quarter cycle later: the peak
  }
}

TEST(ExtractCycles, LongAudioReadsStayInside) {
  // 2^24 + 3 samples round up to 2^24 + 4 as a float, so the last cycle's reads
  // (period 2.5, 64 samples) reach the final sample; its neighbours are clamped.
  const std::vector<float> audio((std::size_t{1} << 24) + 3, 0.5f);
  for (const bool snap : {false, true}) {
    auto r = extractCycles(audio, 2.5f, 2, 64, snap);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->size(), 128u);
    // Every sample is 0.5, so any read, clamped or not, must give 0.5 exactly.
    for (float v : *r) ASSERT_EQ(v, 0.5f);
  }
}

TEST(ExtractCycles, Refusals) {
  const std::vector<float> audio(200, 0.0f);
  struct Case {
    float period;
    std::uint32_t count, frameSize;
    const char* text;
  };
  const char* positive = "invalid argument: period, frame count and frame size must be positive";
  // Periods 1.5 and NaN fail the positive check. 196.5 leaves 200 - 196.5 - 3 = 0.5 samples of
  // span, too short for one cycle, and an infinite period fails the same way.
  for (const auto& c :
       {Case{1.5f, 1, 64, positive}, Case{NAN, 1, 64, positive}, Case{10.0f, 0, 64, positive},
        Case{10.0f, 1, 0, positive}, Case{196.5f, 1, 64, "invalid argument: audio is shorter than one cycle"},
        Case{INFINITY, 1, 64, "invalid argument: audio is shorter than one cycle"},
        Case{10.0f, 0xFFFFFFFFu, 4096, "invalid argument: result of 4294967295 x 4096 samples is too large"}}) {
    auto r = extractCycles(audio, c.period, c.count, c.frameSize, true);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), c.text);
  }
  EXPECT_TRUE(extractCycles(audio, 196.0f, 1, 64, true).ok());  // span exactly 1
}

TEST(SpectralSnapshots, MagnitudesAtThePitchsHarmonics) {
  // A unit sine exactly on bin 8 of a 1024-point window gives about N / 4.
  const double rate = 44100.0;
  // 44100 x 8 / 1024, about 344.5 Hz, puts the fundamental on bin 8 of a 1024-sample window.
  const float pitch = static_cast<float>(rate * 8.0 / 1024.0);
  const auto audio = sine(4096, pitch, rate);
  // Two 256-sample frames. The 1000-sample window is used as 1024, as the refusal messages show.
  auto r = spectralSnapshots(audio, 44100, 2, 256, pitch, 1000, 200);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 512u);
  for (int s = 0; s < 2; ++s) {
    const std::vector<float> frame(r->begin() + s * 256, r->begin() + (s + 1) * 256);
    const auto amps = frameMagnitudes(frame);
    // The unit sine comes out as harmonic 1 of the frame with amplitude about 256, with no mean
    // and nothing on harmonic 2.
    EXPECT_NEAR(amps[1], 256.0f, 1.0f);
    EXPECT_NEAR(amps[0], 0.0f, 1e-3f);
    EXPECT_LT(amps[2], 1.0f);
    // Every harmonic is a sine: the frame starts at 0.
    EXPECT_NEAR(frame[0], 0.0f, 1e-3f);
  }
}

TEST(SpectralSnapshots, HarmonicsAboveHalfTheRateAreZero) {
  std::vector<float> noise = sine(2048, 5000.0, 44100.0);
  const auto other = sine(2048, 12000.0, 44100.0);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] += other[i];
  // Pitch 10000 Hz: only harmonics 1 and 2 lie below 22050 Hz.
  auto r = spectralSnapshots(noise, 44100, 1, 64, 10000.0f, 2048, 100);
  ASSERT_TRUE(r.ok());
  // A 64-sample frame has 32 harmonics. From harmonic 3 on, each lies above 22050 Hz and must be
  // zero.
  const auto amps = frameMagnitudes(*r);
  for (std::size_t h = 3; h < amps.size(); ++h) EXPECT_NEAR(amps[h], 0.0f, 1e-2f) << h;
}

TEST(SpectralSnapshots, Refusals) {
  const std::vector<float> audio(1000, 0.0f);
  const char* positive = "invalid argument: frame count, frame size, pitch and window must be positive";
  struct Case {
    std::uint32_t count, frameSize;
    float pitch;
    std::uint32_t window;
    const char* text;
  };
  for (const auto& c :
       {Case{0, 64, 100.0f, 512, positive}, Case{1, 3, 100.0f, 512, positive}, Case{1, 64, 0.0f, 512, positive},
        Case{1, 64, NAN, 512, positive}, Case{1, 64, 100.0f, 15, positive},
        Case{1, 64, 100.0f, 1000, "invalid argument: audio is shorter than the 1024-sample window"},
        Case{1, 64, 100.0f, 0xFFFFFFFFu, "invalid argument: audio is shorter than the 4294967296-sample window"},
        Case{0xFFFFFFFFu, 4096, 100.0f, 512, "invalid argument: result of 4294967295 x 4096 samples is too large"}}) {
    // Frame size 3 and window 15 are too small. Window 1000 rounds up to 1024 and 2^32 - 1 up to
    // 2^32, both longer than the audio.
    auto r = spectralSnapshots(audio, 44100, c.count, c.frameSize, c.pitch, c.window, 100);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), c.text);
  }
  // A zero sample rate finds no harmonics instead of failing.
  auto silent = spectralSnapshots(audio, 0, 1, 64, 100.0f, 512, 100);
  ASSERT_TRUE(silent.ok());
  // Every output sample must be exactly zero.
  for (float v : *silent) EXPECT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace lumencore
