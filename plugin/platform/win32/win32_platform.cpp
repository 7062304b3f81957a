// The editor on Windows: the host's window is an HWND and the page keeps its
// storage under LOCALAPPDATA. Its WebView2 web views are not part of this
// code yet: until they are, creating one fails and set_parent answers false.
// (Compiled only in Windows builds.)
#include <cstdlib>

#include "lumentide_plugin/data_folder.h"
#include "lumentide_plugin/native_platform.h"

namespace lumentide::plugin {
namespace {

class UnavailableWebViews final : public WebViewFactory {
 public:
  WebViewCreation create(const WebContext&, WebViewSettings) override {
    return {nullptr, "this build has no WebView2 web view"};
  }
};

}  // namespace

NativeWindow native_window(const clap_window_t& window) {
  return NativeWindow{window.api != nullptr ? window.api : "", window.win32};
}

std::optional<std::string> web_view_data_dir() {
  const char* value = std::getenv("LOCALAPPDATA");
  return web_view_data_dir_for(value != nullptr ? std::optional<std::string_view>(value) : std::nullopt);
}

std::shared_ptr<const EditorPlatform> builtin_editor_platform() {
  static const auto platform =
      std::make_shared<const EditorPlatform>(EditorPlatform{std::make_shared<UnavailableWebViews>(), false});
  return platform;
}

}  // namespace lumentide::plugin
