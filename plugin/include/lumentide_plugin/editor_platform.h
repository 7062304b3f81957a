#pragma once
// The platform services the editor host uses: web views and file dialogs.
#include <memory>

#include "lumentide_plugin/dialogs.h"
#include "lumentide_plugin/webview.h"

namespace lumentide::plugin {

struct EditorPlatform {
  std::shared_ptr<WebViewFactory> web_views;
  std::shared_ptr<FileDialogs> dialogs;
};

// The platform used by editors created from now on. On platforms without an
// embedded browser of ours, web-view creation fails and dialogs show nothing.
std::shared_ptr<const EditorPlatform> editor_platform();

// Replaces the platform (tests and tools); null restores the built-in one.
void set_editor_platform(std::shared_ptr<const EditorPlatform> platform);

}  // namespace lumentide::plugin
