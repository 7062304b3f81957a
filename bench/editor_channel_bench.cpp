// The channel to the editor's process alone, against the stand-in process of
// the plug-in tests (which sends every script back as a page message): the
// longest single piece of work a host's wake-up does while a 256 x 2048 table
// (about 2.8 MB of text) crosses in both directions, and the round trip of a
// small message.
//   build/release/bench/editor_channel_bench
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "process_web_view.h"

namespace {

using namespace lumentide::plugin;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

struct Run {
  std::vector<std::string> messages;
  double longest_ms = 0.0;
  int wakeups = 0;
};

// Waits for the descriptor as a host does, and times each wake-up's work.
void serve(WebView& view, Run& run, std::size_t until_messages) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (run.messages.size() < until_messages && Clock::now() < deadline) {
    const WakeInterest interest = view.wake_interest();
    pollfd watch{interest.fd, static_cast<short>(POLLIN | (interest.write ? POLLOUT : 0)), 0};
    ::poll(&watch, 1, 100);
    const auto start = Clock::now();
    view.service();
    run.longest_ms = std::max(run.longest_ms, Millis(Clock::now() - start).count());
    ++run.wakeups;
  }
}

}  // namespace

int main() {
  ::setenv("LUMENTIDE_FAKE_EDITOR", "echo", 1);
  Run run;
  WebViewSettings settings;
  settings.protocol = "lumentide";
  settings.page_message_handler =
      std::make_shared<const PageMessageHandler>([&run](std::string_view text) { run.messages.emplace_back(text); });
  WebViewCreation made = linux_platform::ProcessWebView::create(
      linux_platform::ProgramImage{{}, LUMENTIDE_FAKE_EDITOR_PATH}, WebContext{}, settings);
  if (!made.view) {
    std::fprintf(stderr, "the stand-in process did not start: %s\n", made.error.c_str());
    return 1;
  }
  WebView& view = *made.view;

  std::vector<double> trips;
  for (int i = 0; i < 200; ++i) {
    const auto start = Clock::now();
    view.evaluate_script("{\"type\":\"tick\"}");
    serve(view, run, run.messages.size() + 1);
    trips.push_back(Millis(Clock::now() - start).count());
  }
  std::sort(trips.begin(), trips.end());
  std::printf("small message round trip:            median %.3f ms\n", trips[trips.size() / 2]);

  // Ten crossings; per crossing the longest single piece of work (posting
  // the text, or one wake-up), then their median and the worst.
  const std::string table(2'796'300, 'A');  // the text size of a 256 x 2048 table
  std::vector<double> posting;
  std::vector<double> longest;
  for (int crossing = 0; crossing < 10; ++crossing) {
    run.longest_ms = 0.0;
    run.wakeups = 0;
    const auto start = Clock::now();
    view.evaluate_script(table);
    posting.push_back(Millis(Clock::now() - start).count());
    serve(view, run, run.messages.size() + 1);
    longest.push_back(run.longest_ms);
    if (run.messages.back().size() != table.size()) return 1;
  }
  std::sort(posting.begin(), posting.end());
  std::sort(longest.begin(), longest.end());
  std::printf(
      "2.8 MB out and back (10 times): posting median %.2f ms (max %.2f), longest wake-up median %.2f ms "
      "(max %.2f), %d wake-ups the last time\n",
      posting[5], posting.back(), longest[5], longest.back(), run.wakeups);
  return 0;
}
