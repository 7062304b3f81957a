#include "lumencore/cleanup.hpp"

#include <algorithm>
#include <cmath>

#include "frame_math.hpp"
#include "lumencore/table.hpp"

namespace lumencore {
namespace {

// Index of the rising crossing nearest the frame's start (cyclic distance,
// lower index on a tie), or 0 when the frame has none.
std::size_t nearest_rising_crossing(std::span<const float> frame) {
  const std::size_t n = frame.size();
  std::size_t best = 0;
  std::size_t bestDistance = n + 1;
  for (std::size_t i = 0; i < n; ++i) {
    const float previous = frame[(i + n - 1) % n];
    if (previous < 0.0f && frame[i] >= 0.0f) {
      const std::size_t distance = std::min(i, n - i);
      if (distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
  }
  return best;
}

void scale_to_peak(std::span<float> range, float peak) {
  const float m = detail::peak_abs(range);
  if (!(m > 1e-9f)) return;
  const float factor = peak / m;
  for (float& v : range) v *= factor;
}

// A copy of the samples with `change` applied to each run of `size` samples
// (the table check has made `size` divide the count).
template <class Change>
std::vector<float> each_frame(std::span<const float> samples, std::size_t size, Change change) {
  std::vector<float> out(samples.begin(), samples.end());
  for (std::size_t start = 0; start < out.size(); start += size) change(std::span<float>(out).subspan(start, size));
  return out;
}

}  // namespace

Result<std::vector<float>> alignZeroCrossings(std::span<const float> samples, std::size_t frameSize) {
  if (auto bad = check_table(samples.size(), frameSize)) return *bad;
  return each_frame(samples, frameSize, [](std::span<float> frame) {
    const std::size_t shift = nearest_rising_crossing(frame);
    if (shift != 0) std::rotate(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(shift), frame.end());
  });
}

Result<std::vector<float>> normalize(std::span<const float> samples, std::size_t frameSize, bool perFrame, float peak) {
  if (auto bad = check_table(samples.size(), frameSize)) return *bad;
  // The whole table is one range unless each frame is scaled on its own.
  const std::size_t range = perFrame ? frameSize : samples.size();
  return each_frame(samples, range, [peak](std::span<float> part) { scale_to_peak(part, peak); });
}

Result<std::vector<float>> removeDc(std::span<const float> samples, std::size_t frameSize) {
  if (auto bad = check_table(samples.size(), frameSize)) return *bad;
  return each_frame(samples, frameSize, [](std::span<float> frame) {
    const float mean = detail::frame_mean(frame);
    for (float& v : frame) v -= mean;
  });
}

}  // namespace lumencore
