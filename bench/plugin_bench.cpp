// Costs of the CLAP shell as a host sees them, through the built lumentide.clap:
// a block without events, a busy block (eight voices, a parameter event on
// every sample) and instance creation.
#include "lumentide_plugin/clap_abi.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lumentide/base64.hpp"

namespace {

const clap_plugin_entry_t& entry() {
  static const clap_plugin_entry_t* loaded = [] {
    void* lib = dlopen(LUMENTIDE_CLAP_PATH, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      std::fprintf(stderr, "cannot load %s: %s\n", LUMENTIDE_CLAP_PATH, dlerror());
      std::abort();
    }
    const auto* e = static_cast<const clap_plugin_entry_t*>(dlsym(lib, "clap_entry"));
    if (e == nullptr) std::abort();
    e->init(LUMENTIDE_CLAP_PATH);
    return e;
  }();
  return *loaded;
}

const clap_plugin_factory_t* factory() {
  return static_cast<const clap_plugin_factory_t*>(entry().get_factory(CLAP_PLUGIN_FACTORY_ID));
}

const void* CLAP_ABI no_extension(const clap_host_t*, const char*) { return nullptr; }
void CLAP_ABI no_request(const clap_host_t*) {}
const clap_host_t kHost = {CLAP_VERSION, nullptr,      "bench",    "",         "",
                           "1.0",        no_extension, no_request, no_request, no_request};

// Events back to back with fixed-size records.
struct Events {
  std::vector<clap_event_param_value_t> params;
  std::vector<clap_event_note_t> notes;
  std::vector<const clap_event_header_t*> order;
  clap_input_events_t list{this, size, get};
  static uint32_t CLAP_ABI size(const clap_input_events_t* l) {
    return static_cast<uint32_t>(static_cast<const Events*>(l->ctx)->order.size());
  }
  static const clap_event_header_t* CLAP_ABI get(const clap_input_events_t* l, uint32_t i) {
    return static_cast<const Events*>(l->ctx)->order[i];
  }
};

bool CLAP_ABI take(const clap_output_events_t*, const clap_event_header_t*) { return true; }
const clap_output_events_t kOut = {nullptr, take};

struct Running {
  explicit Running(uint32_t frames) : left(frames), right(frames), channels{left.data(), right.data()} {
    plugin = factory()->create_plugin(factory(), &kHost, "app.lumentide.plugin");
    plugin->init(plugin);
    plugin->activate(plugin, 48000.0, 1, frames);
    plugin->start_processing(plugin);
    output.data32 = channels;
    output.channel_count = 2;
    process.frames_count = frames;
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    process.in_events = &events.list;
    process.out_events = &kOut;
  }
  ~Running() {
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
  }
  const clap_plugin_t* plugin;
  std::vector<float> left, right;
  float* channels[2];
  clap_audio_buffer_t output{};
  clap_process_t process{};
  Events events;
};

// Starts eight notes with one block; later blocks read the run's own events.
void hold_eight_notes(Running& run) {
  Events start;
  for (int16_t k = 0; k < 8; ++k) {
    clap_event_note_t n{};
    n.header = {sizeof n, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
    n.note_id = -1;
    n.key = static_cast<int16_t>(48 + 3 * k);
    n.velocity = 0.8;
    start.notes.push_back(n);
  }
  for (const auto& n : start.notes) start.order.push_back(&n.header);
  run.process.in_events = &start.list;
  run.plugin->process(run.plugin, &run.process);
  run.process.in_events = &run.events.list;
}

// The silent path: no events and no sounding voice, so this measures the cost
// of a block in which the instance may sleep (not of rendering).
void BM_ProcessSilentWithoutEvents(benchmark::State& state) {
  Running run(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(run.plugin->process(run.plugin, &run.process));
  }
}
BENCHMARK(BM_ProcessSilentWithoutEvents)->Arg(1)->Arg(32)->Arg(512);

void BM_Process512ParamEvents8Voices(benchmark::State& state) {
  constexpr uint32_t kFrames = 512;
  Running run(kFrames);
  hold_eight_notes(run);
  // One parameter value per sample, over the cutoff and the three positions.
  const clap_id ids[] = {201, 1, 2, 3};
  run.events.params.resize(kFrames);
  for (uint32_t i = 0; i < kFrames; ++i) {
    clap_event_param_value_t& e = run.events.params[i];
    e = {};
    e.header = {sizeof e, i, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = ids[i % 4];
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = e.param_id == 201 ? 200.0 + 10.0 * i : (i % 97) / 97.0;
    run.events.order.push_back(&e.header);
  }
  run.process.in_events = &run.events.list;
  for (auto _ : state) {
    benchmark::DoNotOptimize(run.plugin->process(run.plugin, &run.process));
  }
}
BENCHMARK(BM_Process512ParamEvents8Voices)->Unit(benchmark::kMicrosecond);

// A state stream over bytes in memory.
struct Bytes {
  std::string text;
  std::size_t at = 0;
  clap_istream_t stream{this, read};
  static int64_t CLAP_ABI read(const clap_istream_t* s, void* buffer, uint64_t size) {
    auto* self = static_cast<Bytes*>(s->ctx);
    const std::size_t n = std::min<std::size_t>(size, self->text.size() - self->at);
    std::memcpy(buffer, self->text.data() + self->at, n);
    self->at += n;
    return static_cast<int64_t>(n);
  }
};

// Eight held voices on a table of 4 frames of 2048 whose samples are all
// 1e-42 (denormal single floats, Arg 1) or a plain waveform (Arg 0): with
// denormals flushed while process runs, both cost about the same per block.
void BM_Process8VoicesOnTable(benchmark::State& state) {
  constexpr uint32_t kFrames = 512;
  const bool denormal = state.range(0) != 0;
  Running run(kFrames);
  std::vector<float> samples(4 * 2048);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = denormal ? 1e-42f : 0.5f * std::sin(6.2831853f * static_cast<float>(i % 2048) / 2048.0f);
  }
  Bytes doc{R"({"version":1,"params":{},"table":{"name":"T","frameSize":2048,"rows":1,"layers":1,"data":")" +
            lumentide::encode_samples_base64(samples) + "\"}}"};
  const auto* states = static_cast<const clap_plugin_state_t*>(run.plugin->get_extension(run.plugin, CLAP_EXT_STATE));
  if (states == nullptr || !states->load(run.plugin, &doc.stream)) {
    state.SkipWithError("the table did not load");
    return;
  }
  hold_eight_notes(run);
  for (auto _ : state) {
    benchmark::DoNotOptimize(run.plugin->process(run.plugin, &run.process));
  }
  state.SetLabel(denormal ? "denormal table (1e-42)" : "normal table");
}
BENCHMARK(BM_Process8VoicesOnTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_InstanceCreation(benchmark::State& state) {
  for (auto _ : state) {
    const clap_plugin_t* plugin = factory()->create_plugin(factory(), &kHost, "app.lumentide.plugin");
    const bool ok = plugin->init(plugin);
    plugin->destroy(plugin);
    if (!ok) {
      state.SkipWithError("init failed");
      break;
    }
  }
}
BENCHMARK(BM_InstanceCreation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
