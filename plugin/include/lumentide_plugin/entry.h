// The library's front door: the entry functions behind clap_entry, the plug-in
// descriptor and the two factories.
#pragma once

#include "lumentide_plugin/clap_abi.h"

namespace lumentide::plugin {

// The version clap_entry and the descriptor report.
inline constexpr clap_version_t kClapVersion = {1, 1, 9};

inline constexpr const char* kPluginId = "app.lumentide.plugin";

// The one descriptor. Static data: every pointer a host takes from it stays
// valid for as long as the library is loaded, also after the last deinit.
const clap_plugin_descriptor_t& plugin_descriptor() noexcept;

// Entry functions (clap_plugin_entry). Each takes the process-wide entry lock
// for its whole run.
bool entry_init(const char* plugin_path) noexcept;
void entry_deinit() noexcept;
const void* entry_get_factory(const char* factory_id) noexcept;

}  // namespace lumentide::plugin
