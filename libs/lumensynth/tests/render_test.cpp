/*
 * Tests the synth's render path and the free functions it uses: chunk timing, the corner weights
 * that place a position among a table's frames, mip-level choice, crossfades between tables, the
 * filter, and output cleaning. Most tests build a Synth at 48 kHz, install a fixture table with
 * swap_table, start a note and render through the local render helper. They then compare samples
 * with values worked out by hand from frames that hold known constants. Several tests write voice
 * fields directly (env, phase, g, ic1) to reach edge cases. Expected levels assume a per-voice
 * gain of 0.25 at full velocity and full envelope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "lumensynth/engine_parts.hpp"
#include "test_tables.hpp"

using namespace lumensynth;

namespace {

// Renders one call into a fresh buffer of n samples; the buffer length is the call length that
// render_voices splits into chunks.
std::vector<float> render(Synth& s, std::size_t n) {
  std::vector<float> out(n);
  s.render_voices(out);
  return out;
}

// Largest absolute sample, or 0 for an empty vector.
float peak(const std::vector<float>& v) {
  float m = 0.0f;
  for (float x : v) m = std::max(m, std::fabs(x));
  return m;
}

}  // namespace

// One 70-sample call must advance the beat clock and the LFO phases exactly as begin_chunk does
// for chunks of 32, 32 and 6 samples, so a call is cut into 32-sample chunks plus a remainder.
TEST(Render, ChunksFollowTheCallsLength) {
  Synth a(48000.0f);
  Synth b(48000.0f);
  for (Synth* s : {&a, &b}) {
    s->playing = true;
    s->synth.lfos[0].rate = 3.0f;
  }
  render(a, 70);
  for (std::size_t m : {32u, 32u, 6u}) begin_chunk(b, static_cast<float>(m) / 48000.0f);
  EXPECT_EQ(a.beats, b.beats);
  EXPECT_EQ(a.lfoPhase, b.lfoPhase);
  const double beats = a.beats;
  // An empty span runs no chunk, so the clock must not move.
  a.render_voices(std::span<float>{});
  EXPECT_EQ(a.beats, beats);
}

// Without a table every read is silent, yet the envelopes still run: after note_off, one second of
// rendering outlasts the default 0.25 s release and the voice ends.
TEST(Render, SilentWithoutTableButVoicesStillEnd) {
  Synth s(48000.0f);
  s.note_on(60, 1.0f);
  s.note_off(60);
  const auto out = render(s, 48000);
  EXPECT_EQ(peak(out), 0.0f);
  EXPECT_FALSE(s.any_voice_active());
}

// A single frame collapses any position to one corner of weight 1. With five frames in a row, X =
// 1 lands on the last frame (value 5). X = 0.5 gives 0.5 * 4 = 2 exactly, so frame 2 has weight 1,
// its neighbour has weight 0, and the read is resolved to a single frame. X = 0.375 gives 1.5,
// halfway between values 2 and 3.
TEST(Render, CornersOnAxisEnds) {
  const auto one = fixtures::numbered_table(1);
  const Corners c1 = corners(*one, {0.7f, 0.2f, 0.9f});
  EXPECT_EQ(resolve(level_view(*one, 100.0f, 48000.0f), c1).count, 1u);
  EXPECT_EQ(c1.weight[0], 1.0f);

  const auto five = fixtures::numbered_table(5);
  const LevelView view = level_view(*five, 100.0f, 48000.0f);
  const ReadPoint end = resolve(view, corners(*five, {1.0f, 0.0f, 0.0f}));
  ASSERT_EQ(end.count, 1u);
  EXPECT_NEAR(read_sample(end, 0.3f), 5.0f, 1e-5f);
  const Corners mid = corners(*five, {0.5f, 0.0f, 0.0f});
  EXPECT_EQ(mid.frame[0], 2u);
  EXPECT_EQ(mid.weight[0], 1.0f);
  EXPECT_EQ(mid.weight[1], 0.0f);
  EXPECT_EQ(resolve(view, mid).count, 1u);
  EXPECT_NEAR(table_sample(view, 0.5f, corners(*five, {0.375f, 0.0f, 0.0f})), 2.5f, 1e-5f);
}

TEST(Render, TrilinearCornersInAGrid) {
  const auto t = fixtures::numbered_table(8, 16, 2, 2);  // 2 x 2 x 2
  const Corners c = corners(*t, {0.25f, 0.5f, 0.75f});
  EXPECT_EQ(c.frame, (std::array<std::size_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
  float sum = 0.0f;
  for (float w : c.weight) sum += w;
  EXPECT_FLOAT_EQ(sum, 1.0f);
  EXPECT_FLOAT_EQ(c.weight[7], 0.25f * 0.5f * 0.75f);
  // frame values 1..8: expected mix 1 + x*1 + y*2 + z*4
  const LevelView view = level_view(*t, 100.0f, 48000.0f);
  EXPECT_NEAR(table_sample(view, 0.1f, c), 1.0f + 0.25f + 1.0f + 3.0f, 1e-5f);
}

// Hostile positions and phases saturate at the table's edges: the corner
// frames stay inside the table and a finite phase, however far out, reads the
// frame's own value. A non-finite phase reads NaN (the voice drops it), never
// memory outside the level.
TEST(Render, SaturatingReadsOfHostileValues) {
  const auto t = fixtures::numbered_table(5, 16, 1, 1);
  const LevelView view = level_view(*t, 100.0f, 48000.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float x;
    std::size_t low_frame;  // the frame of the lower X corner; the upper one is the next or the same
    bool finite_read;
  };
  // NaN, -inf and -1e30 clamp the X corner to frame 0. +inf and 1e30 clamp it to frame 4, whose
  // upper neighbour min(5, 4) is also 4. The same values are then used as read phases: the finite
  // ones give frame 2's value, the infinite or NaN ones give NaN.
  const Case cases[] = {{nan, 0, false}, {inf, 4, false}, {-inf, 0, false}, {1e30f, 4, true}, {-1e30f, 0, true}};
  const Corners middle = corners(*t, {0.5f, 0, 0});
  for (const Case& c : cases) {
    const Corners k = corners(*t, {c.x, c.x, c.x});
    // Corners come in pairs, lower X then upper X. With one row and one layer, every Y and Z pair
    // must carry the same X frames.
    for (std::size_t i = 0; i < k.frame.size(); i += 2) {
      EXPECT_EQ(k.frame[i], c.low_frame) << c.x;
      EXPECT_EQ(k.frame[i + 1], std::min<std::size_t>(c.low_frame + 1, 4)) << c.x;
    }
    const float read = table_sample(view, c.x, middle);
    if (c.finite_read) {
      EXPECT_EQ(read, 3.0f) << c.x;  // frame 2 of the flat frames 1..5
    } else {
      EXPECT_TRUE(std::isnan(read)) << c.x;
    }
  }
}

// Key 69 is 440 Hz, so the phase increment is 440 / 48000, about 0.00917 cycles per sample. The
// test pins which mip level that pitch selects in a 2048-sample table and that level's length.
TEST(Render, PhaseIncrementAndLevelFor440) {
  Synth s(48000.0f);
  s.swap_table(fixtures::sine_table(1, 2048));
  s.note_on(69, 1.0f);
  s.voices[0].env = 1.0f;
  const VoiceTargets tg = modulate_voice(s, s.voices[0], {0, 0, 0});
  EXPECT_EQ(tg.M, 440.0f / 48000.0f);
  const LevelView v = level_view(*s.table, tg.f, s.sampleRate);
  EXPECT_EQ(v.offset, s.table->offsets[5]);
  EXPECT_EQ(v.len, 128u);
}

// The default 5 ms attack spans 0.005 * 48000 / 32 = 7.5 chunks, so each chunk adds 1 / 7.5 of
// full level; times 0.25 gain this is about 0.0333. The first chunk holds that value flat, while
// the second ramps from it up to twice it at its last sample.
TEST(Render, FirstChunkHoldsItsTargetsFlat) {
  Synth s(48000.0f);
  s.swap_table(fixtures::numbered_table(1, 64));
  s.note_on(60, 1.0f);
  const auto out = render(s, 32);
  const float expected = 0.25f * (1.0f / (0.005f * 48000.0f / 32.0f));  // one attack step, full velocity
  for (float x : out) EXPECT_NEAR(x, expected, 1e-5f);
  const auto next = render(s, 32);
  EXPECT_NEAR(next[31], 2.0f * expected, 1e-5f);
  EXPECT_GT(next[0], expected);
  EXPECT_LT(next[0], next[31]);  // the second chunk ramps
}

// A crossfade lasts 480 samples (10 ms at 48 kHz), which is 15 chunks of 32. When it ends, the old
// table becomes retired, and take_retired hands it over once and clears the slot.
TEST(Render, CrossfadeTakesFifteenChunksAt48k) {
  Synth s(48000.0f);
  const auto a = fixtures::numbered_table(1, 64);
  s.swap_table(a);
  s.note_on(60, 1.0f);
  render(s, 64);
  const auto b = fixtures::sine_table(1, 64);
  // No fade was running, so swap_table has no displaced fade source to return.
  ASSERT_EQ(s.swap_table(b), nullptr);
  int chunks = 0;
  // The cap of 100 stops the loop if the fade never finishes.
  while (s.fadeFrom && chunks < 100) {
    render(s, 32);
    ++chunks;
  }
  EXPECT_EQ(chunks, 15);
  EXPECT_EQ(s.retired, a);
  EXPECT_EQ(s.take_retired(), a);
  EXPECT_EQ(s.retired, nullptr);
}

// A zero attack and decay with sustain 1 keep the envelope at 1, so the output is 0.25 times a
// linear blend from 1 to 3 over 480 samples. Sample t holds 1 + 2 (t + 1) / 480: 1 + 2/480 at t =
// 0, 2 at t = 239 and 3 at t = 479.
TEST(Render, CrossfadeBlendsOldIntoNew) {
  Synth s(48000.0f);
  s.synth.adsr = {0.0f, 0.0f, 1.0f, 1.0f};
  s.swap_table(fixtures::numbered_table(1, 64));  // reads 1
  s.note_on(60, 1.0f);
  render(s, 96);
  s.swap_table(fixtures::build_flat(64, 3.0f));
  const auto out = render(s, 480);
  const float g = 0.25f;
  EXPECT_NEAR(out[0], g * (1.0f + 2.0f / 480.0f), 1e-4f);
  EXPECT_NEAR(out[239], g * 2.0f, 1e-4f);
  EXPECT_NEAR(out[479], g * 3.0f, 1e-4f);
}

// After 240 of the 480 fade samples the position is near 0.5. Swapping again mid-fade returns the
// old source a to the caller, makes b (the table being faded in) the new source, and restarts the
// fade at 0.
TEST(Render, SecondSwapRestartsTheCrossfade) {
  Synth s(48000.0f);
  const auto a = fixtures::numbered_table(1, 64);
  const auto b = fixtures::numbered_table(2, 64);
  const auto c = fixtures::numbered_table(3, 64);
  s.swap_table(a);
  s.note_on(60, 1.0f);
  render(s, 32);
  s.swap_table(b);
  render(s, 240);
  EXPECT_GT(s.fadePos, 0.4f);
  EXPECT_EQ(s.swap_table(c), a);
  EXPECT_EQ(s.fadeFrom, b);
  EXPECT_EQ(s.fadePos, 0.0f);
}

TEST(Render, FilterCutoffLimits) {
  const Filter high{FilterType::lowpass, 20000.0f, 0.2f};
  const Filter limited{FilterType::lowpass, 19845.0f, 0.2f};
  const FilterCoefs a = filter_coefs(high, 0.0f, 0.0f, 44100.0f);
  const FilterCoefs b = filter_coefs(limited, 0.0f, 0.0f, 44100.0f);
  EXPECT_EQ(a.a1, b.a1);
  const FilterCoefs low = filter_coefs({FilterType::lowpass, 5.0f, 0.2f}, 0.0f, 0.0f, 44100.0f);
  const FilterCoefs twenty = filter_coefs({FilterType::lowpass, 20.0f, 0.2f}, 0.0f, 0.0f, 44100.0f);
  EXPECT_EQ(low.a1, twenty.a1);
  EXPECT_EQ(filter_coefs(high, 0.0f, 1.0f, 44100.0f).k, 2.0f - 1.96f);
  EXPECT_EQ(filter_coefs(high, 0.0f, -5.0f, 44100.0f).k, 2.0f);
  // A rate too low for the range still gives finite coefficients.
  const FilterCoefs tiny = filter_coefs(high, 0.0f, 0.0f, 30.0f);
  EXPECT_TRUE(std::isfinite(tiny.a1));
}

// Each case filters a two-second sine through a 1 kHz filter and measures the peak over the second
// half, after the transient has settled. With resonance 0.2, k = 1.608 and 1/k is about 0.622.
// Resonance 1 gives k = 0.04, hence the gain of 25.
TEST(Render, FilterSteadyGains) {
  struct Case {
    FilterType type;
    float freq;  // Hz of the test sine at 48 kHz
    float resonance;
    float gain;
    float tol;
  };
  // Cutoff 1 kHz. At the cutoff the low- and high-pass gain is 1/k, the band-pass gain 1.
  const float k02 = 2.0f - 1.96f * 0.2f;
  const Case cases[] = {
      {FilterType::lowpass, 20.0f, 0.2f, 1.0f, 0.01f},          {FilterType::lowpass, 1000.0f, 0.2f, 1.0f / k02, 0.01f},
      {FilterType::lowpass, 12000.0f, 0.2f, 0.0f, 0.02f},       {FilterType::highpass, 20.0f, 0.2f, 0.0f, 0.01f},
      {FilterType::highpass, 1000.0f, 0.2f, 1.0f / k02, 0.01f}, {FilterType::highpass, 12000.0f, 0.2f, 1.0f, 0.02f},
      {FilterType::bandpass, 1000.0f, 0.2f, 1.0f, 0.01f},       {FilterType::bandpass, 1000.0f, 1.0f, 1.0f, 0.01f},
      {FilterType::lowpass, 1000.0f, 1.0f, 25.0f, 0.5f},        {FilterType::bandpass, 20.0f, 0.2f, 0.0f, 0.05f},
  };
  for (const auto& c : cases) {
    const FilterCoefs co = filter_coefs({c.type, 1000.0f, c.resonance}, 0.0f, 0.0f, 48000.0f);
    float ic1 = 0.0f, ic2 = 0.0f;
    const std::size_t total = 48000 * 2;
    std::vector<float> in(total), out(total, 0.0f);
    for (std::size_t i = 0; i < total; ++i) {
      in[i] = static_cast<float>(std::sin(2.0 * M_PI * c.freq * static_cast<double>(i) / 48000.0));
    }
    // The integrator states ic1 and ic2 are carried between the 32-sample calls, as the synth does
    // between chunks. out starts at zero so the peak measures the filter alone.
    for (std::size_t at = 0; at < total; at += 32) filter_and_mix(c.type, co, &in[at], 32, ic1, ic2, &out[at]);
    float g = 0.0f;
    for (std::size_t i = total / 2; i < total; ++i) g = std::max(g, std::fabs(out[i]));
    EXPECT_NEAR(g, c.gain, c.tol) << int(c.type) << " " << c.freq << " " << c.resonance;
  }
}

// A NaN in one state and a 1e-30 in the other must leave the state finite after a single chunk.
TEST(Render, FilteredVoiceRendersAndStatesFlush) {
  Synth s(48000.0f);
  s.synth.filter = {FilterType::lowpass, 500.0f, 0.5f};
  s.swap_table(fixtures::sine_table(1, 256));
  s.note_on(60, 1.0f);
  const auto out = render(s, 4800);
  EXPECT_GT(peak(out), 0.05f);
  s.voices[0].ic1 = std::numeric_limits<float>::quiet_NaN();
  s.voices[0].ic2 = 1e-30f;
  render(s, 32);
  EXPECT_TRUE(std::isfinite(s.voices[0].ic1));
}

// Each held voice adds 0.25. With voice 1's phase poisoned, that chunk carries voice 0 alone, and
// voice 1's phase is reset to 0. Both voices are back by the end of the next chunk.
TEST(Render, BadVoiceDoesNotSilenceTheOthers) {
  Synth s(48000.0f);
  s.synth.adsr = {0.0f, 0.0f, 1.0f, 1.0f};
  s.swap_table(fixtures::numbered_table(1, 64));
  s.note_on(60, 1.0f);
  s.note_on(64, 1.0f);
  render(s, 64);
  s.voices[1].phase = std::numeric_limits<float>::quiet_NaN();
  const auto out = render(s, 32);
  for (float x : out) EXPECT_NEAR(x, 0.25f, 1e-4f);  // voice 0 alone
  EXPECT_EQ(s.voices[1].phase, 0.0f);                // the bad phase is dropped
  const auto after = render(s, 32);
  EXPECT_NEAR(after[31], 0.5f, 1e-4f);  // both voices again
}

// Key 127 is about 12544 Hz, and a +24-semitone wheel route quadruples it past the sample rate.
// The phase must stay within [0, 1) and the peak within 1% of one voice's 0.25.
TEST(Render, TopKeyWithFullPitchRouteStaysBounded) {
  Synth s(48000.0f);
  s.swap_table(fixtures::sine_table(4, 2048));
  s.target = {0.4f, 0.0f, 0.0f};
  s.synth.mod.wheel.pitch = 1.0f;  // +24 semitones: 50 kHz, above the sample rate
  s.controls[kWheel] = 1.0f;
  s.heard[kWheel] = 1.0f;
  s.note_on(127, 1.0f);
  float top = 0.0f;
  for (int block = 0; block < 5 * 48000 / 480; ++block) {
    const auto out = render(s, 480);
    top = std::max(top, peak(out));
    ASSERT_GE(s.voices[0].phase, 0.0f);
    ASSERT_LT(s.voices[0].phase, 1.0f);
  }
  EXPECT_LE(top, 0.25f * 1.01f);
}

// With no voice playing, the reported position is the target itself. The newest voice adds its
// velocity route: 0.5 + 0.25 * 1 = 0.75.
TEST(Render, ReportedPositionFollowsTheNewestVoice) {
  Synth s(48000.0f);
  s.swap_table(fixtures::numbered_table(5, 16));
  s.target = {0.5f, 0.0f, 0.0f};
  render(s, 32);
  EXPECT_EQ(s.reported[0], 0.5f);
  s.synth.mod.vel.x = 0.25f;
  s.note_on(60, 1.0f);
  render(s, 32);
  EXPECT_EQ(s.reported[0], 0.75f);
}

// The output carries no magnitudes below 1e-20 and no overflow: a voice that
// reads a table so quiet that every sample is tiny comes out as exact zeros, and two voices
// whose sum overflows come out finite.
TEST(Render, OutputIsCleaned) {
  {
    Synth s(48000.0f);
    s.swap_table(fixtures::build_flat(16, 1e-22f));  // full gain still reads below 1e-20
    s.synth.filter.type = FilterType::off;
    s.note_on(60, 1.0f);
    const auto out = render(s, 256);
    for (float x : out) ASSERT_EQ(x, 0.0f);
  }
  {
    Synth s(48000.0f);
    s.swap_table(fixtures::numbered_table(1, 16));
    s.synth.filter.type = FilterType::off;
    s.note_on(60, 1.0f);
    s.note_on(64, 1.0f);
    for (std::size_t i = 0; i < 2; ++i) {
      // Two voices reading 1 at gain 3e38 sum to 6e38, which is beyond float range. Those samples
      // must become finite (the zero count shows zeros are used), while samples that fit keep
      // their size.
      s.voices[i].g = 3e38f;  // each voice alone stays finite; their sum does not
      s.voices[i].fresh = false;
    }
    const auto out = render(s, 64);
    std::size_t zeros = 0;
    for (float x : out) {
      ASSERT_TRUE(std::isfinite(x));
      if (x == 0.0f) ++zeros;
    }
    EXPECT_GT(zeros, 0u);
    EXPECT_GT(peak(out), 1e37f);  // the samples that fit are kept
  }
}

namespace {

// Grid shape of a table: columns, rows and layers.
struct Shape {
  std::size_t cols, rows, layers;
};

// Flat frames: frame i holds scale * (i + 1), so a read at (X, Y, Z) gives
// scale * (1 + gx + C gy + C R gz) with gx = X (C - 1) etc., up to rounding.
MipTablePtr graded(Shape g, float scale) {
  std::vector<std::vector<float>> frames;
  for (std::size_t i = 0; i < g.cols * g.rows * g.layers; ++i) {
    frames.push_back(fixtures::flat_frame(16, scale * static_cast<float>(i + 1)));
  }
  return build_mip_table(frames, g.rows, g.layers);
}

// Closed form of what a graded table reads at fractional position q. Trilinear blending of frames
// whose values grow linearly with the grid index is exact. Example: 2 x 2 x 2 at q = (0.9, 0.6,
// 0.5) gives 1 + 0.9 + 1.2 + 2 = 5.1.
float graded_value(Shape g, const std::array<float, 3>& q, float scale) {
  const auto c = static_cast<float>(g.cols), r = static_cast<float>(g.rows);
  return scale * (1.0f + q[0] * (c - 1.0f) + c * q[1] * (r - 1.0f) + c * r * q[2] * static_cast<float>(g.layers - 1));
}

}  // namespace

// Within each 32-sample chunk the position moves linearly from the voice's position at chunk start
// (L) to its position at chunk end (F). Sample t uses u = (t + 1) / 32, so F is reached on the
// last sample. In fading cases the old table (scale 1) blends into the new one (scale 10), and the
// fade advances 1/480 per sample from fadePos.
TEST(Render, MovingPositionRampsAcrossTheChunk) {
  struct Case {
    Shape now;
    Shape before;  // crossfade source; cols 0 = no crossfade
  };
  const Case cases[] = {
      {{2, 2, 2}, {0, 0, 0}}, {{5, 1, 1}, {0, 0, 0}}, {{3, 2, 1}, {0, 0, 0}}, {{2, 2, 2}, {2, 2, 2}},
      {{5, 1, 1}, {2, 2, 2}}, {{2, 2, 2}, {4, 1, 1}}, {{3, 2, 1}, {5, 1, 1}}, {{1, 1, 1}, {3, 3, 1}},
      {{5, 1, 1}, {5, 1, 1}}, {{3, 2, 1}, {3, 2, 1}}, {{4, 3, 2}, {4, 3, 2}},
  };
  for (const auto& c : cases) {
    const bool fading = c.before.cols != 0;
    Synth s(48000.0f);
    s.synth.adsr = {0.0f, 0.0f, 1.0f, 1.0f};
    s.target = {0.1f, 0.2f, 0.3f};
    s.swap_table(fading ? graded(c.before, 1.0f) : graded(c.now, 1.0f));
    s.note_on(60, 1.0f);
    render(s, 128);
    if (fading) s.swap_table(graded(c.now, 10.0f));
    const float scale = fading ? 10.0f : 1.0f;
    // The target jumps after a 128-sample warm-up. Six chunks are 192 samples, shorter than the
    // 480-sample fade, so the fading cases stay mid-fade, and ASSERT_NE checks that the position
    // is still gliding in every chunk.
    s.target = {0.9f, 0.6f, 0.5f};
    for (int chunk = 0; chunk < 6; ++chunk) {
      const std::array<float, 3> L = s.voices[0].pos;
      const float fadeStart = s.fadePos;
      const auto out = render(s, 32);
      const std::array<float, 3> F = s.voices[0].pos;
      ASSERT_NE(L, F);
      for (std::size_t t = 0; t < 32; ++t) {
        const float u = static_cast<float>(t + 1) / 32.0f;
        const std::array<float, 3> q{L[0] + (F[0] - L[0]) * u, L[1] + (F[1] - L[1]) * u, L[2] + (F[2] - L[2]) * u};
        float expected = graded_value(c.now, q, scale);
        if (fading) {
          const float old = graded_value(c.before, q, 1.0f);
          const float x = std::min(1.0f, fadeStart + static_cast<float>(t + 1) / 480.0f);
          expected = old + (expected - old) * x;
        }
        EXPECT_NEAR(out[t], 0.25f * expected, 2e-4f * scale)
            << c.now.cols << "x" << c.now.rows << "x" << c.now.layers << " from " << c.before.cols << " chunk " << chunk
            << " t " << t;
      }
    }
  }
}

// The grid_view / read_point path must agree with corners plus resolve: the same number of reads
// and bit-identical samples. The test covers a 4 x 3 x 2 table (24 frames, 3 rows, 2 layers),
// including the axis ends.
TEST(Render, ReadPointMatchesCorners) {
  const auto t = fixtures::sine_table(24, 64, 3, 2);  // 4 x 3 x 2
  const LevelView view = level_view(*t, 300.0f, 48000.0f);
  const GridView grid = grid_view(view);
  for (float x : {0.0f, 0.2f, 0.5f, 1.0f}) {
    for (float y : {0.0f, 0.5f, 0.7f, 1.0f}) {
      for (float z : {0.0f, 0.3f, 1.0f}) {
        const ReadPoint a = read_point(grid, {x, y, z});
        const ReadPoint b = resolve(view, corners(*t, {x, y, z}));
        ASSERT_EQ(a.count, b.count);
        for (float p : {0.0f, 0.3f, 0.999f}) EXPECT_EQ(read_sample(a, p), read_sample(b, p));
      }
    }
  }
}

TEST(Render, EightFullVoicesMayExceedOne) {
  Synth s(48000.0f);
  s.synth.adsr = {0.0f, 0.0f, 1.0f, 1.0f};
  s.swap_table(fixtures::numbered_table(1, 64));  // reads 1 everywhere
  for (std::uint8_t k = 0; k < 8; ++k) s.note_on(static_cast<std::uint8_t>(40 + k), 1.0f);
  render(s, 128);
  const auto out = render(s, 32);
  for (float x : out) EXPECT_NEAR(x, 2.0f, 1e-4f);  // 8 x 0.25, no limiter
}

// EXPECT_EQ demands identical rounding, so sum_of_eight must add the weighted linear reads in
// corner order, starting from 0 and skipping zero weights. next_random lies in [-1, 1] here (frac
// maps it to [0, 1]). This allows negative weights, and every third trial zeroes some of them. At
// i = 63, j wraps to 0.
TEST(Render, EightCornerSumMatchesTheOrderedScalarSum) {
  std::uint32_t rng = 12345u;
  std::vector<std::vector<float>> frames(8, std::vector<float>(64));
  for (auto& f : frames) {
    for (float& x : f) x = next_random(rng);
  }
  const float* base[8];
  for (std::size_t k = 0; k < 8; ++k) base[k] = frames[k].data();
  for (int trial = 0; trial < 2000; ++trial) {
    float w[8];
    for (float& x : w) x = trial % 3 == 0 && next_random(rng) > 0.3f ? 0.0f : next_random(rng);
    const std::size_t i = static_cast<std::size_t>(trial) % 64;
    const std::size_t j = (i + 1) % 64;
    const float frac = (next_random(rng) + 1.0f) * 0.5f;
    float expected = 0.0f;  // the documented order: from 0, skipping zero weights
    for (std::size_t k = 0; k < 8; ++k) {
      if (w[k] == 0.0f) continue;
      const float a = base[k][i], b = base[k][j];
      expected += w[k] * (a + (b - a) * frac);
    }
    EXPECT_EQ(detail::sum_of_eight(base, w, i, j, frac), expected) << trial;
  }
}

// Frame 2 of the 3 x 2 table sits in column 2, which a position around X = 0.2 never reaches. A
// crossfade from a to the edited copy b must therefore give sample-for-sample the output of no
// swap at all, with the position held still or moved by an LFO.
TEST(Render, CrossfadeAfterAOneFrameEditElsewhereChangesNothing) {
  for (bool moving : {false, true}) {
    const auto a = fixtures::sine_table(6, 64, 2, 1);                           // 3 x 2
    const auto b = with_frame_replaced(*a, 2, fixtures::flat_frame(64, 0.5f));  // column 2 of row 0
    ASSERT_TRUE(b);
    Synth plain(48000.0f);
    Synth faded(48000.0f);
    for (Synth* s : {&plain, &faded}) {
      s->target = {0.2f, 0.7f, 0.0f};  // columns 0-1: frame 2 is not read
      if (moving) {
        s->synth.mod.lfo[0].x = 0.2f;
        s->synth.lfos[0].rate = 7.0f;
      }
      s->swap_table(a);
      s->note_on(57, 1.0f);
      render(*s, 64);
    }
    faded.swap_table(b);
    ASSERT_TRUE(faded.fadeFrom);
    const auto p = render(plain, 480);
    const auto f = render(faded, 480);
    for (std::size_t i = 0; i < p.size(); ++i) ASSERT_EQ(p[i], f[i]) << moving << " " << i;
  }
}
