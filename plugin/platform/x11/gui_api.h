#pragma once
// The windowing API of the editor on X11 desktops: the host's X11 windows.
namespace lumentide::plugin {
inline constexpr const char* kGuiApiName = "x11";
}  // namespace lumentide::plugin
