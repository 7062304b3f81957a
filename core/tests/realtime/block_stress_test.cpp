// Two threads at once: the main thread publishes tables, queues notes, sets
// values and holds the shared locks for long stretches while the audio thread
// renders thousands of blocks. Meant to run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lumentide/engine.hpp"

namespace lumentide {
namespace {

using lumensynth::MipTable;
using lumensynth::MipTablePtr;

// Tables whose deleter notes which thread freed them.
struct FreeLog {
  std::atomic<std::thread::id> audio_thread{};
  std::atomic<long> alive{0};
  std::atomic<long> freed_on_audio{0};
};

MipTablePtr tracked_copy(const MipTable& base, FreeLog& log) {
  log.alive.fetch_add(1);
  return MipTablePtr(new MipTable(base), [&log](const MipTable* t) {
    if (std::this_thread::get_id() == log.audio_thread.load()) log.freed_on_audio.fetch_add(1);
    log.alive.fetch_sub(1);
    delete t;
  });
}

// Waits (bounded) until the audio thread has finished `blocks` more blocks.
bool audio_progresses(const std::atomic<long>& done, long blocks) {
  const long target = done.load() + blocks;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (done.load() < target) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(BlockStress, AudioThreadNeverWaitsAndTablesAreFreedOffIt) {
  FreeLog log;
  auto shared = new_shared_state();
  auto engine = std::make_unique<Engine>(shared, 48000.0f);
  const TableData small{"t", 64, 2, 1, std::vector<float>(256, 0.5f)};
  const MipTablePtr base = prepare_table(small);
  ASSERT_NE(base, nullptr);

  std::atomic<bool> stop{false};
  std::atomic<long> blocks_done{0};
  constexpr long MIN_BLOCKS = 3000;
  constexpr int ROUNDS = 200;
  constexpr float AUDIO_VELOCITY = 0.6f;
  // Editor note i plays with velocity (i + 1) / 256, so the velocity of the
  // newest voice tells which queued note played last.
  auto editor_velocity = [](int i) { return static_cast<float>(i + 1) / 256.0f; };
  std::vector<float> played;  // audio thread only until it is joined
  played.reserve(4096);
  auto note_newest = [&] {
    const float v = live_snapshot(*shared).mod[5];
    if (v > 0.0f && v != AUDIO_VELOCITY && (played.empty() || played.back() != v)) played.push_back(v);
  };

  std::thread audio([&] {
    log.audio_thread.store(std::this_thread::get_id());
    std::vector<float> out(128);
    long n = 0;
    while (n < MIN_BLOCKS || !stop.load()) {
      engine->begin_block(true, 120.0f, true, static_cast<double>(n) * 0.1);
      shared->params.set_param(static_cast<std::size_t>(n % static_cast<long>(PARAM_COUNT)), 0.3f);
      engine->render_block(std::span<float>(out).first(64));
      if (n % 16 == 0) engine->note_on(static_cast<std::uint8_t>(36 + n % 48), AUDIO_VELOCITY);
      engine->render_block(std::span<float>(out).subspan(64));
      engine->end_block();
      note_newest();
      blocks_done.store(++n);
    }
  });

  bool progressed_while_locked = true;
  for (int i = 0; i < ROUNDS; ++i) {
    shared->table.publish_table(tracked_copy(*base, log));
    push_editor_note(*shared, NoteEvent::note_on(static_cast<std::uint8_t>(60 + i % 12), editor_velocity(i)));
    if (i % 4 == 3) push_editor_note(*shared, NoteEvent::note_off(static_cast<std::uint8_t>(60 + (i - 3) % 12)));
    shared->params.set_param_notify(static_cast<std::size_t>(i % 3), static_cast<float>(i % 10) / 10.0f);
    (void)live_snapshot(*shared);
    if (i % 20 == 10) {
      // Hold every lock the audio thread tries; it must keep rendering.
      std::scoped_lock hold(shared->table.pending_mutex(), shared->table.retired_mutex(), shared->notes_lock);
      progressed_while_locked = progressed_while_locked && audio_progresses(blocks_done, 50);
    }
    if (i % 20 == 5) {
      // Only the retired list busy: replaced tables are then released by the audio thread itself.
      std::lock_guard hold(shared->table.retired_mutex());
      progressed_while_locked = progressed_while_locked && audio_progresses(blocks_done, 30);
    }
    if (i % 50 == 49) shared->table.free_retired();
    std::this_thread::yield();
  }
  stop.store(true);
  audio.join();
  EXPECT_TRUE(progressed_while_locked);
  EXPECT_GE(blocks_done.load(), MIN_BLOCKS);

  // The engine is the main thread's again: a few blocks drain what is left.
  std::vector<float> out(64);
  for (int i = 0; i < 4; ++i) {
    engine->begin_block(false, 0.0f, false, 0.0);
    engine->render_block(out);
    engine->end_block();
    note_newest();
  }
  EXPECT_TRUE(shared->notes.empty());
  // Editor notes played in the order they were queued, the last one last.
  EXPECT_TRUE(std::is_sorted(played.begin(), played.end()));
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.back(), editor_velocity(ROUNDS - 1));
  // Tables are freed on the audio thread only where a busy retired list forced it.
  EXPECT_LE(log.freed_on_audio.load(), static_cast<long>(engine->audio_releases() + engine->deferred_retirements()));
  engine.reset();
  shared->table.free_retired();
  EXPECT_LE(log.alive.load(), 1);  // at most the current table
  shared.reset();
  EXPECT_EQ(log.alive.load(), 0);
}

}  // namespace
}  // namespace lumentide
