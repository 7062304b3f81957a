// process: event runs, outputs, failures and the sleep answer.
#include "test_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "lumentide/base64.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

using namespace testhost;

namespace {

// Each test gets an instance activated at 48000 Hz for blocks of up to 1024 frames and already
// started. The destructor stops and deactivates it. Members are declared scope, host, plugin, so
// the plugin is built after and destroyed before the entry scope and host it was created with.
class Process : public testing::Test {
 protected:
  Process() : plugin(scope, host) {
    EXPECT_TRUE(plugin.activate(48000.0, 1024));
    EXPECT_TRUE(plugin.p()->start_processing(plugin.p()));
  }
  ~Process() override {
    plugin.p()->stop_processing(plugin.p());
    plugin.p()->deactivate(plugin.p());
  }
  EntryScope scope;
  Host host;
  Plugin plugin;
};

// Compares bit patterns with memcmp rather than ==, so -0.0f does not pass for 0.0f. The range
// [from, to) is clipped to the vector's size, and the default to means up to the end.
bool all_equal(const std::vector<float>& samples, float value, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, samples.size());
  for (std::size_t i = from; i < to; ++i) {
    if (std::memcmp(&samples[i], &value, sizeof value) != 0) return false;
  }
  return true;
}

// The 0.5 fill shows whether the plug-in writes every output sample. With no note it must
// overwrite them all with zeros, return SLEEP and log nothing.
TEST_F(Process, FreshInstanceSleepsInSilence) {
  Block block(256);
  block.fill(0.5f);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_SLEEP);
  EXPECT_TRUE(all_equal(block.channel(0), 0.0f));
  EXPECT_TRUE(all_equal(block.channel(1), 0.0f));
  EXPECT_TRUE(host.log().empty());
}

TEST_F(Process, NoteSoundsInBothChannelsBitForBit) {
  Block block(512);
  block.events.note_on(0, 60, 1.0);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
  EXPECT_GT(peak(block.channel(0)), 1e-3f);
  // Both channels must hold identical bytes over all 512 frames, not just similar sound.
  EXPECT_EQ(std::memcmp(block.channel(0).data(), block.channel(1).data(), 512 * sizeof(float)), 0);
}

// A note at frame 64 of a 128-frame block: samples 0 to 63, filled with 0.25 beforehand, must come
// out exactly zero, and sound must appear only from 64 on.
TEST_F(Process, NoteStartsAtItsOwnTime) {
  Block block(128);
  block.fill(0.25f);
  block.events.note_on(64, 60, 1.0);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
  EXPECT_TRUE(all_equal(block.channel(0), 0.0f, 0, 64));
  EXPECT_GT(peak(block.channel(0), 64), 0.0f);
}

// Runs at 0, 0, 64, 64, 100 in a 128-frame block: a parameter change at 64
// reaches the sound at sample 64 and not before. A twin instance gets the same
// runs with events that change nothing (id 9 has no row).
TEST_F(Process, ParameterChangeTakesEffectFromItsOwnTime) {
  // A second instance on the same host and entry scope, activated alike but never started, so only
  // the events differ between the two runs.
  Plugin twin(scope, host);
  ASSERT_TRUE(twin.activate(48000.0, 1024));
  Block changed(128);
  Block plain(128);
  for (Block* block : {&changed, &plain}) {
    block->events.note_on(0, 60, 1.0);
    block->events.note_on(0, 64, 1.0);
  }
  changed.events.param(64, 200, 1.0);  // low-pass
  changed.events.param(64, 201, 20.0);
  plain.events.param(64, 9, 1.0);
  plain.events.param(64, 9, 20.0);
  for (Block* block : {&changed, &plain}) block->events.note_on(100, 67, 1.0);
  EXPECT_EQ(plugin.process(changed), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(twin.process(plain), CLAP_PROCESS_CONTINUE);
  // value() reads back what the change event set, so both events were applied and not just
  // rendered.
  EXPECT_EQ(plugin.value(200), 1.0);
  EXPECT_EQ(plugin.value(201), 20.0);
  EXPECT_GT(peak(plain.channel(0), 0, 64), 1e-3f);
  // Samples 0 to 63 are rendered before the change and match bit for bit. From 64 on, the low-pass
  // values make channel 0 differ, even though the note at 100 is shared.
  EXPECT_EQ(std::memcmp(changed.channel(0).data(), plain.channel(0).data(), 64 * sizeof(float)), 0);
  EXPECT_NE(std::memcmp(changed.channel(0).data() + 64, plain.channel(0).data() + 64, 64 * sizeof(float)), 0);
  // The twin was only activated, so deactivating it is all it needs before its destructor destroys
  // it; the fixture tears down only plugin.
  twin.p()->deactivate(twin.p());
}

TEST_F(Process, StopProcessingAndResetSilenceVoices) {
  // stop_processing and reset share one function-pointer type, so one loop runs the same check
  // with each in turn.
  for (auto stop : {plugin.p()->stop_processing, plugin.p()->reset}) {
    Block block(64);
    block.events.note_on(0, 62);
    ASSERT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
    stop(plugin.p());
    Block after(64);
    // Once the voice is cut, the next empty block must report SLEEP and be silent.
    EXPECT_EQ(plugin.process(after), CLAP_PROCESS_SLEEP);
    EXPECT_TRUE(all_equal(after.channel(0), 0.0f));
  }
}

// Keys -1, 128, 300 and 32767 all lie outside 0 to 127, so none starts a voice and the block
// sleeps in silence.
TEST_F(Process, KeysOutsideMidiRangeAreNoNotes) {
  Block block(64);
  block.events.note_on(0, -1);
  block.events.note_on(0, 128);
  block.events.note_on(0, 300);
  block.events.note_on(0, 32767);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_SLEEP);
  EXPECT_TRUE(all_equal(block.channel(0), 0.0f));
}

// A MIDI note on sounds; its note off (0x80, or a note on with velocity 0)
// releases it until the instance may sleep, while a twin without the note off
// keeps sounding.
TEST_F(Process, MidiNoteOnAndOff) {
  // The two forms of note off: status 0x80 with velocity 64, and status 0x90 with velocity 0.
  const uint8_t offs[][2] = {{0x80, 64}, {0x90, 0}};
  for (const auto& off : offs) {
    Plugin released(scope, host);
    Plugin held(scope, host);
    // Both instances get the same note on (status 0x90, key 69, velocity 100), so they differ only
    // in whether the off block follows.
    for (Plugin* p : {&released, &held}) {
      ASSERT_TRUE(p->activate(48000.0, 1024));
      Block block(64);
      block.events.midi(0, 0x90, 69, 100);
      EXPECT_EQ(p->process(block), CLAP_PROCESS_CONTINUE);
      EXPECT_GT(peak(block.channel(0)), 0.0f);
    }
    Block off_block(1024);
    off_block.events.midi(0, off[0], 69, off[1]);
    EXPECT_EQ(released.process(off_block), CLAP_PROCESS_CONTINUE);  // the release sounds
    EXPECT_GT(peak(off_block.channel(0)), 0.0f);
    // The release of 0.25 s ends well within a second.
    clap_process_status last = CLAP_PROCESS_CONTINUE;
    // 47 blocks of 1024 frames is 48128 frames, about 1.0 s at 48000 Hz. The loop stops at the
    // first SLEEP.
    for (int i = 0; i < 47 && last != CLAP_PROCESS_SLEEP; ++i) {
      Block block(1024);
      last = released.process(block);
    }
    EXPECT_EQ(last, CLAP_PROCESS_SLEEP) << int(off[0]);
    Block after(1024);
    // Once asleep the instance stays asleep and writes zeros.
    EXPECT_EQ(released.process(after), CLAP_PROCESS_SLEEP);
    EXPECT_TRUE(all_equal(after.channel(0), 0.0f));
    // 48 blocks, 49152 frames, is longer than the released twin needed, yet the held note must
    // keep every block at CONTINUE.
    for (int i = 0; i < 48; ++i) {
      Block block(1024);
      ASSERT_EQ(held.process(block), CLAP_PROCESS_CONTINUE);
    }
    // Each pass makes two fresh instances, so each is deactivated before it goes out of scope and
    // destroys itself.
    for (Plugin* p : {&released, &held}) p->p()->deactivate(p->p());
  }
}

TEST_F(Process, ParameterEventsClampAndSkipUnknownIds) {
  Block block(64);
  block.events.param(0, 1, 2.0);
  block.events.param(10, 9, 0.5);
  block.events.param(20, CLAP_INVALID_ID, 0.5);
  block.events.param(30, 200, 2.5);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_SLEEP);
  EXPECT_EQ(plugin.value(1), 1.0);
  EXPECT_EQ(plugin.value(200), 3.0);
  EXPECT_TRUE(block.out.params.empty());
}

// Values far beyond float range: 1e300 on 201 reads back 20000.0 and -1e300 on 202 reads back 0.0.
// A note with velocity 1e300 still sounds, and every sample must stay finite.
TEST_F(Process, HostValuesBeyondFloatRange) {
  Block block(64);
  block.events.param(0, 201, 1e300);
  block.events.param(0, 202, -1e300);
  block.events.note_on(0, 60, 1e300);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(plugin.value(201), 20000.0);
  EXPECT_EQ(plugin.value(202), 0.0);
  for (float s : block.channel(0)) ASSERT_TRUE(std::isfinite(s));
}

// A note header claiming 8 bytes, a note in event space 7, a sysex and an unknown type 99. None
// may sound, so the block sleeps, and none may log.
TEST_F(Process, ShortHeadersAndForeignEventsAreSkipped) {
  Block block(64);
  clap_event_header_t short_note{8, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
  block.events.raw(short_note, sizeof short_note);
  clap_event_header_t foreign{sizeof(clap_event_note_t), 0, 7, CLAP_EVENT_NOTE_ON, 0};
  block.events.raw(foreign, sizeof(clap_event_note_t));
  clap_event_header_t sysex{sizeof(clap_event_midi_sysex_t), 0, 0, CLAP_EVENT_MIDI_SYSEX, 0};
  block.events.raw(sysex, sizeof(clap_event_midi_sysex_t));
  clap_event_header_t unknown{16, 0, 0, 99, 0};
  block.events.raw(unknown, 16);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_SLEEP);
  EXPECT_TRUE(host.log().empty());
}

// Time 64 in a 64-frame block is the block's end: the note is taken (CONTINUE) but no frame is
// left for it to sound in.
TEST_F(Process, EventsAtTheLastFrameApplyAndRenderNothing) {
  Block block(64);
  block.events.note_on(64, 60);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
  EXPECT_TRUE(all_equal(block.channel(0), 0.0f));
}

// Shared by the two tests below, which both expect exactly this text at host-misbehaving severity.
constexpr const char* kEventTimeText =
    "The host's events are out of time order or past the end of the block; each takes effect at "
    "the earliest time still open";

// An event past the block's end is applied at its end: nothing of it sounds in
// this block, and the next block plays it.
TEST_F(Process, EventAfterTheBlockTakesEffectAtItsEnd) {
  Block block(64);
  block.fill(0.5f);
  // Time 65 is one past the end of a 64-frame block.
  block.events.note_on(65, 60);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
  ASSERT_EQ(host.log().size(), 1u);
  EXPECT_EQ(host.log()[0].text, kEventTimeText);
  EXPECT_EQ(host.log()[0].severity, CLAP_LOG_HOST_MISBEHAVING);
  EXPECT_TRUE(all_equal(block.channel(0), 0.0f));
  EXPECT_TRUE(all_equal(block.channel(1), 0.0f));
  // The note applied at the end of the last block sounds from the start of this one.
  Block next(64);
  EXPECT_EQ(plugin.process(next), CLAP_PROCESS_CONTINUE);
  EXPECT_GT(peak(next.channel(0)), 0.0f);
}

// An event earlier than what is already rendered takes effect at once: the
// block sounds as if its time were that of the event before it.
TEST_F(Process, EventsOutOfOrderTakeEffectAtTheEarliestOpenTime) {
  // The twin plays the same notes with the late event moved to 96, the reference for what the
  // misordered list must sound like.
  Plugin twin(scope, host);
  ASSERT_TRUE(twin.activate(48000.0, 1024));
  Block block(128);
  block.fill(0.5f);
  block.events.note_on(0, 60, 1.0);
  block.events.note_on(96, 64);
  // Time 32 arrives after frames up to 96 are already rendered, so it takes effect at 96, exactly
  // as in the ordered list.
  block.events.note_on(32, 67);
  Block ordered(128);
  ordered.events.note_on(0, 60, 1.0);
  ordered.events.note_on(96, 64);
  ordered.events.note_on(96, 67);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(twin.process(ordered), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(host.log_texts(), std::vector<std::string>{kEventTimeText});
  EXPECT_GT(peak(block.channel(0), 96), 0.0f);
  // Equal bytes show the misordered event landed at frame 96 and nowhere earlier.
  EXPECT_EQ(std::memcmp(block.channel(0).data(), ordered.channel(0).data(), 128 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(block.channel(0).data(), block.channel(1).data(), 128 * sizeof(float)), 0);
  twin.p()->deactivate(twin.p());
}

// hole_at(1) makes the list's get return null from index 1 on. The note at index 1 is never
// reached and the block sleeps, while the parameter at index 0 is still applied.
TEST_F(Process, EventListWithAHoleEndsThere) {
  Block block(64);
  block.events.param(0, 1, 0.5);
  block.events.note_on(10, 60);
  block.events.hole_at(1);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_SLEEP);
  EXPECT_EQ(plugin.value(1), 0.5);
}

// Each case breaks the output in a different way. Each must give ERROR with exactly one
// error-severity log line whose text is the case's name. samples is the double buffer used only by
// the f32 case; the other cases leave it at its 0.5 fill.
TEST_F(Process, OutputFailures) {
  struct Case {
    const char* text;
    void (*setup)(Block&, std::vector<double*>&, std::vector<double>&);
  };
  const Case cases[] = {
      {"No output port", [](Block& b, auto&, auto&) { b.process().audio_outputs_count = 0; }},
      {"Expected f32 output",
       [](Block& b, std::vector<double*>& ptrs, std::vector<double>& samples) {
         // Two 64-sample channels cut from the one 128-double vector.
         ptrs = {samples.data(), samples.data() + 64};
         b.output().data32 = nullptr;
         b.output().data64 = ptrs.data();
       }},
      {"InvalidChannelBuffer", [](Block& b, auto&, auto&) { b.output().data32 = nullptr; }},
      {"No output channel",
       [](Block& b, auto&, auto&) {
         b.output().data32 = nullptr;
         b.output().channel_count = 0;
       }},
  };
  for (const auto& c : cases) {
    host.clear_log();
    Block block(64);
    std::vector<double*> ptrs;
    std::vector<double> samples(128, 0.5);
    c.setup(block, ptrs, samples);
    block.events.note_on(0, 60);
    EXPECT_EQ(plugin.process(block), CLAP_PROCESS_ERROR) << c.text;
    ASSERT_EQ(host.log().size(), 1u) << c.text;
    EXPECT_EQ(host.log()[0].text, c.text);
    EXPECT_EQ(host.log()[0].severity, CLAP_LOG_ERROR);
    // Only in the f32 case does the plug-in write the double buffers, and then all 128 values must
    // be zeros; elsewhere they stay 0.5.
    for (double s : samples) EXPECT_EQ(s, c.text == std::string("Expected f32 output") ? 0.0 : 0.5);
  }
}

TEST_F(Process, NullChannelPointers) {
  // Channel 0 missing: nothing to render into, and the other channels are silenced.
  {
    Block block(64);
    block.fill(0.5f);
    // With channel 0 missing there is nothing to render into: ERROR, one log line, and channel 1
    // overwritten from 0.5 to zeros.
    block.output().data32[0] = nullptr;
    EXPECT_EQ(plugin.process(block), CLAP_PROCESS_ERROR);
    EXPECT_EQ(host.log_texts(), std::vector<std::string>{"InvalidChannelBuffer"});
    EXPECT_TRUE(all_equal(block.channel(1), 0.0f));
  }
  // A null third channel ends the copy; the channels after it stay untouched.
  host.clear_log();
  // Four channels with the third pointer null. Channels 0 and 1 get the same sound, channel 3
  // keeps its 0.5 fill, and nothing is logged.
  Block block(64, 4);
  block.fill(0.5f);
  block.output().data32[2] = nullptr;
  block.events.note_on(0, 60);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(std::memcmp(block.channel(0).data(), block.channel(1).data(), 64 * sizeof(float)), 0);
  EXPECT_TRUE(all_equal(block.channel(3), 0.5f));
  EXPECT_TRUE(host.log().empty());
}

TEST_F(Process, NullProcessRecordIsRefused) {
  // Plugin::process is bypassed here, so serve_callbacks is called by hand, as Plugin::process
  // would, before the log is read.
  EXPECT_EQ(plugin.p()->process(plugin.p(), nullptr), CLAP_PROCESS_ERROR);
  plugin.serve_callbacks();
  EXPECT_EQ(host.log_texts(), std::vector<std::string>{"Plugin method was called with null clap_process pointer"});
}

TEST_F(Process, ZeroFramesBlock) {
  // With zero frames, a note at time 0 is still taken and the block reports CONTINUE.
  Block block(0);
  block.events.note_on(0, 60);
  EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
}

#if defined(__x86_64__) || defined(__i386__)
// The processor's control word as the plug-in's process sees it: read from the
// host's event list, which process asks for its size.
struct WatchedEvents {
  // ctx is this object, so the static size callback finds its WatchedEvents. size is the one point
  // inside process where the register is sampled; it then reports an empty list.
  clap_input_events_t list{this, size, get};
  unsigned seen = 0;
  static uint32_t CLAP_ABI size(const clap_input_events_t* list) {
    static_cast<WatchedEvents*>(list->ctx)->seen = _mm_getcsr();
    return 0;
  }
  static const clap_event_header_t* CLAP_ABI get(const clap_input_events_t*, uint32_t) { return nullptr; }
};

TEST_F(Process, DenormalsAreFlushedWhileProcessRunsAndTheHostsModeComesBack) {
  // MXCSR bits: flush-to-zero, denormals-are-zero, and one of the two rounding-control bits, which
  // selects round down.
  constexpr unsigned kFlushToZero = 0x8000;
  constexpr unsigned kDenormalsAreZero = 0x0040;
  constexpr unsigned kRoundDown = 0x2000;  // a mode of the host's own, to find again afterwards
  const unsigned host_mode = _mm_getcsr();
  // The host mode has both denormal bits off and round down on, so the plug-in's change and its
  // undoing are both visible.
  _mm_setcsr((host_mode & ~(kFlushToZero | kDenormalsAreZero)) | kRoundDown);
  const unsigned before = _mm_getcsr();
  WatchedEvents watched;
  Block block(64);
  block.process().in_events = &watched.list;
  const clap_process_status status = plugin.process(block);
  const unsigned after = _mm_getcsr();
  // The host's own mode is restored before any check, so a failing expectation does not leave the
  // test run in round-down mode.
  _mm_setcsr(host_mode);
  EXPECT_EQ(status, CLAP_PROCESS_SLEEP);
  // Inside process both denormal bits are set and round down is kept. Afterwards the register is
  // exactly as before the call.
  EXPECT_EQ(watched.seen & (kFlushToZero | kDenormalsAreZero), kFlushToZero | kDenormalsAreZero);
  EXPECT_EQ(watched.seen & kRoundDown, kRoundDown);
  EXPECT_EQ(after, before);
}
#endif

TEST_F(Process, ATableOfDenormalSamplesPlaysSilence) {
  // Every sample 1e-42, a denormal single float.
  const float tiny = 1e-42f;
  ASSERT_GT(tiny, 0.0f);
  ASSERT_LT(tiny, std::numeric_limits<float>::min());
  // The saved document is parsed, only its table swapped for 4 * 2048 samples of the tiny value,
  // and loaded back; loading must succeed.
  nlohmann::json state = nlohmann::json::parse(plugin.save());
  state["table"]["data"] = lumentide::encode_samples_base64(std::vector<float>(4 * 2048, tiny));
  state["table"]["rows"] = 1;
  state["table"]["layers"] = 1;
  ASSERT_TRUE(plugin.load(state.dump()));
  Block block(256);
  block.events.note_on(0, 60, 1.0);
  // 20 blocks of 256 frames. The note goes only into the first block, since events are cleared
  // after each one. Each block is refilled with 0.5, so every output sample must be overwritten
  // and compare == to 0.0f; -0.0f also passes.
  for (int i = 0; i < 20; ++i) {
    block.fill(0.5f);
    plugin.process(block);
    block.events.clear();
    for (const float x : block.channel(0)) {
      ASSERT_TRUE(std::isfinite(x));
      ASSERT_EQ(x, 0.0f);
    }
  }
}

}  // namespace
