#pragma once
// The windowing API of the editor on Windows: the host's HWNDs.
namespace lumentide::plugin {
inline constexpr const char* kGuiApiName = "win32";
}  // namespace lumentide::plugin
