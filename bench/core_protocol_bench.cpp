// The plug-in core's editor protocol and saved state.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "lumentide/protocol.hpp"
#include "lumentide/replies.hpp"
#include "lumentide/shared_state.hpp"
#include "lumentide/base64.hpp"
#include "lumentide/state.hpp"
#include "lumentide/state_document.hpp"

namespace {

using namespace lumentide;

// "tick" with nothing changed: the "live" reply only.
void BM_Tick(benchmark::State& state) {
  auto shared = new_shared_state();
  EditorSync sync;
  handle_message(sync, *shared, R"({"type":"tick"})");
  for (auto _ : state) {
    auto actions = handle_message(sync, *shared, R"({"type":"tick"})");
    benchmark::DoNotOptimize(actions);
  }
}
BENCHMARK(BM_Tick);

// "tick" after a host change each time: "live" and "params".
void BM_TickWithParams(benchmark::State& state) {
  auto shared = new_shared_state();
  EditorSync sync;
  float v = 0.0f;
  for (auto _ : state) {
    shared->params.set_param(POSITION_X_INDEX, v);
    v = v > 0.5f ? 0.0f : v + 0.01f;
    auto actions = handle_message(sync, *shared, R"({"type":"tick"})");
    benchmark::DoNotOptimize(actions);
  }
}
BENCHMARK(BM_TickWithParams);

void BM_EncodeStateFresh(benchmark::State& state) {
  auto shared = new_shared_state();
  for (auto _ : state) {
    auto bytes = encode_state(shared->params, shared->table);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_EncodeStateFresh);

void BM_SetFrame2048(benchmark::State& state) {
  auto shared = new_shared_state();
  std::vector<float> frame(2048);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = std::sin(static_cast<float>(i) * 0.0123f);
  for (auto _ : state) {
    auto status = shared->table.set_frame(2, frame);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_SetFrame2048)->Unit(benchmark::kMicrosecond);

void BM_SetTable256x2048(benchmark::State& state) {
  auto shared = new_shared_state();
  TableData table;
  table.name = "Big";
  table.frame_size = 2048;
  table.rows = 16;
  table.layers = 1;
  table.data.resize(256 * 2048);
  for (std::size_t i = 0; i < table.data.size(); ++i) table.data[i] = std::sin(static_cast<float>(i) * 0.0031f);
  for (auto _ : state) {
    auto status = shared->table.set_table(table);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_SetTable256x2048)->Unit(benchmark::kMillisecond);

std::vector<float> table_samples(std::size_t frames, std::size_t frame_size) {
  std::vector<float> data(frames * frame_size);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::sin(static_cast<float>(i) * 0.0031f);
  return data;
}

// Two texts that differ in one sample, so that every message changes the table.
std::pair<std::string, std::string> two_texts(std::string text) {
  std::string other = text;
  const std::size_t at = other.rfind('"') - 8;
  other[at] = other[at] == 'A' ? 'B' : 'A';
  return {std::move(text), std::move(other)};
}

// A "table" message (decoding, preparing and publishing), as the host's main
// thread runs it; each message changes one sample.
void table_message(benchmark::State& state, std::size_t frames, std::size_t frame_size, std::size_t rows) {
  auto shared = new_shared_state();
  EditorSync sync;
  std::string text = R"({"type":"table","frameSize":)" + std::to_string(frame_size) + R"(,"rows":)" +
                     std::to_string(rows) + R"(,"layers":1,"data":")";
  append_samples_base64(text, table_samples(frames, frame_size));
  text += "\"}";
  const auto [one, other] = two_texts(std::move(text));
  bool flip = false;
  for (auto _ : state) {
    auto actions = handle_message(sync, *shared, flip ? other : one);
    flip = !flip;
    benchmark::DoNotOptimize(actions);
  }
  state.counters["samples"] = static_cast<double>(frames * frame_size);
}

// A state load (the host's "clap.state" load without the stream) of a
// document holding such a table.
void state_load(benchmark::State& state, std::size_t frames, std::size_t frame_size, std::size_t rows) {
  auto shared = new_shared_state();
  TableData table{"Big", frame_size, rows, 1, table_samples(frames, frame_size)};
  if (!shared->table.set_table(table).ok()) state.SkipWithError("table refused");
  const auto [one, other] = two_texts(encode_state(shared->params, shared->table));
  bool flip = false;
  for (auto _ : state) {
    auto status = decode_state(flip ? other : one, shared->params, shared->table);
    if (!status.ok()) state.SkipWithError(status.error().c_str());
    flip = !flip;
    benchmark::DoNotOptimize(status);
  }
  state.counters["samples"] = static_cast<double>(frames * frame_size);
}

void BM_TableMessage256x2048(benchmark::State& state) { table_message(state, 256, 2048, 16); }
BENCHMARK(BM_TableMessage256x2048)->Unit(benchmark::kMillisecond);

void BM_StateLoad256x2048(benchmark::State& state) { state_load(state, 256, 2048, 16); }
BENCHMARK(BM_StateLoad256x2048)->Unit(benchmark::kMillisecond);

// The largest table the page offers: 1024 frames of 4096.
void BM_TableMessage1024x4096(benchmark::State& state) { table_message(state, 1024, 4096, 1); }
BENCHMARK(BM_TableMessage1024x4096)->Unit(benchmark::kMillisecond);

void BM_StateLoad1024x4096(benchmark::State& state) { state_load(state, 1024, 4096, 1); }
BENCHMARK(BM_StateLoad1024x4096)->Unit(benchmark::kMillisecond);

// The largest table the plug-in accepts (2^23 samples) at the smallest frame
// size: 4,194,304 frames of 2 samples.
void BM_StateLoadLargestFrameSize2(benchmark::State& state) { state_load(state, std::size_t{1} << 22, 2, 1); }
BENCHMARK(BM_StateLoadLargestFrameSize2)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_StateLoadLargest2048(benchmark::State& state) { state_load(state, 4096, 2048, 1); }
BENCHMARK(BM_StateLoadLargest2048)->Unit(benchmark::kMillisecond)->Iterations(4);

// The writers alone, on copies as the replies and the state save take them:
// "params" and "live" (every tick after a host change), and the texts that
// carry the largest table (2^23 samples, 45 MB of base64) or 32 MiB of
// picked files.
void BM_ParamsReply(benchmark::State& state) {
  auto shared = new_shared_state();
  const SynthAndPosition now = synth_and_position(shared->params);
  for (auto _ : state) {
    auto text = params_message(now);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ParamsReply);

void BM_LiveReply(benchmark::State& state) {
  LiveValues live;
  for (std::size_t i = 0; i < live.mod.size(); ++i) live.mod[i] = std::sin(static_cast<float>(i));
  live.position = std::array<float, 3>{0.1f, 0.2f, 0.3f};
  for (auto _ : state) {
    auto text = live_message(live);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_LiveReply);

const TableData& largest_table() {
  static const TableData table{"Largest", 2048, 1, 1, table_samples(4096, 2048)};
  return table;
}

void BM_InitReplyLargest(benchmark::State& state) {
  auto shared = new_shared_state();
  const SynthAndPosition now = synth_and_position(shared->params);
  for (auto _ : state) {
    auto text = init_message_for(largest_table(), now);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_InitReplyLargest)->Unit(benchmark::kMillisecond);

void BM_TableReplyLargest(benchmark::State& state) {
  for (auto _ : state) {
    auto text = table_message_for(largest_table());
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_TableReplyLargest)->Unit(benchmark::kMillisecond);

void BM_StateTextLargest(benchmark::State& state) {
  const ParamStore params;
  for (auto _ : state) {
    auto text = write_state_document(params.param_values(), &largest_table());
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_StateTextLargest)->Unit(benchmark::kMillisecond);

void BM_PickedReply32MiB(benchmark::State& state) {
  std::vector<PickedFile> files(2);
  for (std::size_t f = 0; f < files.size(); ++f) {
    files[f].name = "file " + std::to_string(f) + ".wav";
    files[f].bytes.resize(16u << 20);
    for (std::size_t i = 0; i < files[f].bytes.size(); ++i) files[f].bytes[i] = static_cast<std::uint8_t>(i * 131 + f);
  }
  const nlohmann::json id = 7;
  for (auto _ : state) {
    auto text = picked_message(id, files);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_PickedReply32MiB)->Unit(benchmark::kMillisecond);

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The memory of loading the largest state of 2-sample frames into a fresh
// instance: what the load adds to the process's peak (run this benchmark
// alone, so that the peak is the load's), the prepared table's bytes and
// the samples' own bytes, in MiB.
void BM_StateLoadLargestFrameSize2Memory(benchmark::State& state) {
  constexpr std::size_t kFrames = std::size_t{1} << 22;
  for (auto _ : state) {
    state.PauseTiming();
    std::string text;
    {
      const TableData table{"Big", 2, 1, 1, table_samples(kFrames, 2)};
      ParamStore params;
      text = write_state_document(params.param_values(), &table);
    }
    auto shared = new_shared_state();
    const long before = peak_rss_kib();
    state.ResumeTiming();
    auto status = decode_state(text, shared->params, shared->table);
    state.PauseTiming();
    if (!status.ok()) state.SkipWithError(status.error().c_str());
    constexpr double kMiB = 1024.0 * 1024.0;
    state.counters["peak_added_MiB"] = static_cast<double>(peak_rss_kib() - before) / 1024.0;
    state.counters["prepared_MiB"] = static_cast<double>(shared->table.current_table()->bytes()) / kMiB;
    state.counters["samples_MiB"] = static_cast<double>(kFrames * 2 * sizeof(float)) / kMiB;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StateLoadLargestFrameSize2Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
