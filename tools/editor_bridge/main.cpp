// lumentide-editor-bridge: the plug-in's editor side without a host or a
// browser, for tests that run the real page against the real native code.
//
// It keeps a real shared state and an editor attached to a web view whose page
// is this program's standard input and output:
//   input, one line each:
//     <JSON text>          a message the page posts
//     @asset <address>     a request on the custom protocol
//     @drop <JSON array>   files dropped on the editor (paths)
//     @dialog <JSON array> the paths the next file dialog answers (else: cancel)
//     @close               the host closes the editor
//     and the host's own lines of host_side.h (parameters, notes, audio, state)
//   output, one line each:
//     window.__ltPlugin && window.__ltPlugin.receive(<JSON>)   a script for the page
//     @asset {"body":"<base64>","contentType":"...","headers":{...},"status":N} an asset answer
// The program ends at the end of its input.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host_side.h"
#include "lumentide/base64.hpp"
#include "lumentide_plugin/gui_size.h"
#include "lumentide/shared_state.hpp"
#include "lumentide_plugin/editor.h"

namespace lumentide::plugin::bridge {
namespace {

void write_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The file dialogs' answers, one per dialog, in order; none left: cancelled.
using QueuedAnswers = std::deque<std::vector<std::filesystem::path>>;

class StdoutWebView final : public WebView {
 public:
  explicit StdoutWebView(QueuedAnswers& answers) : answers_(answers) {}
  bool set_bounds(const WebViewBounds&) override { return true; }
  bool set_visible(bool) override { return true; }
  bool evaluate_script(std::string_view script) override {
    write_line(std::string(script));
    return true;
  }
  bool set_zoom(double) override { return true; }
  void open_files(const OpenFileRequest&, FileAnswer answer) override {
    std::vector<std::filesystem::path> paths;
    if (!answers_.empty()) {
      paths = std::move(answers_.front());
      answers_.pop_front();
    }
    answer(std::move(paths));
  }

 private:
  QueuedAnswers& answers_;
};

// The one page: the handlers of the last web view created.
struct Page {
  std::shared_ptr<const ProtocolHandler> assets;
  std::shared_ptr<const PageMessageHandler> messages;
  std::shared_ptr<const DropHandler> drops;
};

class StdoutWebViews final : public WebViewFactory {
 public:
  StdoutWebViews(Page& page, QueuedAnswers& answers) : page_(page), answers_(answers) {}
  WebViewCreation create(const WebContext&, WebViewSettings settings) override {
    page_ = Page{settings.protocol_handler, settings.page_message_handler, settings.drop_handler};
    return {std::make_unique<StdoutWebView>(answers_), {}};
  }

 private:
  Page& page_;
  QueuedAnswers& answers_;
};

std::optional<std::vector<std::filesystem::path>> paths_of(const std::string& text) {
  const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  if (!list.is_array()) return std::nullopt;
  std::vector<std::filesystem::path> paths;
  for (const nlohmann::json& item : list) {
    if (!item.is_string()) return std::nullopt;
    paths.emplace_back(item.get<std::string>());
  }
  return paths;
}

std::string asset_answer(const HttpResponse& response) {
  std::string type;
  nlohmann::json headers = nlohmann::json::object();
  for (const HttpHeader& header : response.headers) {
    if (header.name == "Content-Type") {
      type = header.value;
    } else {
      headers[std::string(header.name)] = header.value;
    }
  }
  nlohmann::json answer = {
      {"body", encode_base64(response.body)}, {"contentType", type}, {"headers", headers}, {"status", response.status}};
  return "@asset " + answer.dump();
}

bool starts_with(const std::string& line, std::string_view prefix) { return line.rfind(prefix, 0) == 0; }

int run() {
  Page page;
  QueuedAnswers answers;
  set_editor_platform(
      std::make_shared<const EditorPlatform>(EditorPlatform{std::make_shared<StdoutWebViews>(page, answers), false}));

  const std::shared_ptr<SharedState> shared = new_shared_state();
  std::optional<Editor> editor;
  create_editor(editor, editor_platform());
  static int window = 0;
  if (!set_editor_parent(editor, shared, {std::string(kGuiApi), &window}).ok()) {
    std::fprintf(stderr, "lumentide-editor-bridge: the editor could not be attached\n");
    return 1;
  }

  HostSide host(shared);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool host_line = false;
    if (const auto answer = host.handle(line, host_line)) write_line(*answer);
    if (host_line) continue;
    if (line == "@close") {
      destroy_editor(editor, *shared);
    } else if (starts_with(line, "@asset ")) {
      HttpRequest request;
      request.uri = line.substr(7);
      write_line(asset_answer((*page.assets)(request)));
    } else if (starts_with(line, "@drop ")) {
      if (const auto paths = paths_of(line.substr(6))) (*page.drops)(DropDrop{*paths, {}});
    } else if (starts_with(line, "@dialog ")) {
      if (const auto paths = paths_of(line.substr(8))) answers.push_back(*paths);
    } else if (!line.empty() && editor) {
      const std::shared_ptr<const PageMessageHandler> handler = page.messages;
      (*handler)(line);
    }
  }
  destroy_editor(editor, *shared);
  set_editor_platform(nullptr);
  return 0;
}

}  // namespace
}  // namespace lumentide::plugin::bridge

int main() {
  try {
    return lumentide::plugin::bridge::run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lumentide-editor-bridge: %s\n", error.what());
    return 1;
  }
}
