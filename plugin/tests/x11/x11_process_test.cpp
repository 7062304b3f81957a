// The editor's own process as a host lives with it: killed while open,
// opened and closed again and again, two at once, and large tables crossing
// the channel in both directions.
#include <signal.h>

#include "x11_fixture.h"

namespace x11test {
namespace {

TEST_F(X11Editor, AKilledEditorProcessLeavesTheHostRunningAndReopenStartsANewOne) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.open());
  ASSERT_TRUE(session.wait_for_page());
  const pid_t first = session.editor_pid();
  ASSERT_GT(first, 0);
  session.host().clear_log();

  ASSERT_EQ(::kill(first, SIGKILL), 0);
  // The host hears of it once, stops watching the channel, and the process is reaped.
  ASSERT_TRUE(session.run_until([&] { return !session.host().log().empty(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(session.run_until([&] { return session.host().fds().empty(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(session.run_until([&] { return child_processes().count(first) == 0; }, std::chrono::seconds(5)));
  const std::vector<testhost::LogLine> log = session.host().log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].severity, CLAP_LOG_ERROR);
  EXPECT_NE(log[0].text.find("killed by signal 9"), std::string::npos) << log[0].text;
  // The editor area is empty, and the instance still plays and answers.
  EXPECT_TRUE(session.run_until([&] { return window_.children().empty(); }, std::chrono::seconds(5)));
  testhost::Block block(64);
  ASSERT_TRUE(session.plugin().activate());
  block.events.note_on(0, 60);
  EXPECT_EQ(session.plugin().process(block), CLAP_PROCESS_CONTINUE);
  session.p()->deactivate(session.p());
  uint32_t width = 0, height = 0;
  EXPECT_TRUE(session.gui()->get_size(session.p(), &width, &height));
  EXPECT_TRUE(session.gui()->set_size(session.p(), 900, 700));

  // Closing and reopening the editor starts a new process that works.
  session.gui()->destroy(session.p());
  ASSERT_TRUE(session.open());
  ASSERT_TRUE(session.wait_for_page());
  const pid_t second = session.editor_pid();
  EXPECT_GT(second, 0);
  EXPECT_NE(second, first);
  session.install_probe();
  session.eval("window.ipc.postMessage(JSON.stringify({ type: 'ready' })); 'sent'");
  ASSERT_TRUE(session.run_until([&] { return session.received() > 0; }));
  EXPECT_EQ(session.eval("window.__probe[0].type"), "init");
  EXPECT_EQ(session.host().log().size(), 1u);  // nothing more was said
  session.gui()->destroy(session.p());
}

TEST_F(X11Editor, TenOpenCloseCyclesLeaveNoProcessAndNoZombie) {
  EditorSession session(scope_, window_);
  for (int cycle = 0; cycle < 10; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_TRUE(session.open());
    const pid_t editor = session.editor_pid();
    ASSERT_GT(editor, 0);
    EXPECT_EQ(child_processes().count(editor), 1u);
    session.gui()->destroy(session.p());
    // Reaped at once: neither running nor a zombie.
    EXPECT_TRUE(child_processes().empty());
    EXPECT_TRUE(window_.children().empty());
    EXPECT_TRUE(session.host().fds().empty());
  }
  // The instance going without a gui destroy ends the process the same way.
  ASSERT_TRUE(session.open());
  ASSERT_GT(session.editor_pid(), 0);
  session.plugin().destroy();
  EXPECT_TRUE(child_processes().empty());
  EXPECT_TRUE(window_.children().empty());
}

TEST_F(X11Editor, TwoInstancesShowTheirEditorsAtOnce) {
  HostWindow other_window(1180, 760);
  ASSERT_TRUE(other_window.ok());
  EditorSession first(scope_, window_);
  EditorSession second(scope_, other_window);
  ASSERT_TRUE(first.open());
  ASSERT_TRUE(second.open());
  // One loop turns both, as a host's does.
  const auto both = [&](const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline && !done()) {
      first.turn();
      second.turn();
    }
    return done();
  };
  ASSERT_TRUE(both([&] { return first.probe() != nullptr && second.probe() != nullptr; }));
  EXPECT_NE(first.editor_pid(), second.editor_pid());
  ASSERT_TRUE(first.wait_for_page());
  ASSERT_TRUE(second.wait_for_page());
  // Each page talks to its own instance: different position parameters.
  testhost::Block block(16);
  ASSERT_TRUE(second.plugin().activate());
  block.events.param(0, 1, 0.75);
  second.plugin().process(block);
  second.p()->deactivate(second.p());
  for (EditorSession* session : {&first, &second}) {
    session->install_probe();
    session->eval("window.ipc.postMessage(JSON.stringify({ type: 'ready' })); 'sent'");
  }
  // (The pages also tick on their own: look for the "init".)
  const std::string init = "window.__probe.find((m) => m.type === 'init')";
  const auto has_init = [&](EditorSession& s) { return s.eval("String(Boolean(" + init + "))") == "true"; };
  ASSERT_TRUE(both([&] { return has_init(first) && has_init(second); }));
  EXPECT_EQ(first.eval("String(" + init + ".position[0])"), "0");
  EXPECT_EQ(second.eval("String(" + init + ".position[0])"), "0.75");
  EXPECT_EQ(window_.children().size(), 1u);
  EXPECT_EQ(other_window.children().size(), 1u);
  first.gui()->destroy(first.p());
  // The other editor lives on.
  EXPECT_EQ(other_window.children().size(), 1u);
  EXPECT_EQ(second.eval("window.__LUMENTIDE_PLUGIN__ === true ? 'yes' : 'no'"), "yes");
  second.gui()->destroy(second.p());
  EXPECT_TRUE(child_processes().empty());
}

TEST_F(X11Editor, TheHostDestroyingItsWindowFirstIsHarmless) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.open());
  ASSERT_TRUE(session.wait_for_page());
  const pid_t editor = session.editor_pid();
  session.host().clear_log();
  window_.destroy_window();  // the host closes its window before the editor
  // ... and still sizes, hides and shows the editor, whose windows are gone.
  EXPECT_TRUE(session.gui()->set_size(session.p(), 900, 700));
  EXPECT_TRUE(session.gui()->hide(session.p()));
  EXPECT_TRUE(session.gui()->show(session.p()));
  // The editor's process lives on until the editor is destroyed, quietly:
  // its main loop still answers (twice, so it has seen the window go).
  for (int round = 0; round < 2; ++round) EXPECT_GE(session.refused_navigations(), 0) << round;
  EXPECT_EQ(child_processes().count(editor), 1u);
  session.gui()->destroy(session.p());
  EXPECT_TRUE(child_processes().empty());
  EXPECT_TRUE(session.host().log().empty());
}

// A 256 x 2048 table as the page would send it, and a state holding one.
std::string big_table_script() {
  return "(function () {"
         "  const samples = new Float32Array(256 * 2048);"
         "  for (let i = 0; i < samples.length; ++i) samples[i] = Math.sin(i * 0.001) * ((i % 2048) / 2048);"
         "  const bytes = new Uint8Array(samples.buffer);"
         "  let text = '';"
         "  for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i "
         "+ 32768));"
         "  const message = JSON.stringify({ type: 'table', frameSize: 2048, rows: 1, layers: 1, data: btoa(text) });"
         "  window.__sentLength = message.length;"
         "  window.ipc.postMessage(message);"
         "  return String(message.length);"
         "})()";
}

TEST_F(X11Editor, A256FrameTableCrossesInBothDirections) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.open());
  ASSERT_TRUE(session.wait_for_page());
  session.install_probe();

  // Page to plug-in: the table becomes the plug-in's.
  const std::string length = session.eval(big_table_script());
  EXPECT_GT(std::atoi(length.c_str()), 2'700'000);
  ASSERT_TRUE(session.run_until([&] {
    const std::string saved = session.plugin().save();
    return saved.find(R"("frameSize":2048)") != std::string::npos && saved.size() > 2'000'000;
  }));

  // Plug-in to page: a state with that table, loaded while the editor is
  // open, reaches the page as one "init" of about 2.8 MB, sent in pieces.
  const std::string saved = session.plugin().save();
  ASSERT_TRUE(session.plugin().load(saved));
  // (The page also ticks on its own: look for the "init".)
  const std::string init = "window.__probe.find((m) => m.type === 'init')";
  ASSERT_TRUE(session.run_until([&] { return session.eval("String(Boolean(" + init + "))") == "true"; }));
  EXPECT_EQ(session.eval("String(" + init + ".table.data.length)"), std::to_string(4 * ((256 * 2048 * 4 + 2) / 3)));
  EXPECT_EQ(session.eval("String(" + init + ".table.frameSize)"), "2048");
  // The page is still answered at once afterwards.
  const std::string live_after =
      "String(window.__probe.slice(window.__probe.findIndex((m) => m.type === 'init') + 1)"
      ".some((m) => m.type === 'live'))";
  ASSERT_TRUE(session.run_until([&] { return session.eval(live_after) == "true"; }));
  session.gui()->destroy(session.p());
}

}  // namespace
}  // namespace x11test
