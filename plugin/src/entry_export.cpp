// The one symbol the library exports. Constant-initialised, so the record is
// complete as soon as the library is loaded.
#include "lumentide_plugin/entry.h"

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {
    lumentide::plugin::kClapVersion,
    lumentide::plugin::entry_init,
    lumentide::plugin::entry_deinit,
    lumentide::plugin::entry_get_factory,
};
