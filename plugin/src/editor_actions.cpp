// One page message: the dispatcher's actions carried out in order.
#include "lumentide_plugin/editor_actions.h"

#include <mutex>
#include <type_traits>
#include <variant>

#include "lumentide/protocol.hpp"
#include "lumentide/replies.hpp"
#include "lumentide/shared_state.hpp"
#include "lumentide_plugin/editor.h"
#include "lumentide_plugin/picked_files.h"

namespace lumentide::plugin {
namespace {

// Marks the cell's dialog as open for the length of a scope.
class DialogScope {
 public:
  explicit DialogScope(EditorCell& cell) : cell_(cell) { cell_.dialog_open = true; }
  ~DialogScope() { cell_.dialog_open = false; }
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;

 private:
  EditorCell& cell_;
};

class ActionRunner {
 public:
  ActionRunner(const std::shared_ptr<EditorCell>& cell, const std::shared_ptr<SharedState>& shared,
               std::uint64_t serial)
      : cell_(*cell), shared_(*shared), serial_(serial) {}

  void operator()(const SendAction& send) { post(send.json); }

  void operator()(const PickAction& pick) {
    if (cell_.dialog_open) {  // one dialog at a time: answer at once, with no files
      post(picked_message(pick.id, {}));
      return;
    }
    OpenFileRequest request;
    if (!pick.extensions.empty()) request.filter = FileFilter{std::string(kPickFilterName), pick.extensions};
    request.multiple = pick.multiple;
    const std::vector<std::filesystem::path> paths = show(request);
    // The dialog's loop may have closed or replaced the web view: then nobody
    // waits for the answer.
    if (!current()) return;
    std::vector<PickedFile> files;
    for (const std::filesystem::path& path : paths) {
      PickedRead read = read_picked_file_checked(path);
      if (read.error) post(error_message(*read.error));
      if (read.file) files.push_back(std::move(*read.file));
    }
    post(picked_message(pick.id, files));
  }

  void operator()(const OpenAction&) {
    if (cell_.dialog_open) return;
    OpenFileRequest request;
    request.title = std::string(kOpenTitle);
    request.filter = FileFilter{std::string(kOpenFilterName), {"wav", "wt"}};
    const std::vector<std::filesystem::path> paths = show(request);
    if (paths.empty()) return;
    const std::string reply = load_file_message(shared_, paths.front().string());
    notify_sound_change(cell_);
    post(reply);
  }

  void operator()(const ZoomAction& zoom) {
    if (current()) cell_.web_view->set_zoom(zoom.scale);
  }

 private:
  // The web view the message came from, while the editor still shows it.
  bool current() const { return !cell_.released && cell_.web_view && cell_.web_view_serial == serial_; }

  void post(std::string_view json) {
    if (current()) post_to_editor(cell_, json);
  }

  std::vector<std::filesystem::path> show(const OpenFileRequest& request) {
    const std::shared_ptr<FileDialogs> dialogs = cell_.platform ? cell_.platform->dialogs : nullptr;
    if (!dialogs) return {};
    DialogScope scope(cell_);
    return dialogs->open_files(request);
  }

  EditorCell& cell_;
  SharedState& shared_;
  std::uint64_t serial_;
};

std::size_t queued_notes(SharedState& shared) {
  const std::lock_guard<std::mutex> lock(shared.notes_lock);
  return shared.notes.size();
}

}  // namespace

void handle_editor_message(const std::shared_ptr<EditorCell>& cell, const std::shared_ptr<SharedState>& shared,
                           std::uint64_t web_view_serial, std::string_view text) {
  const std::uint32_t editor_generation = shared->params.editor_generation();
  const std::size_t notes = queued_notes(*shared);
  const std::vector<EditorAction> actions = handle_message(cell->sync, *shared, text);
  // A host that lets a quiet plug-in sleep must still hear the editor's notes,
  // tables and parameter changes.
  if (queued_notes(*shared) > notes || shared->table.has_pending()) notify_sound_change(*cell);
  if (shared->params.editor_generation() != editor_generation) notify_param_change(*cell);

  ActionRunner runner(cell, shared, web_view_serial);
  for (const EditorAction& action : actions) std::visit(runner, action);
}

}  // namespace lumentide::plugin
