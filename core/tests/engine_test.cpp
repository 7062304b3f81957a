// The audio engine's block steps against the shared state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "lumentide/engine.hpp"
#include "lumentide/param_settings.hpp"

namespace lumentide {
namespace {

using lumensynth::EnvStage;
using lumensynth::MipTablePtr;

// Dereferences without a check, so an id without a row would break the test rather than fail it
// cleanly.
std::size_t row(std::uint32_t id) { return *param_index(id); }

// One instance's shared state, an engine created only on activate at 48000 Hz, and a 64-sample
// output. block() runs begin, render and end with no transport.
struct Rig {
  std::shared_ptr<SharedState> shared = new_shared_state();
  std::unique_ptr<Engine> engine;
  std::vector<float> out = std::vector<float>(64);

  void activate() { engine = std::make_unique<Engine>(shared, 48000.0f); }
  void block() {
    engine->begin_block(false, 0.0f, false, 0.0);
    engine->render_block(out);
    engine->end_block();
  }
  Status publish(float level) {
    // A table of two 8-sample frames at one level. Each call with a new level publishes a distinct
    // table.
    return shared->table.set_table(TableData{"t", 8, 1, 1, std::vector<float>(16, level)});
  }
};

TEST(NoteEvent, PacksKindNoteAndVelocity) {
  const NoteEvent on = NoteEvent::note_on(60, 0.8f);
  // Note-on has kind 0 in the low byte and the note in the next byte; velocity lies outside the
  // low 32 bits. Note-off has kind 1 and all-notes-off has kind 2.
  EXPECT_EQ(on.bits & 0xFFFFFFFFu, 60u << 8);
  EXPECT_EQ(on.kind(), NoteKind::NoteOn);
  EXPECT_EQ(on.note(), 60);
  EXPECT_EQ(on.velocity(), 0.8f);
  EXPECT_EQ(NoteEvent::note_off(255).bits, 1u | 255u << 8);
  EXPECT_EQ(NoteEvent::all_notes_off().bits, 2u);
  // An unknown kind, here 7, reads as all notes off.
  EXPECT_EQ(NoteEvent{7}.kind(), NoteKind::AllNotesOff);
}

TEST(Engine, FirstBlockBuildsSettingsAndPositionTargets) {
  Rig rig;
  rig.shared->params.set_param(0, 0.7f);
  rig.shared->params.set_param(2, 0.25f);
  rig.shared->params.set_param(row(200), 1.0f);
  rig.activate();
  // The engine holds default settings until its first begin_block builds them from the parameters.
  EXPECT_EQ(rig.engine->synth().synth, lumensynth::Settings{});
  rig.engine->begin_block(false, 0.0f, false, 0.0);
  EXPECT_EQ(rig.engine->synth().synth, settings_from_params(rig.shared->params));
  // Parameters 0 and 2 set the first and third position targets; the value at id 200 is not a
  // position target.
  EXPECT_EQ(rig.engine->synth().target, (std::array<float, 3>{0.7f, 0.0f, 0.25f}));
  EXPECT_EQ(rig.engine->seen_generation(), rig.shared->params.generation());
}

// Even when the generation is forced to 0, the first block still builds the settings; 3.0 at id
// 200 selects bandpass.
TEST(Engine, FirstBlockBuildsEvenAtAWrappedGenerationOfZero) {
  Rig rig;
  rig.shared->params.set_param(row(200), 3.0f);
  rig.shared->params.force_generation(0);
  rig.activate();
  rig.engine->begin_block(false, 0.0f, false, 0.0);
  EXPECT_EQ(rig.engine->synth().synth.filter.type, lumensynth::FilterType::bandpass);
}

// A parameter set between two renders of one block shows in the next render, without waiting for
// end_block.
TEST(Engine, AParameterInsideABlockTakesEffectFromItsOwnTime) {
  Rig rig;
  rig.activate();
  std::vector<float> a(16), b(16);
  rig.engine->begin_block(false, 0.0f, false, 0.0);
  rig.engine->render_block(a);
  EXPECT_EQ(rig.engine->synth().synth.filter.type, lumensynth::FilterType::off);
  rig.shared->params.set_param(row(200), 2.0f);
  rig.shared->params.set_param(1, 0.5f);
  rig.engine->render_block(b);
  EXPECT_EQ(rig.engine->synth().synth.filter.type, lumensynth::FilterType::highpass);
  EXPECT_EQ(rig.engine->synth().target[1], 0.5f);
  rig.engine->end_block();
}

TEST(Engine, ATablePublishedWhileSilentIsSwappedInAndTheOldOneRetired) {
  Rig rig;
  rig.activate();
  const MipTablePtr old = rig.engine->synth().table;
  ASSERT_TRUE(rig.publish(0.5f).ok());
  const MipTablePtr published = rig.shared->table.current_table();
  rig.block();
  EXPECT_EQ(rig.engine->synth().table, published);
  EXPECT_EQ(rig.engine->synth().fadeFrom, nullptr);
  // The table that played before is retired by the audio side, and the pending slot is left empty.
  EXPECT_EQ(rig.shared->table.retired_count(), 1u);
  EXPECT_FALSE(rig.shared->table.has_pending());
}

TEST(Engine, ASecondTableDuringACrossfadeRestartsItAndRetiresTheOldest) {
  Rig rig;
  ASSERT_TRUE(rig.publish(0.9f).ok());  // the built-in table stays alive for the process
  rig.activate();
  std::weak_ptr<const lumensynth::MipTable> original = rig.engine->synth().table;
  rig.engine->note_on(60, 1.0f);
  rig.block();
  ASSERT_TRUE(rig.publish(0.5f).ok());
  const MipTablePtr first = rig.shared->table.current_table();
  rig.engine->begin_block(false, 0.0f, false, 0.0);
  EXPECT_EQ(rig.engine->synth().table, first);
  EXPECT_EQ(rig.engine->synth().fadeFrom.get(), original.lock().get());
  ASSERT_TRUE(rig.publish(0.25f).ok());
  const MipTablePtr second = rig.shared->table.current_table();
  rig.engine->begin_block(false, 0.0f, false, 0.0);
  EXPECT_EQ(rig.engine->synth().table, second);
  EXPECT_EQ(rig.engine->synth().fadeFrom, first);
  // Only the original is retired; first stays alive as the fade source.
  EXPECT_EQ(rig.shared->table.retired_count(), 1u);  // the original, played before both
  rig.shared->table.free_retired();
  EXPECT_TRUE(original.expired());  // freed on this (non-audio) thread
}

// Held locks make the audio thread's try-locks fail. The table and the queued notes then wait and
// arrive on the next free block.
TEST(Engine, BusyLocksDeferTablesAndNotes) {
  Rig rig;
  rig.activate();
  const MipTablePtr before = rig.engine->synth().table;
  ASSERT_TRUE(rig.publish(0.5f).ok());
  {
    std::lock_guard hold(rig.shared->table.pending_mutex());
    rig.block();
  }
  EXPECT_EQ(rig.engine->synth().table, before);
  push_editor_note(*rig.shared, NoteEvent::note_on(60, 0.5f));
  push_editor_note(*rig.shared, NoteEvent::note_on(64, 0.5f));
  push_editor_note(*rig.shared, NoteEvent::note_on(67, 0.5f));
  {
    std::lock_guard hold(rig.shared->notes_lock);
    rig.block();
  }
  EXPECT_FALSE(rig.engine->any_voice_active());
  rig.block();
  EXPECT_EQ(rig.engine->synth().table, rig.shared->table.current_table());
  EXPECT_TRUE(rig.shared->notes.empty());
  // Draining the queue keeps its reserved room.
  EXPECT_GE(rig.shared->notes.capacity(), 64u);
  // Played in queue order: the later the note, the younger its voice.
  std::array<std::uint64_t, 3> ages{};
  for (const auto& v : rig.engine->synth().voices) {
    if (v.stage == EnvStage::Off) continue;
    if (v.note == 60) ages[0] = v.age;
    if (v.note == 64) ages[1] = v.age;
    if (v.note == 67) ages[2] = v.age;
  }
  EXPECT_LT(ages[0], ages[1]);
  EXPECT_LT(ages[1], ages[2]);
}

// Kind 7 releases every voice: no gate stays open, and each voice is releasing or already off.
TEST(Engine, AnUnknownNoteKindReleasesEveryVoice) {
  Rig rig;
  rig.activate();
  rig.engine->note_on(60, 1.0f);
  rig.engine->note_on(62, 1.0f);
  rig.block();
  push_editor_note(*rig.shared, NoteEvent{7});
  rig.block();
  for (const auto& v : rig.engine->synth().voices) {
    EXPECT_FALSE(v.gate);
    EXPECT_TRUE(v.stage == EnvStage::Release || v.stage == EnvStage::Off);
  }
}

// Tempo counts only when it is present, finite and positive. Playing needs a present, finite
// position, and a negative position such as -2 is still used.
TEST(Engine, TransportCountsOnlyUsableValues) {
  Rig rig;
  rig.activate();
  struct Case {
    bool tempo_present;
    float tempo;
    bool position_present;
    double position;
    bool tempo_valid;
    bool playing;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {{true, 128.0f, true, 4.5, true, true},         {true, 0.0f, true, 0.0, false, true},
                        {true, -5.0f, false, 1.0, false, false},       {true, nan, true, std::nan(""), false, false},
                        {false, 128.0f, true, INFINITY, false, false}, {true, INFINITY, true, -2.0, false, true}};
  for (const auto& c : cases) {
    rig.engine->begin_block(c.tempo_present, c.tempo, c.position_present, c.position);
    EXPECT_EQ(rig.engine->synth().hostTempoValid, c.tempo_valid);
    EXPECT_EQ(rig.engine->synth().playing, c.playing);
    if (c.playing) {
      EXPECT_EQ(rig.engine->synth().beats, c.position);
    }
    rig.engine->render_block(rig.out);
    rig.engine->end_block();
  }
}

TEST(Engine, LiveValuesShowAPositionOnlyWhileAVoiceSounds) {
  Rig rig;
  rig.activate();
  rig.block();
  EXPECT_FALSE(live_snapshot(*rig.shared).position.has_value());
  push_editor_note(*rig.shared, NoteEvent::note_on(60, 0.8f));
  rig.block();
  rig.block();
  // Position appears once a voice is sounding; mod[5] carries the velocity of the newest voice.
  EXPECT_TRUE(live_snapshot(*rig.shared).position.has_value());
  EXPECT_EQ(live_snapshot(*rig.shared).mod[5], 0.8f);  // velocity of the newest voice
}

// Notes pushed before the engine exists stay queued and play on its first block.
TEST(Engine, NotesQueuedBeforeActivationPlayAtTheFirstBlock) {
  Rig rig;
  push_editor_note(*rig.shared, NoteEvent::note_on(48, 1.0f));
  rig.activate();
  rig.block();
  EXPECT_TRUE(rig.engine->any_voice_active());
}

// A new engine starts from the current table and clears the pending slot, so the same table is not
// swapped in again.
TEST(Engine, ANewEngineStartsFromTheCurrentTableAndDropsTheWaitingOne) {
  Rig rig;
  ASSERT_TRUE(rig.publish(0.5f).ok());
  rig.activate();
  EXPECT_EQ(rig.engine->synth().table, rig.shared->table.current_table());
  EXPECT_FALSE(rig.shared->table.has_pending());
}

}  // namespace
}  // namespace lumentide
