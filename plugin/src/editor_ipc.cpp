// The web view's page-message and drag-and-drop handlers.
#include "lumentide_plugin/editor_ipc.h"

#include <type_traits>

#include "lumentide/replies.hpp"
#include "lumentide_plugin/editor.h"
#include "lumentide_plugin/editor_actions.h"

namespace lumentide::plugin {

void on_ipc_message(const std::weak_ptr<EditorCell>& cell_ref, const std::shared_ptr<SharedState>& shared,
                    std::uint64_t web_view_serial, std::string_view text) noexcept {
  try {
    // Both held for the whole call: a nested loop inside may release the
    // editor, close the web view and with it this handler.
    const std::shared_ptr<EditorCell> cell = cell_ref.lock();
    const std::shared_ptr<SharedState> state = shared;
    if (!cell || !cell->is_current(web_view_serial) || !state) return;
    handle_editor_message(cell, state, web_view_serial, text);
  } catch (...) {
    // An exception must not reach the web view (it would end the host).
  }
}

bool on_drag_drop(const std::weak_ptr<EditorCell>& cell_ref, const std::shared_ptr<SharedState>& shared,
                  std::uint64_t web_view_serial, const DropEvent& event) noexcept {
  try {
    return std::visit(
        [&](const auto& e) -> bool {
          using Kind = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<Kind, DropLeave>) {
            return false;
          } else if constexpr (std::is_same_v<Kind, DropDrop>) {
            const std::shared_ptr<SharedState> state = shared;
            if (e.paths.empty() || !state) return true;
            const std::shared_ptr<EditorCell> cell = cell_ref.lock();
            if (!cell) {
              (void)load_file_message(*state, e.paths.front().string());  // nobody to tell
              return true;
            }
            std::string reply;
            apply_editor_change(*cell, *state, [&] { reply = load_file_message(*state, e.paths.front().string()); });
            if (cell->is_current(web_view_serial)) post_to_editor(*cell, reply);
            return true;
          } else {
            return true;  // enter, over
          }
        },
        event);
  } catch (...) {
    return true;
  }
}

void PageMessageReceiver::once(std::string_view text) noexcept {
  on_ipc_message(cell_, shared_, serial_, text);
  cell_.reset();
  shared_.reset();
}

bool DropReceiver::once(const DropEvent& event) noexcept {
  const bool answer = on_drag_drop(cell_, shared_, serial_, event);
  cell_.reset();
  shared_.reset();
  return answer;
}

}  // namespace lumentide::plugin
