#pragma once
// The editor's web view as the editor host sees it: our own small interface over
// the platform's embedded browser (WebView2 on Windows), so the host logic runs
// and is tested on any platform.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lumentide_plugin/dialogs.h"
#include "lumentide_plugin/http.h"

namespace lumentide::plugin {

// The host's parent window, as the gui extension received it.
struct NativeWindow {
  std::string api;  // the gui extension's windowing API ("win32", "x11")
  // The window: an HWND on Windows, an X11 window id (as an integer) on X11.
  void* handle = nullptr;
};

struct WebViewBounds {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const WebViewBounds&, const WebViewBounds&) = default;
};

struct DropPosition {
  double x = 0.0;
  double y = 0.0;
};

// A drag of files over the web view, as the embedding layer reports it.
struct DropEnter {
  std::vector<std::filesystem::path> paths;
  DropPosition position;
};
struct DropOver {
  DropPosition position;
};
struct DropDrop {
  std::vector<std::filesystem::path> paths;
  DropPosition position;
};
struct DropLeave {};
using DropEvent = std::variant<DropEnter, DropOver, DropDrop, DropLeave>;

// Callbacks the web view keeps. An implementation holds each one by shared
// pointer and keeps its own copy of that pointer for the length of every call,
// so a callback is never freed while it runs, even when the web view is closed
// from inside it. Callbacks never throw.
using ProtocolHandler = std::function<HttpResponse(const HttpRequest&)>;
using PageMessageHandler = std::function<void(std::string_view text)>;
using DropHandler = std::function<bool(DropEvent event)>;
// Told what went wrong with a web view after it was made (its process ended,
// or sent what the plug-in refuses), as one line for the host's log.
using FaultHandler = std::function<void(std::string_view text)>;

// What the host must watch to let a web view that runs outside the host's own
// event loop do its work: a descriptor to read (and to write while `write`).
// With no descriptor, or without the host's descriptor support, the view's
// `service` runs from a host timer instead.
struct WakeInterest {
  int fd = -1;
  bool read = false;
  bool write = false;
  friend bool operator==(const WakeInterest&, const WakeInterest&) = default;
};

// The data folder and protocol registration, kept while the web view lives.
struct WebContext {
  std::optional<std::string> data_folder;  // absent: the browser's default location
};

struct WebViewSettings {
  std::string protocol;  // custom protocol name
  std::shared_ptr<const ProtocolHandler> protocol_handler;
  std::string startup_script;  // run at document creation, main frame only
  std::string start_address;
  WebViewBounds bounds;
  std::shared_ptr<const PageMessageHandler> page_message_handler;
  std::shared_ptr<const DropHandler> drop_handler;
  std::shared_ptr<const FaultHandler> fault_handler;  // optional
  // Called (without arguments) whenever `wake_interest` changes; optional.
  std::function<void()> on_wake_interest;
  NativeWindow parent;
};

// What a script for the page carries, so that a view that keeps scripts
// waiting can drop one that a later script makes pointless before it is sent:
// a later table replaces a waiting table; a later whole editor state (table,
// settings and positions) replaces a waiting table or state.
enum class ScriptContent : std::uint8_t { Other, Table, WholeState };

// One live web view; destroying it closes it (controller and container window).
class WebView {
 public:
  virtual ~WebView() = default;
  virtual bool set_bounds(const WebViewBounds& bounds) = 0;
  virtual bool set_visible(bool visible) = 0;
  // Asks the page to run a script; no completion callback.
  virtual bool evaluate_script(std::string_view script) = 0;
  // The same for a reply of the plug-in's that carries `content`; views that
  // run each script at once need not tell them apart.
  virtual bool evaluate_reply_script(std::string_view script, ScriptContent content) {
    (void)content;
    return evaluate_script(script);
  }
  virtual bool set_zoom(double factor) = 0;
  // Shows an open-file dialog modal to the editor. `answer` runs once with the
  // chosen paths: later, or before this returns on platforms whose dialogs run
  // a nested message loop (during which the host may even close the editor).
  // It may never run when the web view is closed first.
  virtual void open_files(const OpenFileRequest& request, FileAnswer answer) = 0;

  // For views that run outside the host's event loop: what to watch, and the
  // work to do when it is ready (or on each timer tick).
  virtual WakeInterest wake_interest() const { return {}; }
  virtual void service() {}
};

// A made web view, or why none could be made.
struct WebViewCreation {
  std::unique_ptr<WebView> view;
  std::string error;  // empty when there is nothing to add to the plain failure
};

// Creates web views. Creation may run a nested message loop on the calling
// thread, during which other callbacks of ours can run.
class WebViewFactory {
 public:
  virtual ~WebViewFactory() = default;
  virtual WebViewCreation create(const WebContext& context, WebViewSettings settings) = 0;
};

}  // namespace lumentide::plugin
