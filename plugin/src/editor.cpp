// The editor window: creation, placement, size, visibility and release of the
// web view, and the posting of replies into the page.
#include "lumentide_plugin/editor.h"

#include "lumentide/replies.hpp"
#include "lumentide/shared_state.hpp"
#include "lumentide_plugin/assets.h"
#include "lumentide_plugin/editor_ipc.h"
#include "lumentide_plugin/gui_size.h"

namespace lumentide::plugin {
namespace {

// Main thread only.
std::uint64_t next_web_view_serial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

HttpResponse serve_or_fail(const HttpRequest& request) noexcept {
  try {
    return serve_editor_asset(request);
  } catch (...) {
    HttpResponse response;
    response.status = 500;
    return response;
  }
}

// The view's reports go to the cell's hooks while it is current.
std::function<void()> wake_interest_hook(const std::weak_ptr<EditorCell>& cell_ref) {
  return [cell_ref] {
    if (const std::shared_ptr<EditorCell> cell = cell_ref.lock()) run_hook(*cell, &EditorCell::on_wake_interest);
  };
}
std::shared_ptr<const FaultHandler> fault_hook(const std::weak_ptr<EditorCell>& cell_ref) {
  return std::make_shared<const FaultHandler>([cell_ref](std::string_view text) {
    if (const std::shared_ptr<EditorCell> cell = cell_ref.lock()) run_hook(*cell, &EditorCell::on_fault, text);
  });
}

}  // namespace

void create_editor(std::optional<Editor>& editor, std::shared_ptr<const EditorPlatform> platform) {
  release_editor(editor);
  editor.emplace(std::make_shared<EditorCell>(std::move(platform)), kEditorDefaultWidth, kEditorDefaultHeight, 1.0);
}

EditorStatus set_editor_parent(std::optional<Editor>& editor, const std::shared_ptr<SharedState>& shared,
                               const NativeWindow& window) {
  if (window.api != kGuiApi || window.handle == nullptr) return {kNoWindowText};
  if (!editor) return {kNoEditorText};

  // Held across the creation's message loop, during which the host may destroy
  // or replace the editor, or the whole instance: after it, only the cell is used
  // until it shows that its editor still exists.
  const std::shared_ptr<EditorCell> cell = editor->cell;
  const std::uint64_t serial = next_web_view_serial();
  const WebViewBounds bounds{0, 0, editor->width, editor->height};

  WebContext context{web_view_data_dir()};
  WebViewSettings settings;
  settings.protocol = std::string(kEditorProtocol);
  settings.protocol_handler = std::make_shared<const ProtocolHandler>(serve_or_fail);
  settings.startup_script = std::string(kEditorStartupScript);
  settings.start_address = std::string(kEditorStartAddress);
  settings.bounds = bounds;
  settings.page_message_handler = std::make_shared<const PageMessageHandler>(PageMessageReceiver(cell, shared, serial));
  settings.drop_handler = std::make_shared<const DropHandler>(DropReceiver(cell, shared, serial));
  settings.fault_handler = fault_hook(cell);
  settings.on_wake_interest = wake_interest_hook(cell);
  settings.parent = window;

  const std::shared_ptr<WebViewFactory> factory = cell->platform ? cell->platform->web_views : nullptr;
  WebViewCreation made = factory ? factory->create(context, std::move(settings)) : WebViewCreation{};
  std::unique_ptr<WebView> view = std::move(made.view);
  if (!view) return {kWebViewFailedText, std::move(made.error)};
  if (!cell->is_current()) return {kNoEditorText};  // destroyed meanwhile; the new view closes here

  // The cell is still its editor's, so `editor` is alive and holds it.
  std::unique_ptr<WebView> previous = std::move(cell->web_view);
  cell->web_view = std::move(view);
  cell->web_view_serial = serial;
  cell->web_context = std::move(context);
  previous.reset();
  const WebViewBounds now{0, 0, editor->width, editor->height};
  if (!(now == bounds)) cell->web_view->set_bounds(now);  // resized while it was being built
  return {};
}

EditorStatus set_editor_size(std::optional<Editor>& editor, std::uint32_t width, std::uint32_t height) {
  if (!editor) return {kNoEditorText};
  editor->width = width;
  editor->height = height;
  WebView* view = editor->cell->web_view.get();
  if (view != nullptr && !view->set_bounds({0, 0, width, height})) return {kResizeFailedText};
  return {};
}

void set_editor_visible(const std::optional<Editor>& editor, bool visible) {
  if (!editor || !editor->cell->web_view) return;
  editor->cell->web_view->set_visible(visible);
}

void set_editor_scale(std::optional<Editor>& editor, double scale) {
  if (!editor || !valid_scale(scale)) return;
  const EditorSize size = rescale_size({editor->width, editor->height}, editor->scale, scale);
  editor->width = size.width;
  editor->height = size.height;
  editor->scale = scale;
}

// Closes the cell's web view and lets its hooks go; the cell itself lives on
// while a handler in a nested loop still holds it.
static void release_cell(std::shared_ptr<EditorCell> cell) noexcept {
  cell->released = true;
  cell->on_sound_change = nullptr;
  cell->on_param_change = nullptr;
  cell->on_wake_interest = nullptr;
  cell->on_fault = nullptr;
  std::unique_ptr<WebView> view = std::move(cell->web_view);
  cell->web_view_serial = 0;
  view.reset();  // closes it; its handlers hold the cell only weakly
  cell->web_context.reset();
}

Editor::~Editor() {
  if (cell) release_cell(std::move(cell));
}

Editor& Editor::operator=(Editor&& other) noexcept {
  if (this != &other) {
    if (cell) release_cell(std::move(cell));
    cell = std::move(other.cell);
    width = other.width;
    height = other.height;
    scale = other.scale;
  }
  return *this;
}

void release_editor(std::optional<Editor>& editor) { editor.reset(); }

void destroy_editor(std::optional<Editor>& editor, SharedState& shared) {
  // What the page started ends with it: a preview stops (the positions it
  // moved go back, and the host hears of that), its notes are released.
  if (editor) {
    const std::uint32_t editor_generation = shared.params.editor_generation();
    end_editor_session(editor->cell->sync, shared);
    if (shared.params.editor_generation() != editor_generation) notify_param_change(*editor->cell);
  }
  release_editor(editor);
  shared.table.free_retired();
}

std::string reply_script(std::string_view json) {
  std::string script;
  script.reserve(kReplyPrefix.size() + json.size() + 16);
  script += kReplyPrefix;
  // U+2028 and U+2029 may stand raw in JSON strings but end a line in older
  // script engines: write them as escapes (they only occur inside strings).
  // Runs without them are copied whole.
  std::size_t copied = 0;
  for (std::size_t at = json.find('\xE2'); at != std::string_view::npos; at = json.find('\xE2', at + 1)) {
    if (at + 2 < json.size() && json[at + 1] == '\x80' && (json[at + 2] == '\xA8' || json[at + 2] == '\xA9')) {
      script.append(json.substr(copied, at - copied));
      script += json[at + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      copied = at + 3;
      at += 2;
    }
  }
  script.append(json.substr(copied));
  script += ')';
  return script;
}

void post_to_editor(EditorCell& cell, std::string_view json) {
  if (!cell.web_view) return;
  const std::string_view type = reply_type(json);
  const ScriptContent content = type == "init"    ? ScriptContent::WholeState
                                : type == "table" ? ScriptContent::Table
                                                  : ScriptContent::Other;
  cell.web_view->evaluate_reply_script(reply_script(json), content);
}

}  // namespace lumentide::plugin
