/*
 * Checks that a sample count splits into whole frames of a nonzero size, and builds a Table only
 * after that check passes. Table::frame views one frame, or gives an empty span for an index past
 * the last frame.
 */
#include "lumencore/table.hpp"

#include <string>

namespace lumencore {

std::span<const float> Table::frame(std::size_t index) const noexcept {
  if (index >= frame_count()) return {};
  return std::span<const float>(samples_).subspan(index * frameSize_, frameSize_);
}

std::optional<Error> check_table(std::size_t sampleCount, std::size_t frameSize) {
  if (frameSize == 0) return Error::invalid_argument("frame size must be > 0");
  // For example, 1000 samples in 256-sample frames fails.
  if (sampleCount % frameSize != 0) {
    return Error::invalid_argument(std::to_string(sampleCount) + " samples is not a whole number of " +
                                   std::to_string(frameSize) + "-sample frames");
  }
  return std::nullopt;
}

Result<Table> table_from_samples(std::vector<float> samples, std::size_t frameSize) {
  if (auto error = check_table(samples.size(), frameSize)) return std::move(*error);
  return Table(std::move(samples), frameSize);
}

}  // namespace lumencore
