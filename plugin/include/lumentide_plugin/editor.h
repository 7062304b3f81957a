#pragma once
// The editor window: the `Editor` record kept in the instance's main-thread part,
// the `EditorCell` shared with the web view's handlers, the gui callbacks' bodies
// that create, place, size, show and destroy it, and the posting of replies.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lumentide/protocol.hpp"
#include "lumentide_plugin/data_folder.h"
#include "lumentide_plugin/editor_platform.h"
#include "lumentide_plugin/webview.h"

namespace lumentide {
struct SharedState;
}

namespace lumentide::plugin {

inline constexpr std::string_view kEditorProtocol = "lumentide";
inline constexpr std::string_view kEditorStartAddress = "http://lumentide.localhost/index.html";
inline constexpr std::string_view kEditorStartupScript = "window.__LUMENTIDE_PLUGIN__ = true";
inline constexpr std::string_view kReplyPrefix = "window.__ltPlugin && window.__ltPlugin.receive(";

inline constexpr const char* kNoWindowText = "The host didn't give the editor a window";
inline constexpr const char* kNoEditorText = "No editor";
inline constexpr const char* kWebViewFailedText = "Couldn't create the editor's web view";
inline constexpr const char* kResizeFailedText = "Couldn't resize the editor";

// Shared by the `Editor` and, weakly, by the web view's handlers. Main thread
// only, without a lock.
//
// The editor's lifetime rule: whatever waited after it started with this
// editor (for the editor's process, for a dialog's answer, or in a nested
// message loop, during which the host may destroy or re-parent the editor or
// even destroy the instance) acts on the editor afterwards only if
// `is_current` says the editor is still there, showing the same web view. A
// caller holds the cell itself (a shared or locked weak reference) across
// the wait, never the `Editor` or the instance.
struct EditorCell {
  explicit EditorCell(std::shared_ptr<const EditorPlatform> services) : platform(std::move(services)) {}

  // True while this cell's editor exists and, for a non-zero `serial`, still
  // shows the web view of that serial.
  bool is_current(std::uint64_t serial = 0) const noexcept {
    return !released && (serial == 0 || (web_view && web_view_serial == serial));
  }
  // The current web view, if it is the one of `serial`.
  WebView* view_if_current(std::uint64_t serial) const noexcept {
    return is_current(serial) ? web_view.get() : nullptr;
  }

  std::shared_ptr<const EditorPlatform> platform;
  std::unique_ptr<WebView> web_view;  // absent until set_parent succeeds
  std::uint64_t web_view_serial = 0;  // names the current web view; 0 without one
  std::optional<WebContext> web_context;
  EditorSync sync;
  bool released = false;            // the `Editor` let go of this cell (destroy)
  std::uint64_t dialog_serial = 0;  // the web view showing a file dialog of ours; 0 for none
  // Hooks set by the gui extension, run while the cell is current:
  // - after page requests that changed the sound or the parameters (the
  //   instance asks its host to process or flush);
  std::function<void()> on_sound_change;
  std::function<void()> on_param_change;
  // - after changes of the saved state (the host marks its project modified);
  std::function<void()> on_state_change;
  // - when what the web view wants the host to watch changed;
  std::function<void()> on_wake_interest;
  // - with a line for the host's log about the web view (its process ended).
  std::function<void(std::string_view)> on_fault;
};

// Runs one of the cell's hooks while its editor exists (copied, so a hook may clear them).
template <class Hook, class... Args>
void run_hook(EditorCell& cell, Hook EditorCell::*hook, Args&&... args) {
  if (!cell.is_current() || !(cell.*hook)) return;
  const Hook copy = cell.*hook;
  copy(std::forward<Args>(args)...);
}
inline void notify_sound_change(EditorCell& cell) { run_hook(cell, &EditorCell::on_sound_change); }
inline void notify_param_change(EditorCell& cell) { run_hook(cell, &EditorCell::on_param_change); }
inline void notify_state_change(EditorCell& cell) { run_hook(cell, &EditorCell::on_state_change); }

// The optional member of the instance's main-thread part, present from gui
// `create` to `destroy`. Destroying it (also with the instance) closes the web
// view and marks the cell released, so handlers still running in a nested loop
// see that the editor is gone.
struct Editor {
  Editor(std::shared_ptr<EditorCell> editor_cell, std::uint32_t w, std::uint32_t h, double s) noexcept
      : cell(std::move(editor_cell)), width(w), height(h), scale(s) {}
  ~Editor();
  Editor(Editor&& other) noexcept = default;
  Editor& operator=(Editor&& other) noexcept;
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  std::shared_ptr<EditorCell> cell;
  std::uint32_t width = 0;  // physical pixels
  std::uint32_t height = 0;
  double scale = 1.0;
};

// A gui callback's failure text, or none; `detail` says why, when there is
// more to say than the plain text (the host's log gets both).
struct EditorStatus {
  EditorStatus() = default;
  EditorStatus(const char* failure, std::string why = {}) : error(failure), detail(std::move(why)) {}  // NOLINT
  const char* error = nullptr;
  std::string detail;
  bool ok() const noexcept { return error == nullptr; }
};

// gui `create`: a new editor at 1180 x 760, scale 1 (an existing one is released first).
void create_editor(std::optional<Editor>& editor, std::shared_ptr<const EditorPlatform> platform);

// gui `set_parent`: builds the web view as a child of the host's window.
EditorStatus set_editor_parent(std::optional<Editor>& editor, const std::shared_ptr<SharedState>& shared,
                               const NativeWindow& window);

// gui `set_size`: stores the size and resizes the web view.
EditorStatus set_editor_size(std::optional<Editor>& editor, std::uint32_t width, std::uint32_t height);

// gui `show` / `hide`.
void set_editor_visible(const std::optional<Editor>& editor, bool visible);

// gui `set_scale` on an existing editor: rescales the stored size.
void set_editor_scale(std::optional<Editor>& editor, double scale);

// Closes the web view and lets go of the cell; the editor becomes absent.
void release_editor(std::optional<Editor>& editor);

// gui `destroy`: release_editor, then empty the table state's retired list.
void destroy_editor(std::optional<Editor>& editor, SharedState& shared);

// The script that hands one JSON message to the page.
std::string reply_script(std::string_view json);

// Evaluates the reply script in the cell's web view, if it has one.
void post_to_editor(EditorCell& cell, std::string_view json);

}  // namespace lumentide::plugin
