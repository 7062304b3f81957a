#pragma once
// File drags over the web view, taken before the page sees them.
//
// GTK reports a drag as motion, leave, drop and data events; the file list
// arrives asynchronously. `DropTracker` turns that sequence into the enter,
// over, drop and leave events of our drop handler. It holds no GTK objects, so
// tests drive it directly.
#include <filesystem>
#include <memory>
#include <vector>

#include "lumentide_plugin/webview.h"

typedef struct _GtkWidget GtkWidget;

namespace lumentide::plugin::editor_process {

struct ViewHooks;

class DropTracker {
 public:
  enum class Waiting { Nothing, EnterPaths, DropPaths };

  // A file drag moved over the view. Answers whether the caller must fetch the
  // file list first (the first motion of a drag), and else the handler's answer.
  struct Motion {
    bool fetch_paths;
    bool accept;
  };
  Motion motion(const DropHandler* handler, DropPosition position);
  // The file list arrived for the pending enter or drop; answers the handler's answer.
  bool paths_received(const DropHandler* handler, std::vector<std::filesystem::path> paths, DropPosition position);
  // The files were let go; the caller fetches the file list next.
  void dropped();
  // The drag left the view. GTK also reports this just before a drop, so the
  // leave is only noted here and delivered by `flush_leave` once the main loop
  // is idle and no drop has followed.
  void left();
  // Delivers a noted leave; answers the handler's answer (false when none was noted).
  bool flush_leave(const DropHandler* handler);

  Waiting waiting() const { return waiting_; }

 private:
  bool inside_ = false;
  bool leave_pending_ = false;
  Waiting waiting_ = Waiting::Nothing;
};

// Calls a drop handler, never letting an exception out; false when absent.
bool call_drop_handler(const DropHandler* handler, DropEvent event);

// Takes every file drag over `view` (text/uri-list) before the page sees it.
void connect_drop_signals(GtkWidget* view, const std::shared_ptr<ViewHooks>& hooks);

}  // namespace lumentide::plugin::editor_process
