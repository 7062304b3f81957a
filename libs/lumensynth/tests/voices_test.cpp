/*
 * Tests Synth's voice handling through its public fields: allocation, stealing and retrigger on
 * note_on, note_off and release, velocity clamping, and the MIDI messages handle_midi decodes.
 * They also cover table swapping with its crossfade, the newest voice's mod values and
 * reset_voices. Each case builds its own Synth at 48000 Hz and, where handle_midi is called, a
 * zeroed CcMemory, so no state carries from one case to the next. render only moves voice state
 * forward by a number of samples and throws the audio away. voice_of finds the slot of a key by
 * scanning for a voice that is not Off and holds that note.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "lumensynth/synth.hpp"
#include "test_tables.hpp"

using namespace lumensynth;

namespace {

// Returns kVoiceCount as "not found" when no voice outside Off holds the key.
std::size_t voice_of(const Synth& s, std::uint8_t key) {
  for (std::size_t i = 0; i < kVoiceCount; ++i) {
    if (s.voices[i].stage != EnvStage::Off && s.voices[i].note == key) return i;
  }
  return kVoiceCount;
}

// The samples written to out are discarded; only the voices' changed phases and envelopes matter.
void render(Synth& s, std::size_t n) {
  std::vector<float> out(n);
  s.render_voices(out);
}

}  // namespace

TEST(Voices, CreationState) {
  const Synth s(48000.0f);
  EXPECT_EQ(s.sampleRate, 48000.0f);
  EXPECT_EQ(s.lfoPhase, (std::array<float, 3>{0.0f, 0.33f, 0.66f}));
  EXPECT_EQ(s.rng, 0x9E3779B9u);
  EXPECT_EQ(s.synth, Settings{});
  EXPECT_FALSE(s.any_voice_active());
  // A zero or NaN sample rate is stored as 1.
  EXPECT_EQ(Synth(0.0f).sampleRate, 1.0f);
  EXPECT_EQ(Synth(std::numeric_limits<float>::quiet_NaN()).sampleRate, 1.0f);
}

// Eight notes are started and rendered, so voice 0 has a nonzero phase and envelope. The ninth key
// must take voice 0, the first one started, while keeping its phase, envelope and filter state
// instead of restarting them.
TEST(Voices, NinthKeyStealsTheOldestWithoutReset) {
  Synth s(48000.0f);
  s.swap_table(fixtures::sine_table());
  for (std::uint8_t k = 0; k < 8; ++k) s.note_on(static_cast<std::uint8_t>(60 + k), 1.0f);
  render(s, 100);
  const Voice before = s.voices[0];
  ASSERT_GT(before.env, 0.0f);
  ASSERT_GT(before.phase, 0.0f);
  s.note_on(80, 0.5f);
  EXPECT_EQ(voice_of(s, 80), 0u);
  EXPECT_EQ(s.voices[0].phase, before.phase);
  EXPECT_EQ(s.voices[0].env, before.env);
  EXPECT_EQ(s.voices[0].ic1, before.ic1);
  EXPECT_FALSE(s.voices[0].fresh);
  EXPECT_EQ(s.voices[0].stage, EnvStage::Attack);
  // This is the ninth note_on call, and the stolen voice carries age 9.
  EXPECT_EQ(s.voices[0].age, 9u);
}

// Retriggering every key except 62 gives those voices newer ages. Voice 2 keeps its first age, so
// it is the oldest and is the one taken for key 90.
TEST(Voices, StealTakesTheLongestStarted) {
  Synth s(48000.0f);
  for (std::uint8_t k = 0; k < 8; ++k) s.note_on(static_cast<std::uint8_t>(60 + k), 1.0f);
  for (std::uint8_t k = 0; k < 8; ++k) {
    if (k != 2) s.note_on(static_cast<std::uint8_t>(60 + k), 1.0f);  // retrigger: newer ages
  }
  s.note_on(90, 1.0f);
  EXPECT_EQ(voice_of(s, 90), 2u);
}

TEST(Voices, SameKeyRetriggersItsVoiceAlsoWhileReleasing) {
  Synth s(48000.0f);
  s.swap_table(fixtures::sine_table());
  s.note_on(50, 1.0f);
  s.note_on(60, 1.0f);
  render(s, 3000);
  ASSERT_EQ(voice_of(s, 60), 1u);
  // A repeated key reuses its own voice (1) instead of taking the free voice 2.
  s.note_on(60, 0.5f);
  EXPECT_EQ(voice_of(s, 60), 1u);
  s.note_off(60);
  render(s, 64);
  // Both envelope levels are captured mid-release; the retrigger must restart attack from these
  // levels, not from zero.
  const float level = s.voices[1].env;
  const float level2 = s.voices[1].env2;
  ASSERT_EQ(s.voices[1].stage, EnvStage::Release);
  s.note_on(60, 1.0f);
  EXPECT_EQ(voice_of(s, 60), 1u);
  EXPECT_EQ(s.voices[1].stage, EnvStage::Attack);
  EXPECT_EQ(s.voices[1].stage2, EnvStage::Attack);
  EXPECT_EQ(s.voices[1].env, level);
  EXPECT_EQ(s.voices[1].env2, level2);
}

TEST(Voices, EndedVoiceIsFreeAndReset) {
  Synth s(48000.0f);
  s.swap_table(fixtures::sine_table());
  s.note_on(60, 1.0f);
  render(s, 4800);
  s.note_off(60);
  // 48000 samples, one second at this rate, must be enough for the release to end; the assertion
  // below checks that it did.
  render(s, 48000);
  ASSERT_FALSE(s.any_voice_active());
  // A voice that has ended starts clean, with phase and env at zero and fresh set, unlike a stolen
  // voice.
  s.note_on(60, 1.0f);
  EXPECT_EQ(voice_of(s, 60), 0u);
  EXPECT_EQ(s.voices[0].phase, 0.0f);
  EXPECT_EQ(s.voices[0].env, 0.0f);
  EXPECT_TRUE(s.voices[0].fresh);
}

TEST(Voices, VelocityIsClampedAndNonFiniteCountsAsZero) {
  const struct {
    float in, stored;
  } cases[] = {{1.5f, 1.0f},
               {-1.0f, 0.0f},
               {0.25f, 0.25f},
               {std::numeric_limits<float>::quiet_NaN(), 0.0f},
               {std::numeric_limits<float>::infinity(), 0.0f},
               {-std::numeric_limits<float>::infinity(), 0.0f}};
  for (const auto& c : cases) {
    Synth s(48000.0f);
    s.note_on(60, c.in);
    EXPECT_EQ(s.voices[0].vel, c.stored) << c.in;
  }
  Synth s(48000.0f);
  CcMemory mem{};
  // Data 127 maps to velocity 1.0. Key 60 lies nine semitones under key 69, so its frequency is
  // 440 * 2^(-9/12).
  s.handle_midi(0x90, 60, 127, mem);
  EXPECT_EQ(s.voices[0].vel, 1.0f);
  EXPECT_EQ(s.voices[0].freq, 440.0f * std::exp2(-9.0f / 12.0f));
}

TEST(Voices, NoteOffMessages) {
  // A note-on with velocity 0, a 0x8n note-off with a nonzero release velocity, and a note-off on
  // channel 16. Each must release key 0x3C in voice 0 and leave key 0x3E in voice 1 attacking.
  const std::array<std::uint8_t, 3> offs[] = {{0x93, 0x3C, 0x00}, {0x83, 0x3C, 0x40}, {0x8F, 0x3C, 0x00}};
  for (const auto& m : offs) {
    Synth s(48000.0f);
    CcMemory mem{};
    s.handle_midi(0x90, 0x3C, 100, mem);
    s.handle_midi(0x90, 0x3E, 100, mem);
    s.handle_midi(m[0], m[1], m[2], mem);
    EXPECT_EQ(s.voices[0].stage, EnvStage::Release) << int(m[0]);
    EXPECT_FALSE(s.voices[0].gate);
    EXPECT_EQ(s.voices[1].stage, EnvStage::Attack);
  }
}

TEST(Voices, PitchBend) {
  const struct {
    std::uint8_t d1, d2;
    float bend;
  } cases[] = {{0, 64, 0.0f}, {0, 0, -2.0f}, {127, 127, 1.9997559f}, {0, 96, 1.0f}};
  for (const auto& c : cases) {
    Synth s(48000.0f);
    CcMemory mem{};
    s.handle_midi(0xE0, c.d1, c.d2, mem);
    EXPECT_FLOAT_EQ(s.bend, c.bend) << int(c.d1) << " " << int(c.d2);
  }
  Synth s(48000.0f);
  CcMemory mem{};
  s.handle_midi(0xE5, 0xFF, 0xFF, mem);  // out-of-range data bytes still clamp
  EXPECT_EQ(s.bend, 2.0f);
}

TEST(Voices, ControlChanges) {
  struct Msg {
    std::uint8_t c, v;
  };
  struct Case {
    const char* name;
    std::vector<Msg> msgs;
    std::size_t control;
    float value;
  };
  // An MSB alone scales by 127, and once an LSB arrives the pair scales by 16383. Controller 17
  // with 127 gives 1.0 on its own, but followed by 49 with 0 it gives (127 << 7) / 16383 =
  // 16256/16383.
  const std::vector<Case> cases{
      {"wheel 14-bit", {{1, 64}, {33, 0}}, kWheel, 8192.0f / 16383.0f},
      {"lsb alone", {{33, 127}}, kWheel, 127.0f / 16383.0f},
      {"wheel 7-bit", {{1, 127}}, kWheel, 1.0f},
      {"cc B", {{17, 127}}, kCcB, 1.0f},
      {"cc B 14-bit", {{17, 127}, {49, 0}}, kCcB, 16256.0f / 16383.0f},
      {"cc A msb", {{16, 64}}, kCcA, 64.0f / 127.0f},
      {"cc above 63 never pairs", {{80, 127}}, kCcA, 0.0f},
      {"data above 127 clamps", {{16, 200}}, kCcA, 1.0f},
  };
  for (const auto& c : cases) {
    Synth s(48000.0f);
    CcMemory mem{};
    for (const auto& m : c.msgs) s.handle_midi(0xB0, m.c, m.v, mem);
    EXPECT_FLOAT_EQ(s.controls[c.control], c.value) << c.name;
  }
}

TEST(Voices, AssignableNumbers) {
  Synth s(48000.0f);
  CcMemory mem{};
  // synth.cc assigns controller numbers to A, B and C, and one number may drive several controls
  // at once.
  s.synth.cc = {1, 70, 70};  // cc A shares the wheel; B and C share 70
  s.handle_midi(0xB2, 1, 127, mem);
  EXPECT_EQ(s.controls[kWheel], 1.0f);
  EXPECT_EQ(s.controls[kCcA], 1.0f);
  s.handle_midi(0xB2, 70, 127, mem);
  EXPECT_EQ(s.controls[kCcB], 1.0f);
  EXPECT_EQ(s.controls[kCcC], 1.0f);
  // Numbers 32 to 63 and 120 and above are never matched, so these messages leave every control at
  // zero.
  s.synth.cc = {40, 200, 121};  // 32-63 and 120+ never match
  s.controls = {};
  s.handle_midi(0xB0, 40, 127, mem);
  s.handle_midi(0xB0, 121, 127, mem);
  EXPECT_EQ(s.controls, (std::array<float, 5>{}));
}

TEST(Voices, ModeAndIgnoredMessages) {
  Synth s(48000.0f);
  CcMemory mem{};
  s.note_on(60, 1.0f);
  s.note_on(62, 1.0f);
  const Synth before = s;
  // Channel-mode controllers 121, 122 and 124, a program change, realtime bytes and a stray data
  // byte must all leave voice stages and controls as they were.
  const std::array<std::uint8_t, 3> ignored[] = {{0xB0, 121, 0}, {0xB0, 122, 0}, {0xB0, 124, 0}, {0xC0, 5, 0},
                                                 {0xF8, 0, 0},   {0xFE, 0, 0},   {0x3C, 0x40, 0}};
  for (const auto& m : ignored) s.handle_midi(m[0], m[1], m[2], mem);
  for (std::size_t i = 0; i < kVoiceCount; ++i) EXPECT_EQ(s.voices[i].stage, before.voices[i].stage);
  EXPECT_EQ(s.controls, before.controls);
  // Controller 123 on any channel releases every sounding voice; 120 below must at least close the
  // gate of a voice started afterwards.
  s.handle_midi(0xB7, 123, 0, mem);
  EXPECT_EQ(s.voices[0].stage, EnvStage::Release);
  EXPECT_EQ(s.voices[1].stage, EnvStage::Release);
  s.note_on(64, 1.0f);
  s.handle_midi(0xB0, 120, 0, mem);
  EXPECT_FALSE(s.voices[2].gate);
}

// Polyphonic (0xA0) and channel (0xD0) pressure both write kPressure; data 255 on 0xDF clamps to
// 1.
TEST(Voices, PressureMessages) {
  Synth s(48000.0f);
  CcMemory mem{};
  s.handle_midi(0xA0, 12, 127, mem);
  EXPECT_EQ(s.controls[kPressure], 1.0f);
  s.handle_midi(0xD0, 0, 0, mem);
  EXPECT_EQ(s.controls[kPressure], 0.0f);
  s.handle_midi(0xDF, 255, 0, mem);
  EXPECT_EQ(s.controls[kPressure], 1.0f);
}

TEST(Voices, SwapTable) {
  Synth s(48000.0f);
  const auto a = fixtures::sine_table();
  const auto b = fixtures::sine_table();
  const auto c = fixtures::sine_table();
  // swap_table returns the table that may now be freed. With no voice sounding the old table comes
  // straight back and no fade starts. With a voice sounding it returns nullptr and the old table
  // becomes fadeFrom, with fadePos at 0.
  EXPECT_EQ(s.swap_table(a), nullptr);
  EXPECT_EQ(s.swap_table(b), a);  // no voice: handed back at once
  EXPECT_EQ(s.fadeFrom, nullptr);
  s.note_on(60, 1.0f);
  EXPECT_EQ(s.swap_table(c), nullptr);
  EXPECT_EQ(s.fadeFrom, b);
  EXPECT_EQ(s.fadePos, 0.0f);
  EXPECT_EQ(s.swap_table(a), b);  // restart from c, the one that was playing
  EXPECT_EQ(s.fadeFrom, c);
  EXPECT_EQ(s.table, a);
}

TEST(Voices, NewestVoiceModValues) {
  Synth s(48000.0f);
  s.lfoVal = {0.1f, 0.2f, 0.3f};
  s.heard = {0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  // With no voice, env and key are 0 and the remaining values come from lfoVal and heard; heard[1]
  // gives pressure and heard[4] gives cc[2].
  ModValues m = s.newest_voice_mod_values();
  EXPECT_EQ(m.lfo, s.lfoVal);
  EXPECT_EQ(m.pressure, 0.5f);
  EXPECT_EQ(m.cc[2], 0.8f);
  EXPECT_EQ(m.env, 0.0f);
  EXPECT_EQ(m.key, 0.0f);
  s.note_on(48, 0.5f);
  s.note_on(132, 0.75f);
  s.voices[1].env = 0.9f;
  m = s.newest_voice_mod_values();
  EXPECT_EQ(m.vel, 0.75f);
  EXPECT_EQ(m.env, 0.9f);
  // Key maps as (note - 60) / 72: 132 gives 72/72 = 1, and the retriggered 48 gives -12/72.
  EXPECT_EQ(m.key, 1.0f);
  s.note_on(48, 0.5f);
  EXPECT_FLOAT_EQ(s.newest_voice_mod_values().key, -12.0f / 72.0f);
}

// reset_voices clears only per-voice state. The running crossfade, LFO phases, rng, controls,
// bend, smoothing and settings must come through it unchanged.
TEST(Voices, ResetMakesEveryVoiceIdleAndKeepsTheRest) {
  Synth s(48000.0f);
  CcMemory mem{};
  s.swap_table(fixtures::sine_table());
  s.synth.filter = {FilterType::lowpass, 900.0f, 0.4f};
  for (std::uint8_t k = 0; k < 3; ++k) s.note_on(static_cast<std::uint8_t>(60 + k), 1.0f);
  s.handle_midi(0xB0, 1, 100, mem);
  s.handle_midi(0xE0, 0, 100, mem);
  render(s, 500);
  s.swap_table(fixtures::sine_table());  // a crossfade is running
  const Synth before = s;
  s.reset_voices();
  for (const Voice& v : s.voices) {
    EXPECT_EQ(v.stage, EnvStage::Off);
    EXPECT_EQ(v.stage2, EnvStage::Off);
    EXPECT_EQ(v.age, 0u);
    EXPECT_EQ(v.env, 0.0f);
    EXPECT_EQ(v.phase, 0.0f);
    EXPECT_EQ(v.ic1, 0.0f);
    EXPECT_EQ(v.note, 0);
    EXPECT_FALSE(v.gate);
    EXPECT_TRUE(v.fresh);
  }
  EXPECT_FALSE(s.any_voice_active());
  EXPECT_EQ(s.age, before.age);
  EXPECT_EQ(s.table, before.table);
  EXPECT_EQ(s.fadeFrom, before.fadeFrom);
  EXPECT_EQ(s.fadePos, before.fadePos);
  EXPECT_EQ(s.lfoPhase, before.lfoPhase);
  EXPECT_EQ(s.rng, before.rng);
  EXPECT_EQ(s.controls, before.controls);
  EXPECT_EQ(s.heard, before.heard);
  EXPECT_EQ(s.bend, before.bend);
  EXPECT_EQ(s.baseSmooth, before.baseSmooth);
  EXPECT_EQ(s.synth, before.synth);
}
