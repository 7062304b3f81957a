// The params extension: rows, values, text both ways and flush.
#include "test_host.h"

#include <gtest/gtest.h>

using namespace testhost;

namespace {

// Members are built in declaration order: the entry scope, then the host, then the plugin, which
// needs both, then ext, taken from the plugin. They are destroyed in reverse, so the plugin goes
// before the host and the scope.
class Params : public testing::Test {
 protected:
  Params() : plugin(scope, host), ext(plugin.params()) {}
  EntryScope scope;
  Host host;
  Plugin plugin;
  const clap_plugin_params_t* ext;
};

TEST_F(Params, Rows) {
  ASSERT_NE(ext, nullptr);
  // There are 116 rows, and a row's index is not its id: row 3 has id 10.
  EXPECT_EQ(ext->count(plugin.p()), 116u);
  clap_param_info_t info{};
  ASSERT_TRUE(ext->get_info(plugin.p(), 3, &info));
  EXPECT_EQ(info.id, 10u);
  EXPECT_EQ(info.flags, 4u);
  EXPECT_EQ(info.cookie, nullptr);
  EXPECT_STREQ(info.name, "Scan X Speed");
  EXPECT_STREQ(info.module, "Position");
  ASSERT_TRUE(ext->get_info(plugin.p(), 14, &info));
  EXPECT_STREQ(info.name, "Filter Type");
  EXPECT_EQ(info.flags, 33u);
  EXPECT_EQ(info.max_value, 3.0);
  ASSERT_TRUE(ext->get_info(plugin.p(), 15, &info));
  EXPECT_EQ(info.id, 201u);
  EXPECT_EQ(info.flags, 32u);
  EXPECT_EQ(info.default_value, 2000.0);
  ASSERT_TRUE(ext->get_info(plugin.p(), 115, &info));
  EXPECT_EQ(info.id, 522u);
  EXPECT_EQ(info.flags, 33u);
  ASSERT_TRUE(ext->get_info(plugin.p(), 6, &info));
  // The minimum is held as a 32-bit float, so the expected value is that float widened, not the
  // double 0.001.
  EXPECT_EQ(info.min_value, static_cast<double>(0.001f));  // widened from 32 bits
  // An index equal to the count is already out of range.
  EXPECT_FALSE(ext->get_info(plugin.p(), 116, &info));
  // Every id is answered once, in row order.
  for (uint32_t i = 0; i < 116; ++i) {
    ASSERT_TRUE(ext->get_info(plugin.p(), i, &info));
    // A fresh instance holds each parameter at its default.
    EXPECT_EQ(plugin.value(info.id), info.default_value) << info.id;
  }
  EXPECT_TRUE(host.log().empty());
}

TEST_F(Params, Values) {
  double v = -1.0;
  ASSERT_TRUE(ext->get_value(plugin.p(), 522, &v));
  EXPECT_EQ(v, 18.0);
  // An unknown id fails without a log line. Only CLAP_INVALID_ID is logged, as host misbehaviour.
  EXPECT_FALSE(ext->get_value(plugin.p(), 999, &v));
  EXPECT_TRUE(host.log().empty());
  EXPECT_FALSE(ext->get_value(plugin.p(), CLAP_INVALID_ID, &v));
  ASSERT_EQ(host.log().size(), 1u);
  EXPECT_EQ(host.log()[0].text, "Received invalid parameter 'Invalid param_id'");
  EXPECT_EQ(host.log()[0].severity, CLAP_LOG_HOST_MISBEHAVING);
}

TEST_F(Params, ValueToText) {
  struct Case {
    clap_id id;
    double value;
    uint32_t size;
    bool ok;
    const char* text;
  };
  const Case cases[] = {
      {201, 2000.0, 4, true, "2.0"},    {201, 2000.0, 64, true, "2.00 kHz"}, {201, 2000.0, 1, false, ""},
      {200, 1.0, 64, true, "Low-pass"}, {100, 0.005, 64, true, "5 ms"},      {520, 16.0, 64, true, "CC 16"},
      {405, 0.5, 64, true, "+6.00 st"}, {102, 0.8, 64, true, "80%"},
  };
  for (const auto& c : cases) {
    char display[64];
    std::memset(display, 'x', sizeof display);
    EXPECT_EQ(ext->value_to_text(plugin.p(), c.id, c.value, display, c.size), c.ok) << c.id;
    EXPECT_STREQ(display, c.text) << c.id;
  }
  char display[8];
  // A zero-size buffer fails silently. The unknown id 9 fails with a logged formatting error,
  // unlike get_value's silent refusal of 999.
  EXPECT_FALSE(ext->value_to_text(plugin.p(), 201, 1.0, display, 0));
  EXPECT_TRUE(host.log().empty());
  EXPECT_FALSE(ext->value_to_text(plugin.p(), 9, 1.0, display, sizeof display));
  ASSERT_EQ(host.log().size(), 1u);
  EXPECT_EQ(host.log()[0].text, "an error occurred when formatting an argument");
  EXPECT_EQ(host.log()[0].severity, CLAP_LOG_ERROR);
}

TEST_F(Params, InvalidIdIsRefusedByEveryLookup) {
  double v = 0.0;
  char display[16];
  EXPECT_FALSE(ext->get_value(plugin.p(), CLAP_INVALID_ID, &v));
  EXPECT_FALSE(ext->value_to_text(plugin.p(), CLAP_INVALID_ID, 1.0, display, sizeof display));
  EXPECT_FALSE(ext->text_to_value(plugin.p(), CLAP_INVALID_ID, "1", &v));
  const std::string text = "Received invalid parameter 'Invalid param_id'";
  // Each of the three lookups logs the same line once.
  EXPECT_EQ(host.log_texts(), (std::vector<std::string>{text, text, text}));
  for (const auto& line : host.log()) EXPECT_EQ(line.severity, CLAP_LOG_HOST_MISBEHAVING);
}

TEST_F(Params, TextToValue) {
  struct Case {
    clap_id id;
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {200, "LOW-PASS", true, 1.0}, {200, "lowpass", false, 0.0},  {201, "2 khz", true, 2000.0},
      {100, "5ms", true, 0.005f},   {520, "cc16", true, 16.0},     {102, "abc", false, 0.0},
      {9, "1", false, 0.0},         {201, "\xff\xfe", false, 0.0}, {201, "\xc0\xaf", false, 0.0},
  };
  for (const auto& c : cases) {
    double v = -7.0;
    EXPECT_EQ(ext->text_to_value(plugin.p(), c.id, c.text, &v), c.ok) << c.text;
    // v is checked only on success; after a failure it may hold anything.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  double v = 0.0;
  EXPECT_FALSE(ext->text_to_value(plugin.p(), 201, nullptr, &v));
  EXPECT_FALSE(ext->text_to_value(plugin.p(), 201, "1", nullptr));
  // Each null pointer gives one log line, in call order.
  EXPECT_EQ(host.log_texts(), (std::vector<std::string>{"Plugin method was called with null display pointer",
                                                        "Plugin method was called with null value pointer"}));
}

TEST_F(Params, FlushWithoutEngineTakesOnlyParameterValues) {
  EventList in;
  in.note_on(0, 60);
  in.param(0, 2, 0.25);
  in.param(0, 9, 0.25);
  in.midi(0, 0x90, 60, 100);
  OutputEvents out;
  ext->flush(plugin.p(), in.clap(), out.clap());
  // With no active engine, flush applies only parameter values. The note-on and the MIDI note are
  // dropped, and no parameter events are written out.
  EXPECT_EQ(plugin.value(2), 0.25);
  EXPECT_TRUE(out.params.empty());
  // The dropped notes never sound.
  ASSERT_TRUE(plugin.activate());
  Block block(64);
  // CLAP_PROCESS_SLEEP shows that the dropped notes started no voice.
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_SLEEP);
  plugin.p()->deactivate(plugin.p());
  EXPECT_TRUE(host.log().empty());
}

TEST_F(Params, FlushWithEngineStartsNotes) {
  ASSERT_TRUE(plugin.activate());
  EventList in;
  in.note_on(0, 60);
  in.param(0, 3, 0.75);
  OutputEvents out;
  ext->flush(plugin.p(), in.clap(), out.clap());
  EXPECT_EQ(plugin.value(3), 0.75);
  Block block(64);
  // With the engine active, the note from flush sounds in the next block.
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
  EXPECT_GT(peak(block.channel(0)), 0.0f);
  plugin.p()->deactivate(plugin.p());
}

// A flush without lists applies what it can and reports each missing list once.
TEST_F(Params, FlushToleratesNullLists) {
  EventList in;
  in.param(0, 202, 0.5);
  OutputEvents out;
  // Three rounds of each missing list log one line in total, about the input list. A missing
  // output list logs nothing, and the parameter change is still applied.
  for (int i = 0; i < 3; ++i) {
    ext->flush(plugin.p(), nullptr, out.clap());
    ext->flush(plugin.p(), in.clap(), nullptr);
  }
  plugin.serve_callbacks();
  // The value is checked only after serve_callbacks has run.
  EXPECT_EQ(plugin.value(202), 0.5);
  EXPECT_EQ(host.log_texts(), std::vector<std::string>{"The host gave no input event list; going on without events"});
}

}  // namespace
