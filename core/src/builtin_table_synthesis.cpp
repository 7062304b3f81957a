// The built-in wavetable's synthesis: additive frames in single precision.
// The library does not run it; the build runs it once (through the generator
// under tools/builtin_table) and compiles the samples in, and the tests compare
// those samples with a fresh run.
#include "lumentide/builtin_table.hpp"

#include <array>
#include <cmath>
#include <cstdint>

namespace lumentide {
namespace {

constexpr std::size_t N = BUILTIN_FRAME_SIZE;
constexpr std::uint32_t LAST_HARMONIC = 1023;
constexpr float TWO_PI = 6.2831855f;
constexpr float PI = 3.1415927f;
constexpr float HALF_PI = 1.5707964f;
constexpr float INV_N = 1.0f / 2048.0f;  // exact

enum class Wave { Sine, Triangle, Saw, Square, Pulse };

struct Harmonic {
  float amplitude;
  float phase;
};

Harmonic harmonic(Wave wave, std::uint32_t k) {
  const bool odd = (k & 1u) != 0;
  switch (wave) {
    case Wave::Sine: return {k == 1 ? 1.0f : 0.0f, 0.0f};
    case Wave::Triangle:
      if (!odd) return {0.0f, 0.0f};
      return {1.0f / static_cast<float>(k * k), ((k - 1) & 2u) != 0 ? PI : 0.0f};
    case Wave::Saw: return {1.0f / static_cast<float>(k), 0.0f};
    case Wave::Square: return {odd ? 1.0f / static_cast<float>(k) : 0.0f, 0.0f};
    case Wave::Pulse: return {std::sin((static_cast<float>(k) * PI) * 0.25f) / static_cast<float>(k), HALF_PI};
  }
  return {0.0f, 0.0f};
}

void build_frame(Wave wave, float* out) {
  for (std::size_t i = 0; i < N; ++i) out[i] = 0.0f;
  for (std::uint32_t k = 1; k <= LAST_HARMONIC; ++k) {
    const Harmonic h = harmonic(wave, k);
    if (h.amplitude == 0.0f) continue;
    const float w = static_cast<float>(k) * TWO_PI;
    for (std::size_t i = 0; i < N; ++i) {
      const float angle = (static_cast<float>(i) * w) * INV_N + h.phase;
      out[i] += h.amplitude * std::sin(angle);
    }
  }
  float peak = 0.0f;
  for (std::size_t i = 0; i < N; ++i) {
    const float m = std::fabs(out[i]);
    if (m > peak) peak = m;  // NaN never wins this comparison
  }
  if (peak < 1e-9f) peak = 1e-9f;
  for (std::size_t i = 0; i < N; ++i) out[i] /= peak;
}

}  // namespace

TableData synthesize_builtin_table() {
  TableData t;
  t.name = BUILTIN_TABLE_NAME;
  t.frame_size = N;
  t.rows = 1;
  t.layers = 1;
  t.data.resize(N * BUILTIN_FRAME_COUNT);
  constexpr std::array<Wave, BUILTIN_FRAME_COUNT> WAVES{Wave::Sine, Wave::Triangle, Wave::Saw, Wave::Square,
                                                        Wave::Pulse};
  for (std::size_t c = 0; c < BUILTIN_FRAME_COUNT; ++c) build_frame(WAVES[c], t.data.data() + c * N);
  return t;
}

}  // namespace lumentide
