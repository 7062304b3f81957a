// The built-in editor platform and its replacement by tests and tools.
#include "lumentide_plugin/editor_platform.h"

#if defined(LUMENTIDE_GTK_EDITOR)
#include "gtk_platform.h"
#endif

namespace lumentide::plugin {
namespace {

// Where no embedded browser of ours exists, creation fails.
class UnavailableWebViews final : public WebViewFactory {
 public:
  std::unique_ptr<WebView> create(const WebContext&, WebViewSettings) override { return nullptr; }
};

class NoDialogs final : public FileDialogs {
 public:
  std::vector<std::filesystem::path> open_files(const OpenFileRequest&) override { return {}; }
};

std::shared_ptr<const EditorPlatform> builtin_platform() {
#if defined(LUMENTIDE_GTK_EDITOR)
  return gtk::platform();
#else
  static const auto platform = std::make_shared<const EditorPlatform>(
      EditorPlatform{std::make_shared<UnavailableWebViews>(), std::make_shared<NoDialogs>(), {}});
  return platform;
#endif
}

// Main thread only, like every gui call.
std::shared_ptr<const EditorPlatform>& current_platform() {
  static std::shared_ptr<const EditorPlatform> platform;
  return platform;
}

}  // namespace

std::shared_ptr<const EditorPlatform> editor_platform() {
  const auto& platform = current_platform();
  return platform ? platform : builtin_platform();
}

void set_editor_platform(std::shared_ptr<const EditorPlatform> platform) {
  current_platform() = std::move(platform);
}

}  // namespace lumentide::plugin
