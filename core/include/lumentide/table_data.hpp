// A wavetable as stored, saved and exchanged with the editor.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lumentide {

// Frames of `frame_size` samples back to back in `data`. Columns are
// frames / (rows x layers); frame index = (layer x rows + row) x columns + column.
// `rows` and `layers` are kept as given (0 is stored as 0; the prepared table
// counts it as 1).
struct TableData {
  std::string name;
  std::size_t frame_size = 0;
  std::size_t rows = 1;
  std::size_t layers = 1;
  std::vector<float> data;

  friend bool operator==(const TableData&, const TableData&) = default;
};

// a x b, or none when the product does not fit a std::size_t.
inline std::optional<std::size_t> checked_mul(std::size_t a, std::size_t b) noexcept {
  std::size_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

}  // namespace lumentide
