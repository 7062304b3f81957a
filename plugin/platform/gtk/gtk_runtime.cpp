// GTK's one-time start-up and the non-blocking event pump.
#include <gtk/gtk.h>

#include <cstdlib>

#include "gtk_platform.h"

namespace lumentide::plugin::gtk {

bool available() {
  // Main thread only; GTK can be initialised once per process.
  static const bool ok = [] {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return false;
    if (gtk_init_check(nullptr, nullptr) == FALSE) return false;
    return gdk_display_get_default() != nullptr;
  }();
  return ok;
}

void pump_events() {
  if (!available()) return;
  // A bounded number of ready events: a busy page must never keep the host's
  // main thread here.
  for (int i = 0; i < 256; ++i) {
    if (g_main_context_iteration(nullptr, FALSE) == FALSE) break;
  }
}

}  // namespace lumentide::plugin::gtk
