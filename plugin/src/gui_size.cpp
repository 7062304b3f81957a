// The editor's size arithmetic.
#include "lumentide_plugin/gui_size.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace lumentide::plugin {

// Rounds to the nearest whole pixel, with halves rounding away from zero, and clamps into the
// uint32 range. NaN and anything that rounds to 0 or below give 0, so -3.7 and 0.4 both give 0.
// 199.5 gives 200, and values at or above the maximum give the maximum.
std::uint32_t to_pixels(double value) noexcept {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= 0.0) return 0;
  constexpr double kMax = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
  if (rounded >= kMax) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(rounded);
}

bool valid_scale(double scale) noexcept { return std::isfinite(scale) && scale > 0.0; }

EditorSize rescale_size(EditorSize size, double old_scale, double new_scale) noexcept {
  // The size moves by the ratio of the scales; for example, 800 wide at scale 1 moved to scale 2
  // gives 1600.
  const double ratio = new_scale / old_scale;
  return {to_pixels(static_cast<double>(size.width) * ratio), to_pixels(static_cast<double>(size.height) * ratio)};
}

// The minimum grows with the scale. A proposed dimension below it is raised to it, and larger ones
// are kept as given.
EditorSize adjust_size(EditorSize proposed, double scale) noexcept {
  const std::uint32_t min_width = to_pixels(kEditorMinWidth * scale);
  const std::uint32_t min_height = to_pixels(kEditorMinHeight * scale);
  return {std::max(proposed.width, min_width), std::max(proposed.height, min_height)};
}

bool is_gui_api_supported(const char* api, bool is_floating) noexcept {
  // Floating windows are never accepted, only the one embedded API.
  return api != nullptr && !is_floating && std::strcmp(api, kGuiApiName) == 0;
}

}  // namespace lumentide::plugin
