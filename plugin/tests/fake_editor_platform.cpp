// Fakes of the web view and file dialogs.
#include "fake_editor_platform.h"

#include <stdexcept>

#include "lumentide_plugin/editor.h"

namespace lumentide::plugin::testing {
namespace {

class FakeWebView final : public WebView {
 public:
  FakeWebView(std::shared_ptr<FakeWebViewRecord> record, std::shared_ptr<FakeFileDialogs> dialogs)
      : record_(std::move(record)), dialogs_(std::move(dialogs)) {}
  // Marks the shared record closed, so that acts the test plays through the record afterwards
  // (post, request, drop, want) do nothing.
  ~FakeWebView() override { record_->closed = true; }

  bool set_bounds(const WebViewBounds& bounds) override {
    // With refuse_bounds set, the call fails and nothing is appended, so `bounds` lists only the
    // accepted calls.
    if (record_->refuse_bounds) return false;
    record_->bounds.push_back(bounds);
    return true;
  }
  bool set_visible(bool visible) override {
    record_->visibility.push_back(visible);
    return true;
  }
  bool evaluate_script(std::string_view script) override {
    record_->scripts.emplace_back(script);
    return true;
  }
  bool set_zoom(double factor) override {
    record_->zooms.push_back(factor);
    return true;
  }
  // Returns whatever the test last stored through FakeWebViewRecord::want, or the default
  // interest.
  WakeInterest wake_interest() const override { return record_->interest; }
  void service() override { ++record_->services; }
  void open_files(const OpenFileRequest& request, FileAnswer answer) override {
    // Our own copy: the host may close this view inside the dialog's loop.
    const std::shared_ptr<FakeFileDialogs> dialogs = dialogs_;
    dialogs->open_files(request, std::move(answer));
  }

 private:
  std::shared_ptr<FakeWebViewRecord> record_;
  std::shared_ptr<FakeFileDialogs> dialogs_;
};

}  // namespace

// Stores the interest before calling the callback, so a host that asks wake_interest() from inside
// on_wake_interest sees the new value.
void FakeWebViewRecord::want(WakeInterest wanted) {
  interest = wanted;
  if (!closed && settings.on_wake_interest) settings.on_wake_interest();
}

void FakeWebViewRecord::post(const std::string& text) {
  if (closed) return;
  // Like the real layer: our own copy keeps the handler alive during the call.
  const std::shared_ptr<const PageMessageHandler> handler = settings.page_message_handler;
  if (handler) (*handler)(text);
}

// Copies the handler before checking it, as post does; a closed view or a missing handler gives a
// default-constructed HttpResponse.
HttpResponse FakeWebViewRecord::request(const std::string& uri) {
  const std::shared_ptr<const ProtocolHandler> handler = settings.protocol_handler;
  HttpRequest request;
  request.uri = uri;
  return handler && !closed ? (*handler)(request) : HttpResponse{};
}

bool FakeWebViewRecord::drop(const DropEvent& event) {
  if (closed) return false;
  const std::shared_ptr<const DropHandler> handler = settings.drop_handler;
  return handler ? (*handler)(event) : false;
}

// One entry per script, in call order, with null for scripts that are not replies, so index i
// matches scripts[i].
std::vector<nlohmann::json> FakeWebViewRecord::messages() const {
  std::vector<nlohmann::json> out;
  for (const std::string& script : scripts) out.push_back(message_of_script(script));
  return out;
}

std::vector<std::string> FakeWebViewRecord::message_types() const {
  std::vector<std::string> out;
  for (const nlohmann::json& message : messages()) {
    // Nulls and unparsable replies are not objects, so they show as "?".
    out.push_back(message.is_object() && message.contains("type") ? message["type"].get<std::string>() : "?");
  }
  return out;
}

// Every call counts as an attempt, including failing ones; only successful creations add to
// `views`.
WebViewCreation FakeWebViewFactory::create(const WebContext& context, WebViewSettings settings) {
  ++attempts;
  if (during_create) {
    // The callback is moved out and cleared before it runs, so a create() it triggers does not run
    // it again.
    const std::function<void()> nested = std::move(during_create);
    during_create = nullptr;
    nested();
  }
  if (fail) return {nullptr, fail_reason};
  auto record = std::make_shared<FakeWebViewRecord>();
  record->context = context;
  record->settings = std::move(settings);
  views.push_back(record);
  // The view and `views` share one record, and every view shares the factory's dialogs object.
  return {std::make_unique<FakeWebView>(record, dialogs), {}};
}

void FakeFileDialogs::open_files(const OpenFileRequest& request, FileAnswer answer) {
  // The request is recorded before the throw, so a dialog that fails still shows in `requests`.
  requests.push_back(request);
  if (throw_next) {
    throw_next = false;
    throw std::runtime_error("dialog broke");
  }
  // open_now counts dialogs not yet answered; if while_open opens a second dialog, open_now
  // reaches 2 and most_open keeps 2 after both close.
  ++open_now;
  most_open = std::max(most_open, open_now);
  if (hold) {
    // A held dialog stays counted in open_now until answer_held takes it.
    held.push_back(std::move(answer));
    return;
  }
  if (while_open) {
    const std::function<void()> nested = std::move(while_open);
    while_open = nullptr;
    nested();
  }
  --open_now;
  std::vector<std::filesystem::path> paths;
  // With no queued answer, the dialog answers with no paths, which stands for cancel.
  if (!answers.empty()) {
    paths = std::move(answers.front());
    answers.pop_front();
  }
  answer(std::move(paths));
}

// Does nothing if no dialog is held; the answer is popped and open_now lowered before it runs, so
// it may open another dialog.
void FakeFileDialogs::answer_held(std::vector<std::filesystem::path> paths) {
  if (held.empty()) return;
  FileAnswer answer = std::move(held.front());
  held.pop_front();
  --open_now;
  answer(std::move(paths));
}

nlohmann::json message_of_script(const std::string& script) {
  // The script must start with kReplyPrefix and end with ')'; for prefix + "{\"type\":\"a\"})",
  // the text between them is {"type":"a"}.
  if (script.rfind(kReplyPrefix, 0) != 0 || script.empty() || script.back() != ')') return nullptr;
  const std::string json = script.substr(kReplyPrefix.size(), script.size() - kReplyPrefix.size() - 1);
  // With exceptions off, bad JSON (or the empty text left by prefix + ")") yields a discarded
  // value instead of throwing.
  return nlohmann::json::parse(json, nullptr, false);
}

}  // namespace lumentide::plugin::testing
