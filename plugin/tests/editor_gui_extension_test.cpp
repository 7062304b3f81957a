// The gui extension as a host drives it: through lumentide.clap on this
// platform (no web view of ours here), and in-process on the fake platform.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <clap/ext/gui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_editor_platform.h"
#include "lumentide_plugin/entry.h"
#include "lumentide_plugin/gui_size.h"
#include "lumentide_plugin/instance.h"
#include "test_host.h"

namespace lumentide::plugin::testing {
namespace {

// The host's window, in this platform's windowing API.
clap_window_t host_window(std::uintptr_t id) {
  clap_window_t window{};
  window.api = kGuiApiName;
#if defined(_WIN32)
  window.win32 = reinterpret_cast<void*>(id);
#else
  window.x11 = id;
#endif
  return window;
}

const clap_plugin_gui_t* gui_of(const clap_plugin_t* plugin) {
  return static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
}

TEST(EditorGuiExtension, SmallAnswersThroughTheLibrary) {
  testhost::EntryScope scope;
  testhost::Host host;
  testhost::Plugin plugin(scope, host);
  const clap_plugin_t* p = plugin.p();
  const clap_plugin_gui_t* gui = gui_of(p);
  ASSERT_NE(gui, nullptr);

  EXPECT_TRUE(gui->is_api_supported(p, kGuiApiName, false));
  EXPECT_FALSE(gui->is_api_supported(p, kGuiApiName, true));
  EXPECT_FALSE(gui->is_api_supported(p, kGuiApi == "x11" ? "win32" : "x11", false));
  const char* api = nullptr;
  bool floating = true;
  EXPECT_TRUE(gui->get_preferred_api(p, &api, &floating));
  EXPECT_STREQ(api, kGuiApiName);
  EXPECT_FALSE(floating);

  uint32_t w = 7;
  uint32_t h = 7;
  EXPECT_FALSE(gui->get_size(p, &w, &h));
  EXPECT_EQ(w + h, 0u);
  EXPECT_TRUE(gui->set_scale(p, 2.0));  // not remembered without an editor
  EXPECT_TRUE(gui->show(p));
  EXPECT_FALSE(gui->set_size(p, 800, 600));
  const clap_window_t window = host_window(0x1234);
  EXPECT_FALSE(gui->set_parent(p, &window));

  ASSERT_TRUE(gui->create(p, kGuiApiName, false));
  EXPECT_TRUE(gui->get_size(p, &w, &h));
  EXPECT_EQ(w, 1180u);
  EXPECT_EQ(h, 760u);
  for (double bad : {0.0, -1.0, std::nan("")}) EXPECT_TRUE(gui->set_scale(p, bad));
  EXPECT_TRUE(gui->set_scale(p, 2.0));
  gui->get_size(p, &w, &h);
  EXPECT_EQ(w, 2360u);
  EXPECT_EQ(h, 1520u);
  EXPECT_TRUE(gui->set_scale(p, 1.5));
  gui->get_size(p, &w, &h);
  EXPECT_EQ(w, 1770u);
  EXPECT_EQ(h, 1140u);
  EXPECT_TRUE(gui->set_scale(p, 1.25));
  w = 100;
  h = 100;
  EXPECT_TRUE(gui->adjust_size(p, &w, &h));
  EXPECT_EQ(w, 950u);
  EXPECT_EQ(h, 650u);

  EXPECT_TRUE(gui->can_resize(p));
  clap_gui_resize_hints_t hints{true, true, true, 0, 0};
  EXPECT_FALSE(gui->get_resize_hints(p, &hints));
  EXPECT_FALSE(hints.can_resize_horizontally || hints.preserve_aspect_ratio);
  EXPECT_EQ(hints.aspect_ratio_width, 1u);

  host.clear_log();
  EXPECT_FALSE(gui->set_parent(p, &window));  // this host offers no timer for the editor
  EXPECT_TRUE(gui->set_size(p, 800, 600));
  EXPECT_TRUE(gui->hide(p));
  EXPECT_TRUE(host.log().empty());  // these failures are not logged

  EXPECT_FALSE(gui->set_parent(p, nullptr));
  EXPECT_FALSE(gui->set_transient(p, nullptr));
  EXPECT_TRUE(gui->set_transient(p, &window));
  EXPECT_FALSE(gui->get_preferred_api(p, nullptr, &floating));
  gui->suggest_title(p, "Lumentide \xE2\x80\x94 1");
  gui->suggest_title(p, "bad \xFF");
  EXPECT_EQ(host.log_texts(),
            (std::vector<std::string>{"Plugin method was called with null clap_window pointer",
                                      "Plugin method was called with null clap_window pointer",
                                      "Plugin method was called with null api pointer",
                                      "Plugin method was called with a title that is not valid UTF-8"}));
  gui->destroy(p);
  EXPECT_FALSE(gui->get_size(p, &w, &h));
}

#if !defined(_WIN32)
// The editor's process can't start its view: set_parent answers false, gives
// the host back what it watched, and the log says why, once.
void expect_editor_fails(const std::vector<std::string>& why) {
  testhost::EntryScope scope;
  for (const bool fds : {true, false}) {
    SCOPED_TRACE(fds ? "descriptor support" : "timers only");
    testhost::Host host;
    host.offer_timers = true;
    host.offer_fds = fds;
    testhost::Plugin plugin(scope, host);
    const clap_plugin_t* p = plugin.p();
    const clap_plugin_gui_t* gui = gui_of(p);
    ASSERT_TRUE(gui->create(p, kGuiApiName, false));
    const clap_window_t window = host_window(0x1234);
    host.clear_log();
    EXPECT_FALSE(gui->set_parent(p, &window));
    EXPECT_TRUE(host.timers().empty());
    EXPECT_TRUE(host.fds().empty());
    const std::vector<testhost::LogLine> log = host.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].severity, CLAP_LOG_ERROR);
    EXPECT_EQ(log[0].text.rfind("Couldn't create the editor's web view: ", 0), 0u) << log[0].text;
    for (const std::string& part : why) EXPECT_NE(log[0].text.find(part), std::string::npos) << log[0].text;
    // The instance still plays.
    ASSERT_TRUE(plugin.activate());
    testhost::Block block(32);
    block.events.note_on(0, 64);
    EXPECT_EQ(plugin.process(block), CLAP_PROCESS_CONTINUE);
    EXPECT_GT(testhost::peak(block.channel(0)), 0.0f);
    p->deactivate(p);
    gui->destroy(p);
  }
}

// (This process never has a display: no other test here uses the real platform.)
TEST(EditorGuiExtension, NoDisplayMeansNoWebView) {
  ::unsetenv("DISPLAY");
  expect_editor_fails({"no X display to show the editor on (DISPLAY is not set)"});
}

// A machine without the editor's libraries: the dynamic loader of the
// editor's process finds a broken WebKitGTK first and gives up.
TEST(EditorGuiExtension, MissingEditorLibrariesMeanNoWebView) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lumentide-nolibs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  { std::ofstream broken(folder / "libwebkit2gtk-4.1.so.0"); }
  const char* before = std::getenv("LD_LIBRARY_PATH");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("LD_LIBRARY_PATH", folder.c_str(), 1);
  expect_editor_fails({"the editor's process exited with status 127: error while loading shared libraries: ",
                       "libwebkit2gtk-4.1.so.0"});
  if (before != nullptr) {
    ::setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
  } else {
    ::unsetenv("LD_LIBRARY_PATH");
  }
  std::filesystem::remove_all(folder);
}
#endif

// A web view that runs outside the host's loop is woken through the host:
// its descriptor when the host can watch one, else a timer.
TEST(EditorGuiExtension, TheHostWatchesWhatTheWebViewAsksFor) {
  ScopedFakePlatform fake(true);
  int pair[2];  // a descriptor that is always writable
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int fd = pair[0];
  for (const bool fds : {true, false}) {
    SCOPED_TRACE(fds ? "descriptor support" : "timers only");
    testhost::Host host;
    host.offer_timers = true;
    host.offer_fds = fds;
    const clap_plugin_t* p = create_plugin_instance(host.clap(), &plugin_descriptor());
    ASSERT_TRUE(p->init(p));
    const clap_plugin_gui_t* gui = gui_of(p);
    ASSERT_TRUE(gui->create(p, kGuiApiName, false));
    const clap_window_t parent = host_window(0x4321);
    ASSERT_TRUE(gui->set_parent(p, &parent));
    FakeWebViewRecord& page = *fake.fake.web_views->views.back();
    EXPECT_EQ(page.services, 1);  // what came with the answer is handled at once
    EXPECT_TRUE(host.fds().empty() && host.timers().empty());  // nothing wanted yet

    page.want({fd, true, false});
    if (fds) {
      ASSERT_EQ(host.fds().size(), 1u);
      EXPECT_EQ(host.fds()[0].flags, static_cast<clap_posix_fd_flags_t>(CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR));
      EXPECT_TRUE(host.timers().empty());
      page.want({fd, true, true});
      EXPECT_EQ(host.fds()[0].flags,
                static_cast<clap_posix_fd_flags_t>(CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR | CLAP_POSIX_FD_WRITE));
      host.turn(p, std::chrono::milliseconds(0));  // it is ready to be written
      EXPECT_GE(page.services, 2);
    } else {
      EXPECT_TRUE(host.fds().empty());
      ASSERT_EQ(host.timers().size(), 1u);
      host.fire_timers(p);
      EXPECT_EQ(page.services, 2);
    }
    // A view that wants nothing more (its process ended) is no longer watched.
    page.want({fd, false, false});
    EXPECT_TRUE(host.fds().empty());
    EXPECT_TRUE(host.timers().empty());
    page.want({fd, true, false});
    EXPECT_EQ(host.fds().size() + host.timers().size(), 1u);
    // destroy: nothing stays watched.
    gui->destroy(p);
    EXPECT_TRUE(host.fds().empty());
    EXPECT_TRUE(host.timers().empty());
    p->destroy(p);
  }
  // A host that can't wake the editor: set_parent fails before any view is made.
  testhost::Host host;
  const clap_plugin_t* p = create_plugin_instance(host.clap(), &plugin_descriptor());
  ASSERT_TRUE(p->init(p));
  const clap_plugin_gui_t* gui = gui_of(p);
  ASSERT_TRUE(gui->create(p, kGuiApiName, false));
  const int attempts = fake.fake.web_views->attempts;
  const clap_window_t parent = host_window(0x4321);
  EXPECT_FALSE(gui->set_parent(p, &parent));
  EXPECT_EQ(fake.fake.web_views->attempts, attempts);
  EXPECT_TRUE(host.log().empty());
  p->destroy(p);
  ::close(pair[0]);
  ::close(pair[1]);
}

TEST(EditorGuiExtension, FakeWebViewInProcess) {
  ScopedFakePlatform fake;
  testhost::Host host;
  const clap_plugin_t* p = create_plugin_instance(host.clap(), &plugin_descriptor());
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->init(p));
  const clap_plugin_gui_t* gui = gui_of(p);
  const auto* state = static_cast<const clap_plugin_state_t*>(p->get_extension(p, CLAP_EXT_STATE));
  ASSERT_TRUE(gui->create(p, kGuiApiName, false));
  ASSERT_TRUE(gui->set_size(p, 800, 600));
  const clap_window_t parent = host_window(0x4321);
  ASSERT_TRUE(gui->set_parent(p, &parent));
  ASSERT_EQ(fake.fake.web_views->views.size(), 1u);
  FakeWebViewRecord& page = *fake.fake.web_views->views[0];
  EXPECT_EQ(page.settings.bounds, (WebViewBounds{0, 0, 800, 600}));
  EXPECT_TRUE(gui->show(p));
  EXPECT_EQ(page.visibility, std::vector<bool>{true});

  page.post(std::string(R"({"type":"ready"})"));
  EXPECT_EQ(page.message_types(), std::vector<std::string>{"init"});

  // A note from the page asks an active host for a process call.
  ASSERT_TRUE(p->activate(p, 48000.0, 1, 512));
  page.post(std::string(R"({"type":"worklet","msg":{"type":"noteOn","note":60}})"));
  EXPECT_GE(host.process_requests.load(), 1);
  page.post(std::string(R"({"type":"param","name":"position","value":0.5})"));
  EXPECT_GE(host.flush_requests.load(), 1);
  p->deactivate(p);

  // A state loaded while the editor is open reaches the page as a fresh "init".
  struct Bytes {
    std::string text;
    std::size_t at = 0;
  } saved;
  clap_ostream_t out{&saved, [](const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                       static_cast<Bytes*>(s->ctx)->text.append(static_cast<const char*>(data), size);
                       return static_cast<int64_t>(size);
                     }};
  ASSERT_TRUE(state->save(p, &out));
  clap_istream_t in{&saved, [](const clap_istream_t* s, void* data, uint64_t size) -> int64_t {
                      auto* b = static_cast<Bytes*>(s->ctx);
                      const std::size_t n = std::min<std::size_t>(size, b->text.size() - b->at);
                      std::memcpy(data, b->text.data() + b->at, n);
                      b->at += n;
                      return static_cast<int64_t>(n);
                    }};
  ASSERT_TRUE(state->load(p, &in));
  EXPECT_EQ(page.message_types(), (std::vector<std::string>{"init", "init"}));
  // That "init" brought the page up to date: the next tick reports no "params".
  page.post(std::string(R"({"type":"tick"})"));
  EXPECT_EQ(page.message_types(), (std::vector<std::string>{"init", "init", "live"}));

  // The instance goes without a gui destroy: the web view closes with it.
  p->destroy(p);
  EXPECT_TRUE(page.closed);
}

}  // namespace
}  // namespace lumentide::plugin::testing
