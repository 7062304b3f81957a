// The page inside the real plug-in: the application's shell mounted (not a
// blank or half-started page) and on screen in the host's window.
#include "x11_fixture.h"
// After GoogleTest and Xlib (see the harness).
#include <dirent.h>
#include <signal.h>

#include <cstdio>
#include <fstream>

#include "x11_screenshot.h"

namespace x11test {
namespace {

// "shell" once the shell is mounted; "starting" while the start page's frame
// shows; the start error's text when the page couldn't start.
constexpr const char* kShellState =
    "(() => {"
    "  const error = document.querySelector('.start-error');"
    "  if (error) return 'error: ' + error.textContent;"
    "  if (document.querySelector('.boot-frame')) return 'starting';"
    "  return document.querySelector('.shell header.top') ? 'shell' : 'blank';"
    "})()";

std::optional<Rgb> css_rgb(const std::string& text) {
  int r = -1, g = -1, b = -1;
  if (std::sscanf(text.c_str(), "rgb(%d, %d, %d)", &r, &g, &b) != 3) return std::nullopt;
  return Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

// The web engine's page process that the editor process `editor` started (0: none).
pid_t page_process_of(pid_t editor) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  pid_t found = 0;
  while (const dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string name = line.substr(open + 1, close - open - 1);
    char state = '?';
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    if (parent == editor && name.rfind("WebKitWebProces", 0) == 0) {
      found = pid;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

TEST_F(X11Editor, TheHostWindowShowsTheApplicationShell) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.open());
  const fs::path shots = screenshot_folder();
  if (!shots.empty() && session.run_until([&] { return window_.distinct_colours() > 2; })) {
    save_window_png(window_.display(), window_.id(), shots / "editor-first-paint.png");
  }

  std::string state;
  ASSERT_TRUE(session.run_until(
      [&] {
        state = session.eval(kShellState);
        return state == "shell" || state.rfind("error", 0) == 0;
      },
      std::chrono::seconds(60)))
      << state;
  ASSERT_EQ(state, "shell");

  // On screen: the top bar's own colour at its right end (its padding), and
  // the many colours of text, icons and the table's views.
  const std::optional<Rgb> bar =
      css_rgb(session.eval("getComputedStyle(document.querySelector('.shell header.top')).backgroundColor"));
  ASSERT_TRUE(bar);
  const int width = std::atoi(session.eval("String(window.innerWidth)").c_str());
  ASSERT_GT(width, 100);
  std::size_t colours = 0;
  EXPECT_TRUE(session.run_until([&] {
    colours = window_.distinct_colours();
    return window_pixel(window_.display(), window_.id(), width - 4, 4) == bar && colours > 40;
  })) << colours
      << " colours";
  std::printf("colours %zu\n", colours);
  if (!shots.empty()) save_window_png(window_.display(), window_.id(), shots / "editor-shell.png");
  session.gui()->destroy(session.p());
}

// Parts of the page that load when first opened (a dialog, the Sound panel) are
// served by the plug-in like the rest: opening them shows them.
TEST_F(X11Editor, PartsLoadedWhenFirstOpenedAreServed) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.open());
  std::string state;
  ASSERT_TRUE(
      session.run_until([&] { return (state = session.eval(kShellState)) == "shell"; }, std::chrono::seconds(60)))
      << state;

  session.eval(
      "[...document.querySelectorAll('button')].find(b => b.textContent.trim() === 'Settings').click(); 'asked'");
  EXPECT_TRUE(session.run_until(
      [&] {
        return session.eval("document.querySelector('[role=dialog]')?.getAttribute('aria-label') ?? ''") == "Settings";
      },
      std::chrono::seconds(30)))
      << session.eval("document.querySelector('[role=dialog]')?.outerHTML.slice(0, 200) ?? 'no dialog'");
  session.eval("document.getElementById('side-tab-play').click(); 'asked'");
  EXPECT_TRUE(session.run_until(
      [&] {
        return session
                   .eval(
                       "[...document.querySelectorAll('[aria-labelledby=side-tab-play] h3')].map(h => "
                       "h.textContent).join()")
                   .find("Filter") != std::string::npos;
      },
      std::chrono::seconds(30)));
  session.gui()->destroy(session.p());
}

TEST_F(X11Editor, ACrashOfThePageProcessIsReportedAndReopenWorks) {
  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.open());
  ASSERT_TRUE(session.wait_for_page());
  const pid_t editor = session.editor_pid();
  ASSERT_GT(editor, 0);
  const pid_t page = page_process_of(editor);
  ASSERT_GT(page, 0);
  session.host().clear_log();

  ASSERT_EQ(::kill(page, SIGKILL), 0);
  // One log line; the editor's process is ended and reaped, its window gone.
  ASSERT_TRUE(session.run_until([&] { return !session.host().log().empty(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(session.run_until([&] { return child_processes().count(editor) == 0; }, std::chrono::seconds(5)));
  EXPECT_TRUE(session.run_until([&] { return window_.children().empty(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(session.host().fds().empty());
  const std::vector<std::string> log = session.host().log_texts();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("the web engine's page process crashed"), std::string::npos) << log[0];

  session.gui()->destroy(session.p());
  ASSERT_TRUE(session.open());
  std::string state;
  EXPECT_TRUE(
      session.run_until([&] { return (state = session.eval(kShellState)) == "shell"; }, std::chrono::seconds(60)))
      << state;
  EXPECT_EQ(session.host().log().size(), 1u);
  session.gui()->destroy(session.p());
}

}  // namespace
}  // namespace x11test
