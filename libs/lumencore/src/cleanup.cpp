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

}  // namespace

Result<std::vector<float>> alignZeroCrossings(std::span<const float> samples, std::size_t frameSize) {
  if (auto bad = check_table(samples.size(), frameSize)) return *bad;
  std::vector<float> out(samples.begin(), samples.end());
  for (std::size_t start = 0; start < out.size(); start += frameSize) {
    const auto frame = std::span<float>(out).subspan(start, frameSize);
    const std::size_t shift = nearest_rising_crossing(frame);
    if (shift != 0) std::rotate(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(shift), frame.end());
  }
  return out;
}

Result<std::vector<float>> normalize(std::span<const float> samples, std::size_t frameSize, bool perFrame,
                                     float peak) {
  if (auto bad = check_table(samples.size(), frameSize)) return *bad;
  std::vector<float> out(samples.begin(), samples.end());
  if (!perFrame) {
    scale_to_peak(out, peak);
    return out;
  }
  for (std::size_t start = 0; start < out.size(); start += frameSize) {
    scale_to_peak(std::span<float>(out).subspan(start, frameSize), peak);
  }
  return out;
}

Result<std::vector<float>> removeDc(std::span<const float> samples, std::size_t frameSize) {
  if (auto bad = check_table(samples.size(), frameSize)) return *bad;
  std::vector<float> out(samples.begin(), samples.end());
  for (std::size_t start = 0; start < out.size(); start += frameSize) {
    const auto frame = std::span<float>(out).subspan(start, frameSize);
    const float mean = detail::frame_mean(frame);
    for (float& v : frame) v -= mean;
  }
  return out;
}

}  // namespace lumencore
