#pragma once
// The "clap.gui" extension table.
#include "lumentide_plugin/clap_abi.h"

#include <clap/ext/gui.h>

namespace lumentide::plugin {

const clap_plugin_gui_t* gui_extension() noexcept;

}  // namespace lumentide::plugin
