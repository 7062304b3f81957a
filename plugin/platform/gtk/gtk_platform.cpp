// The Linux editor platform: WebKitGTK views and GTK dialogs.
#include "gtk_platform.h"

#include "gtk_dialogs.h"
#include "gtk_webview.h"

namespace lumentide::plugin::gtk {
namespace {

class GtkWebViews final : public WebViewFactory {
 public:
  // Forwards to create_web_view, which gives null when there is no display or the parent window
  // does not exist.
  std::unique_ptr<WebView> create(const WebContext& context, WebViewSettings settings) override {
    return create_web_view(context, std::move(settings));
  }
};

}  // namespace

std::shared_ptr<const EditorPlatform> platform() {
  // Built once on the first call; every later caller shares the same platform and its GTK event
  // pump.
  static const auto shared = std::make_shared<const EditorPlatform>(
      EditorPlatform{std::make_shared<GtkWebViews>(), std::make_shared<GtkFileDialogs>(), pump_events});
  return shared;
}

}  // namespace lumentide::plugin::gtk
