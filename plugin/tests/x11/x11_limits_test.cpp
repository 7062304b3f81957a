// The editor at the size budget, in the real web view under Xvfb: the largest
// table the plug-in takes arrives by a state, a drop and a pick, shows in the
// page and is saved back byte for byte; a table one frame larger is refused on
// each road with the one message; and an editor process that stops reading
// does not make the host grow with every state load.
#include "x11_fixture.h"
#include "x11_drop.h"
// After GoogleTest and Xlib (see the harness).
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lumencore/wav.hpp"
#include "lumentide/base64.hpp"
#include "lumentide/size_budget.hpp"

namespace x11test {
namespace {

using lumentide::kMaxTableSamples;
constexpr std::size_t kFrameSize = 2048;

// Samples that use every bit: a table whose round trip is exact or shows.
std::vector<float> noise_samples(std::size_t count, std::uint32_t seed) {
  std::vector<float> samples(count);
  std::uint32_t s = seed;
  for (float& x : samples) {
    s = s * 1664525u + 1013904223u;
    x = static_cast<float>(static_cast<std::int32_t>(s)) / 2147483648.0f;
  }
  return samples;
}

// A fresh instance's document with `samples` as its table (frames of 2048).
std::string state_with(testhost::Plugin& plugin, const std::string& name, const std::vector<float>& samples) {
  const std::string fresh = plugin.save();
  return fresh.substr(0, fresh.find("\"table\":")) + "\"table\":{\"name\":\"" + name +
         "\",\"frameSize\":2048,\"rows\":1,\"layers\":1,\"data\":\"" + lumentide::encode_samples_base64(samples) +
         "\"}}";
}

// The "data" member of a saved state's table.
std::string saved_data(const std::string& saved) {
  const std::size_t start = saved.find("\"data\":\"") + 8;
  return saved.substr(start, saved.find('"', start) - start);
}

fs::path write_wav(const fs::path& path, const std::vector<float>& samples) {
  const auto bytes = lumencore::encodeWav(samples, kFrameSize, 44100, 32, true, 0, 0);
  EXPECT_TRUE(bytes.ok());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.value().data()), static_cast<std::streamsize>(bytes.value().size()));
  return path;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator's count (its interface; GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Memory this (the host's) process has allocated and not freed, whether or
// not freed pages went back to the system (the sanitizer's allocator counts
// its own).
std::size_t allocated_bytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

const std::string kFrameCount = "document.querySelector('[data-testid=frame-count]')?.textContent ?? ''";
const std::string kLargest = std::to_string(kMaxTableSamples / kFrameSize) + " frames";

// The page's toasts, as one text.
const std::string kToasts = "[...document.querySelectorAll('[role=status]')].map((e) => e.textContent).join(' | ')";

class X11Limits : public X11Editor {
 protected:
  // The largest table as a WAV file ("largest <road>.wav") and one a frame
  // longer ("larger <road>.wav").
  struct BudgetFiles {
    std::vector<float> samples;
    fs::path largest;
    fs::path larger;
  };
  static BudgetFiles budget_files(const std::string& road, std::uint32_t seed) {
    BudgetFiles files{noise_samples(kMaxTableSamples, seed), {}, {}};
    files.largest = write_wav(data_home_ / ("largest " + road + ".wav"), files.samples);
    files.larger =
        write_wav(data_home_ / ("larger " + road + ".wav"), noise_samples(kMaxTableSamples + kFrameSize, seed + 1));
    return files;
  }

  // Opens the editor and waits until the page shows `shape` and has settled.
  void open(EditorSession& session, const std::string& shape, const char* figure = nullptr) {
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(session.open());
    ASSERT_TRUE(session.wait_for_page());
    ASSERT_TRUE(session.run_until([&] { return session.eval(kFrameCount) == shape; }, std::chrono::seconds(60)));
    if (figure != nullptr) std::printf("[ figure ] %s: %.2f s\n", figure, seconds_since(start));
    session.install_probe();
    ASSERT_TRUE(session.run_until([&] { return session.received() >= 4; }));
  }
};

TEST_F(X11Limits, TheLargestTableThroughAStateShowsInTheEditorAndIsSavedBackByteForByte) {
  EditorSession session(scope_, window_);
  const std::string state = state_with(session.plugin(), "Largest", noise_samples(kMaxTableSamples, 1));
  const std::size_t allocated = allocated_bytes();
  Clock::time_point start = Clock::now();
  ASSERT_TRUE(session.plugin().load(state));
  std::printf("[ figure ] state of %zu bytes loaded in %.2f s; the host holds %.1f MB more\n", state.size(),
              seconds_since(start), (static_cast<double>(allocated_bytes()) - static_cast<double>(allocated)) / 1e6);
  start = Clock::now();
  EXPECT_EQ(session.plugin().save(), state);
  std::printf("[ figure ] saved in %.2f s\n", seconds_since(start));

  open(session, kLargest, "editor open until the page shows the largest table");
  // The page took the table without sending it back, and the channel carries
  // the largest table the other way too: the page's own copy, posted whole.
  EXPECT_EQ(session.plugin().save(), state);
  session.eval(
      "window.__posted = 'pending'; (async () => {"
      "  for (const link of document.querySelectorAll('link[rel=modulepreload]')) {"
      "    const store = Object.values(await import(link.href))"
      "      .find((v) => v && Array.isArray(v.frames) && typeof v.load === 'function' && 'frameSize' in v);"
      "    if (!store) continue;"
      "    const bytes = new Uint8Array(store.frames.length * store.frameSize * 4);"
      "    store.frames.forEach((f, i) => bytes.set(new Uint8Array(f.buffer, f.byteOffset, f.byteLength), i * "
      "f.byteLength));"
      "    let text = '';"
      "    for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + "
      "0x8000));"
      "    const message = JSON.stringify({ type: 'table', frameSize: store.frameSize, rows: 1, layers: 1, data: "
      "btoa(text) });"
      "    window.ipc.postMessage(message);"
      "    window.__posted = String(message.length);"
      "    return;"
      "  }"
      "  window.__posted = 'no table store';"
      "})(); 'started'");
  ASSERT_TRUE(session.run_until([&] { return session.eval("window.__posted") != "pending"; }));
  EXPECT_GT(std::atoll(session.eval("window.__posted").c_str()), 44'000'000) << session.eval("window.__posted");
  // Answered at once afterwards, and still the same table.
  const int before = session.received();
  ASSERT_TRUE(session.run_until([&] { return session.received() >= before + 4; }));
  EXPECT_EQ(session.plugin().save(), state);
  EXPECT_TRUE(session.host().log_texts().empty());
  session.gui()->destroy(session.p());
}

TEST_F(X11Limits, TheLargestTableDroppedOnTheEditorShowsAndOneFrameMoreIsRefused) {
  const BudgetFiles files = budget_files("drop", 2);
  const auto& [samples, largest, larger] = files;
  EditorSession session(scope_, window_);
  open(session, "5 frames");
  // A drop on the editor is loaded by the plug-in (the page never sees the file).
  ASSERT_TRUE(drop_files(session, {larger}));
  ASSERT_TRUE(session.run_until(
      [&] { return session.eval("String(window.__probe.some((m) => m.type === 'error'))") == "true"; }));
  EXPECT_EQ(session.eval("window.__probe.find((m) => m.type === 'error').message"),
            std::string(lumentide::kTableTooLarge));
  EXPECT_TRUE(
      session.run_until([&] { return session.eval(kToasts).find(lumentide::kTableTooLarge) != std::string::npos; }));
  EXPECT_EQ(session.eval(kFrameCount), "5 frames");

  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(drop_files(session, {largest}));
  ASSERT_TRUE(session.run_until([&] { return session.eval(kFrameCount) == kLargest; }, std::chrono::seconds(60)));
  std::printf("[ figure ] largest WAV dropped until the page shows it: %.2f s\n", seconds_since(start));
  const std::string saved = session.plugin().save();
  EXPECT_EQ(saved_data(saved), lumentide::encode_samples_base64(samples));
  EXPECT_NE(saved.find("\"name\":\"largest drop\""), std::string::npos);
  session.gui()->destroy(session.p());
}

// Chooses "New", "Wavetable file" in the page: inside the plug-in its file
// chooser is the plug-in's, answered here with `file`.
bool pick_in_page(EditorSession& session, const fs::path& file) {
  session.eval("document.querySelector('[aria-haspopup=menu]').click(); 'opened'");
  const std::string item =
      "[...document.querySelectorAll('[role=menuitem]')].find((b) => b.textContent.includes('Wavetable file'))";
  if (!session.run_until([&] { return session.eval("String(Boolean(" + item + "))") == "true"; })) return false;
  session.eval(item + ".click(); 'chosen'");
  return session.choose_file(file.string());
}

TEST_F(X11Limits, TheLargestTablePickedInThePageRoundTripsAndOneFrameMoreIsRefused) {
  const BudgetFiles files = budget_files("pick", 4);
  const auto& [samples, largest, larger] = files;
  EditorSession session(scope_, window_);
  open(session, "5 frames");
  // The plug-in reads the file for the page, the page imports it and sends the
  // table back: the plug-in then holds the file's samples exactly.
  const std::string expected = lumentide::encode_samples_base64(samples);
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(pick_in_page(session, largest));
  ASSERT_TRUE(session.run_until([&] { return session.eval(kFrameCount) == kLargest; }, std::chrono::seconds(60)));
  std::printf("[ figure ] largest WAV picked until the page shows it: %.2f s\n", seconds_since(start));
  ASSERT_TRUE(
      session.run_until([&] { return saved_data(session.plugin().save()) == expected; }, std::chrono::seconds(60)));
  std::printf("[ figure ] ... until the plug-in holds it: %.2f s\n", seconds_since(start));
  // The table's name comes in a message of its own, which may come after the samples.
  EXPECT_TRUE(
      session.run_until([&] { return session.plugin().save().find("\"name\":\"largest pick\"") != std::string::npos; },
                        std::chrono::seconds(60)));

  // One frame more: the page says so and keeps its table; the plug-in's stays.
  ASSERT_TRUE(pick_in_page(session, larger));
  EXPECT_TRUE(
      session.run_until([&] { return session.eval(kToasts).find(lumentide::kTableTooLarge) != std::string::npos; },
                        std::chrono::seconds(60)));
  EXPECT_EQ(session.eval(kFrameCount), kLargest);
  EXPECT_EQ(saved_data(session.plugin().save()), expected);
  EXPECT_TRUE(session.host().log_texts().empty());
  session.gui()->destroy(session.p());
}

TEST_F(X11Limits, AStoppedEditorProcessKeepsTheHostFromGrowingWithEachStateLoad) {
  EditorSession session(scope_, window_);
  open(session, "5 frames");
  const pid_t editor = session.editor_pid();
  ASSERT_GT(editor, 0);
  // Six different states of the largest table: each load posts a fresh "init"
  // of about 44.7 MB, which the stopped process does not read.
  std::vector<std::string> states;
  for (std::uint32_t seed = 10; seed < 16; ++seed) {
    states.push_back(
        state_with(session.plugin(), "State " + std::to_string(seed), noise_samples(kMaxTableSamples, seed)));
  }
  const std::size_t init_size = states[0].size();
  std::size_t before = 0;
  std::size_t most = 0;
  {
    testhost::StoppedProcess stopped(editor);
    ASSERT_TRUE(session.plugin().load(states[0]));
    for (int i = 0; i < 20; ++i) session.turn();
    before = allocated_bytes();
    for (std::size_t i = 1; i < states.size(); ++i) {
      ASSERT_TRUE(session.plugin().load(states[i]));
      for (int t = 0; t < 20; ++t) session.turn();
      most = std::max(most, allocated_bytes());
    }
    // Superseded states are dropped: what waits is the state being sent and
    // the newest, not one per load (six loads would hold over 220 MB more).
    const std::size_t growth = most > before ? most - before : 0;
    std::printf("[ figure ] host growth over 5 more state loads to a stopped editor: %.1f MB\n",
                static_cast<double>(growth) / 1e6);
    EXPECT_LT(growth, 2 * init_size);
  }
  // Going on, the page gets the newest state, and the editor stays open.
  ASSERT_TRUE(session.run_until([&] { return session.eval(kFrameCount) == kLargest; }, std::chrono::seconds(60)))
      << session.eval(kFrameCount) << " | " << session.eval("String(window.__probe.length)") << " | "
      << (session.host().log_texts().empty() ? std::string() : session.host().log_texts()[0]);
  ASSERT_TRUE(session.run_until(
      [&] { return session.eval("window.__probe.filter((m) => m.type === 'init').at(-1)?.name") == "State 15"; },
      std::chrono::seconds(60)));
  const std::string inits = session.eval("String(window.__probe.filter((m) => m.type === 'init').length)");
  EXPECT_LE(std::atoi(inits.c_str()), 2) << inits;
  EXPECT_TRUE(session.host().log_texts().empty());
  session.gui()->destroy(session.p());
}

}  // namespace
}  // namespace x11test
