// The real editor process, started by the built library, when it can't show
// the editor: the host hears why in one log line, and the instance plays on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lumentide_plugin/gui_size.h"
#include "test_host.h"

namespace lumentide::plugin::testing {
namespace {

using testhost::gui_of;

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
    const clap_window_t window = clap_window_of(0x1234);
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

}  // namespace
}  // namespace lumentide::plugin::testing
