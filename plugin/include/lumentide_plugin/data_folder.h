#pragma once
// The web view's data folder, where the page keeps its local storage:
// LOCALAPPDATA\Lumentide\PluginWebView on Windows, and on X11 desktops
// $XDG_DATA_HOME/Lumentide/PluginWebView (or ~/.local/share/...). None when
// the variable is unset, empty or not an absolute path.
#include <optional>
#include <string>
#include <string_view>

namespace lumentide::plugin {

// This platform's folder, from the environment (each platform folder has its own).
std::optional<std::string> web_view_data_dir();

// The rules themselves, for given values.
std::optional<std::string> web_view_data_dir_xdg(std::optional<std::string_view> xdg_data_home,
                                                 std::optional<std::string_view> home);
std::optional<std::string> web_view_data_dir_for(std::optional<std::string_view> local_app_data);

}  // namespace lumentide::plugin
