// A frame channel on the GLib main loop.
#include "editor_channel.h"

#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace lumentide::plugin::editor_process {
namespace {

// 4 MiB: a cap on the bytes read or written in one callback, so a single busy channel cannot hold
// the main loop for long.
constexpr std::size_t kBudget = std::size_t{4} << 20;  // per turn of the loop

}  // namespace

// Input, hangup and error are watched from the start; a write watch is added only once a send
// cannot finish at once.
ProcessChannel::ProcessChannel(int fd, std::size_t max_frame, OnFrame on_frame, std::function<void()> on_closed)
    : fd_(fd), incoming_(max_frame), on_frame_(std::move(on_frame)), on_closed_(std::move(on_closed)) {
  read_source_ =
      g_unix_fd_add(fd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &ProcessChannel::on_readable, this);
}

ProcessChannel::~ProcessChannel() {
  if (read_source_ != 0) g_source_remove(read_source_);
  if (write_source_ != 0) g_source_remove(write_source_);
  if (fd_ >= 0) ::close(fd_);
}

// closed_ makes repeated calls do nothing. Unsent frames are dropped. A copy of on_closed_ is
// called so that the callable lives through the call even if the callback tears down this channel.
void ProcessChannel::close_now() {
  if (closed_) return;
  closed_ = true;
  outgoing_.clear();
  if (write_source_ != 0) {
    g_source_remove(write_source_);
    write_source_ = 0;
  }
  const std::function<void()> closed = on_closed_;
  if (closed) closed();
}

gboolean ProcessChannel::on_readable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<ProcessChannel*>(data);
  // Once closed, later readiness is ignored; the source stays registered until the destructor
  // removes it.
  if (self->closed_) return G_SOURCE_CONTINUE;
  const editor_wire::FrameStream::Receive result = self->incoming_.receive(self->fd_, kBudget);
  if (result == editor_wire::FrameStream::Receive::Open) {
    while (std::optional<editor_wire::Frame> frame = self->incoming_.next()) {
      self->on_frame_(std::move(*frame));
      // on_frame_ may close the channel, and no further frames are handed over after that.
      if (self->closed_) return G_SOURCE_CONTINUE;
    }
    return G_SOURCE_CONTINUE;
  }
  // Frames that arrived before the end are still taken.
  if (result == editor_wire::FrameStream::Receive::Closed) {
    while (std::optional<editor_wire::Frame> frame = self->incoming_.next()) {
      self->on_frame_(std::move(*frame));
      if (self->closed_) break;
    }
  }
  // Returning G_SOURCE_REMOVE lets GLib drop the source, so the id is cleared to keep the
  // destructor from removing it a second time.
  self->read_source_ = 0;
  self->close_now();
  return G_SOURCE_REMOVE;
}

gboolean ProcessChannel::on_writable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<ProcessChannel*>(data);
  const editor_wire::SendQueue::Send sent = self->outgoing_.send(self->fd_, kBudget);
  if (sent == editor_wire::SendQueue::Send::Partial) return G_SOURCE_CONTINUE;
  // Both a finished queue and a failure end the write watch; only a failure closes the channel.
  self->write_source_ = 0;
  if (sent == editor_wire::SendQueue::Send::Failed) self->close_now();
  return G_SOURCE_REMOVE;
}

void ProcessChannel::send(std::string frame) {
  if (closed_) return;
  outgoing_.push(std::move(frame));
  // While a write watch is pending, on_writable sends this frame after the earlier ones, so frames
  // keep their order.
  if (write_source_ != 0) return;  // already waiting for room
  const editor_wire::SendQueue::Send sent = outgoing_.send(fd_, kBudget);
  if (sent == editor_wire::SendQueue::Send::Failed) {
    close_now();
  } else if (sent == editor_wire::SendQueue::Send::Partial) {
    write_source_ = g_unix_fd_add(fd_, static_cast<GIOCondition>(G_IO_OUT | G_IO_ERR | G_IO_HUP),
                                  &ProcessChannel::on_writable, this);
  }
}

// Loops until the queue is empty, the channel closes, a send fails or the deadline passes. Partial
// sends go round again, and poll's result is not checked.
void ProcessChannel::drain(int limit_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  while (!closed_ && !outgoing_.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    pollfd watch{fd_, POLLOUT, 0};
    ::poll(&watch, 1, static_cast<int>(left));
    if (outgoing_.send(fd_, kBudget) == editor_wire::SendQueue::Send::Failed) return;
  }
}

}  // namespace lumentide::plugin::editor_process
