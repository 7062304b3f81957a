// A stand-in for the editor's process, for the plug-in side's tests: it
// speaks the channel on descriptor 3 the way the variable
// LUMENTIDE_FAKE_EDITOR names, well or badly.
//   echo       answers "open"; sends each script back as a page message,
//              answers dialogs with two paths; ends when the channel closes
//   fail       answers "open" with a failure
//   crash      writes to its start-up error pipe and exits with status 3
//   silent     never answers
//   garbage    opens, then sends frames the plug-in must refuse, then one good one
//   oversized  opens, then announces a frame over the size limit
//   stuck      opens, then ignores the channel's end and SIGTERM
//   die        opens, then exits with status 5 at the first script
//   late-fail  opens, then says it failed after all
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor_wire.h"

namespace editor_wire = lumentide::plugin::editor_wire;
using editor_wire::kChannelFd;
using editor_wire::kHostStderrFd;

namespace {

void send_all(const std::string& bytes) {
  editor_wire::SendQueue queue;
  queue.push(bytes);
  while (queue.send(kChannelFd, SIZE_MAX) == editor_wire::SendQueue::Send::Partial) {
    pollfd watch{kChannelFd, POLLOUT, 0};
    ::poll(&watch, 1, 1000);
  }
}

// The next frame, or none when the channel closed.
std::optional<editor_wire::Frame> next_frame(editor_wire::FrameStream& stream) {
  for (;;) {
    if (std::optional<editor_wire::Frame> frame = stream.next()) return frame;
    pollfd watch{kChannelFd, POLLIN, 0};
    ::poll(&watch, 1, -1);
    if (stream.receive(kChannelFd, SIZE_MAX) != editor_wire::FrameStream::Receive::Open) return std::nullopt;
  }
}

std::string page_message(const std::string& text) {
  return editor_wire::FrameBuilder(editor_wire::Kind::PageMessage).bytes(text).finish();
}

}  // namespace

int main() {
  const char* mode_text = std::getenv("LUMENTIDE_FAKE_EDITOR");
  const std::string mode = mode_text != nullptr ? mode_text : "echo";
  if (mode == "crash") {
    const char complaint[] = "fake-editor: error while loading shared libraries: libfake.so.1: cannot open\n";
    if (::write(STDERR_FILENO, complaint, sizeof complaint - 1) < 0) return 4;
    return 3;
  }
  ::dup2(kHostStderrFd, STDERR_FILENO);
  ::close(kHostStderrFd);
  ::signal(SIGPIPE, SIG_IGN);
  editor_wire::FrameStream stream(editor_wire::kMaxFrameToEditor);
  const std::optional<editor_wire::Frame> open = next_frame(stream);
  if (!open || open->kind != editor_wire::Kind::Open) return 1;
  if (mode == "silent") {
    while (next_frame(stream)) {
    }
    return 0;
  }
  if (mode == "fail") {
    send_all(editor_wire::FrameBuilder(editor_wire::Kind::Failed).bytes("fake failure").finish());
    return 1;
  }
  send_all(editor_wire::FrameBuilder(editor_wire::Kind::Opened).finish());
  if (mode == "garbage") {
    send_all(editor_wire::FrameBuilder(static_cast<editor_wire::Kind>(200)).bytes("what").finish());  // unknown kind
    send_all(editor_wire::FrameBuilder(editor_wire::Kind::PageMessage).u32(1000).finish());           // text cut short
    send_all(editor_wire::FrameBuilder(editor_wire::Kind::DialogAnswer).u32(99).list({"/x"}).finish());  // never asked
    send_all(page_message(R"({"type":"tick"})"));
  } else if (mode == "oversized") {
    const std::uint32_t length = static_cast<std::uint32_t>(editor_wire::kMaxFrameFromEditor + 1);
    const char header[4] = {static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF),
                            static_cast<char>((length >> 16) & 0xFF), static_cast<char>(length >> 24)};
    send_all(std::string(header, 4) + "more");
  } else if (mode == "late-fail") {
    send_all(editor_wire::FrameBuilder(editor_wire::Kind::Failed).bytes("fake late failure").finish());
  } else if (mode == "stuck") {
    ::signal(SIGTERM, SIG_IGN);
    for (;;) ::pause();
  }
  while (std::optional<editor_wire::Frame> frame = next_frame(stream)) {
    editor_wire::FieldReader fields(frame->fields());
    if (frame->kind == editor_wire::Kind::Script) {
      if (mode == "die") return 5;
      send_all(page_message(std::string(fields.bytes())));
    } else if (frame->kind == editor_wire::Kind::ShowDialog) {
      const std::uint32_t id = fields.u32();
      send_all(editor_wire::FrameBuilder(editor_wire::Kind::DialogAnswer).u32(id).list({"/x/a", "/x/b"}).finish());
    }
  }
  return 0;
}
