// The editor through its own process, as a host with descriptor support sees
// it: from set_parent to the page's first paint (in the host's window, and by
// the page's own clock) and to the application's shell on screen, a "tick" round trip from the page through the
// plug-in and back, and the longest call the host makes into the plug-in
// while a 256 x 2048 table crosses the channel. Needs an X display:
//   xvfb-run -a build/release/bench/editor_bench
// (Under Xvfb, without a GPU, the web engine's default renderer takes a few
// hundred milliseconds more to put its first frame on screen than it does on
// a desktop; WEBKIT_DISABLE_DMABUF_RENDERER=1 shows the difference.)
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "x11_harness.h"

namespace {

using namespace x11test;
using Millis = std::chrono::duration<double, std::milli>;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// Waits until no helper process of the web engine runs any more (they are
// the editor process's children, and become orphans when it ends).
void settle() {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  const auto helpers = [] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream comm(entry.path() / "comm");
      std::string name;
      if (std::getline(comm, name) && name.rfind("WebKit", 0) == 0) ++count;
    }
    return count;
  };
  while (helpers() > 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void first_paint(testhost::EntryScope& scope, HostWindow& window) {
  std::vector<double> paint;
  std::vector<double> set_parent;
  std::vector<double> destroy;
  std::vector<double> to_navigation;  // set_parent to the page's navigation start
  std::vector<double> to_contentful;  // navigation start to the page's first contentful paint
  std::vector<double> shell;          // set_parent to the shell mounted and drawn (many colours)
  for (int run = 0; run < 10; ++run) {
    EditorSession session(scope, window);
    const clap_plugin_gui_t* gui = session.gui();
    gui->create(session.p(), CLAP_WINDOW_API_X11, false);
    uint32_t width = 0, height = 0;
    gui->get_size(session.p(), &width, &height);
    const clap_window_t parent = x11_window(window.id());
    const double wall_start =
        std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto start = Clock::now();
    if (!gui->set_parent(session.p(), &parent)) std::abort();
    set_parent.push_back(Millis(Clock::now() - start).count());
    gui->show(session.p());
    if (!session.run_until([&] { return window.distinct_colours() > 2; })) std::abort();
    paint.push_back(Millis(Clock::now() - start).count());
    if (!session.run_until([&] {
          return window.distinct_colours() > 40 &&
                 session.eval("document.querySelector('.shell header.top') ? 'yes' : 'no'") == "yes";
        })) {
      std::abort();
    }
    shell.push_back(Millis(Clock::now() - start).count());
    // Where the time went, by the page's own clock.
    const double origin = std::atof(session.eval("String(performance.timeOrigin)").c_str());
    to_navigation.push_back(origin - wall_start);
    to_contentful.push_back(std::atof(
        session
            .eval("String((performance.getEntriesByName('first-contentful-paint')[0] || { startTime: NaN }).startTime)")
            .c_str()));
    const auto closing = Clock::now();
    gui->destroy(session.p());
    destroy.push_back(Millis(Clock::now() - closing).count());
    // The web engine's helper processes of the editor just closed end on
    // their own; a user does not reopen the editor before they have.
    settle();
  }
  std::printf("set_parent call:              median %7.2f ms  (max %.2f)\n", median(set_parent),
              *std::max_element(set_parent.begin(), set_parent.end()));
  std::printf("set_parent to first paint:    median %7.2f ms  (max %.2f)\n", median(paint),
              *std::max_element(paint.begin(), paint.end()));
  std::printf("  of which set_parent to the page's navigation start: median %7.2f ms\n", median(to_navigation));
  std::printf("  and navigation start to its first contentful paint:  median %7.2f ms\n", median(to_contentful));
  std::printf("set_parent to the application's shell on screen: median %7.2f ms  (max %.2f)\n", median(shell),
              *std::max_element(shell.begin(), shell.end()));
  std::printf("gui destroy (process ended):  median %7.2f ms  (max %.2f)\n", median(destroy),
              *std::max_element(destroy.begin(), destroy.end()));
}

// Per sample: 20 ticks one after the other, timed in the page (whose clock
// is coarse), divided by 20.
void tick_round_trip(EditorSession& session) {
  session.eval(
      "(async () => {"
      "  const samples = [];"
      "  const once = () => new Promise(resolve => {"
      "    const receive = window.__ltPlugin.receive;"
      "    window.__ltPlugin.receive = m => {"
      "      if (m && m.type === 'live') { window.__ltPlugin.receive = receive; resolve(); }"
      "      return receive(m);"
      "    };"
      "    window.ipc.postMessage('{\"type\":\"tick\"}');"
      "  });"
      "  for (let sample = 0; sample < 40; ++sample) {"
      "    const start = performance.now();"
      "    for (let i = 0; i < 20; ++i) await once();"
      "    samples.push((performance.now() - start) / 20);"
      "  }"
      "  window.__ticks = samples;"
      "})(); 'started'");
  if (!session.run_until([&] { return session.eval("String(Array.isArray(window.__ticks))") == "true"; })) {
    std::abort();
  }
  std::vector<double> samples;
  for (int i = 0; i < 40; ++i)
    samples.push_back(std::atof(session.eval("String(window.__ticks[" + std::to_string(i) + "])").c_str()));
  std::printf("tick round trip (page clock): median %7.3f ms  (max %.3f)\n", median(samples),
              *std::max_element(samples.begin(), samples.end()));
}

void table_crossing(EditorSession& session) {
  // Page to plug-in: the page posts a 256 x 2048 table.
  session.host().longest_call = {};
  session.eval(
      "(function () {"
      "  const samples = new Float32Array(256 * 2048);"
      "  for (let i = 0; i < samples.length; ++i) samples[i] = Math.sin(i * 0.001);"
      "  const bytes = new Uint8Array(samples.buffer);"
      "  let text = '';"
      "  for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + "
      "32768));"
      "  window.ipc.postMessage(JSON.stringify({ type: 'table', frameSize: 2048, rows: 1, layers: 1, data: btoa(text) "
      "}));"
      "  return 'sent';"
      "})()");
  if (!session.run_until([&] { return session.plugin().save().size() > 2'000'000; })) std::abort();
  std::printf("page -> plug-in table, longest host call: %6.2f ms (the last one hands the table to the core)\n",
              Millis(session.host().longest_call).count());

  // Plug-in to page: a state with that table, loaded while the editor is open.
  const std::string saved = session.plugin().save();
  session.install_probe();
  const auto load_start = Clock::now();
  if (!session.plugin().load(saved)) std::abort();
  const double load = Millis(Clock::now() - load_start).count();
  session.host().longest_call = {};
  if (!session.run_until([&] { return session.received() > 0; })) std::abort();
  std::printf(
      "plug-in -> page init (%zu-byte state): the state load call %.2f ms (reading and preparing the\n"
      "  table, building the reply, sending its first piece), then the longest host call %.2f ms\n",
      saved.size(), load, Millis(session.host().longest_call).count());
}

}  // namespace

int main() {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "editor_bench needs an X display: run it under xvfb-run -a\n");
    return 2;
  }
  const fs::path data = fs::temp_directory_path() / ("lumentide-editor-bench-" + std::to_string(::getpid()));
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 0);
  ::setenv("NO_AT_BRIDGE", "1", 0);
  ProbeServer::instance();
  {
    HostWindow window(1180, 760);
    testhost::EntryScope scope;
    first_paint(scope, window);
    EditorSession session(scope, window);
    if (!session.open() || !session.wait_for_page()) std::abort();
    tick_round_trip(session);
    table_crossing(session);
    session.gui()->destroy(session.p());
  }
  std::error_code ignored;
  fs::remove_all(data, ignored);
  return 0;
}
