#pragma once
// The platform services the editor host uses: web views and file dialogs.
#include <functional>
#include <memory>

#include "lumentide_plugin/dialogs.h"
#include "lumentide_plugin/webview.h"

namespace lumentide::plugin {

struct EditorPlatform {
  std::shared_ptr<WebViewFactory> web_views;
  std::shared_ptr<FileDialogs> dialogs;
  // Runs the platform's pending events without blocking. Set on platforms whose
  // web views need the host's main loop to call us (a host timer does it while
  // an editor exists); empty where the web view runs on the host's own loop.
  std::function<void()> pump_events;
};

// The platform used by editors created from now on. On platforms without an
// embedded browser of ours, web-view creation fails and dialogs show nothing.
std::shared_ptr<const EditorPlatform> editor_platform();

// Replaces the platform (tests and tools); null restores the built-in one.
void set_editor_platform(std::shared_ptr<const EditorPlatform> platform);

}  // namespace lumentide::plugin
