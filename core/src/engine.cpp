// The block steps of the audio engine.
#include "lumentide/engine.hpp"

#include <cmath>

#include "lumentide/param_settings.hpp"

namespace lumentide {

using lumensynth::MipTablePtr;

namespace {
float clamp01(float v) noexcept {
  if (!(v > 0.0f)) return 0.0f;  // also NaN
  return v > 1.0f ? 1.0f : v;
}
}  // namespace

Engine::Engine(std::shared_ptr<SharedState> shared, float sample_rate)
    : synth_(sample_rate), shared_(std::move(shared)) {
  // A new synth has no table, so nothing is faded or handed back.
  MipTablePtr none = synth_.swap_table(shared_->table.current_table());
  (void)none;
  shared_->table.drop_pending();
}

void Engine::refresh_settings() noexcept {
  const std::uint32_t generation = shared_->params.generation();  // acquire, before the values
  if (settings_built_ && generation == seen_generation_) return;
  seen_generation_ = generation;
  settings_built_ = true;
  const ParamStore& params = shared_->params;
  synth_.synth = settings_from_params(params);
  synth_.target = {clamp01(params.value(POSITION_X_INDEX)), clamp01(params.value(POSITION_Y_INDEX)),
                   clamp01(params.value(POSITION_Z_INDEX))};
}

void Engine::retire(MipTablePtr table) noexcept {
  if (!table) return;
  if (!shared_->table.audio_try_retire(table)) {
    ++audio_releases_;
    table.reset();  // the retired list is busy: release here (frees when this was the last reference)
  }
}

void Engine::begin_block(bool tempo_present, float tempo, bool position_present, double position) noexcept {
  if (MipTablePtr next = shared_->table.audio_take_pending()) {
    // swap_table hands back the table to retire: the old one when every voice
    // is idle, else the crossfade source it replaces (or null).
    retire(synth_.swap_table(std::move(next)));
  }
  refresh_settings();
  synth_.hostTempoValid = tempo_present && std::isfinite(tempo) && tempo > 0.0f;
  synth_.hostTempo = tempo;
  synth_.playing = position_present && std::isfinite(position);
  if (synth_.playing) synth_.beats = position;
}

void Engine::render_block(std::span<float> out) noexcept {
  refresh_settings();
  synth_.render_voices(out);
}

void Engine::end_block() noexcept {
  SharedState& s = *shared_;
  {
    std::unique_lock guard(s.notes_lock, std::try_to_lock);
    if (guard.owns_lock()) {
      for (const NoteEvent e : s.notes) {
        switch (e.kind()) {
          case NoteKind::NoteOn: synth_.note_on(e.note(), e.velocity()); break;
          case NoteKind::NoteOff: synth_.note_off(e.note()); break;
          case NoteKind::AllNotesOff: synth_.all_notes_off(); break;
        }
      }
      s.notes.clear();  // keeps its room
    }
  }
  if (synth_.retired) {
    // When the list is busy the table stays in the synth's slot for the next block.
    if (!s.table.audio_try_retire(synth_.retired)) ++deferred_retirements_;
  }
  for (std::size_t i = 0; i < 3; ++i) s.live.position[i].store(synth_.reported[i], std::memory_order_relaxed);
  const lumensynth::ModValues m = synth_.newest_voice_mod_values();
  const std::array<float, MOD_SOURCE_COUNT> mod{m.lfo[0], m.lfo[1],   m.lfo[2], m.env,   m.env2,  m.vel,
                                                m.wheel,  m.pressure, m.key,    m.cc[0], m.cc[1], m.cc[2]};
  for (std::size_t i = 0; i < MOD_SOURCE_COUNT; ++i) s.live.mod[i].store(mod[i], std::memory_order_relaxed);
  s.live.active.store(synth_.any_voice_active(), std::memory_order_relaxed);
}

}  // namespace lumentide
