// The X11 editor tests' host window, probe and session.
#include "x11_harness.h"
// After GoogleTest and Xlib (see the header).
#include <X11/Xutil.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

namespace x11test {

// ---- host window ------------------------------------------------------------

namespace {

// A busy X server (Xvfb with many clients coming and going) now and then
// refuses a connection for a moment: try again until a deadline.
Display* open_display() {
  // Polls every 10 ms for up to 5 s; if every attempt is refused it returns nullptr, which ok()
  // then reports.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  Display* display = XOpenDisplay(nullptr);
  while (display == nullptr && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    display = XOpenDisplay(nullptr);
  }
  return display;
}

}  // namespace

HostWindow::HostWindow(int width, int height) : display_(open_display()) {
  // Without a connection no window is made, window_ stays 0, and the destructor does nothing.
  if (display_ == nullptr) return;
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, 0xffffff);
  XMapWindow(display_, window_);
  // Waits until the server has mapped the window, so the plug-in is given an id that already names
  // a viewable window.
  XSync(display_, False);
}

HostWindow::~HostWindow() {
  if (display_ == nullptr) return;
  destroy_window();
  XCloseDisplay(display_);
}

void HostWindow::destroy_window() {
  // Guards against a second XDestroyWindow when a test already destroyed the window before the
  // destructor runs.
  if (destroyed_) return;
  XDestroyWindow(display_, window_);
  XSync(display_, False);
  destroyed_ = true;
}

void HostWindow::drain_events() {
  // XPending does not block, so this empties only what has already arrived, and each event is
  // dropped after on_event sees it.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (on_event) on_event(event);
  }
}

std::vector<Window> HostWindow::children() const {
  Window root = 0, parent = 0;
  Window* list = nullptr;
  unsigned count = 0;
  std::vector<Window> result;
  // A failed query leaves the result empty, the same answer as a window whose editor child has
  // gone.
  if (XQueryTree(display_, window_, &root, &parent, &list, &count) != 0) {
    result.assign(list, list + count);
    if (list != nullptr) XFree(list);
  }
  return result;
}

std::size_t HostWindow::distinct_colours() const {
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, window_, &attributes);
  // Samples every 4th pixel both ways: a 1180 by 760 window gives 295 × 190 = 56050 samples, so
  // the plain white window yields one colour and more means something was drawn.
  XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  // No image (for instance an unviewable window) counts as zero colours.
  if (image == nullptr) return 0;
  std::set<unsigned long> colours;
  for (int y = 0; y < attributes.height; y += 4) {
    for (int x = 0; x < attributes.width; x += 4) colours.insert(XGetPixel(image, x, y));
  }
  XDestroyImage(image);
  return colours.size();
}

// ---- probe --------------------------------------------------------------------

ProbeServer& ProbeServer::instance() {
  // Built on first call (the global environment's SetUp), so the socket and its variable exist
  // before any editor process starts.
  static ProbeServer server;
  return server;
}

ProbeServer::ProbeServer() {
  socket_path_ = fs::temp_directory_path() / ("lumentide-probe-" + std::to_string(::getpid()));
  // A leftover socket file at this path would make bind fail.
  fs::remove(socket_path_);
  // Non-blocking, so accept4 in pump returns at once when nobody is waiting.
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zeroed and at most size − 1 bytes are copied, so the path stays terminated.
  std::strncpy(address.sun_path, socket_path_.c_str(), sizeof address.sun_path - 1);
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    std::fprintf(stderr, "probe socket: %s\n", std::strerror(errno));
    std::abort();
  }
  ::setenv("LUMENTIDE_EDITOR_PROBE", socket_path_.c_str(), 1);
}

ProbeServer::~ProbeServer() {
  for (const auto& connection : connections_) ::close(connection->fd);
  ::close(listener_);
  std::error_code ignored;
  fs::remove(socket_path_, ignored);
}

void ProbeServer::pump() {
  for (;;) {
    // Fails with no pending connection, ending the loop; accepted sockets are non-blocking too.
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) break;
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connections_.push_back(std::move(connection));
  }
  for (const auto& connection : connections_) {
    if (connection->closed) continue;
    // Queued requests are flushed before reading; a connection that ends is marked closed, yet
    // frames already buffered are still parsed below.
    connection->out.send(connection->fd, SIZE_MAX);
    if (connection->in.receive(connection->fd, SIZE_MAX) != editor_wire::FrameStream::Receive::Open)
      connection->closed = true;
    while (std::optional<editor_wire::Frame> frame = connection->in.next()) {
      editor_wire::FieldReader fields(frame->fields());
      if (frame->kind == editor_wire::Kind::ProbeHello) {
        connection->pid = static_cast<pid_t>(fields.u32());
        const std::uint64_t low = fields.u32();
        const std::uint64_t high = fields.u32();
        // The parent window id comes as two 32-bit halves, low first: low 0x400001, high 0 gives
        // 0x400001.
        connection->parent = static_cast<unsigned long>(low | (high << 32));
      } else if (frame->kind == editor_wire::Kind::ProbeResult) {
        const std::uint32_t id = fields.u32();
        const bool ok = fields.u32() != 0;
        // Results are kept by request id; a repeated id overwrites the earlier one.
        connection->results[id] = Result{ok, std::string(fields.bytes())};
      }
    }
  }
}

ProbeServer::Connection* ProbeServer::editor_in(unsigned long parent) {
  // Searching from the back makes the newest live connection for a window win when an editor was
  // reopened in it.
  for (auto it = connections_.rbegin(); it != connections_.rend(); ++it) {
    if ((*it)->parent == parent && !(*it)->closed) return it->get();
  }
  return nullptr;
}

std::uint32_t ProbeServer::ask(Connection& connection, editor_wire::Kind kind, const std::string& text) {
  // Ids are shared by all connections and start at 1.
  const std::uint32_t id = next_id_++;
  connection.out.push(editor_wire::FrameBuilder(kind).u32(id).bytes(text).finish());
  connection.out.send(connection.fd, SIZE_MAX);
  return id;
}

// ---- session ------------------------------------------------------------------

clap_window_t x11_window(Window id) {
  clap_window_t window{};
  window.api = CLAP_WINDOW_API_X11;
  window.x11 = id;
  return window;
}

EditorSession::EditorSession(testhost::EntryScope& scope, HostWindow& window, Wakeups wakeups) : window_(window) {
  // With Wakeups::Timers the plug-in may wake the host only through timers.
  host_.offer_fds = wakeups == Wakeups::Fds;
  host_.offer_timers = true;
  plugin_ = std::make_unique<testhost::Plugin>(scope, host_);
  gui_ = gui_of(p());
}

bool EditorSession::open() {
  if (!gui_->create(p(), CLAP_WINDOW_API_X11, false)) return false;
  uint32_t width = 0, height = 0;
  gui_->get_size(p(), &width, &height);
  const clap_window_t parent = x11_window(window_.id());
  // The first step that fails returns false and the later ones are not called.
  if (!gui_->set_parent(p(), &parent)) return false;
  return gui_->show(p());
}

void EditorSession::turn() {
  // The probe is pumped before the plug-in's turn so answers and hellos are read every iteration;
  // the turn waits at most 4 ms.
  window_.drain_events();
  ProbeServer::instance().pump();
  host_.turn(p(), std::chrono::milliseconds(4));
}

bool EditorSession::run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (done()) return true;
    turn();
  }
  // Checked once more after the deadline, so a condition met during the last turn still counts.
  return done();
}

ProbeServer::Connection* EditorSession::probe() {
  ProbeServer::instance().pump();
  return ProbeServer::instance().editor_in(window_.id());
}

pid_t EditorSession::editor_pid() {
  run_until([&] { return probe() != nullptr; }, std::chrono::seconds(10));
  ProbeServer::Connection* connection = probe();
  // 0 when no hello arrived within 10 s.
  return connection != nullptr ? connection->pid : 0;
}

std::optional<ProbeServer::Result> EditorSession::ask(editor_wire::Kind kind, const std::string& text) {
  if (!run_until([&] { return probe() != nullptr; }, std::chrono::seconds(10))) return std::nullopt;
  ProbeServer::Connection* connection = probe();
  // The pointer stays valid while pump adds connections, since each Connection lives in its own
  // unique_ptr.
  const std::uint32_t id = ProbeServer::instance().ask(*connection, kind, text);
  // A closed connection ends the wait early; no answer within 20 s gives nullopt below.
  run_until([&] { return connection->closed || connection->results.count(id) != 0; }, std::chrono::seconds(20));
  const auto found = connection->results.find(id);
  if (found == connection->results.end()) return std::nullopt;
  return found->second;
}

std::string EditorSession::eval(const std::string& script) {
  const std::optional<ProbeServer::Result> result = ask(editor_wire::Kind::ProbeEval, script);
  return result && result->ok ? result->text : std::string();
}

bool EditorSession::choose_file(const std::string& path) {
  const std::optional<ProbeServer::Result> result = ask(editor_wire::Kind::ProbeChooser, path);
  return result && result->ok;
}

int EditorSession::refused_navigations() {
  const std::optional<ProbeServer::Result> result = ask(editor_wire::Kind::ProbeState, "");
  // −1 when the editor gave no answer.
  return result && result->ok ? std::atoi(result->text.c_str()) : -1;
}

bool EditorSession::wait_for_page() {
  return run_until([&] {
    // eval returns "" until the probe connects, which counts as not yet loaded, so this simply
    // polls within the default 30 s.
    return eval(
               "document.readyState === 'complete' && typeof window.__ltPlugin === 'object' "
               "&& typeof window.ipc === 'object' ? 'yes' : 'no'") == "yes";
  });
}

void EditorSession::install_probe() {
  // Each message is recorded before the original receive handles it; calling this again would
  // empty the list and wrap the handler a second time.
  eval(
      "window.__probe = [];"
      "(function () { const receive = window.__ltPlugin.receive;"
      "  window.__ltPlugin.receive = function (m) { window.__probe.push(m); return receive(m); }; })();"
      "'ok'");
}

// A failed eval gives "", which atoi turns into 0.
int EditorSession::received() { return std::atoi(eval("String(window.__probe.length)").c_str()); }

}  // namespace x11test
