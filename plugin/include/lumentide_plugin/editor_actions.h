#pragma once
// The editor host's handling of one page message: the dispatcher, then its
// actions in order (replies, file dialogs, zoom).
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace lumentide {
struct SharedState;
}

namespace lumentide::plugin {

struct EditorCell;

inline constexpr std::string_view kPickFilterName = "Supported files";
inline constexpr std::string_view kOpenTitle = "Open a wavetable";
inline constexpr std::string_view kOpenFilterName = "Wavetable";

// Runs one change the editor makes (a page message, a dropped file, a file
// opened through the plug-in's dialog) and tells the host what it must hear.
void apply_editor_change(EditorCell& cell, SharedState& shared, const std::function<void()>& change);

// `web_view_serial` names the web view the text came from; replies go only to
// that web view, and not at all once the editor is gone.
void handle_editor_message(const std::shared_ptr<EditorCell>& cell, const std::shared_ptr<SharedState>& shared,
                           std::uint64_t web_view_serial, std::string_view text);

}  // namespace lumentide::plugin
