// In-process checks of the instance: editor-made parameter changes reach the
// host (once, and again when the host refused them), and the hooks the editor
// side calls ask the host for process and flush.
#include "test_host.h"

#include "lumentide/param_store.hpp"
#include "lumentide/params.hpp"
#include "lumentide/shared_state.hpp"
#include "lumentide_plugin/entry.h"
#include "lumentide_plugin/instance.h"

#include <gtest/gtest.h>

using namespace testhost;

namespace {

// Creates the instance directly and reads its PluginInstance through plugin_data, so tests can act
// as the editor side on shared state and main-thread hooks.
class Hooks : public testing::Test {
 protected:
  Hooks() : plugin(lumentide::plugin::create_plugin_instance(host.clap(), &lumentide::plugin::plugin_descriptor())) {
    EXPECT_TRUE(plugin->init(plugin));
    instance = static_cast<lumentide::plugin::PluginInstance*>(plugin->plugin_data);
    params = static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
  }
  ~Hooks() override { plugin->destroy(plugin); }

  // param_index is dereferenced without a check, so `id` must be a known parameter id.
  void editor_sets(clap_id id, float value) {
    instance->shared->params.set_param_notify(*lumentide::param_index(id), value);
  }

  Host host;
  const clap_plugin_t* plugin;
  lumentide::plugin::PluginInstance* instance = nullptr;
  const clap_plugin_params_t* params = nullptr;
};

// With no note playing, process answers SLEEP, yet the editor change still goes out as a parameter
// event.
TEST_F(Hooks, EditorChangeIsReportedOnceByProcess) {
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 256));
  editor_sets(201, 440.0f);
  Block block(64);
  EXPECT_EQ(plugin->process(plugin, &block.process()), CLAP_PROCESS_SLEEP);
  ASSERT_EQ(block.out.params.size(), 1u);
  const clap_event_param_value_t& e = block.out.params[0];
  // 56 bytes is the full clap_event_param_value_t record; the -1 fields address no particular
  // note, port, channel or key.
  EXPECT_EQ(e.header.size, 56u);
  EXPECT_EQ(e.header.time, 0u);
  EXPECT_EQ(e.header.type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(e.header.flags, 0u);
  EXPECT_EQ(e.param_id, 201u);
  EXPECT_EQ(e.value, 440.0);
  EXPECT_EQ(e.note_id, -1);
  EXPECT_EQ(e.port_index, -1);
  EXPECT_EQ(e.channel, -1);
  EXPECT_EQ(e.key, -1);
  Block next(64);
  // The second block has nothing to report: a change is sent once.
  plugin->process(plugin, &next.process());
  EXPECT_TRUE(next.out.params.empty());
  plugin->deactivate(plugin);
}

// Without an output list the change waits; the next block that has one
// reports it, and the log hears of the missing list once.
TEST_F(Hooks, EditorChangeWaitsForAnOutputList) {
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 256));
  editor_sets(201, 440.0f);
  for (int i = 0; i < 3; ++i) {
    Block block(64);
    block.process().out_events = nullptr;
    // Three blocks without a list ask the host for one main-thread callback; the log line is
    // written only when on_main_thread runs.
    EXPECT_EQ(plugin->process(plugin, &block.process()), CLAP_PROCESS_SLEEP);
  }
  EXPECT_EQ(host.callback_requests.load(), 1);
  plugin->on_main_thread(plugin);
  EXPECT_EQ(host.log_texts(),
            std::vector<std::string>{
                "The host gave no output event list; parameter changes made in the editor wait for the next one"});
  Block block(64);
  plugin->process(plugin, &block.process());
  ASSERT_EQ(block.out.params.size(), 1u);
  EXPECT_EQ(block.out.params[0].param_id, 201u);
  EXPECT_EQ(block.out.params[0].value, 440.0);
  plugin->deactivate(plugin);
}

// The refused push counts as an attempt, but the change stays pending, goes out in the next block,
// and is gone in the one after.
TEST_F(Hooks, RefusedReportIsOfferedAgain) {
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 256));
  editor_sets(1, 0.5f);
  Block refused(64);
  refused.out.refuse = true;
  plugin->process(plugin, &refused.process());
  EXPECT_EQ(refused.out.pushes, 1);
  Block next(64);
  plugin->process(plugin, &next.process());
  ASSERT_EQ(next.out.params.size(), 1u);
  EXPECT_EQ(next.out.params[0].param_id, 1u);
  EXPECT_EQ(next.out.params[0].value, 0.5);
  Block after(64);
  plugin->process(plugin, &after.process());
  EXPECT_TRUE(after.out.params.empty());
  plugin->deactivate(plugin);
}

// Flush works while inactive, and once it has reported the change, process does not report it
// again.
TEST_F(Hooks, FlushReportsAndProcessThenStaysQuiet) {
  editor_sets(102, 0.25f);
  EventList in;
  OutputEvents out;
  params->flush(plugin, in.clap(), out.clap());
  ASSERT_EQ(out.params.size(), 1u);
  EXPECT_EQ(out.params[0].param_id, 102u);
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 256));
  Block block(64);
  plugin->process(plugin, &block.process());
  EXPECT_TRUE(block.out.params.empty());
  plugin->deactivate(plugin);
}

// request_process_if_active does nothing while inactive; request_param_flush reaches the host only
// while it offers its params extension, so the count stays 1 once that is withdrawn.
TEST_F(Hooks, EditorHooksAskTheHost) {
  const auto& main = *instance->main_thread;
  main.request_process_if_active();
  EXPECT_EQ(host.process_requests.load(), 0);  // inactive: the next activation plays it
  main.request_param_flush();
  EXPECT_EQ(host.flush_requests.load(), 1);
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 256));
  main.request_process_if_active();
  EXPECT_EQ(host.process_requests.load(), 1);
  plugin->deactivate(plugin);
  host.offer_params = false;
  main.request_param_flush();
  EXPECT_EQ(host.flush_requests.load(), 1);
}

// on_state_loaded runs only after a successful load; the truncated "{" fails and leaves the count
// at 1.
TEST_F(Hooks, StateLoadRunsTheEditorRefresh) {
  int refreshed = 0;
  instance->main_thread->on_state_loaded = [&] { ++refreshed; };
  const auto* state = static_cast<const clap_plugin_state_t*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
  OStream out;
  ASSERT_TRUE(state->save(plugin, out.clap()));
  IStream in(out.bytes);
  ASSERT_TRUE(state->load(plugin, in.clap()));
  EXPECT_EQ(refreshed, 1);
  IStream broken("{");
  EXPECT_FALSE(state->load(plugin, broken.clap()));
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(host.process_requests.load(), 0);  // inactive: the next activation starts from it
  // While active, the loaded table waits for a process call the host is asked for.
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 256));
  IStream again(out.bytes);
  ASSERT_TRUE(state->load(plugin, again.clap()));
  EXPECT_EQ(host.process_requests.load(), 1);
  plugin->deactivate(plugin);
}

}  // namespace
