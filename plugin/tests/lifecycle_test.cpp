// Instance life cycle, the checks every callback passes, and log routing.
#include "test_host.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testhost;

namespace {

// Exact text the instance logs for audio-thread calls on an inactive instance; compared verbatim.
const char* const kNotActive = "Plugin was not activated before calling a audio-thread method";

// The Plugin helper has already called init, so this call is the second one.
TEST(Lifecycle, InitTwiceIsRefused) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  EXPECT_FALSE(plugin.p()->init(plugin.p()));
  ASSERT_EQ(host.log().size(), 1u);
  EXPECT_EQ(host.log()[0].text, "Plugin is already initialized");
  EXPECT_EQ(host.log()[0].severity, CLAP_LOG_HOST_MISBEHAVING);
}

TEST(Lifecycle, CallsBeforeInitAreRefused) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host, /*init=*/false);
  const clap_plugin_t* p = plugin.p();
  EXPECT_FALSE(p->activate(p, 48000.0, 1, 512));
  EXPECT_FALSE(p->start_processing(p));
  p->on_main_thread(p);
  const std::string text = "Plugin was not properly initialized before use";
  // Calls before init are each logged at once, with no merging of repeats: three calls give three
  // identical lines.
  EXPECT_EQ(host.log_texts(), (std::vector<std::string>{text, text, text}));
  // destroy of an uninitialised instance just frees it, silently.
  host.clear_log();
  plugin.destroy();
  EXPECT_TRUE(host.log().empty());
}

TEST(Lifecycle, ActivateTwiceKeepsTheFirstEngine) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  ASSERT_TRUE(plugin.activate());
  // The refused second activation leaves the first engine playing, as the note below shows.
  EXPECT_FALSE(plugin.activate());
  EXPECT_EQ(host.log_texts(), std::vector<std::string>{"Plugin was already activated"});
  Block block(64);
  block.events.note_on(0, 60);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
  plugin.p()->deactivate(plugin.p());
}

TEST(Lifecycle, AudioThreadCallsNeedActivation) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  const clap_plugin_t* p = plugin.p();
  Block block(32);
  // Deactivating while inactive is a main-thread call, so its line is written immediately.
  p->deactivate(p);
  EXPECT_FALSE(p->start_processing(p));
  p->stop_processing(p);
  p->reset(p);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_ERROR);
  // deactivate (main thread) is logged at once; the four audio-thread calls
  // are one kind, logged once from the main-thread callback they asked for.
  auto log = host.log();
  ASSERT_EQ(log.size(), 2u);
  for (const auto& line : log) {
    EXPECT_EQ(line.text, kNotActive);
    EXPECT_EQ(line.severity, CLAP_LOG_HOST_MISBEHAVING);
  }
  // The four audio-thread faults (start, stop, reset, process) ask for a single callback; 4 calls
  // minus 1 logged leaves "3 more times" at destroy.
  EXPECT_EQ(host.callback_requests.load(), 1);
  plugin.destroy();
  log = host.log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].text, std::string(kNotActive) + " (and 3 more times)");
}

TEST(Lifecycle, FullRoundsOfActivation) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  const clap_plugin_t* p = plugin.p();
  for (int round = 0; round < 3; ++round) {
    // Rates 44100, 44101 and 44102; each round returns SLEEP because no note plays.
    ASSERT_TRUE(plugin.activate(44100.0 + round));
    ASSERT_TRUE(p->start_processing(p));
    Block block(128);
    EXPECT_EQ(plugin.process(block), CLAP_PROCESS_SLEEP);
    p->stop_processing(p);
    p->deactivate(p);
  }
  EXPECT_TRUE(host.log().empty());
}

TEST(Lifecycle, DestroyWhileActive) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  ASSERT_TRUE(plugin.activate());
  Block block(64);
  block.events.note_on(0, 64);
  plugin.process(block);
  plugin.destroy();  // frees the engine first; the sanitizers check the rest
  EXPECT_TRUE(host.log().empty());
}

TEST(Lifecycle, OddSampleRatesStillRenderFiniteSamples) {
  EntryScope scope;
  // NaN, zero, negative, tiny, huge and infinite rates all activate, and every rendered sample
  // must still be finite.
  for (double rate : {std::nan(""), 0.0, -48000.0, 1.0, 1e300, HUGE_VAL}) {
    Host host;
    Plugin plugin(scope, host);
    ASSERT_TRUE(plugin.activate(rate)) << rate;
    Block block(64);
    block.events.note_on(0, 60);
    EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE) << rate;
    for (float s : block.channel(0)) ASSERT_TRUE(std::isfinite(s)) << rate;
  }
}

// Lookup matches whole ids exactly and case-sensitively; prefixes, longer ids, the empty id and
// null all return nullptr.
TEST(Lifecycle, GetExtensionAnswersWholeIdsOnly) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  const clap_plugin_t* p = plugin.p();
  for (const char* id : {"clap.audio-ports", "clap.note-ports", "clap.params", "clap.state"}) {
    EXPECT_NE(p->get_extension(p, id), nullptr) << id;
  }
  for (const char* id :
       {"clap.paramsx", "clap.param", "clap.latency", "clap.voice-info", "clap.log", "", "CLAP.PARAMS"}) {
    EXPECT_EQ(p->get_extension(p, id), nullptr) << id;
  }
  EXPECT_EQ(p->get_extension(p, nullptr), nullptr);
  // The tables are static: another instance gets the same ones.
  Plugin other(scope, host);
  EXPECT_EQ(other.params(), plugin.params());
  EXPECT_TRUE(host.log().empty());
}

TEST(Lifecycle, NullRecordsGoToStandardError) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  const clap_plugin_t* p = plugin.p();

  testing::internal::CaptureStderr();
  // With a null plugin pointer no host is reachable, so the error goes to standard error.
  EXPECT_FALSE(p->activate(nullptr, 48000.0, 1, 64));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[CLAP_PLUGIN_ERROR] Plugin method was called with null clap_plugin pointer\n");

  // A copy with null plugin_data stands for a destroyed instance; get_extension and destroy each
  // write one line.
  clap_plugin_t detached = *p;
  detached.plugin_data = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(detached.get_extension(&detached, "clap.params"), nullptr);
  detached.destroy(&detached);
  const std::string line =
      "[CLAP_PLUGIN_ERROR] Plugin instance was already destroyed (clap_plugin.plugin_data "
      "pointer is null)\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line);
  EXPECT_TRUE(host.log().empty());
}

TEST(Lifecycle, WithoutHostLogMessagesGoToStandardError) {
  EntryScope scope;
  Host host;
  host.offer_log = false;
  Plugin plugin(scope, host);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(plugin.p()->start_processing(plugin.p()));
  // As with the audio-thread faults above, the message is written only after serve_callbacks;
  // without a host log it goes to standard error.
  plugin.serve_callbacks();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("[CLAP_PLUGIN_ERROR] ") + kNotActive + "\n");
}

}  // namespace
