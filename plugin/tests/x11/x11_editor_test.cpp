// The editor in a real X11 window: the built lumentide.clap, driven through the
// test host, shows the embedded page in a WebKitGTK view inside the host's
// window. Runs under Xvfb. The page is inspected by evaluating scripts in the
// plug-in's web view, which lives in this same process.
#include <gtest/gtest.h>
// X11's macros (None, Bool, Status...) must come after GoogleTest's headers.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <clap/ext/gui.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lumencore/wav.hpp"
#include "test_host.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A host's editor window on its own X connection, as a host would have it.
class HostWindow {
 public:
  HostWindow(int width, int height) : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, 0, 0xffffff);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~HostWindow() {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  bool ok() const { return display_ != nullptr; }
  Window id() const { return window_; }
  Display* display() const { return display_; }

  // Handles the host connection's events; `on_event` sees each one first.
  std::function<void(XEvent&)> on_event;
  void drain_events() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (on_event) on_event(event);
    }
  }

  std::vector<Window> children() const {
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(display_, window_, &root, &parent, &list, &count) != 0) {
      result.assign(list, list + count);
      if (list != nullptr) XFree(list);
    }
    return result;
  }

  // The number of different colours in the window's pixels.
  std::size_t distinct_colours() const {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window_, &attributes);
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    std::set<unsigned long> colours;
    for (int y = 0; y < attributes.height; y += 4) {
      for (int x = 0; x < attributes.width; x += 4) colours.insert(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return colours.size();
  }

 private:
  Display* display_;
  Window window_ = 0;
};

clap_window_t x11_window(Window id) {
  clap_window_t window{};
  window.api = CLAP_WINDOW_API_X11;
  window.x11 = id;
  return window;
}

const clap_plugin_gui_t* gui_of(const clap_plugin_t* plugin) {
  return static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
}

// One instance with its editor, and the loop a host runs around it.
class EditorSession {
 public:
  EditorSession(testhost::EntryScope& scope, HostWindow& window) : window_(window) {
    host_.offer_timers = true;
    plugin_ = std::make_unique<testhost::Plugin>(scope, host_);
    gui_ = gui_of(p());
  }

  const clap_plugin_t* p() const { return plugin_->p(); }
  const clap_plugin_gui_t* gui() const { return gui_; }
  testhost::Host& host() { return host_; }
  testhost::Plugin& plugin() { return *plugin_; }

  bool open() {
    if (!gui_->create(p(), CLAP_WINDOW_API_X11, false)) return false;
    uint32_t width = 0, height = 0;
    gui_->get_size(p(), &width, &height);
    const clap_window_t parent = x11_window(window_.id());
    if (!gui_->set_parent(p(), &parent)) return false;
    return gui_->show(p());
  }

  // One turn of the host's loop: its own X events, then the plug-in's timers.
  void turn() {
    window_.drain_events();
    host_.fire_timers(p());
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }

  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      if (done()) return true;
      turn();
    }
    return done();
  }

  void run_for(std::chrono::milliseconds span) {
    const auto deadline = Clock::now() + span;
    while (Clock::now() < deadline) turn();
  }

  // The plug-in's web view: the WebKitWebView inside a GTK window of this process.
  WebKitWebView* web_view() const {
    WebKitWebView* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
      if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) found = WEBKIT_WEB_VIEW(child);
    }
    g_list_free(windows);
    return found;
  }

  // Evaluates a script in the page and answers its value as text ("" when it failed).
  std::string eval(const std::string& script) {
    WebKitWebView* view = web_view();
    if (view == nullptr) return "";
    struct Pending {
      bool done = false;
      std::string value;
    } pending;
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<Pending*>(data);
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          if (value != nullptr) {
            if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
              char* text = jsc_value_to_string(value);
              out->value = text != nullptr ? text : "";
              g_free(text);
            }
            g_object_unref(value);
          }
          out->done = true;
        },
        &pending);
    run_until([&] { return pending.done; }, std::chrono::seconds(10));
    return pending.value;
  }

  // Waits until the page from the embedded tree has loaded and set up its
  // receive object (it does so only when it sees the plug-in's start-up flag).
  bool wait_for_page() {
    return run_until([&] {
      return web_view() != nullptr &&
             eval("document.readyState === 'complete' && typeof window.__ltPlugin === 'object' "
                  "&& typeof window.ipc === 'object' ? 'yes' : 'no'") == "yes";
    });
  }

  // Records every message the page receives from the plug-in, in window.__probe.
  void install_probe() {
    eval(
        "window.__probe = [];"
        "(function () { const receive = window.__ltPlugin.receive;"
        "  window.__ltPlugin.receive = function (m) { window.__probe.push(m); return receive(m); }; })();"
        "'ok'");
  }

  std::string probe(const std::string& expression) { return eval(expression); }

 private:
  HostWindow& window_;
  testhost::Host host_;
  std::unique_ptr<testhost::Plugin> plugin_;
  const clap_plugin_gui_t* gui_ = nullptr;
};

class X11Editor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each run keeps the page's storage in a folder of its own.
    data_home_ = fs::temp_directory_path() / ("lumentide-x11-" + std::to_string(::getpid()));
    fs::create_directories(data_home_);
    ::setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(data_home_, ignored);
  }
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_FAIL() << "these tests need an X display (run them under xvfb-run)";
    ASSERT_TRUE(window_.ok());
  }

  static fs::path data_home_;
  HostWindow window_{1180, 760};
  testhost::EntryScope scope_;
};

fs::path X11Editor::data_home_;

TEST_F(X11Editor, ShowsTheEmbeddedPageAndTalksToIt) {
  EditorSession session(scope_, window_);
  const clap_plugin_gui_t* gui = session.gui();
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(gui->is_api_supported(session.p(), CLAP_WINDOW_API_X11, false));
  EXPECT_FALSE(gui->is_api_supported(session.p(), CLAP_WINDOW_API_WIN32, false));
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui->get_preferred_api(session.p(), &api, &floating));
  EXPECT_STREQ(api, CLAP_WINDOW_API_X11);

  ASSERT_TRUE(session.open());
  ASSERT_EQ(session.host().timers().size(), 1u);  // the editor's event pump
  EXPECT_LE(session.host().timers()[0].period_ms, 16u);
  ASSERT_EQ(window_.children().size(), 1u);

  // The page is served from the embedded tree and sees the start-up flag.
  ASSERT_TRUE(session.wait_for_page());
  EXPECT_EQ(session.eval("window.__LUMENTIDE_PLUGIN__ === true ? 'flag' : 'none'"), "flag");
  EXPECT_EQ(session.eval("location.protocol"), "lumentide:");
  EXPECT_EQ(session.eval("document.querySelectorAll('script[type=module]').length > 0 ? 'yes' : 'no'"), "yes");

  // "ready" from the page is answered by "init" with the plug-in's table.
  session.install_probe();
  session.eval("window.ipc.postMessage(JSON.stringify({ type: 'ready' })); 'sent'");
  ASSERT_TRUE(session.run_until([&] { return session.probe("String(window.__probe.length)") != "0"; }));
  EXPECT_EQ(session.probe("window.__probe[0].type"), "init");
  EXPECT_EQ(session.probe("window.__probe[0].name"), "Built-in");
  EXPECT_EQ(session.probe("String(window.__probe[0].table.frameSize)"), "2048");

  // The page drew something: the host's window is not blank.
  session.run_for(std::chrono::milliseconds(300));
  EXPECT_GT(window_.distinct_colours(), 2u);

  // set_size resizes the view inside the host's window.
  ASSERT_TRUE(gui->set_size(session.p(), 800, 600));
  session.run_for(std::chrono::milliseconds(100));
  const std::vector<Window> children = window_.children();
  ASSERT_EQ(children.size(), 1u);
  XWindowAttributes attributes;
  ASSERT_NE(XGetWindowAttributes(window_.display(), children[0], &attributes), 0);
  EXPECT_EQ(attributes.width, 800);
  EXPECT_EQ(attributes.height, 600);
  EXPECT_TRUE(session.run_until([&] { return session.eval("String(window.innerWidth)") == "800"; }));

  ASSERT_TRUE(gui->hide(session.p()));
  ASSERT_TRUE(gui->show(session.p()));

  // The view stays on our pages: navigation to another scheme is refused.
  session.eval("location.href = 'http://127.0.0.1:9/elsewhere'; 'asked'");
  session.run_for(std::chrono::milliseconds(300));
  EXPECT_EQ(session.eval("location.protocol"), "lumentide:");
  EXPECT_EQ(session.eval("typeof window.__ltPlugin"), "object");

  // destroy leaves nothing in the host's window and stops the timer.
  gui->destroy(session.p());
  EXPECT_TRUE(window_.children().empty());
  EXPECT_TRUE(session.host().timers().empty());
  EXPECT_EQ(session.web_view(), nullptr);
}

TEST_F(X11Editor, WithoutHostTimersTheEditorDoesNotOpen) {
  testhost::Host host;  // offers no timer support
  testhost::Plugin plugin(scope_, host);
  const clap_plugin_gui_t* gui = gui_of(plugin.p());
  ASSERT_TRUE(gui->create(plugin.p(), CLAP_WINDOW_API_X11, false));
  const clap_window_t parent = x11_window(window_.id());
  host.clear_log();
  EXPECT_FALSE(gui->set_parent(plugin.p(), &parent));
  EXPECT_TRUE(host.log().empty());
  EXPECT_TRUE(window_.children().empty());
  // A window of another API, or one that does not exist, is refused too.
  clap_window_t other = parent;
  other.api = CLAP_WINDOW_API_WIN32;
  EXPECT_FALSE(gui->set_parent(plugin.p(), &other));
  gui->destroy(plugin.p());
}

TEST_F(X11Editor, AMissingParentWindowFailsCleanly) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.gui()->create(session.p(), CLAP_WINDOW_API_X11, false));
  const clap_window_t parent = x11_window(0x7ffffff0);  // no such window
  EXPECT_FALSE(session.gui()->set_parent(session.p(), &parent));
  EXPECT_TRUE(session.host().timers().empty());
  session.gui()->destroy(session.p());
}

TEST_F(X11Editor, ASecondEditorReadsWhatTheFirstStored) {
  {
    EditorSession first(scope_, window_);
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(first.wait_for_page());
    EXPECT_EQ(first.eval("localStorage.setItem('lumentide.probe', 'kept'); localStorage.getItem('lumentide.probe')"),
              "kept");
    first.run_for(std::chrono::milliseconds(300));
    first.gui()->destroy(first.p());
    first.run_for(std::chrono::milliseconds(300));
  }
  EditorSession second(scope_, window_);
  ASSERT_TRUE(second.open());
  ASSERT_TRUE(second.wait_for_page());
  EXPECT_EQ(second.eval("localStorage.getItem('lumentide.probe')"), "kept");
  second.gui()->destroy(second.p());
  EXPECT_TRUE(fs::exists(data_home_ / "Lumentide" / "PluginWebView"));
}

// Answers the next file chooser that opens with `path`, from inside its modal loop.
struct ChooserAnswer {
  std::string path;
  bool answered = false;
  int polls = 0;
};

gboolean answer_chooser(gpointer data) {
  auto* answer = static_cast<ChooserAnswer*>(data);
  if (++answer->polls > 2000) return G_SOURCE_REMOVE;
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* dialog = nullptr;
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      dialog = GTK_WIDGET(item->data);
    }
  }
  g_list_free(windows);
  if (dialog == nullptr) return G_SOURCE_CONTINUE;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gchar* current = gtk_file_chooser_get_filename(chooser);
  const bool selected = current != nullptr && answer->path == current;
  g_free(current);
  if (!selected) {
    gtk_file_chooser_select_filename(chooser, answer->path.c_str());
    return G_SOURCE_CONTINUE;
  }
  answer->answered = true;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  return G_SOURCE_REMOVE;
}

TEST_F(X11Editor, PickThroughTheFileChooser) {
  const fs::path folder = data_home_ / "pick";
  fs::create_directories(folder);
  const fs::path file = folder / "tone.wav";
  std::ofstream(file, std::ios::binary) << "abc";

  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.open());
  ASSERT_TRUE(session.wait_for_page());
  session.install_probe();

  ChooserAnswer answer{file.string()};
  g_timeout_add(20, answer_chooser, &answer);
  session.eval(
      "window.ipc.postMessage(JSON.stringify({ type: 'pick', id: 7, extensions: ['wav'], multiple: false }));"
      "'sent'");
  ASSERT_TRUE(session.run_until([&] { return session.probe("String(window.__probe.length)") != "0"; }));
  EXPECT_TRUE(answer.answered);
  EXPECT_EQ(session.probe("window.__probe[0].type"), "picked");
  EXPECT_EQ(session.probe("String(window.__probe[0].id)"), "7");
  EXPECT_EQ(session.probe("JSON.stringify(window.__probe[0].files)"), R"([{"data":"YWJj","name":"tone.wav"}])");
  session.gui()->destroy(session.p());
}

// A file drag from another program, speaking the X drag-and-drop protocol
// (XDND 5) on the host's connection: enter, position, drop, then the file list
// handed over through the XdndSelection, as a file manager does.
class XdndSource {
 public:
  XdndSource(Display* display, std::string uri_list) : display_(display), uris_(std::move(uri_list)) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    atom_ = [&](const char* name) { return XInternAtom(display_, name, False); };
    XSetSelectionOwner(display_, atom_("XdndSelection"), window_, CurrentTime);
  }
  ~XdndSource() { XDestroyWindow(display_, window_); }
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  void enter(Window target) {
    target_ = target;
    send("XdndEnter", {static_cast<long>(window_), 5L << 24, static_cast<long>(atom_("text/uri-list")), 0, 0});
  }
  void position(int x_root, int y_root) {
    send("XdndPosition", {static_cast<long>(window_), 0, (static_cast<long>(x_root) << 16) | y_root, CurrentTime,
                          static_cast<long>(atom_("XdndActionCopy"))});
  }
  void drop() { send("XdndDrop", {static_cast<long>(window_), 0, CurrentTime, 0, 0}); }

  // What the target answered so far.
  int statuses = 0;
  bool accepted = false;
  bool finished = false;
  bool data_sent = false;

  void handle(XEvent& event) {
    if (event.type == ClientMessage && event.xclient.window == window_) {
      if (event.xclient.message_type == atom_("XdndStatus")) {
        ++statuses;
        accepted = (event.xclient.data.l[1] & 1) != 0;
      } else if (event.xclient.message_type == atom_("XdndFinished")) {
        finished = true;
      }
    } else if (event.type == SelectionRequest && event.xselectionrequest.owner == window_) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      reply.xselection.property = None;
      if (request.target == atom_("text/uri-list")) {
        XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uris_.data()), static_cast<int>(uris_.size()));
        reply.xselection.property = request.property;
        data_sent = true;
      }
      XSendEvent(display_, request.requestor, False, 0, &reply);
      XFlush(display_);
    }
  }

 private:
  void send(const char* type, std::array<long, 5> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target_;
    event.xclient.message_type = atom_(type);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size(); ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(display_, target_, False, NoEventMask, &event);
    XFlush(display_);
  }

  Display* display_;
  std::string uris_;
  Window window_ = 0;
  Window target_ = 0;
  std::function<Atom(const char*)> atom_;
};

TEST_F(X11Editor, ADroppedWavBecomesTheTable) {
  // One 2048-sample saw cycle in a tagged WAV file.
  std::vector<float> saw(2048);
  for (std::size_t i = 0; i < saw.size(); ++i) saw[i] = static_cast<float>(i) / 1024.0f - 1.0f;
  const auto bytes = lumencore::encodeWav(saw, 2048, 44100, 32, true, 0, 0);
  ASSERT_TRUE(bytes.ok());
  const fs::path file = data_home_ / "dropped saw.wav";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.value().data()), static_cast<std::streamsize>(bytes.value().size()));
  }

  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.open());
  ASSERT_TRUE(session.wait_for_page());
  session.install_probe();

  // A file manager drags the file over the editor's window and lets go.
  ASSERT_EQ(window_.children().size(), 1u);
  const Window editor_window = window_.children()[0];
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  XdndSource source(window_.display(), std::string(uri) + "\r\n");
  g_free(uri);
  window_.on_event = [&](XEvent& event) { source.handle(event); };

  source.enter(editor_window);
  source.position(300, 200);
  ASSERT_TRUE(session.run_until([&] { return source.statuses >= 1; }, std::chrono::seconds(10)));
  source.position(320, 220);
  ASSERT_TRUE(session.run_until([&] { return source.statuses >= 2; }, std::chrono::seconds(10)));
  EXPECT_TRUE(source.accepted);  // the editor takes every file drag itself
  source.drop();
  ASSERT_TRUE(session.run_until([&] { return source.finished; }, std::chrono::seconds(10)));
  EXPECT_TRUE(source.data_sent);

  ASSERT_TRUE(session.run_until(
      [&] { return session.probe("String(window.__probe.some(m => m.type === 'table'))") == "true"; },
      std::chrono::seconds(15)));
  EXPECT_EQ(session.probe("window.__probe.find(m => m.type === 'table').name"), "dropped saw");
  EXPECT_EQ(session.probe("String(window.__probe.find(m => m.type === 'table').table.frameSize)"), "2048");
  // The plug-in's own table changed: its saved state names the file.
  const std::string saved = session.plugin().save();
  EXPECT_NE(saved.find(R"("name":"dropped saw")"), std::string::npos);
  session.gui()->destroy(session.p());
}

}  // namespace
