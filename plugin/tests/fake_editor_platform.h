#pragma once
// Fakes of the web view and file dialogs: they record every call, let a test
// play the page (post messages, request assets, drop files), can fail, and run
// a test's callback inside their "nested message loops".
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lumentide_plugin/editor_platform.h"

namespace lumentide::plugin::testing {

// What one created web view saw; outlives the view, so a test can inspect it
// and act as its page after the host closed it (the acts then do nothing).
struct FakeWebViewRecord {
  WebContext context;
  WebViewSettings settings;
  std::vector<WebViewBounds> bounds;  // set_bounds calls
  std::vector<bool> visibility;       // set_visible calls
  std::vector<std::string> scripts;   // evaluate_script calls
  std::vector<double> zooms;          // set_zoom calls
  bool closed = false;
  bool refuse_bounds = false;
  WakeInterest interest;  // what the view asks the host to watch
  int services = 0;       // service calls

  // Changes what the view asks the host to watch, and says so.
  void want(WakeInterest wanted);

  // Acts of the page, through the handlers the view was given.
  void post(const std::string& text);
  void post(const nlohmann::json& message) { post(message.dump()); }
  HttpResponse request(const std::string& uri);
  bool drop(const DropEvent& event);

  // The messages the reply scripts delivered, parsed (null for other scripts).
  std::vector<nlohmann::json> messages() const;
  std::vector<std::string> message_types() const;
};

// The file dialogs every fake web view shows. By default a dialog answers
// before open_files returns, after running `while_open` as if in its modal
// loop (as on platforms whose dialogs run a nested loop); with `hold` the
// answers wait until the test gives them (as from the editor's own process).
struct FakeFileDialogs {
  void open_files(const OpenFileRequest& request, FileAnswer answer);
  // Answers the oldest held dialog.
  void answer_held(std::vector<std::filesystem::path> paths);

  std::deque<std::vector<std::filesystem::path>> answers;  // one per dialog; empty: cancel
  std::function<void()> while_open;                        // runs inside the dialog's modal loop (once per dialog)
  bool hold = false;
  bool throw_next = false;  // the next dialog fails with an exception
  std::deque<FileAnswer> held;
  std::vector<OpenFileRequest> requests;
  int open_now = 0;
  int most_open = 0;
};

class FakeWebViewFactory final : public WebViewFactory {
 public:
  explicit FakeWebViewFactory(std::shared_ptr<FakeFileDialogs> file_dialogs) : dialogs(std::move(file_dialogs)) {}
  WebViewCreation create(const WebContext& context, WebViewSettings settings) override;

  bool fail = false;                    // creation fails
  std::string fail_reason;              // and says why (empty: nothing to add)
  std::function<void()> during_create;  // runs inside creation's message loop
  int attempts = 0;
  std::vector<std::shared_ptr<FakeWebViewRecord>> views;  // successful creations, in order
  std::shared_ptr<FakeFileDialogs> dialogs;
};

struct FakePlatform {
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  std::shared_ptr<FakeWebViewFactory> web_views = std::make_shared<FakeWebViewFactory>(dialogs);
  bool needs_host_wakeups = false;
  std::shared_ptr<const EditorPlatform> platform() const {
    return std::make_shared<const EditorPlatform>(EditorPlatform{web_views, needs_host_wakeups});
  }
};

// Installs a fake platform as the process's editor platform for a scope.
class ScopedFakePlatform {
 public:
  explicit ScopedFakePlatform(bool needs_host_wakeups = false) {
    fake.needs_host_wakeups = needs_host_wakeups;
    set_editor_platform(fake.platform());
  }
  ~ScopedFakePlatform() { set_editor_platform(nullptr); }
  ScopedFakePlatform(const ScopedFakePlatform&) = delete;
  ScopedFakePlatform& operator=(const ScopedFakePlatform&) = delete;
  FakePlatform fake;
};

// The JSON message inside a reply script, or null.
nlohmann::json message_of_script(const std::string& script);

}  // namespace lumentide::plugin::testing
