#pragma once
// One editor in the editor process: the view, its file chooser, the requests
// waiting for the plug-in, and the frames between them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "editor_channel.h"
#include "gtk_dialogs.h"
#include "gtk_webview.h"

typedef struct _GMainLoop GMainLoop;

namespace lumentide::plugin::editor_process {

class EditorProbe;

class EditorSession {
 public:
  // Places the view the "open" frame asks for in the host's window; null
  // with `why` when it can't.
  static std::unique_ptr<EditorSession> open(const editor_wire::Frame& open, int channel_fd, GMainLoop* loop,
                                             std::string& why);
  // Starts loading the page into the placed view (once the plug-in knows
  // the view is there). A failure from then on reaches the plug-in as a
  // "failed" frame.
  void start_page();
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  ProcessChannel& channel() { return *channel_; }
  EditorView& view() { return *view_; }
  FileChooser& chooser() { return chooser_; }

 private:
  EditorSession() = default;
  void on_frame(const editor_wire::Frame& frame);
  void on_asset_request(WebKitURISchemeRequest* request);

  GMainLoop* loop_ = nullptr;
  ViewOptions options_;
  std::unique_ptr<ProcessChannel> channel_;
  std::shared_ptr<ViewHooks> hooks_;
  std::unique_ptr<EditorView> view_;
  FileChooser chooser_;
  std::map<std::uint32_t, WebKitURISchemeRequest*> assets_;  // asked of the plug-in, not yet answered
  std::uint32_t next_asset_ = 1;
#if LUMENTIDE_EDITOR_PROBE_HOOK
  std::unique_ptr<EditorProbe> probe_;  // the tests' way in (their build of this program only)
#endif
};

}  // namespace lumentide::plugin::editor_process
