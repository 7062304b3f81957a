#pragma once
// Native open-file dialogs as the editor host asks for them: shown by the web
// view's platform, modal to the editor (GTK's file chooser in the editor's
// process on Linux).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumentide::plugin {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct OpenFileRequest {
  std::optional<std::string> title;  // absent: the system's default title
  std::optional<FileFilter> filter;  // absent: every file
  bool multiple = false;
};

// Receives the chosen paths in the dialog's order; empty when cancelled or not shown.
using FileAnswer = std::function<void(std::vector<std::filesystem::path> paths)>;

}  // namespace lumentide::plugin
