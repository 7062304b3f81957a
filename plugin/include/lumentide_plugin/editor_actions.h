#pragma once
// The editor host's handling of one page message: the dispatcher, then its
// actions in order (replies, file dialogs, zoom).
#include <cstdint>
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

// `web_view_serial` names the web view the text came from; replies go only to
// that web view, and not at all once the editor is gone.
void handle_editor_message(const std::shared_ptr<EditorCell>& cell, const std::shared_ptr<SharedState>& shared,
                           std::uint64_t web_view_serial, std::string_view text);

}  // namespace lumentide::plugin
