#pragma once
// GTK's file chooser for the page's picks and the plug-in's open dialog.
#include <functional>
#include <string>
#include <vector>

#include "lumentide_plugin/dialogs.h"

typedef struct _GtkWidget GtkWidget;

namespace lumentide::plugin::editor_process {

// One chooser at a time, modal to the editor and kept above the host's window.
class FileChooser {
 public:
  using Done = std::function<void(std::vector<std::string> paths)>;
  FileChooser() = default;
  ~FileChooser();
  FileChooser(const FileChooser&) = delete;
  FileChooser& operator=(const FileChooser&) = delete;

  // Shows the chooser without waiting; `done` runs with the chosen paths
  // (empty when cancelled). While one is open, another request is answered
  // at once with no paths.
  void show(const OpenFileRequest& request, unsigned long transient_for, Done done);

  // The chooser on screen, if any (for the tests' probe).
  GtkWidget* open_dialog() const { return dialog_; }

 private:
  static void on_response(GtkWidget* dialog, int response, void* data);  // GTK's "response"
  void finish(std::vector<std::string> paths);
  GtkWidget* dialog_ = nullptr;
  Done done_;
};

// "*.wav" matching any letter case: "*.[wW][aA][vV]".
std::string case_blind_pattern(const std::string& extension);

}  // namespace lumentide::plugin::editor_process
