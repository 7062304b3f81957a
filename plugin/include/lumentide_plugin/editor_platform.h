#pragma once
// The platform services the editor host uses: its web views (which also show
// the file dialogs).
#include <memory>

#include "lumentide_plugin/webview.h"

namespace lumentide::plugin {

struct EditorPlatform {
  std::shared_ptr<WebViewFactory> web_views;
  // The web views run outside the host's event loop: an editor needs the host
  // to watch their descriptor (posix-fd-support) or to give it a timer.
  bool needs_host_wakeups = false;
};

// The platform used by editors created from now on. On platforms without an
// embedded browser of ours, web-view creation fails.
std::shared_ptr<const EditorPlatform> editor_platform();

// Replaces the platform (tests and tools); null restores the built-in one.
void set_editor_platform(std::shared_ptr<const EditorPlatform> platform);

}  // namespace lumentide::plugin
