#pragma once
// The windowing API of the editor on X11 desktops: the host's X11 windows.
#include <cstdint>

#include "lumentide_plugin/clap_abi.h"

#include <clap/ext/gui.h>

namespace lumentide::plugin {

inline constexpr const char* kGuiApiName = "x11";

// The gui extension's window record for a window of this API, as a host makes it.
inline clap_window_t clap_window_of(std::uintptr_t handle) {
  clap_window_t window{};
  window.api = kGuiApiName;
  window.x11 = static_cast<clap_xwnd>(handle);
  return window;
}

}  // namespace lumentide::plugin
