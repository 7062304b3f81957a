// The web view's data folder rules.
#include "lumentide_plugin/data_folder.h"

namespace lumentide::plugin {
namespace {

// Both separator kinds count, so a path written with '/' is accepted the same as one written with
// '\'.
bool is_separator(char c) { return c == '\\' || c == '/'; }

// A drive path needs a letter, a colon and a separator ("C:\x" or "c:/x"); a UNC path needs two
// separators and then a non-separator ("\\host"). "C:", "C:x" and "\\\x" are all rejected.
bool is_absolute_windows_path(std::string_view path) {
  const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && is_separator(path[2]);
  const bool unc = path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]) && !is_separator(path[2]);
  return drive || unc;
}

}  // namespace

std::optional<std::string> web_view_data_dir_for(std::optional<std::string_view> local_app_data) {
  if (!local_app_data || !is_absolute_windows_path(*local_app_data)) return std::nullopt;
  std::string folder(*local_app_data);
  // back() always has a character here, since the absolute check required at least three. Example:
  // "C:\Data" becomes "C:\Data\Lumentide\PluginWebView".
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
    // Example: home "/home/a" gives "/home/a/.local/share/Lumentide/PluginWebView".
    if (base.back() != '/') base += '/';
    base += ".local/share";
  } else {
    return std::nullopt;
  }
  if (base.back() != '/') base += '/';
  base += "Lumentide/PluginWebView";
  return base;
}

}  // namespace lumentide::plugin
