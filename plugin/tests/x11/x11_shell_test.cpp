// The page inside the real plug-in: the application's shell mounted (not a
// blank or half-started page) and on screen in the host's window.
#include "x11_fixture.h"
// After GoogleTest and Xlib (see the harness).
#include <cstdio>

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
  })) << colours << " colours";
  std::printf("colours %zu\n", colours);
  if (!shots.empty()) save_window_png(window_.display(), window_.id(), shots / "editor-shell.png");
  session.gui()->destroy(session.p());
}

}  // namespace
}  // namespace x11test
