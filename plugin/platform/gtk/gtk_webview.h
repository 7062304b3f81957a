#pragma once
// WebKitGTK web views: the pieces shared by the view, its drop handling and tests.
#include <memory>
#include <string>
#include <string_view>

#include "gtk_drop.h"
#include "lumentide_plugin/webview.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace lumentide::plugin::gtk {

// What the GLib callbacks of one view share. Each connection holds it by shared
// pointer, and every callback copies the handler it calls before calling it, so
// nothing is freed while it runs. Main thread only.
struct ViewHooks {
  std::string scheme;
  std::shared_ptr<const ProtocolHandler> protocol;
  std::shared_ptr<const PageMessageHandler> message;
  std::shared_ptr<const DropHandler> drop;
  WebKitWebView* view = nullptr;  // borrowed; null once closed
  bool closed = false;
  DropTracker drops;
};

class GtkWebView final : public WebView {
 public:
  GtkWebView(std::shared_ptr<ViewHooks> hooks, GtkWidget* window, WebKitWebContext* context,
             WebKitUserContentManager* content, unsigned long xid);
  ~GtkWebView() override;
  GtkWebView(const GtkWebView&) = delete;
  GtkWebView& operator=(const GtkWebView&) = delete;

  bool set_bounds(const WebViewBounds& bounds) override;
  bool set_visible(bool visible) override;
  bool evaluate_script(std::string_view script) override;
  bool set_zoom(double factor) override;

  // For tests: the hooks the view's callbacks use, and its X11 window.
  const std::shared_ptr<ViewHooks>& hooks() const { return hooks_; }
  unsigned long xid() const { return xid_; }

 private:
  std::shared_ptr<ViewHooks> hooks_;
  GtkWidget* window_;
  WebKitWebContext* context_;
  WebKitUserContentManager* content_;
  unsigned long xid_;
};

// Null when there is no display or the parent window does not exist.
std::unique_ptr<WebView> create_web_view(const WebContext& context, WebViewSettings settings);

// The address the view loads: the path of `address` under `scheme`://app.
std::string translate_start_address(std::string_view address, std::string_view scheme);

}  // namespace lumentide::plugin::gtk
