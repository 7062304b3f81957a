// The page as the plug-in's editor, in the real web view under Xvfb: opening
// the editor leaves the instrument as it was, a frame drawn with the mouse
// changes the sound, an edit in the page marks the host's state dirty, host
// parameter changes reach the Sound panel, notes the page plays sound, and a
// preview never becomes the stored table.
#include "x11_fixture.h"
// After GoogleTest and Xlib (see the harness).
#include <X11/extensions/XTest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace x11test {
namespace {

constexpr uint32_t kBlock = 256;
constexpr clap_id kFilterType = 200;
constexpr double kLowPass = 1.0;

// Renders `samples` samples in blocks, `first` adding events to the first
// block; answers channel 0.
std::vector<float> render(testhost::Plugin& plugin, std::size_t samples,
                          const std::function<void(testhost::EventList&)>& first = {}) {
  std::vector<float> out;
  testhost::Block block(kBlock);
  if (first) first(block.events);
  while (out.size() < samples) {
    plugin.process(block);
    out.insert(out.end(), block.channel(0).begin(), block.channel(0).end());
    block.events.clear();
  }
  out.resize(samples);
  return out;
}

// A note from silence: key on, 4800 samples, key off and a long release.
std::vector<float> render_note(testhost::Plugin& plugin, int16_t key = 60) {
  std::vector<float> sound = render(plugin, 4800, [&](testhost::EventList& e) { e.note_on(0, key, 1.0); });
  render(plugin, 96000, [&](testhost::EventList& e) { e.note_off(0, key); });
  return sound;
}

// The stored table of a saved state.
nlohmann::json stored_table(testhost::Plugin& plugin) { return nlohmann::json::parse(plugin.save())["table"]; }

// The page's audio engine, found among the modules the start page preloads,
// runs `call` (a statement using `engine`); window.__done says when it ran.
std::string with_engine(const std::string& call) {
  return "window.__done = 'no'; (async () => {"
         "  for (const link of document.querySelectorAll('link[rel=modulepreload]')) {"
         "    const module = await import(link.href);"
         "    const engine = Object.values(module).find((v) => v && typeof v.startPreview === 'function' && typeof "
         "v.noteOn === 'function');"
         "    if (engine) { " +
         call +
         "; window.__done = 'yes'; return; }"
         "  }"
         "})(); 'started'";
}

class X11Session : public X11Editor {
 protected:
  // Opens the editor and waits until the page shows the plug-in's table and
  // its start-up exchange is over (a few ticks answered).
  void open(EditorSession& session) {
    ASSERT_TRUE(session.open());
    ASSERT_TRUE(session.wait_for_page());
    ASSERT_TRUE(session.run_until([&] {
      return session.eval("document.querySelector('[data-testid=frame-count]')?.textContent ?? ''") == "5 frames";
    }));
    session.install_probe();
    ASSERT_TRUE(session.run_until([&] { return session.received() >= 4; }));
  }

  bool done(EditorSession& session) {
    return session.run_until([&] { return session.eval("window.__done") == "yes"; });
  }

  // Clicks the middle of the element `selector` finds, with real X input events.
  void click(EditorSession& session, const std::string& selector) {
    const nlohmann::json box = nlohmann::json::parse(
        session.eval("JSON.stringify(document.querySelector('" + selector + "').getBoundingClientRect())"));
    Display* display = window_.display();
    int ox = 0, oy = 0;
    Window child = 0;
    XTranslateCoordinates(display, window_.id(), DefaultRootWindow(display), 0, 0, &ox, &oy, &child);
    const int x = ox + static_cast<int>(box["left"].get<double>() + box["width"].get<double>() / 2);
    const int y = oy + static_cast<int>(box["top"].get<double>() + box["height"].get<double>() / 2);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
    for (int i = 0; i < 5; ++i) session.turn();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    for (int i = 0; i < 5; ++i) session.turn();
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
  }

  // Drags the mouse through points given in the frame editor's own share of
  // its width and height, with real X input events.
  void draw(EditorSession& session, const std::vector<std::pair<double, double>>& points) {
    const nlohmann::json box = nlohmann::json::parse(
        session.eval("JSON.stringify(document.querySelector('[data-testid=frame-editor]').getBoundingClientRect())"));
    Display* display = window_.display();
    int ox = 0, oy = 0;
    Window child = 0;
    XTranslateCoordinates(display, window_.id(), DefaultRootWindow(display), 0, 0, &ox, &oy, &child);
    const auto at = [&](std::pair<double, double> p) {
      const int x = ox + static_cast<int>(box["left"].get<double>() + p.first * box["width"].get<double>());
      const int y = oy + static_cast<int>(box["top"].get<double>() + p.second * box["height"].get<double>());
      XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
      XFlush(display);
      for (int i = 0; i < 5; ++i) session.turn();
    };
    at(points.front());
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    for (const auto& p : points) at(p);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
  }
};

TEST_F(X11Session, OpeningTheEditorLeavesTheInstrumentAsItWas) {
  EditorSession session(scope_, window_);
  const std::string before = session.plugin().save();
  open(session);
  // Every tick since the start-up exchange was answered with "live" alone:
  // the page sent back no settings or positions for the plug-in to report.
  EXPECT_EQ(session.eval("JSON.stringify([...new Set(window.__probe.map((m) => m.type))])"), "[\"live\"]");
  // The page's table is the plug-in's, and its answer repeats it exactly:
  // the saved state is the same, byte for byte.
  EXPECT_EQ(session.plugin().save(), before);
  testhost::EventList in;
  testhost::OutputEvents out;
  session.plugin().params()->flush(session.p(), in.clap(), out.clap());
  EXPECT_TRUE(out.params.empty());
  session.gui()->destroy(session.p());
  EXPECT_EQ(session.plugin().save(), before);
}

TEST_F(X11Session, AFrameDrawnInThePageChangesTheSound) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.plugin().activate());
  open(session);
  const nlohmann::json stored = stored_table(session.plugin());
  const std::vector<float> before = render_note(session.plugin());
  ASSERT_EQ(render_note(session.plugin()), before) << "a note from silence sounds the same each time";
  draw(session, {{0.1, 0.2}, {0.3, 0.8}, {0.5, 0.2}, {0.7, 0.8}, {0.9, 0.2}});
  ASSERT_TRUE(session.run_until([&] { return stored_table(session.plugin()) != stored; }));
  EXPECT_NE(render_note(session.plugin()), before);
  session.gui()->destroy(session.p());
}

// An edit made only in the page is announced to the host, which then asks to
// save before it closes the project; opening the editor announces nothing.
TEST_F(X11Session, AShapeButtonPressedInThePageMarksTheHostsStateDirty) {
  EditorSession session(scope_, window_);
  open(session);
  EXPECT_EQ(session.host().dirty_marks.load(), 0);
  const nlohmann::json stored = stored_table(session.plugin());
  session.eval("document.getElementById('side-tab-edit').click(); 'ok'");
  const std::string square = "button.shape[aria-label=square]";
  ASSERT_TRUE(session.run_until(
      [&] { return session.eval("String(!!document.querySelector('" + square + "')?.offsetWidth)") == "true"; }));
  click(session, square);
  ASSERT_TRUE(session.run_until([&] { return session.host().dirty_marks.load() > 0; }));
  EXPECT_NE(stored_table(session.plugin()), stored);
  EXPECT_FALSE(session.host().dirty_off_main_thread.load());
  session.gui()->destroy(session.p());
}

TEST_F(X11Session, AHostParameterChangeReachesTheSoundPanelWithinTwoTicks) {
  EditorSession session(scope_, window_);
  open(session);
  session.eval("document.getElementById('side-tab-play').click(); 'ok'");
  const std::string low =
      "document.querySelector('[data-testid=sound-panel] button[title^=\"Low-pass\"]')?.getAttribute('aria-pressed') "
      "?? ''";
  ASSERT_TRUE(session.run_until([&] { return session.eval(low) == "false"; }));
  session.install_probe();
  testhost::EventList in;
  in.param(0, kFilterType, kLowPass);
  testhost::OutputEvents out;
  session.plugin().params()->flush(session.p(), in.clap(), out.clap());
  // What the page receives from here on was answered after the change (or is
  // at most a reply still on its way).
  const std::string mark = session.eval("String(window.__probe.length)");
  ASSERT_TRUE(session.run_until([&] { return session.eval(low) == "true"; }));
  // "params" came with one of the first two ticks after the change, right after that tick's "live".
  const std::string at = "window.__probe.findIndex((m) => m.type === 'params')";
  EXPECT_EQ(session.eval("String(window.__probe[" + at + " - 1].type)"), "live");
  EXPECT_LE(std::atoi(session
                          .eval("String(window.__probe.slice(" + mark + ", " + at +
                                ")"
                                ".filter((m) => m.type === 'live').length)")
                          .c_str()),
            2);
  session.gui()->destroy(session.p());
}

TEST_F(X11Session, ANoteThePagePlaysSoundsInTheOutput) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.plugin().activate());
  open(session);
  EXPECT_EQ(testhost::peak(render(session.plugin(), 2048)), 0.0f);
  session.eval(with_engine("await engine.noteOn(64, 0.8)"));
  ASSERT_TRUE(done(session));
  // The page's note waits in the editor queue until the end of a block.
  float loudest = 0.0f;
  ASSERT_TRUE(session.run_until([&] {
    loudest = std::max(loudest, testhost::peak(render(session.plugin(), 1024)));
    return loudest > 0.05f;
  }));
  session.eval(with_engine("engine.noteOff(64)"));
  ASSERT_TRUE(done(session));
  session.gui()->destroy(session.p());
}

TEST_F(X11Session, APreviewPlaysButSavingOrClosingDuringItKeepsTheUsersTable) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.plugin().activate());
  open(session);
  const nlohmann::json stored = stored_table(session.plugin());
  const std::vector<float> user_sound = render_note(session.plugin());
  session.eval(
      with_engine("await engine.startPreview(Array.from({ length: 3 }, (_, i) => Float32Array.from({ length: 512 },"
                  " (_, t) => (t < 256 ? 1 : -1) * (i + 1) / 3)), 1, 48)"));
  ASSERT_TRUE(done(session));
  // The preview sounds (its note plays through the preview's table)...
  float loudest = 0.0f;
  ASSERT_TRUE(session.run_until([&] {
    loudest = std::max(loudest, testhost::peak(render(session.plugin(), 1024)));
    return loudest > 0.05f;
  }));
  // ...while the saved state keeps the user's table.
  EXPECT_EQ(stored_table(session.plugin()), stored);
  // The host closes the editor during the preview: the preview's note stops
  // and the user's table plays again.
  session.gui()->destroy(session.p());
  EXPECT_EQ(stored_table(session.plugin()), stored);
  render(session.plugin(), 96000);
  EXPECT_EQ(render_note(session.plugin()), user_sound);
}

}  // namespace
}  // namespace x11test
