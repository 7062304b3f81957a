#pragma once
// Native open-file dialogs as the editor host sees them (the common item dialog
// with COM on Windows).
#include <filesystem>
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

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Shows a modal open dialog without an owner window and returns the chosen
  // paths in the dialog's order; empty when cancelled or not shown. The dialog's
  // modal loop may run other callbacks of ours before it returns.
  virtual std::vector<std::filesystem::path> open_files(const OpenFileRequest& request) = 0;
};

}  // namespace lumentide::plugin
