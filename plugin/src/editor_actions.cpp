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

// Posts to the web view of `serial` while the editor still shows it.
void post_if_current(EditorCell& cell, std::uint64_t serial, std::string_view json) {
  if (cell.is_current(serial)) post_to_editor(cell, json);
}

// The answer to a pick: the chosen files read in the dialog's order, for the
// page that asked, if the editor still shows it; a pick over the size limit
// is answered with the reason and no files.
void answer_pick(const std::weak_ptr<EditorCell>& cell_ref, std::uint64_t serial, const nlohmann::json& id,
                 const std::vector<std::filesystem::path>& paths) {
  const std::shared_ptr<EditorCell> cell = cell_ref.lock();
  if (!cell || !cell->is_current(serial)) return;  // nobody waits for the answer
  const PickedFiles picked = read_picked_files(paths);
  if (picked.error) post_if_current(*cell, serial, error_message(*picked.error));
  post_if_current(*cell, serial, picked_message(id, picked.files));
}

// The answer to the plug-in's open dialog: the chosen file becomes the table
// (also when the editor closed meanwhile); the page hears of it if still there.
void answer_open(const std::weak_ptr<EditorCell>& cell_ref, const std::shared_ptr<SharedState>& shared,
                 std::uint64_t serial, const std::vector<std::filesystem::path>& paths) {
  if (paths.empty()) return;
  const std::shared_ptr<EditorCell> cell = cell_ref.lock();
  if (!cell) {
    (void)load_file_message(*shared, paths.front().string());  // nobody to tell
    return;
  }
  std::string reply;
  apply_editor_change(*cell, *shared, [&] { reply = load_file_message(*shared, paths.front().string()); });
  post_if_current(*cell, serial, reply);
}

class ActionRunner {
 public:
  ActionRunner(const std::shared_ptr<EditorCell>& cell, const std::shared_ptr<SharedState>& shared,
               std::uint64_t serial)
      : cell_(cell), shared_(shared), serial_(serial) {}

  void operator()(const SendAction& send) { post_if_current(*cell_, serial_, send.json); }

  void operator()(const PickAction& pick) {
    OpenFileRequest request;
    if (!pick.extensions.empty()) request.filter = FileFilter{std::string(kPickFilterName), pick.extensions};
    request.multiple = pick.multiple;
    const std::weak_ptr<EditorCell> cell = cell_;
    const std::uint64_t serial = serial_;
    const nlohmann::json id = pick.id;
    // One dialog at a time: a second pick is answered at once, with no files.
    if (!show(request,
              [cell, serial, id](std::vector<std::filesystem::path> paths) { answer_pick(cell, serial, id, paths); })) {
      post_if_current(*cell_, serial_, picked_message(pick.id, {}));
    }
  }

  void operator()(const OpenAction&) {
    OpenFileRequest request;
    request.title = std::string(kOpenTitle);
    request.filter = FileFilter{std::string(kOpenFilterName), {"wav", "wt"}};
    const std::weak_ptr<EditorCell> cell = cell_;
    const std::shared_ptr<SharedState> shared = shared_;
    const std::uint64_t serial = serial_;
    show(request, [cell, shared, serial](std::vector<std::filesystem::path> paths) {
      answer_open(cell, shared, serial, paths);
    });
  }

  void operator()(const ZoomAction& zoom) {
    if (WebView* view = cell_->view_if_current(serial_)) view->set_zoom(zoom.scale);
  }

 private:
  // Asks the web view for the dialog; false when one of ours is already open
  // (or there is no web view to show it).
  bool show(const OpenFileRequest& request, FileAnswer answer) {
    WebView* view = cell_->view_if_current(serial_);
    if (view == nullptr || cell_->dialog_serial == serial_) return false;
    cell_->dialog_serial = serial_;
    const std::weak_ptr<EditorCell> cell = cell_;
    const std::uint64_t serial = serial_;
    // The dialog counts as open until its answer arrives (possibly before
    // open_files returns, on platforms whose dialogs run a nested loop).
    FileAnswer closing = [cell, serial, answer = std::move(answer)](std::vector<std::filesystem::path> paths) {
      if (const std::shared_ptr<EditorCell> held = cell.lock(); held && held->dialog_serial == serial) {
        held->dialog_serial = 0;
      }
      answer(std::move(paths));
    };
    try {
      view->open_files(request, std::move(closing));
    } catch (...) {
      if (const std::shared_ptr<EditorCell> held = cell.lock(); held && held->dialog_serial == serial) {
        held->dialog_serial = 0;
      }
      throw;
    }
    return true;
  }

  std::shared_ptr<EditorCell> cell_;
  std::shared_ptr<SharedState> shared_;
  std::uint64_t serial_;
};

std::size_t queued_notes(SharedState& shared) {
  const std::lock_guard<std::mutex> lock(shared.notes_lock);
  return shared.notes.size();
}

}  // namespace

// Every change the editor makes to the instance goes through here, and this is
// where the host hears of it:
// - notes queued or a table published: a request to process, so that a host
//   that lets a quiet plug-in sleep still plays them;
// - parameters moved: a request to flush, which reports them;
// - the saved state changed (the stored table or its name, or a parameter
//   moved from the page): the host's state is marked dirty, so that it asks
//   to save before the work is lost. A table or frame that repeats what is
//   stored, and a preview, change nothing here. Changes the host makes itself
//   (state loads, automation, parameter flushes) never pass here, and nothing
//   here runs on the audio thread.
void apply_editor_change(EditorCell& cell, SharedState& shared, const std::function<void()>& change) {
  const std::uint32_t editor_generation = shared.params.editor_generation();
  const std::uint64_t stored_revision = shared.table.stored_revision();
  const std::size_t notes = queued_notes(shared);
  change();
  const bool params_moved = shared.params.editor_generation() != editor_generation;
  if (queued_notes(shared) > notes || shared.table.has_pending()) notify_sound_change(cell);
  if (params_moved) notify_param_change(cell);
  if (params_moved || shared.table.stored_revision() != stored_revision) notify_state_change(cell);
}

void handle_editor_message(const std::shared_ptr<EditorCell>& cell, const std::shared_ptr<SharedState>& shared,
                           std::uint64_t web_view_serial, std::string_view text) {
  std::vector<EditorAction> actions;
  apply_editor_change(*cell, *shared, [&] { actions = handle_message(cell->sync, *shared, text); });

  ActionRunner runner(cell, shared, web_view_serial);
  for (const EditorAction& action : actions) std::visit(runner, action);
}

}  // namespace lumentide::plugin
