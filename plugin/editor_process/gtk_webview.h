#pragma once
// The editor process's WebKitGTK view, placed inside the host's X11 window.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gtk_drop.h"
#include "lumentide_plugin/webview.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace lumentide::plugin::editor_process {

// What the GLib callbacks of one view share. Each connection holds it by shared
// pointer, and every callback copies the handler it calls before calling it, so
// nothing is freed while it runs.
struct ViewHooks {
  std::string scheme;
  // A request on the custom scheme; the callee keeps a reference and finishes it.
  std::function<void(WebKitURISchemeRequest*)> asset;
  std::shared_ptr<const PageMessageHandler> message;
  std::shared_ptr<const DropHandler> drop;
  WebKitWebView* view = nullptr;  // borrowed; null once closed
  bool closed = false;
  int refused_navigations = 0;  // to pages of other schemes (the tests' probe reads it)
  // The page could not be shown (its load failed, the web engine's page process ended).
  std::function<void(const std::string&)> failed;
  DropTracker drops;
};

struct ViewOptions {
  unsigned long parent = 0;  // the host's X11 window
  WebViewBounds bounds;
  std::optional<std::string> data_folder;
  std::string startup_script;
  std::string start_address;
};

// Chooses how pages are drawn, before GTK or WebKit start (once per process).
void prepare_web_engine();

class EditorView {
 public:
  // Places the view's window, still empty and hidden, in the host's window;
  // null with `why` filled in when the host's window is not there.
  static std::unique_ptr<EditorView> place(const ViewOptions& options, std::shared_ptr<ViewHooks> hooks,
                                           std::string& why);
  // Starts the web engine and the page's load, and shows the view.
  void load(const ViewOptions& options);
  ~EditorView();
  EditorView(const EditorView&) = delete;
  EditorView& operator=(const EditorView&) = delete;

  void set_bounds(const WebViewBounds& bounds);
  void set_visible(bool visible);
  void evaluate(std::string_view script);
  void set_zoom(double factor);
  // Runs a script and hands its value as text to `done` (false when it failed).
  void evaluate_for_result(const std::string& script, std::function<void(bool ok, std::string value)> done);

  // The top-level window that holds the host's window (for dialogs over it).
  unsigned long host_toplevel() const;
  unsigned long parent() const { return parent_; }
  const ViewHooks& hooks() const { return *hooks_; }

 private:
  EditorView(std::shared_ptr<ViewHooks> hooks, GtkWidget* window, unsigned long xid, unsigned long parent);

  std::shared_ptr<ViewHooks> hooks_;
  GtkWidget* window_;
  WebKitWebContext* context_ = nullptr;  // null until the page loads
  WebKitUserContentManager* content_ = nullptr;
  unsigned long xid_;
  unsigned long parent_;
};

// Finishes a custom-scheme request (and drops the reference the view's hook took).
void finish_asset_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                          const std::vector<std::string>& headers, std::string_view body);
// Fails it, for requests the plug-in will never answer.
void abandon_asset_request(WebKitURISchemeRequest* request);

// The address the view loads: the path of `address` under `scheme`://app.
std::string translate_start_address(std::string_view address, std::string_view scheme);

}  // namespace lumentide::plugin::editor_process
