#pragma once
// The editor platform on Linux desktops: WebKitGTK web views embedded into the
// host's X11 window, and GTK's file chooser. Main thread only.
#include <memory>

#include "lumentide_plugin/editor_platform.h"

namespace lumentide::plugin::gtk {

// Initialises GTK on the default display once per process; false when there is
// no display (or GTK refused it). Later calls answer the first call's result.
bool available();

// Runs the GLib events that are ready, without blocking, for a bounded number
// of iterations. The plug-in calls it from the host's timer while an editor exists.
void pump_events();

// Web views and dialogs backed by WebKitGTK and GTK.
std::shared_ptr<const EditorPlatform> platform();

}  // namespace lumentide::plugin::gtk
