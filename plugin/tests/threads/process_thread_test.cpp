// process on its own thread while the main thread reads values, saves and
// loads the state and flushes nothing: the pattern a host runs all the time.
// Also run under ThreadSanitizer.
#include "../test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testhost;

namespace {

// Calls are split between the threads the way a host splits them: process, start_processing and
// stop_processing run on the audio thread, and every other call stays on the thread that made the
// plug-in.
TEST(Threads, ProcessWhileTheMainThreadWorks) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  ASSERT_TRUE(plugin.activate(48000.0, 256));
  // The state is saved once, before the audio thread starts, so each load in the loop below
  // restores the same bytes.
  const std::string saved = plugin.save();

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::atomic<int> errors{0};
  std::thread audio([&] {
    const clap_plugin_t* p = plugin.p();
    if (!p->start_processing(p)) ++errors;
    int i = 0;
    // The loop stops only once stop is set and at least 200 blocks have run, so the audio side
    // still does its 200 blocks if the main loop ends early.
    while (!stop.load() || blocks.load() < 200) {
      Block block(128);
      if (i % 16 == 0) block.events.note_on(0, static_cast<int16_t>(48 + i % 24));
      // This releases the key pressed eight blocks before: at i = 24, the key is 48 + 16 = 64, the
      // same key as the note-on at i = 16.
      if (i % 16 == 8) block.events.note_off(0, static_cast<int16_t>(48 + (i - 8) % 24));
      block.events.param(32, 201, 200.0 + i % 1000);
      // The last data byte cycles through 0..127, which keeps it inside MIDI's 7-bit data range.
      block.events.midi(64, 0xB0, 1, static_cast<uint8_t>(i % 128));
      if (p->process(p, &block.process()) == CLAP_PROCESS_ERROR) ++errors;
      ++blocks;
      ++i;
    }
    p->stop_processing(p);
  });

  for (int round = 0; round < 20; ++round) {
    double v = 0.0;
    // Parameter 201 is read and formatted here while the audio thread keeps writing it through
    // events.
    EXPECT_TRUE(plugin.params()->get_value(plugin.p(), 201, &v));
    char text[32];
    EXPECT_TRUE(plugin.params()->value_to_text(plugin.p(), 201, v, text, sizeof text));
    EXPECT_FALSE(plugin.save().empty());
    EXPECT_TRUE(plugin.load(saved));
  }
  stop = true;
  audio.join();
  plugin.p()->deactivate(plugin.p());
  EXPECT_EQ(errors.load(), 0);
  EXPECT_TRUE(host.log().empty());
  // The check expects exactly one params rescan for each of the 20 loads and none from anything
  // else.
  EXPECT_EQ(host.rescans.load(), 20);
}

}  // namespace

// Editor-side work on the main thread (parameter changes, queued notes) while
// the audio thread processes: every change reaches the host.
#include "lumentide/param_store.hpp"
#include "lumentide/params.hpp"
#include "lumentide/shared_state.hpp"
#include "lumentide_plugin/entry.h"
#include "lumentide_plugin/instance.h"

namespace {

TEST(Threads, EditorChangesReachTheHostWhileProcessing) {
  Host host;
  // The instance is made without an EntryScope so that plugin_data can be cast to PluginInstance
  // to reach its shared state.
  const clap_plugin_t* p =
      lumentide::plugin::create_plugin_instance(host.clap(), &lumentide::plugin::plugin_descriptor());
  ASSERT_TRUE(p->init(p));
  auto* instance = static_cast<lumentide::plugin::PluginInstance*>(p->plugin_data);
  ASSERT_TRUE(p->activate(p, 48000.0, 1, 128));

  std::atomic<bool> stop{false};
  // Only the audio thread appends to this vector, and the main thread reads it after join.
  std::vector<clap_event_param_value_t> reported;
  std::thread audio([&] {
    p->start_processing(p);
    while (!stop.load()) {
      Block block(64);
      p->process(p, &block.process());
      reported.insert(reported.end(), block.out.params.begin(), block.out.params.end());
    }
    // One more block after the last change.
    Block block(64);
    p->process(p, &block.process());
    reported.insert(reported.end(), block.out.params.begin(), block.out.params.end());
    p->stop_processing(p);
  });

  auto& shared = *instance->shared;
  for (int i = 1; i <= 200; ++i) {
    // The values run from 101 to 300, so the last one reported must be 300.
    shared.params.set_param_notify(*lumentide::param_index(201), 100.0f + static_cast<float>(i));
    // This branch runs on every 20th change, 10 times in all, and the test expects 10 process
    // requests.
    if (i % 20 == 0) {
      lumentide::push_editor_note(shared, lumentide::NoteEvent::note_on(60, 0.5f));
      instance->main_thread->request_process_if_active();
    }
  }
  stop = true;
  audio.join();
  p->deactivate(p);
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back().param_id, 201u);
  EXPECT_EQ(reported.back().value, 300.0);
  EXPECT_EQ(host.process_requests.load(), 10);
  p->destroy(p);
}

}  // namespace
