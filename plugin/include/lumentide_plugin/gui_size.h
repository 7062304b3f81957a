#pragma once
// The editor's size arithmetic: physical pixels, host scale, minimum size.
#include <cstdint>
#include <string_view>

#include "gui_api.h"

namespace lumentide::plugin {

inline constexpr std::uint32_t kEditorDefaultWidth = 1180;
inline constexpr std::uint32_t kEditorDefaultHeight = 760;
inline constexpr double kEditorMinWidth = 760.0;  // logical pixels, times the scale
inline constexpr double kEditorMinHeight = 520.0;
// The one windowing API, kGuiApiName: the host's native windows on each
// platform (from the platform folder's gui_api.h).
inline constexpr std::string_view kGuiApi = kGuiApiName;

struct EditorSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const EditorSize&, const EditorSize&) = default;
};

// Rounds to the nearest whole number (halves away from zero) and clamps to
// 0..4294967295; NaN gives 0.
std::uint32_t to_pixels(double value) noexcept;

// A usable host scale: finite and above 0.
bool valid_scale(double scale) noexcept;

// The size after the scale changes from `old_scale` to `new_scale`.
EditorSize rescale_size(EditorSize size, double old_scale, double new_scale) noexcept;

// The host's proposal bounded from below by the minimum times the scale.
EditorSize adjust_size(EditorSize proposed, double scale) noexcept;

// Only the platform's windowing API (kGuiApi), embedded.
bool is_gui_api_supported(const char* api, bool is_floating) noexcept;

}  // namespace lumentide::plugin
