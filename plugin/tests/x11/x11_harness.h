#pragma once
// The editor in a real X11 window under Xvfb: a host window on its own X
// connection, a test host that services only the plug-in's descriptors and
// timers, and the probe through which the tests (and the editor benchmarks)
// look into the editor's own process (scripts in the page, the file chooser).
// X11's macros (None, Bool, Status...) clash with other headers: include
// this one after GoogleTest's.
#include <X11/Xlib.h>

#include <clap/ext/gui.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor_wire.h"
#include "test_host.h"

namespace x11test {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace editor_wire = lumentide::plugin::editor_wire;

// A host's editor window on its own X connection, as a host would have it.
class HostWindow {
 public:
  HostWindow(int width, int height);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  bool ok() const { return display_ != nullptr; }
  // Destroys the window itself (as a host closing it), keeping the connection
  // and the id (which then names no window).
  void destroy_window();
  Window id() const { return window_; }
  Display* display() const { return display_; }

  // Handles the host connection's events; `on_event` sees each one first.
  std::function<void(XEvent&)> on_event;
  void drain_events();
  std::vector<Window> children() const;
  // The number of different colours among the window's pixels (every 4th).
  std::size_t distinct_colours() const;

 private:
  Display* display_;
  Window window_ = 0;
  bool destroyed_ = false;
};

// The listening end of the editor process's probe; set up once per test
// program, before any editor opens (the process finds it in its environment).
class ProbeServer {
 public:
  struct Result {
    bool ok = false;
    std::string text;
  };
  struct Connection {
    int fd = -1;
    pid_t pid = 0;
    unsigned long parent = 0;
    bool closed = false;
    editor_wire::FrameStream in{editor_wire::kMaxFrameToEditor};
    editor_wire::SendQueue out;
    std::map<std::uint32_t, Result> results;
  };

  static ProbeServer& instance();
  // Accepts new editor processes and reads what they sent, without blocking.
  void pump();
  // The newest editor process placed in `parent` that is still connected.
  Connection* editor_in(unsigned long parent);
  std::uint32_t ask(Connection& connection, editor_wire::Kind kind, const std::string& text);

 private:
  ProbeServer();
  ~ProbeServer();
  int listener_ = -1;
  fs::path socket_path_;
  std::uint32_t next_id_ = 1;
  std::vector<std::unique_ptr<Connection>> connections_;
};

clap_window_t x11_window(Window id);
using testhost::gui_of;

enum class Wakeups { Fds, Timers };

// One instance with its editor, and the loop a host runs around it.
class EditorSession {
 public:
  EditorSession(testhost::EntryScope& scope, HostWindow& window, Wakeups wakeups = Wakeups::Fds);

  const clap_plugin_t* p() const { return plugin_->p(); }
  const clap_plugin_gui_t* gui() const { return gui_; }
  testhost::Host& host() { return host_; }
  testhost::Plugin& plugin() { return *plugin_; }
  HostWindow& window() { return window_; }

  // create, get_size, set_parent, show.
  bool open();
  // One turn of the host's loop: its own X events, then the plug-in's
  // descriptors and timers (waiting at most a few milliseconds).
  void turn();
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30));

  // The editor process that shows this session's editor (after its probe said hello).
  ProbeServer::Connection* probe();
  pid_t editor_pid();
  // Runs a script in the page; its value as text ("" when it failed or took too long).
  std::string eval(const std::string& script);
  // Answers the open file chooser with `path` (empty: cancel); false when it couldn't.
  bool choose_file(const std::string& path);
  // Navigations the editor refused so far.
  int refused_navigations();

  // Waits until the page from the embedded tree has loaded and set up its
  // receive object (it does so only when it sees the plug-in's start-up flag).
  bool wait_for_page();
  // Records every message the page receives from the plug-in, in window.__probe.
  void install_probe();
  // The number of messages the page has received since install_probe.
  int received();

 private:
  std::optional<ProbeServer::Result> ask(editor_wire::Kind kind, const std::string& text);

  HostWindow& window_;
  testhost::Host host_;
  std::unique_ptr<testhost::Plugin> plugin_;
  const clap_plugin_gui_t* gui_ = nullptr;
};

using testhost::child_processes;

}  // namespace x11test
