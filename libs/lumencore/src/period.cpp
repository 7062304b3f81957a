#include "lumencore/period.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace lumencore {
namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

// A non-negative float as an unsigned integer, saturating; negative and NaN give 0.
std::uint64_t saturate_to_u64(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 18446744073709551616.0f) return kMaxU64;
  return static_cast<std::uint64_t>(value);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kMaxU64 - b ? kMaxU64 : a + b; }

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) { return (b != 0 && a > kMaxU64 / b) ? kMaxU64 : a * b; }

// out[t] += (x[k] - y[t + k])^2 for k = 0..3 in that order, for t < lags. The
// lag loop vectorises; each out[t] still adds its terms in sample order.
void accumulate4(float* __restrict out, const float* __restrict y, const float* __restrict x, std::size_t lags) {
  const float x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  std::size_t t = 0;
#ifdef __wasm_simd128__
  // The WebAssembly build spells the vector loop out: four lags per vector.
  const v128_t v0 = wasm_f32x4_splat(x0), v1 = wasm_f32x4_splat(x1);
  const v128_t v2 = wasm_f32x4_splat(x2), v3 = wasm_f32x4_splat(x3);
  for (; t + 4 <= lags; t += 4) {
    const v128_t e0 = wasm_f32x4_sub(v0, wasm_v128_load(y + t));
    const v128_t e1 = wasm_f32x4_sub(v1, wasm_v128_load(y + t + 1));
    const v128_t e2 = wasm_f32x4_sub(v2, wasm_v128_load(y + t + 2));
    const v128_t e3 = wasm_f32x4_sub(v3, wasm_v128_load(y + t + 3));
    v128_t acc = wasm_v128_load(out + t);
    acc = wasm_f32x4_add(acc, wasm_f32x4_mul(e0, e0));
    acc = wasm_f32x4_add(acc, wasm_f32x4_mul(e1, e1));
    acc = wasm_f32x4_add(acc, wasm_f32x4_mul(e2, e2));
    acc = wasm_f32x4_add(acc, wasm_f32x4_mul(e3, e3));
    wasm_v128_store(out + t, acc);
  }
#endif
  for (; t < lags; ++t) {
    const float e0 = x0 - y[t];
    const float e1 = x1 - y[t + 1];
    const float e2 = x2 - y[t + 2];
    const float e3 = x3 - y[t + 3];
    float acc = out[t];
    acc += e0 * e0;
    acc += e1 * e1;
    acc += e2 * e2;
    acc += e3 * e3;
    out[t] = acc;
  }
}

void accumulate1(float* __restrict out, const float* __restrict y, float x0, std::size_t lags) {
  for (std::size_t t = 0; t < lags; ++t) {
    const float e = x0 - y[t];
    out[t] += e * e;
  }
}

// d[tau] = sum over j < window of (x[j] - x[j + tau])^2 for tau = 1..maxLag,
// each sum added in j order from negative zero; d[0] = 0. The lag loop is the
// inner one so that it vectorises; four samples share one pass over d.
std::vector<float> difference_function(const float* x, std::size_t window, std::size_t maxLag) {
  std::vector<float> d(maxLag + 1, -0.0f);
  float* out = d.data() + 1;  // out[t] is d[t + 1]
  std::size_t j = 0;
  for (; j + 4 <= window; j += 4) accumulate4(out, x + j + 1, x + j, maxLag);
  for (; j < window; ++j) accumulate1(out, x + j + 1, x[j], maxLag);
  d[0] = 0.0f;
  return d;
}

}  // namespace

std::optional<float> detectPeriod(std::span<const float> audio, std::uint32_t sampleRate, float minHz, float maxHz) {
  const auto rate = static_cast<float>(sampleRate);
  const std::uint64_t maxLag = saturate_to_u64(std::ceil(rate / minHz));
  const std::uint64_t window = std::max<std::uint64_t>(2048, saturating_mul(3, maxLag));
  const std::uint64_t span = saturating_add(window, maxLag);
  if (audio.size() < saturating_add(span, 2)) return std::nullopt;
  const std::uint64_t minLag = std::max<std::uint64_t>(2, saturate_to_u64(std::floor(rate / maxHz)));
  if (minLag > maxLag) return std::nullopt;

  // The length check bounds every size below by the audio's length.
  const auto lags = static_cast<std::size_t>(maxLag);
  const auto start = static_cast<std::size_t>((audio.size() - span) / 2);
  const std::vector<float> d = difference_function(audio.data() + start, static_cast<std::size_t>(window), lags);

  std::vector<float> c(lags + 1);
  c[0] = 1.0f;
  float running = 0.0f;
  for (std::size_t tau = 1; tau <= lags; ++tau) {
    running += d[tau];
    c[tau] = running > 0.0f ? d[tau] * static_cast<float>(tau) / running : 1.0f;
  }

  const auto first = static_cast<std::size_t>(minLag);
  std::size_t tau = first;
  while (tau <= lags && !(c[tau] < 0.15f)) ++tau;
  if (tau > lags) {
    std::size_t best = first;
    for (std::size_t k = first + 1; k <= lags; ++k) {
      if (c[k] < c[best]) best = k;
    }
    if (!(c[best] < 0.4f)) return std::nullopt;
    tau = best;
  }
  while (tau < lags && c[tau + 1] < c[tau]) ++tau;
  if (tau == lags) return static_cast<float>(lags);

  const float a = c[tau - 1];
  const float b = c[tau];
  const float next = c[tau + 1];
  const float den = next + (a - 2.0f * b);
  if (std::fabs(den) > 1e-12f) return static_cast<float>(tau) + (a - next) * 0.5f / den;
  return static_cast<float>(tau);
}

}  // namespace lumencore
