#pragma once
// The host timer that runs the editor platform's events while an editor
// exists, and the plug-in's timer-support extension that receives it.
#include "lumentide_plugin/clap_abi.h"

#include <clap/ext/timer-support.h>

namespace lumentide::plugin {

class PluginMainThread;

// Registers the timer when the editor's platform needs its events pumped and no
// timer runs yet. False when the platform needs one and the host can't give it.
bool start_editor_timer(PluginMainThread& main) noexcept;

// Unregisters the timer, if one runs.
void stop_editor_timer(PluginMainThread& main) noexcept;

const clap_plugin_timer_support_t* timer_support_extension() noexcept;

}  // namespace lumentide::plugin
