// The plug-in core's editor protocol and saved state.
#include <benchmark/benchmark.h>

#include <cmath>

#include "lumentide/protocol.hpp"
#include "lumentide/shared_state.hpp"
#include "lumentide/base64.hpp"
#include "lumentide/state.hpp"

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

// A "table" message of the same size, decoding included.
void BM_TableMessage256x2048(benchmark::State& state) {
  auto shared = new_shared_state();
  EditorSync sync;
  std::vector<float> data(256 * 2048);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::sin(static_cast<float>(i) * 0.0031f);
  std::string text = R"({"type":"table","frameSize":2048,"rows":16,"layers":1,"data":")";
  append_samples_base64(text, data);
  text += "\"}";
  std::string other = text;
  other[other.size() - 10] = other[other.size() - 10] == 'A' ? 'B' : 'A';
  bool flip = false;
  for (auto _ : state) {
    auto actions = handle_message(sync, *shared, flip ? other : text);
    flip = !flip;
    benchmark::DoNotOptimize(actions);
  }
}
BENCHMARK(BM_TableMessage256x2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
