#pragma once
// How the host wakes the editor when its web view runs outside the host's
// event loop: the plug-in asks the host to watch the view's descriptor (the
// CLAP posix-fd-support extension) or, without that, for a timer (the
// timer-support extension), and does the view's work there, on the host's
// main thread. The plug-in starts no thread and no timer of its own.
#include "lumentide_plugin/clap_abi.h"

#include <clap/ext/timer-support.h>

#include <cstdint>
#include <optional>

namespace lumentide::plugin {

class PluginMainThread;

// What the host watches for the editor now. Main thread only.
struct EditorWakeups {
  std::optional<clap_id> timer;
  int fd = -1;  // registered with the host's posix-fd-support
  clap_posix_fd_flags_t fd_flags = 0;
};

// The period of the timer used when the host can't watch descriptors.
inline constexpr std::uint32_t kEditorTimerPeriodMs = 16;

// Whether the host offers either way to wake the editor.
bool host_can_wake_editor(const PluginMainThread& main) noexcept;

// Makes the host watch what the editor's web view wants now (its descriptor,
// or a timer when the host can't watch descriptors), and nothing else.
void sync_editor_wakeups(PluginMainThread& main) noexcept;

// The host stops watching anything for the editor.
void stop_editor_wakeups(PluginMainThread& main) noexcept;

// Does the editor's web view's work now (after set_parent, and on each wake-up).
void service_editor(PluginMainThread& main);

const clap_plugin_timer_support_t* timer_support_extension() noexcept;
const clap_plugin_posix_fd_support_t* posix_fd_support_extension() noexcept;

}  // namespace lumentide::plugin
