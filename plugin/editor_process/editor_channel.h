#pragma once
// The editor process's end of a frame channel, run by the GLib main loop:
// frames are handed over as they arrive, and sending never blocks.
#include <glib.h>

#include <functional>
#include <string>

#include "editor_wire.h"

namespace lumentide::plugin::editor_process {

class ProcessChannel {
 public:
  using OnFrame = std::function<void(editor_wire::Frame frame)>;
  // Takes `fd` (closed with the channel). `on_closed` runs once when the other
  // end goes, or sends what this end refuses.
  ProcessChannel(int fd, std::size_t max_frame, OnFrame on_frame, std::function<void()> on_closed);
  ~ProcessChannel();
  ProcessChannel(const ProcessChannel&) = delete;
  ProcessChannel& operator=(const ProcessChannel&) = delete;

  void send(std::string frame);
  // Sends what waits, blocking up to `limit_ms` (only when about to exit).
  void drain(int limit_ms);
  bool closed() const { return closed_; }

 private:
  static gboolean on_readable(gint fd, GIOCondition condition, gpointer data);
  static gboolean on_writable(gint fd, GIOCondition condition, gpointer data);
  void close_now();

  int fd_;
  guint read_source_ = 0;
  guint write_source_ = 0;
  bool closed_ = false;
  editor_wire::FrameStream incoming_;
  editor_wire::SendQueue outgoing_;
  OnFrame on_frame_;
  std::function<void()> on_closed_;
};

}  // namespace lumentide::plugin::editor_process
