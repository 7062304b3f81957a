#pragma once
// GTK's file chooser behind our file-dialog interface.
#include "lumentide_plugin/dialogs.h"

namespace lumentide::plugin::gtk {

class GtkFileDialogs final : public FileDialogs {
 public:
  // Modal, without an owner window; empty when cancelled or without a display.
  std::vector<std::filesystem::path> open_files(const OpenFileRequest& request) override;
};

}  // namespace lumentide::plugin::gtk
