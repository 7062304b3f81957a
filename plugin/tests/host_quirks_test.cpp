// Hosts as they are: quirks that must not silence the instrument or drop
// events, and host faults that reach the log once per instance and kind.
#include "test_host.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testhost;

namespace {

constexpr const char* kInvalidTransport = "The host's transport has an invalid header; playing without it";
constexpr const char* kNoInputList = "The host gave no input event list; going on without events";

constexpr uint32_t kFrames = 256;
constexpr int kBlocks = 60;

// A transport at 60 beats per minute, playing from bar 2. With `header` false
// its header stays all zero, as some hosts hand it over.
clap_event_transport_t transport_at_60(bool header) {
  clap_event_transport_t t{};
  if (header) t.header = {sizeof t, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
  t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING;
  t.tempo = 60.0;
  t.song_pos_beats = CLAP_BEATTIME_FACTOR * 4;
  return t;
}

// One instance playing a note whose pitch LFO 1 moves at a tempo-synced rate
// (an eighth note), for kBlocks blocks with the given transport.
struct SyncedRun {
  Host host;
  std::vector<float> output;
  std::vector<std::string> log_before_deactivate;
};

void render_synced(const EntryScope& scope, SyncedRun& run, clap_event_transport_t* transport) {
  Plugin plugin(scope, run.host);
  ASSERT_TRUE(plugin.activate(48000.0, kFrames));
  for (int b = 0; b < kBlocks; ++b) {
    Block block(kFrames);
    block.process().transport = transport;
    if (transport != nullptr && transport->header.size != 0) {
      transport->song_pos_beats = CLAP_BEATTIME_FACTOR * 4 + b * (CLAP_BEATTIME_FACTOR * kFrames / 48000);
    }
    if (b == 0) {
      block.events.param(0, 303, 10.0);  // LFO 1 Sync: 1/8
      block.events.param(0, 405, 1.0);   // LFO 1 -> Pitch
      block.events.note_on(0, 57, 1.0);
    }
    ASSERT_NE(plugin.process(block), CLAP_PROCESS_ERROR);
    run.output.insert(run.output.end(), block.channel(0).begin(), block.channel(0).end());
  }
  run.log_before_deactivate = run.host.log_texts();
  plugin.p()->deactivate(plugin.p());
}

// One active instance of its own host, deactivated at the end.
class Quirks : public testing::Test {
 protected:
  Quirks() : plugin(scope, host) { EXPECT_TRUE(plugin.activate(48000.0, kFrames)); }
  ~Quirks() override { plugin.p()->deactivate(plugin.p()); }
  EntryScope scope;
  Host host;
  Plugin plugin;
};

bool same_samples(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A transport whose header is all zero plays exactly as no transport, and
// the log hears of it once for all the blocks (its count at deactivation);
// with its header filled in, the same transport drives the tempo-synced LFO.
TEST(HostQuirks, ZeroedTransportHeaderPlaysAsWithoutTransportAndIsLoggedOnce) {
  EntryScope scope;
  SyncedRun none;
  SyncedRun zeroed;
  SyncedRun valid;
  clap_event_transport_t zeroed_transport = transport_at_60(false);
  clap_event_transport_t valid_transport = transport_at_60(true);
  render_synced(scope, none, nullptr);
  render_synced(scope, zeroed, &zeroed_transport);
  render_synced(scope, valid, &valid_transport);
  EXPECT_GT(peak(zeroed.output), 1e-3f);
  EXPECT_TRUE(same_samples(zeroed.output, none.output));
  EXPECT_GT(peak(valid.output), 1e-3f);
  EXPECT_FALSE(same_samples(valid.output, none.output));
  EXPECT_TRUE(none.host.log().empty());
  EXPECT_TRUE(valid.host.log().empty());
  EXPECT_EQ(zeroed.log_before_deactivate, std::vector<std::string>{kInvalidTransport});
  const auto log = zeroed.host.log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].severity, CLAP_LOG_HOST_MISBEHAVING);
  EXPECT_EQ(log[1].text, std::string(kInvalidTransport) + " (and 59 more times)");
  EXPECT_EQ(log[1].severity, CLAP_LOG_HOST_MISBEHAVING);
}

// Every malformed header counts as no transport; the block plays its events.
TEST_F(Quirks, ParameterEventsInABlockWithABadTransportTakeEffect) {
  clap_event_transport_t transport = transport_at_60(true);
  const clap_event_header_t broken[] = {
      {0, 0, 0, 0, 0},
      {sizeof transport, 0, 1, CLAP_EVENT_TRANSPORT, 0},
      {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0},
      {16, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0},
  };
  double cutoff = 100.0;
  for (const auto& header : broken) {
    transport.header = header;
    Block block(kFrames);
    block.process().transport = &transport;
    block.events.param(0, 201, cutoff);
    block.events.note_on(10, 60, 1.0);
    EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(plugin.value(201), cutoff);
    EXPECT_GT(peak(block.channel(0), 10), 0.0f);
    cutoff *= 2.0;
  }
  EXPECT_EQ(host.log_texts(), std::vector<std::string>{kInvalidTransport});
}

// Appends `record` with its header's size grown by `extra` bytes (zeros).
template <class T>
void push_longer(Block& block, T record, std::size_t extra) {
  record.header.size = static_cast<uint32_t>(sizeof record + extra);
  block.events.raw(record.header, sizeof record + extra);
  const clap_input_events_t* list = block.events.clap();
  std::memcpy(const_cast<clap_event_header_t*>(list->get(list, block.events.size() - 1)), &record, sizeof record);
}

// Records longer than the ones we know (a newer CLAP may add fields) are read
// by their known part; unknown core types are skipped without a word.
TEST_F(Quirks, LongerEventRecordsAreReadAndUnknownTypesSkipped) {
  Block block(kFrames);
  clap_event_param_value_t param{};
  param.header = {0, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  param.param_id = 202;
  param.value = 0.75;
  push_longer(block, param, 24);
  clap_event_header_t unknown{32, 0, CLAP_CORE_EVENT_SPACE_ID, 77, 0};
  block.events.raw(unknown, 32);
  clap_event_note_t note{};
  note.header = {0, 5, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
  note.key = 60;
  note.velocity = 1.0;
  push_longer(block, note, 8);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(plugin.value(202), 0.75);
  EXPECT_GT(peak(block.channel(0), 5), 0.0f);
  EXPECT_TRUE(host.log().empty());
}

// Without event lists the block still plays (an editor change waiting for an
// output list is shown in the instance tests).
TEST_F(Quirks, MissingEventListsDoNotStopTheSound) {
  Block no_out(kFrames);
  no_out.events.note_on(0, 60, 1.0);
  no_out.process().out_events = nullptr;
  EXPECT_EQ(plugin.process(no_out), CLAP_PROCESS_CONTINUE);
  EXPECT_GT(peak(no_out.channel(0)), 0.0f);
  EXPECT_TRUE(host.log().empty());  // nothing needed reporting
  for (int i = 0; i < 3; ++i) {
    Block no_in(kFrames);
    no_in.process().in_events = nullptr;
    EXPECT_EQ(plugin.process(no_in), CLAP_PROCESS_CONTINUE);
    EXPECT_GT(peak(no_in.channel(0)), 0.0f);
  }
  EXPECT_EQ(host.log_texts(), std::vector<std::string>{kNoInputList});
}

TEST_F(Quirks, ZeroFrameBlocksApplyTheirEvents) {
  Block empty(0);
  empty.events.param(0, 1, 0.5);
  empty.events.note_on(0, 60, 1.0);
  EXPECT_EQ(plugin.process(empty), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(plugin.value(1), 0.5);
  Block next(kFrames);
  EXPECT_EQ(plugin.process(next), CLAP_PROCESS_CONTINUE);
  EXPECT_GT(peak(next.channel(0)), 0.0f);
  EXPECT_TRUE(host.log().empty());
}

// Genuinely unusable blocks still fail, but a host that repeats the fault
// every block costs the log one line, and the count at deactivation.
TEST(HostQuirks, RepeatedFaultsAreLoggedOncePerKind) {
  EntryScope scope;
  Host host;
  Plugin plugin(scope, host);
  ASSERT_TRUE(plugin.activate(48000.0, kFrames));
  for (int i = 0; i < 200; ++i) {
    Block block(kFrames);
    block.process().audio_outputs_count = 0;
    ASSERT_EQ(plugin.process(block), CLAP_PROCESS_ERROR);
    Block stereo(kFrames);
    stereo.output().data32 = nullptr;
    ASSERT_EQ(plugin.process(stereo), CLAP_PROCESS_ERROR);
  }
  EXPECT_EQ(host.log_texts(), (std::vector<std::string>{"No output port", "InvalidChannelBuffer"}));
  EXPECT_EQ(host.callback_requests.load(), 2);
  plugin.p()->deactivate(plugin.p());
  EXPECT_EQ(host.log_texts(),
            (std::vector<std::string>{"No output port", "InvalidChannelBuffer", "No output port (and 199 more times)",
                                      "InvalidChannelBuffer (and 199 more times)"}));
  // Once per instance: a later activation does not announce them again, and
  // its repeats are counted at its own deactivation.
  host.clear_log();
  ASSERT_TRUE(plugin.activate(48000.0, kFrames));
  Block block(kFrames);
  block.process().audio_outputs_count = 0;
  ASSERT_EQ(plugin.process(block), CLAP_PROCESS_ERROR);
  EXPECT_TRUE(host.log().empty());
  plugin.p()->deactivate(plugin.p());
  EXPECT_EQ(host.log_texts(), std::vector<std::string>{"No output port (and 1 more time)"});
}

}  // namespace
