#pragma once
// The web view's two handlers of ours: page messages and dropped files.
// Each holds the editor cell weakly (the cell owns the web view, which owns
// the handlers, so a strong reference would keep all three alive) and the
// shared state strongly, and knows which web view it was built for.
#include <cstdint>
#include <memory>
#include <string_view>

#include "lumentide_plugin/webview.h"

namespace lumentide {
struct SharedState;
}

namespace lumentide::plugin {

struct EditorCell;

// Hands one text posted by the page to `handle_editor_message`. Never throws.
void on_ipc_message(const std::weak_ptr<EditorCell>& cell, const std::shared_ptr<SharedState>& shared,
                    std::uint64_t web_view_serial, std::string_view text) noexcept;

// One drag event over the web view: true while files are over it, false when
// they leave. A drop loads the first file as the table and posts the answer.
bool on_drag_drop(const std::weak_ptr<EditorCell>& cell, const std::shared_ptr<SharedState>& shared,
                  std::uint64_t web_view_serial, const DropEvent& event) noexcept;

class PageMessageReceiver {
 public:
  PageMessageReceiver(std::weak_ptr<EditorCell> cell, std::shared_ptr<SharedState> shared,
                      std::uint64_t web_view_serial)
      : cell_(std::move(cell)), shared_(std::move(shared)), serial_(web_view_serial) {}

  void operator()(std::string_view text) const noexcept { on_ipc_message(cell_, shared_, serial_, text); }
  // The one-shot form: handles the text, then lets go of both references.
  void once(std::string_view text) noexcept;

 private:
  std::weak_ptr<EditorCell> cell_;
  std::shared_ptr<SharedState> shared_;
  std::uint64_t serial_;
};

class DropReceiver {
 public:
  DropReceiver(std::weak_ptr<EditorCell> cell, std::shared_ptr<SharedState> shared, std::uint64_t web_view_serial)
      : cell_(std::move(cell)), shared_(std::move(shared)), serial_(web_view_serial) {}

  bool operator()(const DropEvent& event) const noexcept { return on_drag_drop(cell_, shared_, serial_, event); }
  // The one-shot form: handles the event, then lets go of both references.
  bool once(const DropEvent& event) noexcept;

 private:
  std::weak_ptr<EditorCell> cell_;
  std::shared_ptr<SharedState> shared_;
  std::uint64_t serial_;
};

}  // namespace lumentide::plugin
