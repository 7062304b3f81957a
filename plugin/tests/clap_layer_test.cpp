// The CLAP layer's own pieces: state refusals, log routing of texts the host
// cannot take, and the UTF-8 check.
#include "test_host.h"

#include "lumencore/utf8.hpp"
#include "lumentide_plugin/clap_layer.h"
#include "lumentide_plugin/entry.h"
#include "lumentide_plugin/instance.h"

#include <gtest/gtest.h>

using namespace testhost;
using lumentide::plugin::InstanceState;

namespace {

// For each state other than Initialised, the test sets instance->state directly and checks three
// things: whether get_extension still answers, that activate fails, and that the last log entry
// carries the state's own text at CLAP_LOG_HOST_MISBEHAVING.
TEST(ClapLayer, StateRefusals) {
  Host host;
  const clap_plugin_t* plugin =
      lumentide::plugin::create_plugin_instance(host.clap(), &lumentide::plugin::plugin_descriptor());
  ASSERT_TRUE(plugin->init(plugin));
  auto* instance = static_cast<lumentide::plugin::PluginInstance*>(plugin->plugin_data);
  struct Case {
    InstanceState state;
    const char* text;
    bool extension_answers;
  };
  // Only Initialising still answers get_extension for CLAP_EXT_PARAMS.
  const Case cases[] = {
      {InstanceState::Initialising, "Host tried to call plugin function during initialization", true},
      {InstanceState::InitFailed, "Plugin initialization has already failed", false},
      {InstanceState::Destroying, "Plugin is being destroyed", false},
      {InstanceState::Uninitialised, "Plugin was not properly initialized before use", false},
  };
  for (const auto& c : cases) {
    // The log is cleared for each case, so log.back() is the entry from this case's activate call.
    host.clear_log();
    instance->state = c.state;
    EXPECT_EQ(plugin->get_extension(plugin, CLAP_EXT_PARAMS) != nullptr, c.extension_answers);
    EXPECT_FALSE(plugin->activate(plugin, 48000.0, 1, 64));
    const auto log = host.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().text, c.text);
    EXPECT_EQ(log.back().severity, CLAP_LOG_HOST_MISBEHAVING);
  }
  // init answers by its own table.
  host.clear_log();
  // In both InitFailed and Initialising, a second init fails with the same "already failed" text,
  // which is why the log holds it twice.
  instance->state = InstanceState::InitFailed;
  EXPECT_FALSE(plugin->init(plugin));
  instance->state = InstanceState::Initialising;
  EXPECT_FALSE(plugin->init(plugin));
  EXPECT_EQ(host.log_texts(), (std::vector<std::string>{"Plugin initialization has already failed",
                                                        "Plugin initialization has already failed"}));
  // The state is set back to Initialised so that destroy starts from a normal instance.
  instance->state = InstanceState::Initialised;
  plugin->destroy(plugin);
}

// A text holding a NUL is not sent to the host. Standard error gets a "Failed to serialize" line,
// then the text itself with the NUL kept, and the host log stays empty.
TEST(ClapLayer, TextWithNulGoesToStandardError) {
  Host host;
  testing::internal::CaptureStderr();
  lumentide::plugin::log_to_host(host.clap(), CLAP_LOG_ERROR, std::string_view("bad\0text", 8));
  const std::string err = testing::internal::GetCapturedStderr();
  // rfind with position 0 returning 0 checks that the captured output starts with this prefix.
  EXPECT_EQ(err.rfind("[CLAP_PLUGIN_ERROR] Failed to serialize error message for host: ", 0), 0u);
  // The explicit length of 30 keeps the embedded NUL in the searched text.
  EXPECT_NE(err.find(std::string("\n[CLAP_PLUGIN_ERROR] bad\0text\n", 30)), std::string::npos);
  EXPECT_TRUE(host.log().empty());
}

TEST(ClapLayer, HostGetsExactlyTheViewedText) {
  Host host;
  // A view of the first 3 bytes of "abcdef" must reach the host as exactly "abc".
  lumentide::plugin::log_to_host(host.clap(), CLAP_LOG_ERROR, std::string_view("abcdef", 3));
  const std::string long_text(2000, 'x');
  // A 2000-character text must arrive whole, with no cut.
  lumentide::plugin::log_to_host(host.clap(), CLAP_LOG_WARNING, long_text);
  const auto log = host.log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, "abc");
  EXPECT_EQ(log[0].severity, CLAP_LOG_ERROR);
  EXPECT_EQ(log[1].text, long_text);
}

// Each case pairs a byte string with the answer is_valid_utf8 must give for it, including the
// empty string, which counts as valid.
TEST(ClapLayer, Utf8) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"2.00 kHz", true},
      {"\xe2\x86\x92", true},      // U+2192
      {"\xf0\x9f\x8e\xb9", true},  // U+1F3B9
      {"\xff", false},
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xe2\x86", false},          // cut short
      {"a\x80", false},             // stray continuation
  };
  for (const auto& c : cases) {
    // Streaming c.text names the failing case in the test output.
    EXPECT_EQ(lumencore::is_valid_utf8(c.text), c.valid) << c.text;
  }
}

}  // namespace
