// One editor in the editor process.
#include "editor_session.h"

#include <glib.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#if LUMENTIDE_EDITOR_PROBE_HOOK
#include "editor_probe.h"
#endif

namespace lumentide::plugin::editor_process {
namespace {

// Converts each path to its native string form, in order, so the list can travel as a frame's list
// field.
std::vector<std::string> to_texts(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> texts;
  for (const std::filesystem::path& path : paths) texts.push_back(path.string());
  return texts;
}

// Builds one drop frame: the path list only when `paths` is non-null (DropOver passes null and
// carries just the position), then x and y as doubles. Example: a DropEnter at (12, 40) with two
// files gives kind DropEnter, a two-item list, 12.0, 40.0.
std::string drop_frame(editor_wire::Kind kind, const std::vector<std::filesystem::path>* paths, DropPosition at) {
  editor_wire::FrameBuilder frame(kind);
  if (paths != nullptr) frame.list(to_texts(*paths));
  return frame.f64(at.x).f64(at.y).finish();
}

}  // namespace

// Fields are read in the fixed order the plug-in writes them and checked once with complete()
// afterwards, so a short or overlong frame, a wrong kind or an empty scheme is refused before
// anything is placed.
std::unique_ptr<EditorSession> EditorSession::open(const editor_wire::Frame& open, int channel_fd, GMainLoop* loop,
                                                   std::string& why) {
  editor_wire::FieldReader fields(open.fields());
  ViewOptions options;
  // The parent window id travels as two 32-bit halves, low first. Example: low 0x00000005 and high
  // 0x00000001 give 0x100000005.
  const std::uint64_t low = fields.u32();
  const std::uint64_t high = fields.u32();
  options.parent = static_cast<unsigned long>(low | (high << 32));
  // x and y travel unsigned and are reinterpreted as signed, so a position left of or above the
  // parent arrives as a large u32 and becomes negative here.
  options.bounds.x = static_cast<std::int32_t>(fields.u32());
  options.bounds.y = static_cast<std::int32_t>(fields.u32());
  options.bounds.width = fields.u32();
  options.bounds.height = fields.u32();
  const std::string data_folder(fields.bytes());
  // An empty data folder means none, and the view then uses a default web context.
  if (!data_folder.empty()) options.data_folder = data_folder;
  const std::string scheme(fields.bytes());
  options.startup_script = std::string(fields.bytes());
  options.start_address = std::string(fields.bytes());
  if (open.kind != editor_wire::Kind::Open || !fields.complete() || scheme.empty()) {
    why = "the plug-in's request to open the editor was malformed";
    return nullptr;
  }

  // The constructor is private, hence `new`. The lambdas below capture the raw pointer; the
  // handlers that reach them through the shared hooks check `closed`, which the destructor sets
  // first.
  std::unique_ptr<EditorSession> session(new EditorSession());
  EditorSession* self = session.get();
  self->loop_ = loop;
  self->hooks_ = std::make_shared<ViewHooks>();
  self->hooks_->scheme = scheme;
  self->hooks_->asset = [self](WebKitURISchemeRequest* request) { self->on_asset_request(request); };
  self->hooks_->message = std::make_shared<const PageMessageHandler>([self](std::string_view text) {
    self->channel_->send(editor_wire::FrameBuilder(editor_wire::Kind::PageMessage).bytes(text).finish());
  });
  // Each GTK-side drag event becomes exactly one frame to the plug-in, and the returned bool tells
  // GTK whether the drag is accepted; the plug-in's own answer is not waited for.
  self->hooks_->drop = std::make_shared<const DropHandler>([self](DropEvent event) {
    // The plug-in's answers are known in advance: files are taken until they leave.
    return std::visit(
        [self](const auto& e) -> bool {
          using Kind = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<Kind, DropEnter>) {
            self->channel_->send(drop_frame(editor_wire::Kind::DropEnter, &e.paths, e.position));
          } else if constexpr (std::is_same_v<Kind, DropOver>) {
            self->channel_->send(drop_frame(editor_wire::Kind::DropOver, nullptr, e.position));
          } else if constexpr (std::is_same_v<Kind, DropDrop>) {
            self->channel_->send(drop_frame(editor_wire::Kind::DropDrop, &e.paths, e.position));
          } else {
            // A leave carries no fields and answers false.
            self->channel_->send(editor_wire::FrameBuilder(editor_wire::Kind::DropLeave).finish());
            return false;
          }
          return true;
        },
        event);
  });
  // Checks channel_ because the channel is created only after the view is placed, so a failure
  // reported while it is unset sends nothing.
  self->hooks_->failed = [self](const std::string& text) {
    if (self->channel_) self->channel_->send(editor_wire::FrameBuilder(editor_wire::Kind::Failed).bytes(text).finish());
  };
  // On failure `why` is filled by place, and the half-built session is destroyed on return, which
  // still runs the destructor's cleanup.
  self->view_ = EditorView::place(options, self->hooks_, why);
  if (!self->view_) return nullptr;  // the caller answers on the descriptor
  self->options_ = std::move(options);
  // The view's callbacks run from the main loop, which starts after this.
  self->channel_ = std::make_unique<ProcessChannel>(
      channel_fd, editor_wire::kMaxFrameToEditor, [self](editor_wire::Frame frame) { self->on_frame(frame); },
      [self] { g_main_loop_quit(self->loop_); });
  return session;
}

void EditorSession::start_page() {
  // load does nothing when a view already exists, and the `!probe_` check below creates the probe
  // at most once, so calling start_page again neither reloads nor adds a second probe.
  view_->load(options_);
#if LUMENTIDE_EDITOR_PROBE_HOOK
  // Only in the tests' build of this program.
  if (const char* probe = std::getenv(kProbeVariable); probe != nullptr && *probe != '\0' && !probe_) {
    probe_ = std::make_unique<EditorProbe>(probe, *this);
  }
#endif
}

EditorSession::~EditorSession() {
#if LUMENTIDE_EDITOR_PROBE_HOOK
  // The probe goes first because it holds a reference to this session.
  probe_.reset();
#endif
  // Marks the shared hooks closed before anything is torn down: GLib connections hold their own
  // copies of the hooks and may still fire, and each handler checks this flag and does nothing.
  hooks_->closed = true;
  // Every request still waiting for the plug-in is failed so WebKit is not left holding it;
  // abandoning also drops the reference taken when the request arrived.
  for (auto& [id, request] : assets_) abandon_asset_request(request);
  assets_.clear();
  view_.reset();
  channel_.reset();
}

void EditorSession::on_asset_request(WebKitURISchemeRequest* request) {
  // Ids start at 1 and increase by one per request; the map ties the plug-in's AssetAnswer back to
  // the WebKit request it answers.
  const std::uint32_t id = next_asset_++;
  assets_[id] = request;
  // A null method defaults to "GET" and a null URI to an empty string, so the frame always carries
  // both fields.
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  channel_->send(editor_wire::FrameBuilder(editor_wire::Kind::AssetRequest)
                     .u32(id)
                     .bytes(method != nullptr ? method : "GET")
                     .bytes(uri != nullptr ? uri : "")
                     .finish());
}

// Each case reads all its fields and acts only if complete() confirms the frame matched, so a
// malformed frame is dropped without an answer.
void EditorSession::on_frame(const editor_wire::Frame& frame) {
  editor_wire::FieldReader fields(frame.fields());
  switch (frame.kind) {
    case editor_wire::Kind::Bounds: {
      WebViewBounds bounds;
      bounds.x = static_cast<std::int32_t>(fields.u32());
      bounds.y = static_cast<std::int32_t>(fields.u32());
      bounds.width = fields.u32();
      bounds.height = fields.u32();
      if (fields.complete()) view_->set_bounds(bounds);
      break;
    }
    case editor_wire::Kind::Visible: {
      // Any non-zero value means visible.
      const bool visible = fields.u32() != 0;
      if (fields.complete()) view_->set_visible(visible);
      break;
    }
    case editor_wire::Kind::Script: {
      const std::string_view script = fields.bytes();
      if (fields.complete()) view_->evaluate(script);
      break;
    }
    case editor_wire::Kind::Zoom: {
      const double factor = fields.f64();
      if (fields.complete()) view_->set_zoom(factor);
      break;
    }
    // The answer carries the plug-in's own id back. If a chooser is already open, FileChooser
    // answers at once with no paths, so a DialogAnswer with an empty list is still sent.
    case editor_wire::Kind::ShowDialog: {
      const std::uint32_t id = fields.u32();
      OpenFileRequest request;
      const std::string title(fields.bytes());
      const std::string filter(fields.bytes());
      std::vector<std::string> extensions = fields.list();
      request.multiple = fields.u32() != 0;
      if (!fields.complete()) break;
      // An empty title or filter name means none; the extensions are used only together with a
      // filter name.
      if (!title.empty()) request.title = title;
      if (!filter.empty()) request.filter = FileFilter{filter, std::move(extensions)};
      // Captures `this`; the chooser is a member destroyed with the session, and its destructor
      // clears the pending callback without calling it.
      chooser_.show(request, view_->host_toplevel(), [this, id](std::vector<std::string> paths) {
        channel_->send(editor_wire::FrameBuilder(editor_wire::Kind::DialogAnswer).u32(id).list(paths).finish());
      });
      break;
    }
    case editor_wire::Kind::AssetAnswer: {
      const std::uint32_t id = fields.u32();
      const auto status = static_cast<int>(fields.u32());
      const std::string content_type(fields.bytes());
      const std::vector<std::string> headers = fields.list();
      const std::string_view body = fields.bytes();
      const auto asked = assets_.find(id);
      // An unknown id (already answered or never asked) or a malformed frame is ignored. The entry
      // is erased before finishing, so the destructor can't abandon a request that was already
      // finished.
      if (!fields.complete() || asked == assets_.end()) break;
      WebKitURISchemeRequest* request = asked->second;
      assets_.erase(asked);
      // Also releases the reference taken on the request when it arrived.
      finish_asset_request(request, status, content_type, headers, body);
      break;
    }
    default: break;  // nothing else is for this end
  }
}

}  // namespace lumentide::plugin::editor_process
