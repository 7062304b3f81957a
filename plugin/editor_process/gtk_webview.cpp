// The editor process's WebKitGTK view inside the host's X11 window.
//
// The view lives in a GTK pop-up window that is realized and then reparented
// into the host's window. The page is served over our custom scheme (each
// request goes to the plug-in, which answers it), a document-start script
// marks it as running in the plug-in and gives it `window.ipc.postMessage`,
// which forwards to a script message handler.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "gtk_drop.h"
#include "gtk_webview.h"

namespace lumentide::plugin::editor_process {
namespace {

// The name under window.webkit.messageHandlers; the shim's `handlers.lumentide` and the
// "script-message-received::lumentide" detail must match it.
constexpr const char* kMessageHandlerName = "lumentide";

// Pages are drawn in memory rather than by the GPU (set once, before the
// web engine starts).
bool draw_in_memory = false;

// Whether a GPU render node can be opened here.
bool has_render_node() {
  // No /dev/dri directory means no GPU.
  GDir* devices = g_dir_open("/dev/dri", 0, nullptr);
  if (devices == nullptr) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(devices)) {
    // Only render nodes (renderD*) count, and the first one that opens read-write ends the search.
    if (std::strncmp(name, "renderD", 7) != 0) continue;
    const std::string path = std::string("/dev/dri/") + name;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      found = true;
      break;
    }
  }
  g_dir_close(devices);
  return found;
}

// Gives the page `window.ipc.postMessage` (frozen, not writable) before its own
// scripts run; texts go to our script message handler.
constexpr const char* kIpcShim =
    "(function () {\n"
    "  var handlers = window.webkit && window.webkit.messageHandlers;\n"
    "  var handler = handlers && handlers.lumentide;\n"
    "  if (!handler) return;\n"
    "  var ipc = Object.freeze({ postMessage: function (text) { handler.postMessage(String(text)); } });\n"
    "  Object.defineProperty(window, 'ipc', { value: ipc, writable: false, configurable: false });\n"
    "})();\n";

bool has_scheme(const char* uri, const std::string& scheme) {
  if (uri == nullptr) return false;
  const std::size_t n = scheme.size();
  return std::strncmp(uri, scheme.c_str(), n) == 0 && uri[n] == ':';
}

// Keeps the hooks alive for as long as a GLib connection or registration holds them.
std::shared_ptr<ViewHooks>* hold(const std::shared_ptr<ViewHooks>& hooks) {
  // Every hold is paired with a release function that GLib calls when the connection or
  // registration ends.
  return new std::shared_ptr<ViewHooks>(hooks);
}
// Two deleters because GLib uses two callback shapes: GClosureNotify for signal connections,
// GDestroyNotify for the scheme registration and idle sources.
void release_hooks(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<ViewHooks>*>(data); }
void release_hooks_plain(gpointer data) { delete static_cast<std::shared_ptr<ViewHooks>*>(data); }
std::shared_ptr<ViewHooks> hooks_of(gpointer data) { return *static_cast<std::shared_ptr<ViewHooks>*>(data); }

// Takes a reference so the request outlives this call until the plug-in answers;
// finish_asset_request and abandon_asset_request each drop it. After close, requests fail at once.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const std::shared_ptr<ViewHooks> hooks = hooks_of(data);
  const std::function<void(WebKitURISchemeRequest*)> asset = hooks->closed ? nullptr : hooks->asset;
  g_object_ref(request);
  if (asset) {
    asset(request);
  } else {
    abandon_asset_request(request);
  }
}

// The message is dropped when the view is closed or gone, the page isn't of our scheme, or the
// value isn't a string; the text is copied before the JS string is freed.
void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  const std::shared_ptr<ViewHooks> hooks = hooks_of(data);
  if (hooks->closed || hooks->view == nullptr) return;
  // Only pages of our own scheme may talk to the plug-in.
  if (!has_scheme(webkit_web_view_get_uri(hooks->view), hooks->scheme)) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  if (text == nullptr) return;
  const std::string message(text);
  g_free(text);
  const std::shared_ptr<const PageMessageHandler> handler = hooks->message;
  if (handler) (*handler)(message);
}

// New-window requests are always refused. A navigation outside our scheme is refused and counted.
// Every other decision returns FALSE and gets WebKit's default handling.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  const std::shared_ptr<ViewHooks> hooks = hooks_of(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* uri_request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(uri_request);
  if (!has_scheme(uri, hooks->scheme)) {
    ++hooks->refused_navigations;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// A failure to show our page: the process can't serve the editor any more.
void report_failure(const std::shared_ptr<ViewHooks>& hooks, const std::string& why) {
  if (hooks->closed) return;
  const std::function<void(const std::string&)> failed = hooks->failed;
  if (failed) failed(why);
}

// Returns FALSE so WebKit's default handling still runs.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  const std::shared_ptr<ViewHooks> hooks = hooks_of(data);
  // A load replaced by another, or one the policy stopped, is no failure;
  // nor is one of a page outside our scheme (none is let in).
  const bool interrupted = error == nullptr ||
                           g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                           error->domain == WEBKIT_POLICY_ERROR;
  if (!interrupted && has_scheme(uri, hooks->scheme)) {
    report_failure(hooks, std::string("the page did not load (") + error->message + ")");
  }
  return FALSE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  // A termination asked for through the API is not a failure.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  report_failure(hooks_of(data), reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                     ? "the web engine's page process ran out of memory"
                                     : "the web engine's page process crashed");
}

// Clamps to [1, 32767], so a zero extent becomes 1 and GTK and X never get an empty size. Example:
// 0 gives 1, 40000 gives 32767.
int clamp_extent(std::uint32_t value) { return static_cast<int>(std::clamp<std::uint32_t>(value, 1, 32767)); }

}  // namespace

void prepare_web_engine() {
  // Without a GPU the web engine's default renderer draws through a software
  // GL, and a page's first frame reaches the screen some hundred milliseconds
  // later than when it draws in memory (its start-up also probes the GL
  // first). Drawing in memory is what such a session does best. A choice the
  // user made in the environment stands.
  draw_in_memory = !has_render_node();
  // The last argument 0 keeps a value already set in the environment. This must run before the web
  // engine starts to take effect.
  if (draw_in_memory) ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

// g_bytes_new copies the body, so the frame's buffer need not outlive this call. The reason phrase
// is "OK" for 200, "Not Found" for 404 and "Error" for anything else. `headers` is a flat name,
// value list read in pairs, and an odd last entry is ignored. Example: {"Cache-Control",
// "no-store", "X"} adds one header.
void finish_asset_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                          const std::vector<std::string>& headers, std::string_view body) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Error";
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
  if (!content_type.empty()) {
    const std::string type(content_type);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
  }
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (std::size_t i = 0; i + 1 < headers.size(); i += 2) {
    soup_message_headers_append(soup_headers, headers[i].c_str(), headers[i + 1].c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);
  // Once the request is finished, this function drops its own references, including the one
  // on_scheme_request took on the request.
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
  g_object_unref(request);
}

// Fails the request with a closed I/O error and drops the reference on_scheme_request took.
void abandon_asset_request(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "The editor is closing");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
  g_object_unref(request);
}

EditorView::EditorView(std::shared_ptr<ViewHooks> hooks, GtkWidget* window, unsigned long xid, unsigned long parent)
    : hooks_(std::move(hooks)), window_(window), xid_(xid), parent_(parent) {}

// Closing the hooks and clearing the view pointer first makes callbacks still connected to the
// view or the content manager do nothing.
EditorView::~EditorView() {
  hooks_->closed = true;
  hooks_->view = nullptr;
  if (content_ != nullptr) {
    webkit_user_content_manager_unregister_script_message_handler(content_, kMessageHandlerName);
  }
  GdkDisplay* display = gtk_widget_get_display(window_);
  // A host that closed its window first took ours with it: GTK can't take
  // down a window that is gone (and the process ends right after this).
  gdk_x11_display_error_trap_push(display);
  XWindowAttributes attributes;
  // Our window's existence is checked under a trap; if the trap reports an error or the window is
  // gone, GTK is left alone.
  const bool exists = XGetWindowAttributes(gdk_x11_display_get_xdisplay(display), xid_, &attributes) != 0;
  if (gdk_x11_display_error_trap_pop(display) != 0 || !exists) return;
  gtk_widget_destroy(window_);
  g_object_unref(window_);
  if (content_ != nullptr) g_object_unref(content_);
  if (context_ != nullptr) g_object_unref(context_);
  // The host may look at its window's children right after: make the
  // destruction reach the X server now.
  if (display != nullptr) gdk_display_sync(display);
}

// Both extents are clamped. The GTK window and the view's size request are resized, and the X
// window is moved directly within the host's window it was reparented into; X errors are ignored.
void EditorView::set_bounds(const WebViewBounds& bounds) {
  const int width = clamp_extent(bounds.width);
  const int height = clamp_extent(bounds.height);
  gtk_window_resize(GTK_WINDOW(window_), width, height);
  if (hooks_->view != nullptr) gtk_widget_set_size_request(GTK_WIDGET(hooks_->view), width, height);
  GdkDisplay* display = gtk_widget_get_display(window_);
  gdk_x11_display_error_trap_push(display);
  XMoveResizeWindow(gdk_x11_display_get_xdisplay(display), xid_, bounds.x, bounds.y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  gdk_x11_display_error_trap_pop_ignored(display);
}

void EditorView::set_visible(bool visible) {
  if (visible) {
    gtk_widget_show_all(window_);
  } else {
    gtk_widget_hide(window_);
  }
}

// No result is awaited. Does nothing before load.
void EditorView::evaluate(std::string_view script) {
  if (hooks_->view == nullptr) return;
  webkit_web_view_evaluate_javascript(hooks_->view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// Non-finite, zero or negative factors are ignored.
void EditorView::set_zoom(double factor) {
  if (hooks_->view != nullptr && std::isfinite(factor) && factor > 0.0) {
    webkit_web_view_set_zoom_level(hooks_->view, factor);
  }
}

// `done` runs exactly once: at once with false when no view exists, otherwise from the async
// callback. It is moved to the heap for the C callback, which deletes it after the call. ok is
// true when a value came back; undefined or null gives empty text, and an error gives its message
// with ok false.
void EditorView::evaluate_for_result(const std::string& script, std::function<void(bool, std::string)> done) {
  if (hooks_->view == nullptr) {
    done(false, "the page is not loaded");
    return;
  }
  auto* pending = new std::function<void(bool, std::string)>(std::move(done));
  webkit_web_view_evaluate_javascript(
      hooks_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* callback = static_cast<std::function<void(bool, std::string)>*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        bool ok = value != nullptr;
        std::string text;
        if (value != nullptr) {
          if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            char* chars = jsc_value_to_string(value);
            text = chars != nullptr ? chars : "";
            g_free(chars);
          }
          g_object_unref(value);
        } else if (error != nullptr) {
          text = error->message;
        }
        if (error != nullptr) g_error_free(error);
        (*callback)(ok, std::move(text));
        delete callback;
      },
      pending);
}

// Walks up from the host's window until the parent is the root or none, giving the top-level
// window just below the root. It stops after 64 steps or when a query fails, and returns the last
// window reached.
unsigned long EditorView::host_toplevel() const {
  Display* xdisplay = gdk_x11_display_get_xdisplay(gtk_widget_get_display(window_));
  GdkDisplay* display = gtk_widget_get_display(window_);
  gdk_x11_display_error_trap_push(display);
  Window current = parent_;
  for (int depth = 0; depth < 64; ++depth) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(xdisplay, current, &root, &up, &children, &count) == 0) break;
    if (children != nullptr) XFree(children);
    if (up == 0 || up == root) break;
    current = up;
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return current;
}

std::unique_ptr<EditorView> EditorView::place(const ViewOptions& options, std::shared_ptr<ViewHooks> hooks,
                                              std::string& why) {
  const auto parent = static_cast<Window>(options.parent);
  if (parent == 0) {
    why = "the host didn't give the editor a window";
    return nullptr;
  }
  GdkDisplay* display = gdk_display_get_default();
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  {
    // The host's window must exist on our display.
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes attributes;
    // The trap catches the X error a bad id raises; either a trapped error or a zero return counts
    // as absent.
    const int ok = XGetWindowAttributes(xdisplay, parent, &attributes);
    if (gdk_x11_display_error_trap_pop(display) != 0 || ok == 0) {
      why = "the host's window " + std::to_string(options.parent) + " does not exist on the display";
      return nullptr;
    }
  }

  // A pop-up window is override-redirect, so the window manager does not manage it before it is
  // reparented.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  g_object_ref_sink(window);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  const int width = clamp_extent(options.bounds.width);
  const int height = clamp_extent(options.bounds.height);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  // Realized so it has an X window id to reparent.
  gtk_widget_realize(window);
  const unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(window));

  gdk_x11_display_error_trap_push(display);
  XReparentWindow(xdisplay, xid, parent, options.bounds.x, options.bounds.y);
  XMoveResizeWindow(xdisplay, xid, options.bounds.x, options.bounds.y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  // XSync makes the server process the reparent and resize now, so any error they raise is caught
  // by the trap popped below.
  XSync(xdisplay, False);
  // Created before the check so that on failure its destructor takes the window down.
  std::unique_ptr<EditorView> editor(new EditorView(std::move(hooks), window, xid, options.parent));
  if (gdk_x11_display_error_trap_pop(display) != 0) {
    why = "the editor's window could not be placed in the host's window";
    return nullptr;  // closes the window
  }
  return editor;
}

void EditorView::load(const ViewOptions& options) {
  // Only the first call does anything.
  if (hooks_->view != nullptr) return;
  // With a data folder, website data goes under it and the cache into its "cache" subfolder;
  // otherwise a default context is used.
  if (options.data_folder) {
    const std::string data = *options.data_folder;
    const std::string cache = data + "/cache";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
  } else {
    context_ = webkit_web_context_new();
  }
  // The scheme handler holds its own copy of the hooks, released with the registration. The scheme
  // is then marked secure and CORS-enabled.
  webkit_web_context_register_uri_scheme(context_, hooks_->scheme.c_str(), on_scheme_request, hold(hooks_),
                                         release_hooks_plain);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, hooks_->scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, hooks_->scheme.c_str());

  content_ = webkit_user_content_manager_new();
  // The plug-in's startup script runs first, then the shim, both at document start and in the top
  // frame only; the ";\n" keeps a script without a trailing semicolon from joining onto the shim.
  const std::string startup = options.startup_script + ";\n" + kIpcShim;
  WebKitUserScript* script = webkit_user_script_new(startup.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  g_signal_connect_data(content_, "script-message-received::lumentide", G_CALLBACK(on_script_message), hold(hooks_),
                        release_hooks, GConnectFlags{});
  // Registering makes window.webkit.messageHandlers.lumentide exist, which the shim looks for.
  webkit_user_content_manager_register_script_message_handler(content_, kMessageHandlerName);

  WebKitSettings* settings = webkit_settings_new();
  // Without a render node, hardware acceleration is also turned off.
  if (draw_in_memory) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                            content_, "settings", settings, nullptr));
  g_object_unref(settings);
  // Set before the signals are connected and the load starts, so the handlers and evaluate see the
  // view.
  hooks_->view = view;
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), hold(hooks_), release_hooks,
                        GConnectFlags{});
  g_signal_connect_data(view, "load-failed", G_CALLBACK(on_load_failed), hold(hooks_), release_hooks, GConnectFlags{});
  g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), hold(hooks_),
                        release_hooks, GConnectFlags{});
  connect_drop_signals(GTK_WIDGET(view), hooks_);
  // The first load starts the web engine's helper processes: the sooner the better.
  const std::string address = translate_start_address(options.start_address, hooks_->scheme);
  webkit_web_view_load_uri(view, address.c_str());

  gtk_widget_set_size_request(GTK_WIDGET(view), clamp_extent(options.bounds.width),
                              clamp_extent(options.bounds.height));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view));
  gtk_widget_show_all(window_);
  // Syncs so the view's window reaches the X server before this returns.
  gdk_display_sync(gtk_widget_get_display(window_));
}

std::string translate_start_address(std::string_view address, std::string_view scheme) {
  // The page is served under our scheme; only the path of the address matters.
  std::string_view path = address;
  if (const auto colon = address.find("://"); colon != std::string_view::npos) {
    const auto slash = address.find('/', colon + 3);
    path = slash == std::string_view::npos ? std::string_view("/") : address.substr(slash);
  }
  if (path.empty() || path.front() != '/') return std::string(scheme) + "://app/" + std::string(path);
  return std::string(scheme) + "://app" + std::string(path);
}

}  // namespace lumentide::plugin::editor_process
