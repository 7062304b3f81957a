#pragma once
// What the host window shows: one pixel's colour, or all of them as a PNG
// file for looking at (the tests save some when LUMENTIDE_X11_SCREENSHOTS
// names a folder).
#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace x11test {

using Rgb = std::array<std::uint8_t, 3>;

// The colour at (x, y) in `window`, with what its children show there.
std::optional<Rgb> window_pixel(Display* display, Window window, int x, int y);

// Writes `window` (with what its children show) to `path`; false when it couldn't.
bool save_window_png(Display* display, Window window, const std::filesystem::path& path);

// The folder named by LUMENTIDE_X11_SCREENSHOTS (created), or empty when none is.
std::filesystem::path screenshot_folder();

}  // namespace x11test
