#pragma once
// Small prepared tables for the engine tests.

#include <cmath>
#include <vector>

#include "lumensynth/mip_table.hpp"

namespace lumensynth::fixtures {

// One sine cycle of n samples, scaled.
inline std::vector<float> sine_frame(std::size_t n, float scale = 1.0f) {
  std::vector<float> f(n);
  for (std::size_t i = 0; i < n; ++i) {
    f[i] = scale * static_cast<float>(std::sin(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n)));
  }
  return f;
}

// A constant frame: every read returns `value` exactly.
inline std::vector<float> flat_frame(std::size_t n, float value) { return std::vector<float>(n, value); }

// count frames of n samples; frame i is a sine scaled by 1/(i+1).
inline MipTablePtr sine_table(std::size_t count = 1, std::size_t n = 256, std::size_t rows = 1,
                              std::size_t layers = 1) {
  std::vector<std::vector<float>> frames;
  for (std::size_t i = 0; i < count; ++i) frames.push_back(sine_frame(n, 1.0f / static_cast<float>(i + 1)));
  return build_mip_table(frames, rows, layers);
}

// count flat frames; frame i holds the value i + 1 (so a read tells which frames were mixed).
inline MipTablePtr numbered_table(std::size_t count, std::size_t n = 16, std::size_t rows = 1, std::size_t layers = 1) {
  std::vector<std::vector<float>> frames;
  for (std::size_t i = 0; i < count; ++i) frames.push_back(flat_frame(n, static_cast<float>(i + 1)));
  return build_mip_table(frames, rows, layers);
}

}  // namespace lumensynth::fixtures

namespace lumensynth::fixtures {

// One flat frame of `value`.
inline MipTablePtr build_flat(std::size_t n, float value) { return build_mip_table({flat_frame(n, value)}, 1, 1); }

}  // namespace lumensynth::fixtures
