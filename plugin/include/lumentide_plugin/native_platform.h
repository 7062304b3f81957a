#pragma once
// What each platform folder supplies behind one interface: plugin/platform/linux
// on Linux (X11 desktops), plugin/platform/win32 on Windows. Each
// folder also has its gui_api.h with the windowing API's name, and defines
// web_view_data_dir() (data_folder.h).
#include <memory>

#include "lumentide_plugin/clap_abi.h"
#include "lumentide_plugin/editor_platform.h"
#include "lumentide_plugin/webview.h"

#include <clap/ext/gui.h>

namespace lumentide::plugin {

// The host's window as our web-view layer takes it: an HWND, or an X11 window id.
NativeWindow native_window(const clap_window_t& window);

// The editor platform of this build: its web views and dialogs.
std::shared_ptr<const EditorPlatform> builtin_editor_platform();

}  // namespace lumentide::plugin
