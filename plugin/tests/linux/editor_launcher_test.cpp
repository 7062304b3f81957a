// The editor's process from the plug-in's side, against a stand-in program
// that speaks the channel well or badly: start-up and its failures, the
// view's commands and the process's frames, faults, and the end of the
// process (always reaped, killed when it does not go by itself).
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "process_web_view.h"
#include "test_host.h"

namespace lumentide::plugin::linux_platform {
namespace {

using Clock = std::chrono::steady_clock;

// The stand-in program in a mode, for the length of a scope.
class FakeMode {
 public:
  // The fake program reads this variable when it starts, so a FakeMode must exist before the view
  // is created. The third argument of 1 lets a newer mode overwrite an older one.
  explicit FakeMode(const char* mode) { ::setenv("LUMENTIDE_FAKE_EDITOR", mode, 1); }
  // After this the variable is unset, and the fake program falls back to "echo" in any later test
  // that sets no mode.
  ~FakeMode() { ::unsetenv("LUMENTIDE_FAKE_EDITOR"); }
};

// The image has no bytes, only a path, so the view starts the program from the file that the
// compile-time macro LUMENTIDE_FAKE_EDITOR_PATH names.
ProgramImage fake_program() { return ProgramImage{{}, LUMENTIDE_FAKE_EDITOR_PATH}; }

// What the view's handlers were told.
struct Heard {
  // Each text is copied out of the string_view inside the handler, because the view does not
  // promise to keep it alive afterwards. Texts are kept in the order they arrived.
  std::vector<std::string> messages;
  std::vector<std::string> faults;
  // Counts the calls of on_wake_interest. The large-script test uses it to check that a change in
  // what the view wants to watch was announced.
  int interest_changes = 0;
};

// The handlers capture `heard` by reference, so `heard` must outlive the view. Each test declares
// its Heard before its view, so the view is destroyed first.
WebViewSettings settings_for(Heard& heard) {
  WebViewSettings settings;
  settings.protocol = "lumentide";
  settings.start_address = "http://lumentide.localhost/index.html";
  settings.bounds = {0, 0, 800, 600};
  settings.page_message_handler = std::make_shared<const PageMessageHandler>(
      [&heard](std::string_view text) { heard.messages.emplace_back(text); });
  settings.fault_handler =
      std::make_shared<const FaultHandler>([&heard](std::string_view text) { heard.faults.emplace_back(text); });
  settings.on_wake_interest = [&heard] { ++heard.interest_changes; };
  return settings;
}

// Runs the view's work whenever its descriptor is ready, as a host would,
// until `done` or the deadline.
bool serve_until(WebView& view, const std::function<bool()>& done) {
  // The 20-second deadline bounds a condition that never comes true. serve_until then returns
  // false, and the caller's ASSERT fails instead of the test hanging.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!done() && Clock::now() < deadline) {
    const WakeInterest interest = view.wake_interest();
    // A view that wants nothing, with a negative descriptor or neither direction, cannot make
    // progress. This happens once its process is gone, so the loop stops rather than spinning
    // until the deadline.
    if (interest.fd < 0 || (!interest.read && !interest.write)) break;
    // The poll events follow the view's current wishes. With the 50 ms timeout, service() runs at
    // least every 50 ms even when the descriptor never becomes ready.
    pollfd watch{interest.fd, static_cast<short>((interest.read ? POLLIN : 0) | (interest.write ? POLLOUT : 0)), 0};
    ::poll(&watch, 1, 50);
    // service() runs whether poll reported readiness or timed out; only the view decides whether
    // there is work.
    view.service();
  }
  // done() is checked again instead of returning false, so a condition that came true in the last
  // service() call still counts.
  return done();
}

std::unique_ptr<WebView> open_fake(Heard& heard, const ProgramImage& program = fake_program()) {
  WebViewCreation made = ProcessWebView::create(program, WebContext{}, settings_for(heard));
  // EXPECT rather than ASSERT, so the error text is printed and the caller's ASSERT_TRUE(view)
  // still ends the test.
  EXPECT_TRUE(made.view) << made.error;
  return std::move(made.view);
}

TEST(EditorProcess, ScriptsGoOutAndPageMessagesComeBack) {
  FakeMode mode("echo");
  Heard heard;
  std::unique_ptr<WebView> view = open_fake(heard);
  ASSERT_TRUE(view);
  // Right after start-up the view waits only to read: nothing is queued to send.
  EXPECT_TRUE(view->wake_interest().read);
  EXPECT_FALSE(view->wake_interest().write);
  EXPECT_TRUE(view->evaluate_script("first"));
  EXPECT_TRUE(view->evaluate_script("second"));
  ASSERT_TRUE(serve_until(*view, [&] { return heard.messages.size() == 2; }));
  EXPECT_EQ(heard.messages, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(heard.faults.empty());
}

TEST(EditorProcess, ALargeScriptIsSentInPiecesWithoutWaiting) {
  FakeMode mode("echo");
  Heard heard;
  std::unique_ptr<WebView> view = open_fake(heard);
  ASSERT_TRUE(view);
  auto& process_view = static_cast<ProcessWebView&>(*view);
  // A 24 MiB script is too large to be sent at once, so evaluate_script queues the rest instead of
  // blocking.
  const std::string script(24 << 20, 'j');
  EXPECT_TRUE(view->evaluate_script(script));  // returns with most of it still waiting
  EXPECT_GT(process_view.queued_bytes(), 0u);
  EXPECT_TRUE(view->wake_interest().write);
  // Queuing the rest turned the write wish on, and that change reached on_wake_interest.
  EXPECT_GE(heard.interest_changes, 1);
  ASSERT_TRUE(serve_until(*view, [&] { return !heard.messages.empty(); }));
  // The fake program echoes the whole script, so equal sizes show that no byte was lost across the
  // pieces.
  EXPECT_EQ(heard.messages[0].size(), script.size());
  EXPECT_EQ(process_view.queued_bytes(), 0u);
  // Once the queue is empty the write wish drops, so the host would stop waking the view for
  // writability.
  EXPECT_FALSE(view->wake_interest().write);
}

TEST(EditorProcess, DialogsAreAnsweredLater) {
  FakeMode mode("echo");
  Heard heard;
  std::unique_ptr<WebView> view = open_fake(heard);
  ASSERT_TRUE(view);
  // The optional separates "no answer yet" from an answer with an empty list.
  std::optional<std::vector<std::filesystem::path>> answer;
  view->open_files(OpenFileRequest{"Open a wavetable", FileFilter{"Wavetable", {"wav", "wt"}}, false},
                   [&](std::vector<std::filesystem::path> paths) { answer = std::move(paths); });
  // open_files does not call the callback itself. The answer arrives only from service(), once the
  // answer frame is read.
  EXPECT_FALSE(answer.has_value());
  ASSERT_TRUE(serve_until(*view, [&] { return answer.has_value(); }));
  // In echo mode the fake program answers every dialog with these two paths, whatever was asked.
  EXPECT_EQ(*answer, (std::vector<std::filesystem::path>{"/x/a", "/x/b"}));
}

TEST(EditorProcess, StartsFromAnImageInMemoryToo) {
  std::ifstream file(LUMENTIDE_FAKE_EDITOR_PATH, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ProgramImage image;
  // The span points into `bytes`, which lives until the end of the test and so outlives create().
  // With no path, start-up rests on the bytes alone.
  image.bytes = std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
  FakeMode mode("echo");
  Heard heard;
  std::unique_ptr<WebView> view = open_fake(heard, image);
  ASSERT_TRUE(view);
  view->evaluate_script("from memory");
  ASSERT_TRUE(serve_until(*view, [&] { return !heard.messages.empty(); }));
  EXPECT_EQ(heard.messages[0], "from memory");
}

TEST(EditorProcess, StartFailuresSayWhyAndLeaveNoProcess) {
  struct Case {
    const char* mode;
    ProgramImage program;
    std::string why;
  };
  // Each `why` is a prefix of the error. For example, "silent" with the 1000 ms timeout gives "did
  // not answer within 1 seconds". The last two cases are a path that does not exist and an image
  // with neither bytes nor path.
  const Case cases[] = {
      {"fail", fake_program(), "fake failure"},
      {"crash", fake_program(),
       "the editor's process exited with status 3: error while loading shared libraries: libfake.so.1: cannot open"},
      {"silent", fake_program(), "the editor's process did not answer within 1 seconds"},
      {"echo", ProgramImage{{}, "/nonexistent/lumentide-editor"}, "/nonexistent/lumentide-editor: No such file"},
      {"echo", ProgramImage{}, "the editor's program is not part of this build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    FakeMode mode(c.mode);
    Heard heard;
    WebViewCreation made =
        ProcessWebView::create(c.program, WebContext{}, settings_for(heard), std::chrono::milliseconds(1000));
    EXPECT_FALSE(made.view);
    // Only the prefix is compared, so the text after it, such as the rest of a loader message, may
    // vary.
    EXPECT_EQ(made.error.substr(0, c.why.size()), c.why);
    // No failure leaves a child behind: the process of each failed start has been ended and
    // reaped.
    EXPECT_TRUE(testhost::child_processes().empty());
  }
}

TEST(EditorProcess, MalformedFramesAreIgnoredWithOneLogLine) {
  FakeMode mode("garbage");
  Heard heard;
  std::unique_ptr<WebView> view = open_fake(heard);
  ASSERT_TRUE(view);
  ASSERT_TRUE(serve_until(*view, [&] { return !heard.messages.empty(); }));
  // The fake program sends three bad frames: an unknown kind, text cut short, and an answer to a
  // dialog never asked. None of them reaches the page handler, and together they give one fault,
  // not three.
  EXPECT_EQ(heard.messages, std::vector<std::string>{R"({"type":"tick"})"});
  EXPECT_EQ(heard.faults, std::vector<std::string>{"The editor's process sent a malformed message; it was ignored"});
  // Ignoring malformed frames keeps the process running.
  EXPECT_FALSE(static_cast<ProcessWebView&>(*view).gone());
}

TEST(EditorProcess, AFrameOverTheLimitEndsTheProcess) {
  FakeMode mode("oversized");
  Heard heard;
  std::unique_ptr<WebView> view = open_fake(heard);
  ASSERT_TRUE(view);
  // The fake program sends only a length header of kMaxFrameFromEditor + 1 and four bytes. The
  // view refuses the frame on the header alone, without waiting for a body that never comes.
  ASSERT_TRUE(serve_until(*view, [&] { return !heard.faults.empty(); }));
  EXPECT_EQ(heard.faults,
            std::vector<std::string>{"The editor's process sent a message over the size limit; the editor was closed"});
  EXPECT_TRUE(static_cast<ProcessWebView&>(*view).gone());
  // A gone view wants neither direction, so a host or serve_until stops watching it.
  EXPECT_FALSE(view->wake_interest().read || view->wake_interest().write);
  EXPECT_TRUE(testhost::child_processes().empty());  // ended and reaped at once
  EXPECT_TRUE(view->evaluate_script("to nobody"));   // harmless now
}

TEST(EditorProcess, AProcessThatDiesIsReapedAndReportedOnce) {
  FakeMode mode("die");
  Heard heard;
  std::unique_ptr<WebView> view = open_fake(heard);
  ASSERT_TRUE(view);
  // The pid is read while the process runs, so its reaping can be checked after it is gone.
  const pid_t pid = static_cast<ProcessWebView&>(*view).pid();
  bool answered = false;
  view->evaluate_script("goodbye");  // it exits on reading this, before the dialog's request
  // This request is queued behind the script. The fake program exits on reading the script, so the
  // request is never read.
  view->open_files(OpenFileRequest{}, [&](std::vector<std::filesystem::path>) { answered = true; });
  ASSERT_TRUE(serve_until(*view, [&] { return !heard.faults.empty(); }));
  EXPECT_EQ(heard.faults, std::vector<std::string>{"The editor's process exited with status 5; close and reopen "
                                                   "the editor to start a new one"});
  // The pid is no longer a child: the dead process was reaped, not left as a zombie.
  EXPECT_EQ(testhost::child_processes().count(pid), 0u);
  view->service();  // nothing more happens
  // Further service() calls report nothing more: the exit is reported exactly once.
  EXPECT_EQ(heard.faults.size(), 1u);
  EXPECT_FALSE(answered);  // its process is gone: no answer will come
}

TEST(EditorProcess, AFailureAfterOpeningIsReportedOnceAndEndsTheProcess) {
  FakeMode mode("late-fail");
  Heard heard;
  std::unique_ptr<WebView> view = open_fake(heard);
  ASSERT_TRUE(view);
  const pid_t pid = static_cast<ProcessWebView&>(*view).pid();
  ASSERT_TRUE(serve_until(*view, [&] { return !heard.faults.empty(); }));
  EXPECT_EQ(heard.faults, std::vector<std::string>{"The editor's process couldn't show the page (fake late failure); "
                                                   "close and reopen the editor to try again"});
  EXPECT_TRUE(static_cast<ProcessWebView&>(*view).gone());
  EXPECT_EQ(testhost::child_processes().count(pid), 0u);
  view->service();
  EXPECT_EQ(heard.faults.size(), 1u);
}

TEST(EditorProcess, AStuckProcessIsKilledWhenTheViewCloses) {
  FakeMode mode("stuck");
  Heard heard;
  std::unique_ptr<WebView> view = open_fake(heard);
  ASSERT_TRUE(view);
  const pid_t pid = static_cast<ProcessWebView&>(*view).pid();
  // Before the view closes, the process is a running child of this process.
  EXPECT_EQ(testhost::child_processes().count(pid), 1u);
  view.reset();  // it ignores the end of the channel: killed after the grace time
  // reset() returns only after the kill and the reap, since the pid is already gone right after
  // it.
  EXPECT_EQ(testhost::child_processes().count(pid), 0u);
}

TEST(EditorProcess, AWaitingTableOrStateIsReplacedByANewerOne) {
  FakeMode mode("echo");
  Heard heard;
  std::unique_ptr<WebView> view = open_fake(heard);
  ASSERT_TRUE(view);
  auto& process_view = static_cast<ProcessWebView&>(*view);
  // Each script is 8 MiB plus one leading tag character, so message[0] tells which call an echoed
  // message came from.
  const std::size_t size = 8 << 20;
  const auto script = [&](char tag) { return std::string(1, tag) + std::string(size, 'x'); };
  {
    // While `stopped` lives, the fake program reads nothing, so every script after the first
    // pieces stays queued.
    testhost::StoppedProcess stopped(process_view.pid());
    // Six whole states: at most the one whose sending started and the newest wait.
    for (char tag = '1'; tag <= '6'; ++tag) view->evaluate_reply_script(script(tag), ScriptContent::WholeState);
    // The 64 bytes per frame allow for framing overhead. At most two states wait: the one whose
    // sending started and the newest, here '6'.
    EXPECT_LE(process_view.queued_bytes(), 2 * (size + 64));
    // A table replaces a waiting table, not a whole state; a state replaces both.
    view->evaluate_reply_script("small", ScriptContent::Other);
    view->evaluate_reply_script(script('t'), ScriptContent::Table);
    view->evaluate_reply_script(script('u'), ScriptContent::Table);
    // The bound is the started state, the newest state and one table, since 'u' replaced 't'. The
    // small script fits in the slack.
    EXPECT_LE(process_view.queued_bytes(), 3 * (size + 64));
    view->evaluate_reply_script(script('7'), ScriptContent::WholeState);
    // State '7' replaced both the waiting state '6' and the waiting table 'u'. Only the started
    // state, the small script and '7' remain.
    EXPECT_LE(process_view.queued_bytes(), 2 * (size + 64));
  }
  ASSERT_TRUE(serve_until(*view, [&] { return !heard.messages.empty() && heard.messages.back()[0] == '7'; }));
  // What reached the page: perhaps the first state (its sending had started),
  // the small script, and the newest state.
  std::string order;
  // Builds a letter string: each large message gives its tag, and each small one gives 's'.
  for (const std::string& message : heard.messages) order += message.size() > size ? message[0] : 's';
  // "1s7" if sending of '1' had started before the stop, else "s7". States 2 to 6 and both tables
  // never arrive.
  EXPECT_TRUE(order == "s7" || order == "1s7") << order;
  EXPECT_TRUE(heard.faults.empty());
}

TEST(EditorProcess, AProcessThatStopsTakingMessagesIsClosedPastTheQueueLimit) {
  FakeMode mode("echo");
  Heard heard;
  std::unique_ptr<WebView> view = open_fake(heard);
  ASSERT_TRUE(view);
  auto& process_view = static_cast<ProcessWebView&>(*view);
  const pid_t pid = process_view.pid();
  // With a 16 MiB limit and 4 MiB scripts, the limit is passed within the eight tries even after
  // the socket takes some bytes. The loop stops as soon as the view is gone.
  process_view.set_queue_limit(16 << 20);
  testhost::StoppedProcess stopped(pid);
  const std::string script(4 << 20, 's');
  for (int i = 0; i < 8 && !process_view.gone(); ++i) view->evaluate_script(script);
  EXPECT_TRUE(process_view.gone());
  // Closing the view dropped everything still queued.
  EXPECT_EQ(process_view.queued_bytes(), 0u);
  EXPECT_EQ(heard.faults, std::vector<std::string>{"The editor's process stopped taking messages (over 16 MiB "
                                                   "waiting); the editor was closed"});
  EXPECT_EQ(testhost::child_processes().count(pid), 0u);  // killed (also while stopped) and reaped
  EXPECT_TRUE(view->evaluate_script(script));             // harmless now
  // Scripts sent after the close add no second fault.
  EXPECT_EQ(heard.faults.size(), 1u);
}

TEST(EditorProcess, TheFrameLimitsFollowFromTheSizeBudget) {
  // The largest table's samples as base64, in a page's "table" message or the
  // plug-in's "init", and the largest pick's "picked" answer all fit.
  EXPECT_GE(editor_wire::kMaxFrameFromEditor, base64_chars(kMaxTableBytes) + 1024);
  EXPECT_GE(editor_wire::kMaxFrameToEditor, base64_chars(kMaxTableBytes) + 64 * 1024);
  EXPECT_GE(editor_wire::kMaxFrameToEditor,
            base64_chars(kMaxPickedBytes) + editor_wire::kMaxListItems * (255 * 6 + 32));
  // The queue limit holds at least two maximum frames. Replacement can leave two waiting: one in
  // flight and the newest.
  EXPECT_GE(ProcessWebView::kQueueLimit, 2 * editor_wire::kMaxFrameToEditor);
}

}  // namespace
}  // namespace lumentide::plugin::linux_platform
