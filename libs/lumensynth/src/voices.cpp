// Synth creation, notes with voice allocation, MIDI channel messages, the table
// swap and the live modulation values.

#include <algorithm>
#include <cmath>

#include "lumensynth/numeric.hpp"
#include "lumensynth/synth.hpp"

namespace lumensynth {

// Creates the synth with a usable sample rate, gives notes to voices, turns MIDI channel messages
// into notes, bend and controller values, swaps in a new wavetable, and reports the modulation
// values of the newest sounding voice. note_on looks for a voice in three passes: first one
// already sounding the key, then a free one, then the one with the smallest age stamp. The shared
// age counter grows on every note. handle_midi passes note messages to note_on and note_off, and
// controllers 120 and 123 to all_notes_off. swap_table keeps the outgoing table as fadeFrom only
// while some voice still sounds. key_frequency is equal temperament with key 69 at 440 Hz, so key
// 81 gives 880 Hz.
float key_frequency(std::uint8_t key) { return 440.0f * std::exp2((static_cast<float>(key) - 69.0f) / 12.0f); }

Synth::Synth(float rate) {
  // max(r, 1), with NaN taken as 1
  sampleRate = rate > 1.0f ? rate : 1.0f;
  // +infinity passes the comparison above, so it is caught here. Rate 0.5 gives 1, and infinity
  // gives 1.
  if (!std::isfinite(sampleRate)) sampleRate = 1.0f;
}

void Synth::note_on(std::uint8_t key, float velocity) {
  Voice* chosen = nullptr;
  // A key that is still sounding, even in release, gets its voice back, so a retrigger does not
  // stack a second copy of the key.
  for (auto& v : voices) {
    if (v.stage != EnvStage::Off && v.note == key) {
      chosen = &v;
      break;
    }
  }
  if (!chosen) {
    for (auto& v : voices) {
      if (v.stage == EnvStage::Off) {
        chosen = &v;
        break;
      }
    }
  }
  // When every voice is busy, the oldest is stolen. The comparison is strict, so a tie in age goes
  // to the earliest voice in the array.
  if (!chosen) {
    chosen = &voices[0];
    for (auto& v : voices) {
      if (v.age < chosen->age) chosen = &v;
    }
  }
  ++age;
  Voice& v = *chosen;
  // Only a free voice is reset. A reused or stolen voice keeps its other fields, such as phase,
  // envelope level and filter states, and carries on from them.
  if (v.stage == EnvStage::Off) v = Voice{};
  v.note = key;
  v.freq = key_frequency(key);
  // A NaN velocity becomes 0 rather than reaching the gain; 1.5 clamps to 1.
  v.vel = std::isfinite(velocity) ? std::clamp(velocity, 0.0f, 1.0f) : 0.0f;
  v.gate = true;
  v.stage = EnvStage::Attack;
  v.stage2 = EnvStage::Attack;
  v.age = age;
}

void Synth::note_off(std::uint8_t key) {
  for (auto& v : voices) {
    // Only gated voices are released, so a voice already in release does not restart its release.
    if (v.note == key && v.gate) {
      v.gate = false;
      v.stage = EnvStage::Release;
      v.stage2 = EnvStage::Release;
    }
  }
}

void Synth::all_notes_off() {
  for (auto& v : voices) {
    if (v.gate) {
      v.gate = false;
      v.stage = EnvStage::Release;
      v.stage2 = EnvStage::Release;
    }
  }
}

void Synth::handle_midi(std::uint8_t status, std::uint8_t d1, std::uint8_t d2, CcMemory& cc_memory) {
  // Only channel messages 0x80 to 0xEF are handled. The channel nibble is ignored, so every
  // channel drives the same voices.
  if (status < 0x80 || status >= 0xF0) return;
  switch (status >> 4) {
    case 0x9:
      // A note-on with velocity 0 is treated as a note-off.
      if (d2 > 0) {
        note_on(d1, static_cast<float>(d2) / 127.0f);
      } else {
        note_off(d1);
      }
      return;
    case 0x8: note_off(d1); return;
    case 0xA: controls[kPressure] = std::min(static_cast<float>(d2) / 127.0f, 1.0f); return;
    case 0xD: controls[kPressure] = std::min(static_cast<float>(d1) / 127.0f, 1.0f); return;
    case 0xE: {
      // The 14-bit value d2*128+d1 is centred at 8192. 8192 gives 0, 0 gives -1 and 16383 gives
      // about +0.9999, then the result is doubled.
      const float raw = static_cast<float>(d2 * 128 + d1) / 8192.0f - 1.0f;
      const float b = std::clamp(raw, -1.0f, 1.0f) * 2.0f;
      bend = std::isfinite(b) ? b : 0.0f;
      return;
    }
    case 0xB: break;
    default:  // 0xC program change
      return;
  }
  const unsigned c = d1;
  const unsigned value = d2;
  // Controllers 120 and 123 both release held notes. Every other number from 120 up is ignored.
  if (c == 120 || c == 123) {
    all_notes_off();
    return;
  }
  if (c >= 120) return;
  unsigned number = c;
  float x = 0.0f;
  // Controllers 32 to 63 carry the low byte of controllers 0 to 31 and are combined with the
  // stored high byte. A stored 64 with a low byte of 0 gives 8192/16383, about 0.5.
  if (c >= 32 && c <= 63) {
    number = c - 32;
    x = static_cast<float>(value + cc_memory[number] * 128u) / 16383.0f;
  } else if (c < 32) {
    // The high byte is kept so that a later low-byte message for this controller can extend it.
    cc_memory[c] = static_cast<std::uint8_t>(value);
    x = static_cast<float>(value) / 127.0f;
  } else {
    x = static_cast<float>(value) / 127.0f;
  }
  x = std::min(x, 1.0f);
  if (!std::isfinite(x)) x = 0.0f;
  // Controller 1 always feeds the wheel. The same number may also feed any of the three assignable
  // slots whose cc matches.
  if (number == 1) controls[kWheel] = x;
  for (std::size_t i = 0; i < 3; ++i) {
    if (number == synth.cc[i]) controls[kCcA + i] = x;
  }
}

// Returns the table the caller may free. That is nothing when there was no previous table, and the
// previous table when no voice sounds, so no fade is needed. Otherwise it is the table that was
// fading before, because the one just replaced becomes the fade source and the fade restarts.
MipTablePtr Synth::swap_table(MipTablePtr next) {
  MipTablePtr previous = std::move(table);
  table = std::move(next);
  if (!previous) return nullptr;
  if (!any_voice_active()) return previous;
  fadePos = 0.0f;
  MipTablePtr out = std::move(fadeFrom);
  fadeFrom = std::move(previous);
  return out;
}

void Synth::reset_voices() {
  for (auto& v : voices) v = Voice{};
}

bool Synth::any_voice_active() const {
  return std::any_of(voices.begin(), voices.end(), [](const Voice& v) { return v.stage != EnvStage::Off; });
}

ModValues Synth::newest_voice_mod_values() const {
  ModValues m;
  m.lfo = lfoVal;
  m.wheel = heard[kWheel];
  m.pressure = heard[kPressure];
  m.cc = {heard[kCcA], heard[kCcB], heard[kCcC]};
  const Voice* newest = nullptr;
  for (const auto& v : voices) {
    // With >= the later voice in the array wins a tie in age. When no voice sounds, the envelope,
    // velocity and key fields stay at their ModValues defaults.
    if (v.stage != EnvStage::Off && (!newest || v.age >= newest->age)) newest = &v;
  }
  if (newest) {
    m.env = newest->env;
    m.env2 = newest->env2;
    m.vel = newest->vel;
    // Key 60 gives 0 and key 96 gives 0.5. Key 0 gives -0.833; the clamp only acts above key 132.
    m.key = std::clamp((static_cast<float>(newest->note) - 60.0f) / 72.0f, -1.0f, 1.0f);
  }
  return m;
}

}  // namespace lumensynth
