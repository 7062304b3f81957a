#pragma once
// The editor's web view in a process of its own: the plug-in's side.
//
// The view's methods and its handlers speak the channel's frames; the host
// wakes the plug-in when the channel is ready (its posix-fd-support, or a
// timer) and `service` does the work there, on the host's main thread. Writes
// never block: what the socket does not take waits for the next wake-up.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "editor_launcher.h"
#include "editor_wire.h"
#include "lumentide_plugin/webview.h"

namespace lumentide::plugin::linux_platform {

class ProcessWebView final : public WebView {
 public:
  // Starts the editor's process, asks it to open the view, and waits (running
  // nothing else) until it answers, at most `timeout`.
  static WebViewCreation create(const ProgramImage& program, const WebContext& context, WebViewSettings settings,
                                std::chrono::milliseconds timeout = kStartTimeout);
  ~ProcessWebView() override;
  ProcessWebView(const ProcessWebView&) = delete;
  ProcessWebView& operator=(const ProcessWebView&) = delete;

  bool set_bounds(const WebViewBounds& bounds) override;
  bool set_visible(bool visible) override;
  bool evaluate_script(std::string_view script) override;
  bool evaluate_reply_script(std::string_view script, ScriptContent content) override;
  bool set_zoom(double factor) override;
  void open_files(const OpenFileRequest& request, FileAnswer answer) override;
  WakeInterest wake_interest() const override;
  void service() override;

  pid_t pid() const { return process_.pid(); }
  // The process ended or was ended; the view shows nothing any more.
  bool gone() const { return gone_; }
  // Bytes waiting to be sent.
  std::size_t queued_bytes() const { return outgoing_.bytes(); }
  // Past this many bytes waiting (a process that stopped reading) the view is
  // closed with one line for the log, rather than the host growing.
  void set_queue_limit(std::size_t bytes) { queue_limit_ = bytes; }

  static constexpr std::chrono::milliseconds kStartTimeout{10000};
  // Work done per wake-up, so that one never holds the host's main thread long.
  static constexpr std::size_t kReceiveBudget = std::size_t{1} << 20;
  static constexpr std::size_t kSendBudget = std::size_t{1} << 20;
  // What may wait to be sent: the largest frame being sent and the largest
  // that follows it (scripts that a later one makes pointless are dropped).
  static constexpr std::size_t kQueueLimit = 2 * editor_wire::kMaxFrameToEditor;

 private:
  ProcessWebView(EditorProcess process, WebViewSettings settings);
  void send(std::string frame, unsigned frame_class = 0);
  void flush();
  // Handles one frame; false when the view was destroyed meanwhile.
  bool handle(const editor_wire::Frame& frame);
  void refuse_malformed();
  void fail(const std::string& text);
  void notify_interest(const WakeInterest& before);

  EditorProcess process_;
  WebViewSettings settings_;
  editor_wire::FrameStream incoming_{editor_wire::kMaxFrameFromEditor};
  editor_wire::SendQueue outgoing_;
  std::map<std::uint32_t, FileAnswer> dialogs_;  // asked for, not yet answered
  std::uint32_t next_dialog_ = 1;
  bool gone_ = false;
  bool refused_ = false;  // a malformed frame was reported (once per view)
  std::size_t queue_limit_ = kQueueLimit;
  // Expires when the view is destroyed, which a handler may do.
  std::shared_ptr<char> life_ = std::make_shared<char>('\0');
};

// Web views in the editor process run from `program`.
class ProcessWebViews final : public WebViewFactory {
 public:
  explicit ProcessWebViews(ProgramImage program) : program_(std::move(program)) {}
  WebViewCreation create(const WebContext& context, WebViewSettings settings) override;

 private:
  ProgramImage program_;
};

}  // namespace lumentide::plugin::linux_platform
