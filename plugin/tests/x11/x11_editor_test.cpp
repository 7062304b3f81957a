// The editor in a real X11 window: the built lumentide.clap (copied alone into
// a folder of its own), driven through the test host, shows the embedded page
// in a WebKitGTK view that its own process places inside the host's window.
// Runs under Xvfb. The page is looked at through the editor process's probe.
#include "x11_fixture.h"
#include "x11_drop.h"
// After GoogleTest and Xlib (see the harness).
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <array>
#include <fstream>

#include "lumencore/wav.hpp"

namespace x11test {
namespace {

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
  // The host watches the channel to the editor's process; no timer is needed.
  ASSERT_EQ(session.host().fds().size(), 1u);
  EXPECT_TRUE(session.host().timers().empty());
  ASSERT_EQ(window_.children().size(), 1u);

  // The page is served from the embedded tree and sees the start-up flag.
  ASSERT_TRUE(session.wait_for_page());
  EXPECT_EQ(session.eval("window.__LUMENTIDE_PLUGIN__ === true ? 'flag' : 'none'"), "flag");
  EXPECT_EQ(session.eval("location.protocol"), "lumentide:");
  EXPECT_EQ(session.eval("document.querySelectorAll('script[type=module]').length > 0 ? 'yes' : 'no'"), "yes");

  // "ready" from the page is answered by "init" with the plug-in's table.
  session.install_probe();
  session.eval("window.ipc.postMessage(JSON.stringify({ type: 'ready' })); 'sent'");
  ASSERT_TRUE(session.run_until([&] { return session.received() > 0; }));
  EXPECT_EQ(session.eval("window.__probe[0].type"), "init");
  EXPECT_EQ(session.eval("window.__probe[0].name"), "Built-in");
  EXPECT_EQ(session.eval("String(window.__probe[0].table.frameSize)"), "2048");

  // The page drew something: the host's window is not blank.
  EXPECT_TRUE(session.run_until([&] { return window_.distinct_colours() > 2; }));

  // set_size resizes the view inside the host's window.
  ASSERT_TRUE(gui->set_size(session.p(), 800, 600));
  const auto child_size = [&] {
    const std::vector<Window> children = window_.children();
    XWindowAttributes attributes{};
    if (children.size() != 1 || XGetWindowAttributes(window_.display(), children[0], &attributes) == 0) {
      return std::pair<int, int>{0, 0};
    }
    return std::pair<int, int>{attributes.width, attributes.height};
  };
  EXPECT_TRUE(session.run_until([&] { return child_size() == std::pair<int, int>{800, 600}; }));
  EXPECT_TRUE(session.run_until([&] { return session.eval("String(window.innerWidth)") == "800"; }));

  ASSERT_TRUE(gui->hide(session.p()));
  ASSERT_TRUE(gui->show(session.p()));

  // The view stays on our pages: navigation to another scheme is refused.
  const int refused = session.refused_navigations();
  // (A port browsers block, like 9, would never reach the policy: use a plain address.)
  session.eval("location.href = 'https://example.com/elsewhere'; 'asked'");
  EXPECT_TRUE(session.run_until([&] { return session.refused_navigations() > refused; }));
  EXPECT_EQ(session.eval("location.protocol"), "lumentide:");
  EXPECT_EQ(session.eval("typeof window.__ltPlugin"), "object");

  // destroy leaves nothing in the host's window, no watched descriptor and no process.
  const pid_t editor = session.editor_pid();
  ASSERT_GT(editor, 0);
  gui->destroy(session.p());
  EXPECT_TRUE(window_.children().empty());
  EXPECT_TRUE(session.host().fds().empty());
  EXPECT_TRUE(session.host().timers().empty());
  EXPECT_EQ(child_processes().count(editor), 0u);
}

TEST_F(X11Editor, ThePageRunsUnderItsSecurityPolicy) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.open());
  ASSERT_TRUE(session.wait_for_page());
  // Its own inline script (the theme before the first paint), its modules and
  // its WebAssembly all run: the application shows the plug-in's table.
  EXPECT_EQ(session.eval("document.documentElement.getAttribute('data-theme')"), "midnight");
  ASSERT_TRUE(session.run_until([&] {
    return session.eval("document.querySelector('[data-testid=frame-count]')?.textContent ?? ''") == "5 frames";
  }));
  // Code made from text and anything from elsewhere are refused.
  EXPECT_EQ(session.eval("(() => { try { return String(new Function('return 7')()); }"
                         " catch (e) { return e.name; } })()"),
            "EvalError");
  session.eval(
      "window.__violation = ''; document.addEventListener('securitypolicyviolation', (e) => {"
      "  window.__violation = e.violatedDirective + ' ' + e.blockedURI; });"
      "const image = document.createElement('img'); image.src = 'http://127.0.0.1:9/elsewhere.png';"
      "document.body.append(image); 'added'");
  EXPECT_TRUE(session.run_until([&] { return !session.eval("window.__violation").empty(); }));
  EXPECT_EQ(session.eval("window.__violation"), "img-src http://127.0.0.1:9/elsewhere.png");
  session.gui()->destroy(session.p());
}

TEST_F(X11Editor, AHostWithTimersOnlyRunsTheEditorFromItsTimer) {
  EditorSession session(scope_, window_, Wakeups::Timers);
  ASSERT_TRUE(session.open());
  EXPECT_TRUE(session.host().fds().empty());
  ASSERT_EQ(session.host().timers().size(), 1u);
  EXPECT_LE(session.host().timers()[0].period_ms, 16u);
  ASSERT_TRUE(session.wait_for_page());
  session.install_probe();
  session.eval("window.ipc.postMessage(JSON.stringify({ type: 'ready' })); 'sent'");
  ASSERT_TRUE(session.run_until([&] { return session.received() > 0; }));
  EXPECT_EQ(session.eval("window.__probe[0].type"), "init");
  session.gui()->destroy(session.p());
  EXPECT_TRUE(session.host().timers().empty());
  EXPECT_TRUE(window_.children().empty());
}

TEST_F(X11Editor, WithoutHostWakeupsTheEditorDoesNotOpen) {
  testhost::Host host;  // offers neither descriptor nor timer support
  testhost::Plugin plugin(scope_, host);
  const clap_plugin_gui_t* gui = gui_of(plugin.p());
  ASSERT_TRUE(gui->create(plugin.p(), CLAP_WINDOW_API_X11, false));
  const clap_window_t parent = x11_window(window_.id());
  host.clear_log();
  const auto before = child_processes();
  EXPECT_FALSE(gui->set_parent(plugin.p(), &parent));
  EXPECT_TRUE(host.log().empty());
  EXPECT_TRUE(window_.children().empty());
  EXPECT_EQ(child_processes(), before);  // no process was started
  // A window of another API is refused too.
  clap_window_t other = parent;
  other.api = CLAP_WINDOW_API_WIN32;
  EXPECT_FALSE(gui->set_parent(plugin.p(), &other));
  gui->destroy(plugin.p());
}

TEST_F(X11Editor, AMissingParentWindowFailsCleanlyAndSaysWhy) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.gui()->create(session.p(), CLAP_WINDOW_API_X11, false));
  const clap_window_t parent = x11_window(0x7ffffff0);  // no such window
  session.host().clear_log();
  EXPECT_FALSE(session.gui()->set_parent(session.p(), &parent));
  EXPECT_TRUE(session.host().fds().empty());
  EXPECT_TRUE(session.host().timers().empty());
  const std::vector<std::string> log = session.host().log_texts();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("Couldn't create the editor's web view: ", 0), 0u) << log[0];
  EXPECT_NE(log[0].find("does not exist"), std::string::npos) << log[0];
  EXPECT_TRUE(child_processes().empty());
  // The editor stays in its created state: a good window works afterwards.
  const clap_window_t good = x11_window(window_.id());
  EXPECT_TRUE(session.gui()->set_parent(session.p(), &good));
  session.gui()->destroy(session.p());
}

TEST_F(X11Editor, ASecondEditorReadsWhatTheFirstStored) {
  {
    EditorSession first(scope_, window_);
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(first.wait_for_page());
    EXPECT_EQ(first.eval("localStorage.setItem('lumentide.probe', 'kept'); localStorage.getItem('lumentide.probe')"),
              "kept");
    first.gui()->destroy(first.p());
  }
  EditorSession second(scope_, window_);
  ASSERT_TRUE(second.open());
  ASSERT_TRUE(second.wait_for_page());
  EXPECT_TRUE(second.run_until([&] { return second.eval("localStorage.getItem('lumentide.probe')") == "kept"; },
                               std::chrono::seconds(10)));
  second.gui()->destroy(second.p());
  EXPECT_TRUE(fs::exists(data_home_ / "Lumentide" / "PluginWebView"));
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

  const auto picked = [&](int index) {
    return session.eval("JSON.stringify(window.__probe.filter(m => m.type === 'picked')[" + std::to_string(index) +
                        "] || null)");
  };
  session.eval(
      "window.ipc.postMessage(JSON.stringify({ type: 'pick', id: 7, extensions: ['wav'], multiple: false }));"
      "'sent'");
  // The page keeps talking to the plug-in while the chooser is open.
  session.eval("window.ipc.postMessage(JSON.stringify({ type: 'tick' })); 'sent'");
  ASSERT_TRUE(session.run_until([&] { return session.received() > 0; }));
  EXPECT_EQ(session.eval("window.__probe[0].type"), "live");
  EXPECT_EQ(picked(0), "null");
  ASSERT_TRUE(session.choose_file(file.string()));
  ASSERT_TRUE(session.run_until([&] { return picked(0) != "null"; }));
  EXPECT_EQ(picked(0), R"({"files":[{"data":"YWJj","name":"tone.wav"}],"id":7,"type":"picked"})");

  // A cancelled pick answers with no files.
  session.eval("window.ipc.postMessage(JSON.stringify({ type: 'pick', id: 8 })); 'sent'");
  ASSERT_TRUE(session.choose_file(""));
  ASSERT_TRUE(session.run_until([&] { return picked(1) != "null"; }));
  EXPECT_EQ(picked(1), R"({"files":[],"id":8,"type":"picked"})");
  session.gui()->destroy(session.p());
}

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
  XdndSource source(window_.display(), file_uri(file) + "\r\n");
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

  ASSERT_TRUE(
      session.run_until([&] { return session.eval("String(window.__probe.some(m => m.type === 'table'))") == "true"; },
                        std::chrono::seconds(15)));
  EXPECT_EQ(session.eval("window.__probe.find(m => m.type === 'table').name"), "dropped saw");
  EXPECT_EQ(session.eval("String(window.__probe.find(m => m.type === 'table').table.frameSize)"), "2048");
  // The plug-in's own table changed: its saved state names the file.
  const std::string saved = session.plugin().save();
  EXPECT_NE(saved.find(R"("name":"dropped saw")"), std::string::npos);
  window_.on_event = nullptr;
  session.gui()->destroy(session.p());
}

}  // namespace
}  // namespace x11test
