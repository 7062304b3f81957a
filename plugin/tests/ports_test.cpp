// The audio-ports and note-ports extensions.
#include "test_host.h"

#include <gtest/gtest.h>

using namespace testhost;

namespace {

// One output audio port and no input ports. An input query at index 0 and an output query at index
// 1 are both refused. A null info pointer fails and leaves exactly one line in the host log.
TEST(Ports, AudioPorts) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  const auto* ports = plugin.audio_ports();
  ASSERT_NE(ports, nullptr);
  // The bool argument picks the direction, input when true, so the one port is found only with
  // false.
  EXPECT_EQ(ports->count(plugin.p(), false), 1u);
  EXPECT_EQ(ports->count(plugin.p(), true), 0u);
  clap_audio_port_info_t info{};
  EXPECT_FALSE(ports->get(plugin.p(), 0, true, &info));
  EXPECT_FALSE(ports->get(plugin.p(), 1, false, &info));
  ASSERT_TRUE(ports->get(plugin.p(), 0, false, &info));
  EXPECT_EQ(info.id, 1u);
  EXPECT_STREQ(info.name, "main");
  EXPECT_EQ(info.flags, static_cast<uint32_t>(CLAP_AUDIO_PORT_IS_MAIN));
  EXPECT_EQ(info.channel_count, 2u);
  EXPECT_STREQ(info.port_type, "stereo");
  EXPECT_EQ(info.in_place_pair, CLAP_INVALID_ID);
  EXPECT_FALSE(ports->get(plugin.p(), 0, false, nullptr));
  EXPECT_EQ(host.log_texts(),
            std::vector<std::string>{"Plugin method was called with null clap_audio_port_info pointer"});
}

// The reverse of the audio ports: one input note port and none on the output side, with a wrong
// index or direction refused as there.
TEST(Ports, NotePorts) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  const auto* ports = plugin.note_ports();
  ASSERT_NE(ports, nullptr);
  EXPECT_EQ(ports->count(plugin.p(), true), 1u);
  EXPECT_EQ(ports->count(plugin.p(), false), 0u);
  clap_note_port_info_t info{};
  EXPECT_FALSE(ports->get(plugin.p(), 0, false, &info));
  EXPECT_FALSE(ports->get(plugin.p(), 1, true, &info));
  ASSERT_TRUE(ports->get(plugin.p(), 0, true, &info));
  EXPECT_EQ(info.id, 1u);
  EXPECT_EQ(info.supported_dialects, 3u);
  EXPECT_EQ(info.preferred_dialect, 1u);
  EXPECT_STREQ(info.name, "notes");
}

TEST(Ports, NeedAnInitialisedInstance) {
  EntryScope scope;
  Host host;
  // With init false the Plugin constructor skips plugin_->init, so the instance is created but
  // never initialised.
  Plugin plugin(scope, host, /*init=*/false);
  const auto* ports =
      static_cast<const clap_plugin_audio_ports_t*>(plugin.p()->get_extension(plugin.p(), CLAP_EXT_AUDIO_PORTS));
  // get_extension itself is refused before init.
  EXPECT_EQ(ports, nullptr);
  // The refusal also reaches the host log, once, rather than failing silently.
  EXPECT_EQ(host.log_texts(), std::vector<std::string>{"Plugin was not properly initialized before use"});
}

}  // namespace
