// The state extension: the document through the host's streams.
#include "test_host.h"

#include <gtest/gtest.h>

#include "lumentide/size_budget.hpp"

using namespace testhost;

namespace {

// Builds a throwaway instance in its own entry scope and returns its saved document, the reference
// bytes for an untouched instance.
std::string fresh_state() {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  return plugin.save();
}

TEST(State, FreshInstanceDocument) {
  const std::string bytes = fresh_state();
  // 116 parameters, the built-in table and 54,616 characters of samples.
  EXPECT_EQ(bytes.size(), 55875u);
  // rfind with position 0 only matches at the start, so this is a prefix test on the document's
  // beginning.
  EXPECT_EQ(bytes.rfind(R"({"version":1,"params":{"1":0.0,"10":0.0,"100":0.005,)", 0), 0u);
  EXPECT_NE(bytes.find(R"("table":{"name":"Built-in","frameSize":2048,"rows":1,"layers":1,"data":")"),
            std::string::npos);
  EXPECT_EQ(bytes.back(), '}');
}

TEST(State, SaveOneByteAtATime) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  // A stream accepting one byte per write makes save loop over partial writes. One call per byte
  // shows it never writes more than once per accepted byte.
  OStream stream(1);
  ASSERT_TRUE(plugin.state()->save(plugin.p(), stream.clap()));
  EXPECT_EQ(stream.bytes, fresh_state());
  EXPECT_EQ(static_cast<std::size_t>(stream.writes), stream.bytes.size());
}

TEST(State, LoadIntoSecondInstanceRoundTrips) {
  EntryScope scope;
  Host host;
  Plugin first(scope, host);
  Block unused(1);
  EventList in;
  in.param(0, 1, 0.375);
  in.param(0, 200, 2.0);
  in.param(0, 521, 99.0);
  OutputEvents out;
  // flush applies the three values with no audio block, so they can be saved straight after.
  first.params()->flush(first.p(), in.clap(), out.clap());
  const std::string saved = first.save();

  Host second_host;
  Plugin second(scope, second_host);
  IStream stream(saved, 1);  // one byte per read
  ASSERT_TRUE(second.state()->load(second.p(), stream.clap()));
  // A load asks the host for exactly one rescan, of values only.
  EXPECT_EQ(second_host.rescans.load(), 1);
  EXPECT_EQ(second_host.last_rescan_flags.load(), static_cast<uint32_t>(CLAP_PARAM_RESCAN_VALUES));
  EXPECT_EQ(second.value(1), 0.375);
  EXPECT_EQ(second.value(200), 2.0);
  EXPECT_EQ(second.value(521), 99.0);
  // Saving the loaded instance gives the first document byte for byte.
  EXPECT_EQ(second.save(), saved);
  EXPECT_TRUE(second_host.log().empty());
}

TEST(State, FreshDocumentLoadsAndSavesTheSameBytes) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  const std::string saved = fresh_state();
  ASSERT_TRUE(plugin.load(saved));
  EXPECT_EQ(host.rescans.load(), 1);
  EXPECT_EQ(plugin.save(), saved);
}

TEST(State, LoadFailures) {
  struct Case {
    const char* name;
    std::string bytes;
    int64_t fail_with;
    std::size_t fail_after;
    const char* text;
  };
  // fail_after counts bytes read before reads start failing. With 100-byte chunks, 1000 lets ten
  // reads succeed and the eleventh return -5. A fail_after of 0 fails the first read. An empty
  // stream reads 0 bytes at once. No case may ask for a rescan.
  const Case cases[] = {
      {"empty", "", 0, 0, "Couldn't read the plugin state"},
      {"not json", "{\"version\":1,", 0, 0, "Couldn't read the plugin state"},
      {"read error", "{}", -3, 0, "CLAP stream error (code: -3)"},
      {"read error midway", fresh_state(), -5, 1000, "CLAP stream error (code: -5)"},
  };
  for (const auto& c : cases) {
    EntryScope scope;
    Host host;
    Plugin plugin(scope, host);
    IStream stream(c.bytes, 100);
    stream.fail_with = c.fail_with;
    stream.fail_after = c.fail_after;
    EXPECT_FALSE(plugin.state()->load(plugin.p(), stream.clap())) << c.name;
    ASSERT_EQ(host.log().size(), 1u) << c.name;
    EXPECT_EQ(host.log()[0].text, c.text) << c.name;
    EXPECT_EQ(host.log()[0].severity, CLAP_LOG_ERROR) << c.name;
    EXPECT_EQ(host.rescans.load(), 0) << c.name;
  }
}

TEST(State, RefusedTableStillAsksForValueRescan) {
  // Two same-length edits: parameter 1 set to 0.5, and a frame size of 2047 that the table load
  // refuses.
  std::string doc = fresh_state();
  const std::string from = R"("1":0.0,)";
  doc.replace(doc.find(from), from.size(), R"("1":0.5,)");
  const std::string grid = R"("frameSize":2048,)";
  doc.replace(doc.find(grid), grid.size(), R"("frameSize":2047,)");
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  EXPECT_FALSE(plugin.load(doc));
  EXPECT_EQ(host.log_texts(), std::vector<std::string>{"Couldn't read the plugin state"});
  // The parameters are still applied and a rescan still sent, though load returns false.
  EXPECT_EQ(plugin.value(1), 0.5);
  EXPECT_EQ(host.rescans.load(), 1);
  // The table stayed the built-in one.
  EXPECT_EQ(plugin.save().substr(doc.find("\"table\"")), fresh_state().substr(doc.find("\"table\"")));
}

TEST(State, ATableOverTheSizeBudgetIsRefusedWithTheLimit) {
  std::string doc = fresh_state();
  const std::string from = R"("1":0.0,)";
  doc.replace(doc.find(from), from.size(), R"("1":0.5,)");
  // One frame past the budget, all zeros.
  const std::size_t start = doc.find(R"("data":")") + 8;
  doc.replace(start, doc.find('"', start) - start,
              std::string(lumentide::base64_chars((lumentide::kMaxTableSamples + 2048) * 4), 'A'));
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  EXPECT_FALSE(plugin.load(doc));
  EXPECT_EQ(host.log_texts(),
            std::vector<std::string>{
                "Couldn't read the plugin state: That table is too large: a table holds at most 8,388,608 samples."});
  EXPECT_EQ(plugin.value(1), 0.5);
  // The table is refused whole and stays the built-in one, while parameter 1 is still taken.
  EXPECT_EQ(plugin.save().substr(plugin.save().find("\"table\"")),
            fresh_state().substr(fresh_state().find("\"table\"")));
}

TEST(State, HostWithoutParamsExtensionStillLoads) {
  EntryScope scope;
  Host host;
  // With offer_params off the host hands out no params extension, so the load can ask for no
  // rescan and must still succeed without logging.
  host.offer_params = false;
  Plugin plugin(scope, host);
  EXPECT_TRUE(plugin.load(fresh_state()));
  EXPECT_EQ(host.rescans.load(), 0);
  EXPECT_TRUE(host.log().empty());
}

TEST(State, SaveFailures) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  // -7 is passed through as a stream error. A stalled stream accepts 0 bytes, and a stream with a
  // null write function logs the same short-write text. Null stream pointers are refused by name,
  // in the log order checked below.
  OStream failing;
  failing.fail_with = -7;
  EXPECT_FALSE(plugin.state()->save(plugin.p(), failing.clap()));
  OStream stalled;
  stalled.stall = true;
  EXPECT_FALSE(plugin.state()->save(plugin.p(), stalled.clap()));
  clap_ostream_t no_write{nullptr, nullptr};
  EXPECT_FALSE(plugin.state()->save(plugin.p(), &no_write));
  EXPECT_FALSE(plugin.state()->save(plugin.p(), nullptr));
  EXPECT_FALSE(plugin.state()->load(plugin.p(), nullptr));
  EXPECT_EQ(host.log_texts(), (std::vector<std::string>{"CLAP stream error (code: -7)", "failed to write whole buffer",
                                                        "failed to write whole buffer",
                                                        "Plugin method was called with null clap_ostream pointer",
                                                        "Plugin method was called with null clap_istream pointer"}));
}

}  // namespace
