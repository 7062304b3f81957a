#pragma once
// Frame-checked table: samples plus a frame size that is positive and divides
// the sample count. Every table operation checks its input this way first.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "lumencore/error.hpp"
#include "lumencore/result.hpp"

namespace lumencore {

/// A wavetable: frames of `frameSize()` samples back to back. Invariant:
/// frameSize() > 0 and samples().size() is a whole multiple of it (the frame
/// count may be 0). Built only through `table_from_samples`; owns its samples.
class Table {
 public:
  const std::vector<float>& samples() const noexcept { return samples_; }
  std::size_t frameSize() const noexcept { return frameSize_; }
  std::size_t frame_count() const noexcept { return samples_.size() / frameSize_; }
  bool empty() const noexcept { return samples_.empty(); }

  /// Frame `index` (index < frame_count()); an index past the end gives an empty span.
  std::span<const float> frame(std::size_t index) const noexcept;

  /// Moves the samples out; the table is left empty (frame size unchanged).
  std::vector<float> take_samples() noexcept { return std::exchange(samples_, {}); }

 private:
  friend Result<Table> table_from_samples(std::vector<float> samples, std::size_t frameSize);
  Table(std::vector<float> samples, std::size_t frameSize) : samples_(std::move(samples)), frameSize_(frameSize) {}

  std::vector<float> samples_;
  std::size_t frameSize_ = 1;
};

/// Checks samples and frame size and makes them a table (samples unchanged).
/// Errors (InvalidArgument): "frame size must be > 0";
/// "{count} samples is not a whole number of {frameSize}-sample frames".
Result<Table> table_from_samples(std::vector<float> samples, std::size_t frameSize);

/// The same check without taking the samples: the error `table_from_samples`
/// would give for this sample count and frame size, or nothing when they fit.
std::optional<Error> check_table(std::size_t sampleCount, std::size_t frameSize);

}  // namespace lumencore
