// The editor on X11 desktops: the host's window is an X11 window id, and the
// web view runs in the editor's own process (from the program compiled into
// the library), woken through the host.
#include <cstdint>
#include <cstdlib>

#include "editor_launcher.h"
#include "lumentide_plugin/data_folder.h"
#include "lumentide_plugin/native_platform.h"
#include "process_web_view.h"

namespace lumentide::plugin {

NativeWindow native_window(const clap_window_t& window) {
  return NativeWindow{window.api != nullptr ? window.api : "",
                      reinterpret_cast<void*>(static_cast<std::uintptr_t>(window.x11))};
}

std::optional<std::string> web_view_data_dir() {
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string_view>(value) : std::nullopt;
  };
  return web_view_data_dir_xdg(env("XDG_DATA_HOME"), env("HOME"));
}

std::shared_ptr<const EditorPlatform> builtin_editor_platform() {
  static const auto platform = std::make_shared<const EditorPlatform>(EditorPlatform{
      std::make_shared<linux_platform::ProcessWebViews>(linux_platform::embedded_editor_program()), true});
  return platform;
}

}  // namespace lumentide::plugin
