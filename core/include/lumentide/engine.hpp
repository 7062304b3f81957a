// The audio side of one active instance: the synth, driven block by block from
// the shared parameters, the published tables and the editor's notes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "lumensynth/synth.hpp"
#include "lumentide/shared_state.hpp"

namespace lumentide {

// Created and dropped on the main thread (activate / deactivate); used only by
// the audio thread in between. Per host block: begin_block once, then for each
// run of events the events themselves followed by render_block for the stretch
// up to the next event, and end_block once. None of the block steps waits,
// allocates or (apart from a table released while the retired list is busy at
// the start of a block) frees.
class Engine {
 public:
  // Starts from the current prepared table; drops a waiting one.
  Engine(std::shared_ptr<SharedState> shared, float sample_rate);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Takes a published table, refreshes the settings when the parameters
  // changed, and sets the transport. Tempo counts only when present, finite and
  // above 0; the song position only when present and finite.
  void begin_block(bool tempo_present, float tempo, bool position_present, double position) noexcept;
  // Refreshes the settings if needed, then renders out.size() mono samples.
  void render_block(std::span<float> out) noexcept;
  // Plays the editor's queued notes, hands a finished crossfade table back and
  // writes the live values.
  void end_block() noexcept;

  // Events between the block steps (audio thread).
  void note_on(std::uint8_t note, float velocity) noexcept { synth_.note_on(note, velocity); }
  void note_off(std::uint8_t note) noexcept { synth_.note_off(note); }
  void handle_midi(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) noexcept {
    synth_.handle_midi(status, d1, d2, cc_memory_);
  }
  bool any_voice_active() const noexcept { return synth_.any_voice_active(); }

  lumensynth::Synth& synth() noexcept { return synth_; }
  const lumensynth::Synth& synth() const noexcept { return synth_; }
  SharedState& shared() noexcept { return *shared_; }
  std::uint32_t seen_generation() const noexcept { return seen_generation_; }
  // How often a replaced table had to be released on the audio thread because
  // the retired list was busy (diagnostics; the only frees the block steps make).
  std::uint64_t audio_releases() const noexcept { return audio_releases_; }
  // How often a finished crossfade table stayed with the synth at the end of a
  // block because the retired list was busy (diagnostics).
  std::uint64_t deferred_retirements() const noexcept { return deferred_retirements_; }

 private:
  void refresh_settings() noexcept;
  void retire(lumensynth::MipTablePtr table) noexcept;

  // All members below belong to the thread that drives the engine.
  lumensynth::Synth synth_;
  std::shared_ptr<SharedState> shared_;
  lumensynth::CcMemory cc_memory_{};
  std::uint32_t seen_generation_ = 0;
  bool settings_built_ = false;  // the first block always builds, even at a wrapped generation 0
  std::uint64_t audio_releases_ = 0;
  std::uint64_t deferred_retirements_ = 0;
};

}  // namespace lumentide
