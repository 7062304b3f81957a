/*
 * Tests the per-chunk modulation step (begin_chunk), the envelope stepper (step_envelope) and the
 * mod matrix (modulate_voice) at chunks of 32 samples at 48 kHz. begin_chunk glides the positions
 * and controller values, advances the tempo and beat position, and steps the three LFOs, which
 * share one random generator. The expected constants are worked numbers: the smoothing coefficient
 * for 5 ms, the first draws from a fixed seed, envelope stage lengths counted in chunks, and
 * mod-matrix sums.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumensynth/engine_parts.hpp"
#include "test_tables.hpp"

using namespace lumensynth;

namespace {
// One chunk lasts about 0.000667 s.
constexpr float kDt = 32.0f / 48000.0f;
}

// The value equals 1 - exp(-dt/time): dt/time is 0.1333, which gives 0.12483.
TEST(Modulation, SmoothingCoefficient) { EXPECT_FLOAT_EQ(smoothing_coefficient(kDt, 0.005f), 0.12482667f); }

TEST(Modulation, PositionsStartAtTargetsThenGlide) {
  Synth s(48000.0f);
  s.target = {0.3f, 0.5f, 0.0f};
  // The first chunk snaps the positions to the targets instead of gliding from zero.
  ChunkStart c = begin_chunk(s, kDt);
  EXPECT_EQ(c.P, (std::array<float, 3>{0.3f, 0.5f, 0.0f}));
  EXPECT_EQ(s.reported, c.P);
  s.target[0] = 1.0f;
  c = begin_chunk(s, kDt);
  // The second chunk moves one coefficient of the way: 0.3 + (1 - 0.3) * 0.1248.
  EXPECT_FLOAT_EQ(c.P[0], 0.3f + 0.7f * 0.12482667f);
  EXPECT_EQ(c.P[1], 0.5f);
}

TEST(Modulation, NonFiniteTargetDoesNotStickInTheGlide) {
  Synth s(48000.0f);
  s.target = {std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.0f};
  ChunkStart c = begin_chunk(s, kDt);
  EXPECT_EQ(c.P[0], 0.0f);
  s.target[0] = 0.25f;
  c = begin_chunk(s, kDt);
  // A NaN target is taken as 0, so the glide continues from 0 rather than staying NaN.
  EXPECT_FLOAT_EQ(c.P[0], 0.25f * 0.12482667f);  // glides on from 0
}

TEST(Modulation, ControllerGlideSnapsAtTheEnd) {
  Synth s(48000.0f);
  s.controls[kWheel] = 1.0f;
  begin_chunk(s, kDt);
  // The controller value glides from 0, so after one chunk it is only part of the way to 1.
  EXPECT_GT(s.heard[kWheel], 0.0f);
  EXPECT_LT(s.heard[kWheel], 0.2f);
  int chunks = 1;
  while (s.heard[kWheel] != 1.0f && chunks < 10000) {
    const float before = s.heard[kWheel];
    begin_chunk(s, kDt);
    ++chunks;
    if (s.heard[kWheel] == 1.0f) {
      // The last step lands exactly on 1 from less than 1e-6 away, so the glide ends rather than
      // approaching 1 forever.
      EXPECT_LT(1.0f - before, 0.000001f);
    }
  }
  EXPECT_EQ(s.heard[kWheel], 1.0f);
}

TEST(Modulation, TempoSourceAndClamp) {
  // When the host tempo is invalid, the settings tempo is used. Both are clamped to 20..999, and a
  // NaN becomes 20. Beats advance by tempo/60 * dt, so 120 bpm adds 2 * dt per chunk.
  const struct {
    bool hostValid;
    float host, settings, played;
  } cases[] = {{false, 0.0f, 120.0f, 120.0f},  {false, 0.0f, 5.0f, 20.0f},
               {false, 0.0f, 2000.0f, 999.0f}, {true, 90.0f, 120.0f, 90.0f},
               {true, 1e6f, 120.0f, 999.0f},   {false, 0.0f, std::numeric_limits<float>::quiet_NaN(), 20.0f}};
  for (const auto& c : cases) {
    Synth s(48000.0f);
    s.playing = true;
    s.hostTempoValid = c.hostValid;
    s.hostTempo = c.host;
    s.synth.tempo = c.settings;
    begin_chunk(s, kDt);
    EXPECT_EQ(s.beats, static_cast<double>(c.played / 60.0f * kDt)) << c.settings;
  }
}

TEST(Modulation, RandomGeneratorSequence) {
  std::uint32_t rng = 0x9E3779B9u;
  // Fixed seed, and the two draws expected first from it.
  EXPECT_FLOAT_EQ(next_random(rng), -0.36681294f);
  EXPECT_FLOAT_EQ(next_random(rng), 0.75141394f);
}

TEST(Modulation, LfosWrappingTogetherDrawInOrder) {
  Synth s(48000.0f);
  for (auto& l : s.synth.lfos) {
    l.rate = 2000.0f;  // every LFO wraps within one chunk
    l.shape = LfoShape::random;
  }
  begin_chunk(s, kDt);
  std::uint32_t rng = 0x9E3779B9u;
  // When all three LFOs wrap in the same chunk, they draw from the shared generator in LFO index
  // order.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.lfoVal[i], next_random(rng)) << i;
}

TEST(Modulation, SyncedLfoFollowsTheHostTimeline) {
  Synth s(48000.0f);
  s.synth.lfos[0] = {0.5f, LfoShape::saw, false, 4.0f};
  s.playing = true;
  s.hostTempoValid = true;
  s.hostTempo = 120.0f;
  // At 120 bpm a chunk adds 2 * dt beats, so the chunk ends on beat 6. That is 1.5 cycles of a
  // 4-beat LFO, so the phase is 0.5 and the saw is at its midpoint, 0.
  s.beats = 6.0 - static_cast<double>(2.0f * kDt);
  begin_chunk(s, kDt);
  EXPECT_FLOAT_EQ(s.lfoPhase[0], 0.5f);
  EXPECT_FLOAT_EQ(s.lfoVal[0], 0.0f);
  const float held = s.lfoHeld[0];
  s.beats = 0.0;  // the host jumps back
  begin_chunk(s, kDt);
  // The phase is worked out again from the new beat position, and the wrap draws a new held value.
  EXPECT_LT(s.lfoPhase[0], 0.5f);
  EXPECT_NE(s.lfoHeld[0], held);
}

TEST(Modulation, FreeAndUnipolarLfos) {
  Synth s(48000.0f);
  s.synth.lfos[1] = {1.0f, LfoShape::square, true, 0.0f};
  s.synth.lfos[2] = {0.0f, LfoShape::triangle, false, 2.0f};  // synced but stopped: runs at the tempo
  begin_chunk(s, kDt);
  // LFOs 1 and 2 start at phases 0.33 and 0.66. LFO 1 runs freely at 1 Hz, and its value is mapped
  // to 0..1.
  EXPECT_FLOAT_EQ(s.lfoPhase[1], 0.33f + kDt);
  EXPECT_EQ(s.lfoVal[1], 1.0f);  // square high, mapped to 0..1
  // With playback stopped, a synced LFO advances by tempo over 60 over sync each second. The
  // expectation writes this as 2/2.
  EXPECT_FLOAT_EQ(s.lfoPhase[2], 0.66f + (2.0f / 2.0f) * kDt);
  // LFO 0 keeps its default settings: a sine starting from phase 0 at 0.5 Hz.
  EXPECT_FLOAT_EQ(s.lfoVal[0], std::sin(6.2831855f * (0.5f * kDt)));
}

TEST(Modulation, TinySyncResetsANonFinitePhase) {
  for (bool playing : {false, true}) {
    Synth s(48000.0f);
    s.synth.lfos[0] = {1.0f, LfoShape::sine, false, std::numeric_limits<float>::denorm_min()};
    s.playing = playing;
    // A denormal sync together with 1e300 beats makes the phase non-finite. The phase must fall
    // back to 0, whether playback is on or off.
    s.beats = 1e300;
    for (int i = 0; i < 3; ++i) begin_chunk(s, kDt);
    EXPECT_TRUE(std::isfinite(s.lfoPhase[0])) << playing;
    EXPECT_EQ(s.lfoPhase[0], 0.0f) << playing;
    EXPECT_TRUE(std::isfinite(s.lfoVal[0]));
  }
}

namespace {

// Chunks of kDt until the stage changes; returns the count.
int chunks_until(float& level, EnvStage& stage, const Adsr& adsr, EnvStage leave) {
  // The cap of 100000 ends the loop if a stage never changes.
  int n = 0;
  while (stage == leave && n < 100000) {
    step_envelope(level, stage, adsr, kDt);
    ++n;
  }
  return n;
}

}  // namespace

TEST(Envelope, ChunkCounts) {
  struct Case {
    const char* name;
    Adsr adsr;
    EnvStage stage;
    float level;
    int chunks;
  };
  // Attack 5 ms over 0.667 ms chunks is 7.5, so 8 chunks; an attack of 0 counts as 1 ms, so 1.5
  // becomes 2. Decay takes its full 0.2 s, 300 chunks, even though it only falls to 0.8. Release
  // takes 0.8 of 0.25 s, which is also 300 chunks.
  const Case cases[] = {
      {"attack 5 ms", {0.005f, 0.2f, 0.8f, 0.25f}, EnvStage::Attack, 0.0f, 8},
      {"attack 0 counts as 1 ms", {0.0f, 0.2f, 0.8f, 0.25f}, EnvStage::Attack, 0.0f, 2},
      {"decay 0.2 s to 0.8", {0.005f, 0.2f, 0.8f, 0.25f}, EnvStage::Decay, 1.0f, 300},
      {"release from 0.8", {0.005f, 0.2f, 0.8f, 0.25f}, EnvStage::Release, 0.8f, 300},
  };
  for (const auto& c : cases) {
    float level = c.level;
    EnvStage stage = c.stage;
    const int n = chunks_until(level, stage, c.adsr, c.stage);
    // Accumulated rounding may add one chunk to an exact count.
    EXPECT_GE(n, c.chunks) << c.name;
    EXPECT_LE(n, c.chunks + 1) << c.name;
  }
  float level = 0.0f;
  EnvStage stage = EnvStage::Attack;
  const Adsr a{0.005f, 0.2f, 0.8f, 0.25f};
  EXPECT_EQ(chunks_until(level, stage, a, EnvStage::Attack), 8);
  EXPECT_EQ(level, 1.0f);
  EXPECT_EQ(stage, EnvStage::Decay);  // the completing chunk does not start the decay
  // The decay only starts on the step after the attack completes.
  step_envelope(level, stage, a, kDt);
  EXPECT_LT(level, 1.0f);
}

TEST(Envelope, NaNLevelStillEnds) {
  float level = std::numeric_limits<float>::quiet_NaN();
  EnvStage stage = EnvStage::Release;
  // A NaN level in release still reaches Off with a level of 0, so the voice is freed.
  step_envelope(level, stage, Adsr{}, kDt);
  EXPECT_EQ(stage, EnvStage::Off);
  EXPECT_EQ(level, 0.0f);
}

TEST(ModMatrix, PitchCurveAndGain) {
  Synth s(48000.0f);
  s.note_on(69, 1.0f);
  Voice& v = s.voices[0];
  v.env = 1.0f;
  s.heard[kWheel] = 1.0f;
  struct Case {
    float amount, semitones;
  };
  // The pitch curve is squared with its sign kept: 0.5 gives 24 * 0.25 = 6 semitones, and -1 gives
  // -24.
  for (const Case c : {Case{0.5f, 6.0f}, Case{-1.0f, -24.0f}, Case{0.0f, 0.0f}}) {
    s.synth.mod.wheel.pitch = c.amount;
    const VoiceTargets t = modulate_voice(s, v, {0, 0, 0});
    EXPECT_FLOAT_EQ(t.f, 440.0f * std::exp2(c.semitones / 12.0f)) << c.amount;
    // M is the frequency over the sample rate, the phase step per sample.
    EXPECT_FLOAT_EQ(t.M, t.f / 48000.0f);
  }
  s.synth.mod.wheel.pitch = 0.0f;
  v.vel = 0.0f;
  // Velocity 0 still gives 0.35 of the full-velocity gain: 0.0875 is 0.35 * 0.25.
  EXPECT_FLOAT_EQ(modulate_voice(s, v, {0, 0, 0}).I, 0.0875f);
  v.vel = 1.0f;
  EXPECT_FLOAT_EQ(modulate_voice(s, v, {0, 0, 0}).I, 0.25f);
}

TEST(ModMatrix, RoutesAndEnvelopeWeight) {
  Synth s(48000.0f);
  s.note_on(60, 1.0f);
  Voice& v = s.voices[0];
  v.env = 0.5f;
  s.lfoVal = {1.0f, -1.0f, 0.5f};
  s.synth.mod.lfo[0].x = 0.25f;
  s.synth.mod.lfo[1].x = 0.5f;  // 1*0.25 - 0.5 = -0.25
  s.synth.mod.lfo[2].y = 2.0f;  // pushes Y past 1: clamped
  s.synth.mod.lfo[0].cutoff = 0.5f;
  s.synth.mod.lfo[2].res = 0.2f;
  s.synth.mod.lfo[1].amp = 0.5f;  // amp = 1 - 0.5
  // X is 1*0.25 + (-1)*0.5 = -0.25 from a base of 0.5. Y is 0.5 + 0.5*2, which clamps to 1. The
  // resonance change is 0.5*0.2 = 0.1. The gain is 0.25 * (1 - 0.5) * env 0.5.
  VoiceTargets t = modulate_voice(s, v, {0.5f, 0.5f, 0.0f});
  EXPECT_FLOAT_EQ(t.F[0], 0.25f);
  EXPECT_EQ(t.F[1], 1.0f);
  EXPECT_EQ(t.F[2], 0.0f);
  EXPECT_FLOAT_EQ(t.dcut, 0.5f);
  EXPECT_FLOAT_EQ(t.dres, 0.1f);
  EXPECT_FLOAT_EQ(t.I, 0.25f * 0.5f * 0.5f);  // gain follows env 0.5 with weight 1
  // With the envelope's amp route at 0, a held key plays at full level. Once the gate is off, the
  // envelope weights the gain again.
  s.synth.mod.env.amp = 0.0f;                 // full level while the key is held
  t = modulate_voice(s, v, {0.5f, 0.5f, 0.0f});
  EXPECT_FLOAT_EQ(t.I, 0.25f * 0.5f);
  v.gate = false;
  t = modulate_voice(s, v, {0.5f, 0.5f, 0.0f});
  EXPECT_FLOAT_EQ(t.I, 0.25f * 0.5f * 0.5f);
}

TEST(ModMatrix, EachSourceDrivesItsOwnRoute) {
  Synth s(48000.0f);
  s.note_on(96, 0.6f);  // key source (96 - 60) / 72 = 0.5
  Voice& v = s.voices[0];
  v.env = 0.4f;
  v.env2 = 0.45f;
  s.lfoVal = {0.1f, 0.2f, 0.3f};
  s.heard = {0.7f, 0.8f, 0.15f, 0.25f, 0.35f};  // wheel, pressure, cc A-C
  // The order is lfo 1 to 3, env, env2, vel, wheel, pressure, key, then cc A to C. Each source is
  // routed alone to Y, with the matrix reset every time.
  const float expected[kModSources] = {0.1f, 0.2f, 0.3f, 0.4f, 0.45f, 0.6f, 0.7f, 0.8f, 0.5f, 0.15f, 0.25f, 0.35f};
  for (std::size_t i = 0; i < kModSources; ++i) {
    s.synth.mod = ModMatrix{};
    Route& r = const_cast<Route&>(route_of(s.synth.mod, i));
    r.y = 1.0f;
    const VoiceTargets t = modulate_voice(s, v, {0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(t.F[1], expected[i]) << "source " << i;
    EXPECT_EQ(t.F[0], 0.0f) << "source " << i;
  }
}
