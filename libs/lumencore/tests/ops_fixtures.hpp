#pragma once
// Frame fixtures for the table-operation tests.

#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

namespace lumencore::testing {

/// mean + sum over (harmonic, amplitude, phase) of amplitude x cos(2 pi h t / n + phase).
inline std::vector<float> partials(std::size_t n, float mean,
                                   std::initializer_list<std::tuple<int, float, float>> parts) {
  std::vector<float> out(n, mean);
  for (std::size_t t = 0; t < n; ++t) {
    for (const auto& [h, a, p] : parts) {
      const double angle = 2.0 * std::numbers::pi * h * static_cast<double>(t) / static_cast<double>(n) + p;
      out[t] += a * static_cast<float>(std::cos(angle));
    }
  }
  return out;
}

/// `length` samples of a sine of `hz` at `rate`, starting at phase `phase`.
inline std::vector<float> sine(std::size_t length, double hz, double rate, double phase = 0.0, float amp = 1.0f) {
  std::vector<float> out(length);
  for (std::size_t i = 0; i < length; ++i) {
    out[i] = amp * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase));
  }
  return out;
}

/// Bitwise equality (NaN-safe, tells +0 from -0).
inline bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

inline std::vector<float> concat(std::initializer_list<std::vector<float>> parts) {
  std::vector<float> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace lumencore::testing
