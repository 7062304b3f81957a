#pragma once
// The eight-voice wavetable engine: voices, notes, MIDI channel messages, the
// table swap with its crossfade, live modulation values and rendering.
//
// A Synth belongs to one thread at a time (the audio thread while it plays). No
// operation here locks, waits or allocates; the only place that may free memory
// is the release of a finished crossfade source that the owner has not yet
// taken (see render_voices).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "lumensynth/mip_table.hpp"
#include "lumensynth/settings.hpp"

namespace lumensynth {

inline constexpr std::size_t kVoiceCount = 8;
inline constexpr std::size_t kChunk = 32;

enum class EnvStage : std::uint8_t { Attack = 0, Decay = 1, Sustain = 2, Release = 3, Off = 4 };

struct Voice {
  std::uint64_t age = 0;           // note counter value when this voice last started a note
  float env = 0.0f;                // envelope 1 (amplitude) level
  EnvStage stage = EnvStage::Off;  // the voice is free while this is Off
  float env2 = 0.0f;
  EnvStage stage2 = EnvStage::Off;
  float freq = 0.0f;   // Hz
  float vel = 0.0f;    // 0..1
  float phase = 0.0f;  // 0 <= phase < 1
  float ic1 = 0.0f;    // filter integrator states
  float ic2 = 0.0f;
  std::array<float, 3> pos{};  // position reached at the end of the last chunk
  float g = 0.0f;              // gain reached at the end of the last chunk
  float inc = 0.0f;            // phase increment reached at the end of the last chunk
  std::uint8_t note = 0;
  bool gate = false;
  bool fresh = true;  // pos, g and inc hold nothing yet
  // The filter coefficients of the last chunk and the bit patterns of what
  // they were made from (cutoff, resonance, the two offsets, sample rate), so
  // that an unchanged filter skips its tangent.
  std::array<std::uint32_t, 5> coefs_from{};
  bool coefs_valid = false;
  float coef_k = 2.0f, coef_a1 = 1.0f, coef_a2 = 0.0f, coef_a3 = 0.0f;
};

// The twelve live modulation source values.
struct ModValues {
  std::array<float, 3> lfo{};
  float env = 0.0f;
  float env2 = 0.0f;
  float vel = 0.0f;
  float wheel = 0.0f;
  float pressure = 0.0f;
  float key = 0.0f;
  std::array<float, 3> cc{};
};

// Most-significant controller values remembered for controllers 0-31.
using CcMemory = std::array<std::uint8_t, 32>;

// Indices into Synth::controls and Synth::heard.
enum Control : std::size_t { kWheel = 0, kPressure = 1, kCcA = 2, kCcB = 3, kCcC = 4 };

// Audio-thread state: owned by whichever thread drives the engine.
struct Synth {
  explicit Synth(float sampleRate);

  // Transport, set by the owner at each block start.
  bool playing = false;
  double beats = 0.0;  // song position in beats at the start of the next chunk
  bool hostTempoValid = false;
  float hostTempo = 0.0f;

  Settings synth{};  // the settings being played
  std::array<Voice, kVoiceCount> voices{};
  MipTablePtr table;      // the table being played
  MipTablePtr fadeFrom;   // the previous table while a crossfade runs
  MipTablePtr retired;    // a finished crossfade source waiting to be handed back
  std::uint64_t age = 0;  // note counter
  std::array<float, kChunk> voiceBuf{};
  float sampleRate = 1.0f;
  float fadePos = 0.0f;
  std::array<float, 3> target{};  // position targets, 0..1
  std::array<float, 3> baseSmooth{};
  bool smoothed = false;
  std::array<float, 3> scanRates{};  // cycles per second; 0 = no scan
  std::array<float, 3> scanPhase{};
  std::array<float, 3> lfoPhase{0.0f, 0.33f, 0.66f};
  std::array<float, 3> lfoHeld{};
  std::uint32_t rng = 0x9E3779B9u;
  std::array<float, 3> lfoVal{};
  std::array<float, 5> controls{};  // wheel, pressure, cc A, cc B, cc C as received
  std::array<float, 5> heard{};     // the same, smoothed
  float bend = 0.0f;                // semitones, -2..2
  std::array<float, 3> reported{};  // position shown to the editor

  void note_on(std::uint8_t key, float velocity);
  void note_off(std::uint8_t key);
  void all_notes_off();
  // One MIDI 1.0 channel message; system and data bytes are ignored.
  void handle_midi(std::uint8_t status, std::uint8_t d1, std::uint8_t d2, CcMemory& cc_memory);

  // Makes `next` the played table. Returns a table that the caller must retire
  // (free away from the audio thread), or null.
  MipTablePtr swap_table(MipTablePtr next);

  // Every voice becomes idle; nothing else changes.
  void reset_voices();
  bool any_voice_active() const;
  // Takes the finished crossfade source, leaving the slot empty.
  MipTablePtr take_retired() { return std::move(retired); }

  ModValues newest_voice_mod_values() const;

  // Overwrites out with the next out.size() samples of mono output.
  void render_voices(std::span<float> out);
};

// Frequency of a MIDI key in single precision: 440 * 2^((key - 69) / 12).
float key_frequency(std::uint8_t key);

}  // namespace lumensynth
