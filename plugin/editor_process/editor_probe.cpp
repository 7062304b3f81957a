// The editor tests' way into the editor process.
#include "editor_probe.h"

#include <gtk/gtk.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "editor_session.h"

namespace lumentide::plugin::editor_process {
namespace {

// Returns -1 when the path cannot fit in sun_path with its terminating zero, or when socket or
// connect fails; the descriptor is close-on-exec.
int connect_to(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// If connecting fails, channel_ stays null and answer sends nothing, so the probe does nothing at
// all.
EditorProbe::EditorProbe(const std::string& socket_path, EditorSession& session) : session_(session) {
  const int fd = connect_to(socket_path);
  if (fd < 0) return;
  channel_ = std::make_unique<ProcessChannel>(
      fd, editor_wire::kMaxFrameToEditor, [this](editor_wire::Frame frame) { on_frame(frame); }, [] {});
  // The hello carries the process id and the view's 64-bit parent, sent as two u32 fields with the
  // low half first.
  const auto parent = static_cast<std::uint64_t>(session_.view().parent());
  channel_->send(editor_wire::FrameBuilder(editor_wire::Kind::ProbeHello)
                     .u32(static_cast<std::uint32_t>(::getpid()))
                     .u32(static_cast<std::uint32_t>(parent))
                     .u32(static_cast<std::uint32_t>(parent >> 32))
                     .finish());
}

EditorProbe::~EditorProbe() = default;

void EditorProbe::answer(std::uint32_t id, bool ok, const std::string& text) {
  if (channel_)
    channel_->send(
        editor_wire::FrameBuilder(editor_wire::Kind::ProbeResult).u32(id).u32(ok ? 1 : 0).bytes(text).finish());
}

void EditorProbe::on_frame(const editor_wire::Frame& frame) {
  // Every probe frame starts with a u32 id and a byte string; a frame missing either gets no
  // answer.
  editor_wire::FieldReader fields(frame.fields());
  const std::uint32_t id = fields.u32();
  const std::string text(fields.bytes());
  if (!fields.complete()) return;
  if (frame.kind == editor_wire::Kind::ProbeEval) {
    // A weak copy of life_ lets the later result callback see whether this probe still exists
    // before it calls answer.
    const std::weak_ptr<char> alive = life_;
    session_.view().evaluate_for_result(text, [this, alive, id](bool ok, std::string value) {
      if (!alive.expired()) answer(id, ok, value);
    });
  } else if (frame.kind == editor_wire::Kind::ProbeChooser) {
    // 500 retries 20 ms apart give the chooser about 10 s to appear and select the file.
    answer_chooser(id, text, 500);
  } else if (frame.kind == editor_wire::Kind::ProbeState) {
    // The answer is the view's count of refused navigations, sent as decimal text.
    answer(id, true, std::to_string(session_.view().hooks().refused_navigations));
  }
}

// Runs answer_chooser again after a turn of the main loop.
void EditorProbe::retry_chooser(std::uint32_t id, std::string path, int attempts_left) {
  // The Retry owns its copy of path and is deleted by the destroy notify once the one-shot timeout
  // has run or its source has been removed.
  struct Retry {
    EditorProbe* probe;
    std::weak_ptr<char> alive;
    std::uint32_t id;
    std::string path;
    int attempts_left;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 20,
      [](gpointer data) -> gboolean {
        auto* retry = static_cast<Retry*>(data);
        if (!retry->alive.expired()) retry->probe->answer_chooser(retry->id, retry->path, retry->attempts_left);
        return G_SOURCE_REMOVE;
      },
      new Retry{this, life_, id, std::move(path), attempts_left},
      [](gpointer data) { delete static_cast<Retry*>(data); });
}

// Waits (on the main loop) for the chooser to be on screen and to have the
// file selected (it reads the folder first), then answers it.
void EditorProbe::answer_chooser(std::uint32_t id, std::string path, int attempts_left) {
  GtkWidget* dialog = session_.chooser().open_dialog();
  const bool shown = dialog != nullptr && gtk_widget_get_visible(dialog);
  bool selected = false;
  if (shown && !path.empty()) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gchar* current = gtk_file_chooser_get_filename(chooser);
    selected = current != nullptr && path == current;
    g_free(current);
    // Selection is only requested here; a later attempt checks whether the chooser now shows the
    // file.
    if (!selected) gtk_file_chooser_select_filename(chooser, path.c_str());
  }
  if (!shown || (!path.empty() && !selected)) {
    if (attempts_left <= 0) {
      answer(id, false, shown ? "the file could not be selected" : "no file chooser is open");
    } else {
      retry_chooser(id, std::move(path), attempts_left - 1);
    }
    return;
  }
  // An empty path cancels the dialog; any other path accepts the file now selected.
  gtk_dialog_response(GTK_DIALOG(dialog), path.empty() ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_ACCEPT);
  answer(id, true, path.empty() ? "cancelled" : "chosen");
}

}  // namespace lumentide::plugin::editor_process
