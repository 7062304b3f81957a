#pragma once
// The windowing API of the editor on Windows: the host's HWNDs.
#include <cstdint>

#include "lumentide_plugin/clap_abi.h"

#include <clap/ext/gui.h>

namespace lumentide::plugin {

inline constexpr const char* kGuiApiName = "win32";

// The gui extension's window record for a window of this API, as a host makes it.
inline clap_window_t clap_window_of(std::uintptr_t handle) {
  clap_window_t window{};
  window.api = kGuiApiName;
  window.win32 = reinterpret_cast<clap_hwnd>(handle);
  return window;
}

}  // namespace lumentide::plugin
