// The editor window: creation, placement, size, visibility and release of the
// web view, and the posting of replies into the page.
#include "lumentide_plugin/editor.h"

#include <cstdlib>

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

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_absolute_windows_path(std::string_view path) {
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && is_separator(path[2]);
  const bool unc = path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]) && !is_separator(path[2]);
  return drive || unc;
}

}  // namespace

void create_editor(std::optional<Editor>& editor, std::shared_ptr<const EditorPlatform> platform) {
  release_editor(editor);
  editor.emplace(std::make_shared<EditorCell>(std::move(platform)), kEditorDefaultWidth,
                 kEditorDefaultHeight, 1.0);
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
  settings.parent = window;

  const std::shared_ptr<WebViewFactory> factory = cell->platform ? cell->platform->web_views : nullptr;
  std::unique_ptr<WebView> view = factory ? factory->create(context, std::move(settings)) : nullptr;
  if (!view) return {kWebViewFailedText};
  if (cell->released) return {kNoEditorText};  // destroyed meanwhile; the new view closes here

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
  release_editor(editor);
  shared.table.free_retired();
}

std::string reply_script(std::string_view json) {
  std::string script;
  script.reserve(kReplyPrefix.size() + json.size() + 16);
  script += kReplyPrefix;
  // U+2028 and U+2029 may stand raw in JSON strings but end a line in older
  // script engines: write them as escapes (they only occur inside strings).
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
        (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
      script += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      script += json[i];
    }
  }
  script += ')';
  return script;
}

void post_to_editor(EditorCell& cell, std::string_view json) {
  if (!cell.web_view) return;
  cell.web_view->evaluate_script(reply_script(json));
}

std::optional<std::string> web_view_data_dir_for(std::optional<std::string_view> local_app_data) {
  if (!local_app_data || !is_absolute_windows_path(*local_app_data)) return std::nullopt;
  std::string folder(*local_app_data);
  if (!is_separator(folder.back())) folder += '\\';
  folder += "Lumentide\\PluginWebView";
  return folder;
}

std::optional<std::string> web_view_data_dir_xdg(std::optional<std::string_view> xdg_data_home,
                                                 std::optional<std::string_view> home) {
  // An empty or relative value counts as unset, as the XDG rules say.
  std::string base;
  if (xdg_data_home && !xdg_data_home->empty() && xdg_data_home->front() == '/') {
    base = std::string(*xdg_data_home);
  } else if (home && !home->empty() && home->front() == '/') {
    base = std::string(*home);
    if (base.back() != '/') base += '/';
    base += ".local/share";
  } else {
    return std::nullopt;
  }
  if (base.back() != '/') base += '/';
  base += "Lumentide/PluginWebView";
  return base;
}

std::optional<std::string> web_view_data_dir() {
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string_view>(value) : std::nullopt;
  };
#if defined(_WIN32)
  return web_view_data_dir_for(env("LOCALAPPDATA"));
#else
  return web_view_data_dir_xdg(env("XDG_DATA_HOME"), env("HOME"));
#endif
}

}  // namespace lumentide::plugin
