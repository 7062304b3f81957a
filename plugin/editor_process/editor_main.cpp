// lumentide-editor: the editor's own process. The plug-in starts it (from the
// copy compiled into the library) when the host gives the editor a window,
// with the channel on descriptor 3; it shows the page in a WebKitGTK view
// inside that window and ends when the channel closes.
#include <fcntl.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "editor_session.h"
#include "editor_wire.h"

namespace {

namespace editor_wire = lumentide::plugin::editor_wire;
using editor_wire::kChannelFd;
using editor_wire::kHostStderrFd;
namespace editor_process = lumentide::plugin::editor_process;

constexpr int kOpenTimeoutMs = 10000;

// Blocking use of the channel, only before the main loop runs.
std::optional<editor_wire::Frame> read_open_frame() {
  editor_wire::FrameStream stream(editor_wire::kMaxFrameToEditor);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenTimeoutMs);
  for (;;) {
    if (std::optional<editor_wire::Frame> frame = stream.next()) return frame;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd watch{kChannelFd, POLLIN, 0};
    ::poll(&watch, 1, static_cast<int>(left.count()));
    if (stream.receive(kChannelFd, editor_wire::kMaxFrameToEditor) != editor_wire::FrameStream::Receive::Open)
      return std::nullopt;
  }
}

void send_blocking(const std::string& frame) {
  editor_wire::SendQueue queue;
  queue.push(frame);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (queue.send(kChannelFd, SIZE_MAX) == editor_wire::SendQueue::Send::Partial &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd watch{kChannelFd, POLLOUT, 0};
    ::poll(&watch, 1, 100);
  }
}

int fail(const std::string& why) {
  send_blocking(editor_wire::FrameBuilder(editor_wire::Kind::Failed).bytes(why).finish());
  return 1;
}

std::string display_failure() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "no X display to show the editor on (DISPLAY is not set)";
  return std::string("the X display \"") + display + "\" could not be opened";
}

// A busy X server now and then refuses a connection for a moment: make sure
// one can be had before GTK tries (once) to open its own.
void wait_for_display() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) {
      XCloseDisplay(display);
      return;
    }
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return;
    ::usleep(20000);
  }
}

// The process goes with the plug-in's host, even when that one is killed.
bool follow_parent(int argc, char** argv) {
  pid_t parent = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--parent=", 0) == 0) parent = static_cast<pid_t>(std::atol(argv[i] + 9));
  }
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  return parent == 0 || ::getppid() == parent;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// In sanitizer builds: what GTK and WebKit keep until the process ends is not
// ours to report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) {
  // Our own code runs: standard error is the host's again (the start-up pipe
  // only had to catch the dynamic loader), and nothing else of the host's is
  // kept open here.
  if (::fcntl(kHostStderrFd, F_GETFD) != -1) {
    ::dup2(kHostStderrFd, STDERR_FILENO);
    ::close(kHostStderrFd);
  }
  ::close_range(kChannelFd + 1, ~0u, 0);
  if (::fcntl(kChannelFd, F_GETFD) == -1) return 2;  // not started by the plug-in
  ::fcntl(kChannelFd, F_SETFD, FD_CLOEXEC);
  if (!follow_parent(argc, argv)) return 1;
  ::prctl(PR_SET_NAME, "lumentide-edit");
  ::signal(SIGPIPE, SIG_IGN);

  const std::optional<editor_wire::Frame> open = read_open_frame();
  if (!open) return 1;

  g_set_prgname("lumentide-editor");
  editor_process::prepare_web_engine();
  // The view is placed inside an X11 window: GDK must speak X11 too.
  gdk_set_allowed_backends("x11");
  wait_for_display();
  if (!gtk_init_check(&argc, &argv) || gdk_display_get_default() == nullptr) return fail(display_failure());
  // Our windows live inside the host's, which the host may destroy at any
  // time: an X error about a window that is gone must not end the process (as
  // GTK does with errors no trap catches). This trap, never popped, catches
  // what the inner ones do not.
  gdk_x11_display_error_trap_push(gdk_display_get_default());

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::string why;
  std::unique_ptr<editor_process::EditorSession> session =
      editor_process::EditorSession::open(*open, kChannelFd, loop, why);
  if (!session) {
    const int status = fail(why);
    g_main_loop_unref(loop);
    return status;
  }
  // The view's window is in the host's: the plug-in can go on (set_parent
  // returns) while the web engine starts and the page loads.
  session->channel().send(editor_wire::FrameBuilder(editor_wire::Kind::Opened).finish());
  session->start_page();
  g_main_loop_run(loop);
  session.reset();  // closes the view and makes its window's end reach the X server
  g_main_loop_unref(loop);
  return 0;
}
