// process on its own thread while the main thread reads values, saves and
// loads the state and flushes nothing: the pattern a host runs all the time.
// Also run under ThreadSanitizer.
#include "../test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testhost;

namespace {

TEST(Threads, ProcessWhileTheMainThreadWorks) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  ASSERT_TRUE(plugin.activate(48000.0, 256));
  const std::string saved = plugin.save();

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::atomic<int> errors{0};
  std::thread audio([&] {
    const clap_plugin_t* p = plugin.p();
    if (!p->start_processing(p)) ++errors;
    int i = 0;
    while (!stop.load() || blocks.load() < 200) {
      Block block(128);
      if (i % 16 == 0) block.events.note_on(0, static_cast<int16_t>(48 + i % 24));
      if (i % 16 == 8) block.events.note_off(0, static_cast<int16_t>(48 + (i - 8) % 24));
      block.events.param(32, 201, 200.0 + i % 1000);
      block.events.midi(64, 0xB0, 1, static_cast<uint8_t>(i % 128));
      if (p->process(p, &block.process()) == CLAP_PROCESS_ERROR) ++errors;
      ++blocks;
      ++i;
    }
    p->stop_processing(p);
  });

  for (int round = 0; round < 20; ++round) {
    double v = 0.0;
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
  EXPECT_EQ(host.rescans.load(), 20);
}

}  // namespace
