// The plug-in's side of the editor process: the handshake, the view's
// commands, and the frames the process sends.
#include "process_web_view.h"

#include <poll.h>

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <variant>

namespace lumentide::plugin::linux_platform {
namespace {

using Clock = std::chrono::steady_clock;

// Builds one path per received text, in the same order; an empty list gives an empty vector.
std::vector<std::filesystem::path> to_paths(const std::vector<std::string>& texts) {
  return std::vector<std::filesystem::path>(texts.begin(), texts.end());
}

// The last non-empty line of what the process wrote before its own code ran
// (the dynamic loader's complaint), without the program's name before it.
std::string loader_complaint(const std::string& text) {
  // Trailing line breaks and blanks are skipped first, so a final newline does not make the last
  // line empty. Text that is empty or only whitespace gives an empty result.
  std::size_t end = text.find_last_not_of("\r\n \t");
  if (end == std::string::npos) return {};
  // This finds the newline that ends the previous line. When there is none (npos), the last line
  // starts at the beginning of the text.
  const std::size_t start = text.find_last_of('\n', end);
  std::string line =
      text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
  constexpr std::string_view kLoader = "error while loading shared libraries";
  // The prefix is cut only when the loader's phrase is present, and other lines are returned
  // whole. For "prog: error while loading shared libraries: libx.so: cannot open\n" the result is
  // "error while loading shared libraries: libx.so: cannot open".
  if (const std::size_t at = line.find(kLoader); at != std::string::npos) line.erase(0, at);
  return line;
}

// x and y are cast to u32, so a negative position travels as its value modulo 2^32; for example,
// -1 is sent as 0xFFFFFFFF.
std::string bounds_frame(const WebViewBounds& bounds) {
  return editor_wire::FrameBuilder(editor_wire::Kind::Bounds)
      .u32(static_cast<std::uint32_t>(bounds.x))
      .u32(static_cast<std::uint32_t>(bounds.y))
      .u32(bounds.width)
      .u32(bounds.height)
      .finish();
}

std::string open_frame(const WebContext& context, const WebViewSettings& settings) {
  // The parent handle is widened to 64 bits and sent as two u32 words, low word first. A handle of
  // 0x100000005 goes out as 5, then 1. The order of the fields that follow is the layout the
  // process reads.
  const auto window = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(settings.parent.handle));
  return editor_wire::FrameBuilder(editor_wire::Kind::Open)
      .u32(static_cast<std::uint32_t>(window))
      .u32(static_cast<std::uint32_t>(window >> 32))
      .u32(static_cast<std::uint32_t>(settings.bounds.x))
      .u32(static_cast<std::uint32_t>(settings.bounds.y))
      .u32(settings.bounds.width)
      .u32(settings.bounds.height)
      .bytes(context.data_folder.value_or(""))
      .bytes(settings.protocol)
      .bytes(settings.startup_script)
      .bytes(settings.start_address)
      .finish();
}

// Waits for the process's answer to "open". Runs nothing of the host's.
struct Handshake {
  // These are references to the view's own members, so the handshake must not outlive the view.
  // Frames left in the stream after the answer stay with the view.
  EditorProcess& process;
  editor_wire::FrameStream& incoming;
  editor_wire::SendQueue& outgoing;
  // Collects what the process writes on its start-up pipe, for the message shown if it ends early.
  std::string startup_errors;

  // Empty when the view opened; else why not.
  std::string run(std::chrono::milliseconds timeout) {
    // The deadline is computed once, so each pass waits only for the time that is left.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      // Sends without a budget, because only the open frame is queued. Failed means the process is
      // already gone.
      if (outgoing.send(process.channel(), SIZE_MAX) == editor_wire::SendQueue::Send::Failed) return ended();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // On timeout the process is ended with zero grace, and the message gives the timeout in
      // whole seconds (10000 ms gives "10 seconds").
      if (left.count() <= 0) {
        process.end(std::chrono::milliseconds(0));
        return "the editor's process did not answer within " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " seconds";
      }
      // POLLOUT is requested only while something waits to be sent; otherwise a writable socket
      // would wake poll at once on every pass. The start-up pipe is watched only while its
      // descriptor is non-negative, and the +1 covers the milliseconds that duration_cast
      // truncated.
      pollfd watch[2] = {{process.channel(), static_cast<short>(POLLIN | (outgoing.empty() ? 0 : POLLOUT)), 0},
                         {process.startup_errors(), POLLIN, 0}};
      ::poll(watch, process.startup_errors() >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1);
      // Start-up output is gathered on every pass, so it is at hand if the process ends.
      process.read_startup_errors(startup_errors);
      // Complete frames are examined before the receive outcome. An Opened or Failed frame that
      // arrived just before the channel closed still decides the result; frames of other kinds are
      // skipped.
      const editor_wire::FrameStream::Receive received = incoming.receive(process.channel(), SIZE_MAX);
      while (std::optional<editor_wire::Frame> frame = incoming.next()) {
        if (frame->kind == editor_wire::Kind::Opened) return {};  // what follows is the view's to handle
        if (frame->kind == editor_wire::Kind::Failed) {
          // The process's reason is the frame's first bytes field. An empty reason is replaced by
          // a generic text.
          editor_wire::FieldReader fields(frame->fields());
          const std::string why(fields.bytes());
          process.end(EditorProcess::kDefaultGrace);
          return why.empty() ? std::string("the editor's process failed") : why;
        }
      }
      switch (received) {
        case editor_wire::FrameStream::Receive::Open: break;
        // A frame over the stream's size limit ends the process at once, with no grace.
        case editor_wire::FrameStream::Receive::TooLarge:
          process.end(std::chrono::milliseconds(0));
          return "the editor's process sent a message that was refused";
        case editor_wire::FrameStream::Receive::Closed:
        case editor_wire::FrameStream::Receive::Failed: return ended();
      }
    }
  }

  // The process went away before it answered: how, and what the loader said.
  std::string ended() {
    // end returns a description of how the process finished, which becomes the first part of the
    // message.
    const std::string how = process.end(EditorProcess::kDefaultGrace);
    // Gone: the pipe ends as soon as what it wrote is read (bounded all the same).
    const auto deadline = Clock::now() + std::chrono::milliseconds(200);
    // The loop continues while read_startup_errors reports more to read. Each poll waits at most
    // 10 ms, so the 200 ms deadline is checked often.
    while (process.read_startup_errors(startup_errors) && Clock::now() < deadline) {
      pollfd watch{process.startup_errors(), POLLIN, 0};
      ::poll(&watch, 1, 10);
    }
    const std::string complaint = loader_complaint(startup_errors);
    // If end yields text H and the loader line is L, the message is "the editor's process H: L".
    // Without a loader line the colon part is omitted.
    return "the editor's process " + how + (complaint.empty() ? std::string() : ": " + complaint);
  }
};

}  // namespace

WebViewCreation ProcessWebView::create(const ProgramImage& program, const WebContext& context, WebViewSettings settings,
                                       std::chrono::milliseconds timeout) {
  std::string why;
  // When the process cannot start, `why` holds the reason and no view is made.
  std::optional<EditorProcess> process = EditorProcess::start(program, why);
  if (!process) return {nullptr, why};
  // The constructor is private, so the view is built with new rather than make_unique.
  std::unique_ptr<ProcessWebView> view(new ProcessWebView(std::move(*process), std::move(settings)));
  // The open frame is queued before the handshake, whose first send pushes it out.
  view->outgoing_.push(open_frame(context, view->settings_));
  Handshake handshake{view->process_, view->incoming_, view->outgoing_, {}};
  const std::string failure = handshake.run(timeout);
  if (!failure.empty()) {
    view->gone_ = true;
    return {nullptr, failure};
  }
  // Its own code runs now: the start-up pipe has nothing more to say.
  view->process_.read_startup_errors(handshake.startup_errors);
  // A successful creation carries an empty message.
  return {std::move(view), {}};
}

ProcessWebView::ProcessWebView(EditorProcess process, WebViewSettings settings)
    : process_(std::move(process)), settings_(std::move(settings)) {}

ProcessWebView::~ProcessWebView() {
  // life_ is reset first, so any weak copy taken by a running service, handle or fail sees it
  // expired and stops touching members.
  life_.reset();
  if (!process_.ended()) process_.end(EditorProcess::kDefaultGrace);
}

WakeInterest ProcessWebView::wake_interest() const {
  // A negative channel yields an empty interest: there is nothing to watch. Otherwise reading is
  // wanted until gone, and writing only while frames wait.
  if (process_.channel() < 0) return {};
  return {process_.channel(), !gone_, !gone_ && !outgoing_.empty()};
}

void ProcessWebView::notify_interest(const WakeInterest& before) {
  // The host is told only when the interest differs from the one taken before the call. The
  // handler is copied so the call does not depend on settings_ surviving it.
  if (wake_interest() == before || !settings_.on_wake_interest) return;
  const std::function<void()> notify = settings_.on_wake_interest;
  notify();
}

void ProcessWebView::send(std::string frame, unsigned frame_class) {
  // Once the view is gone, frames are dropped silently.
  if (gone_) return;
  const WakeInterest before = wake_interest();
  outgoing_.push(std::move(frame), frame_class);
  flush();
  // The limit is checked after a flush, so only what the socket refused counts. queue_limit_ >> 20
  // gives whole MiB, so a limit of 1 << 26 reads "over 64 MiB".
  if (outgoing_.bytes() > queue_limit_) {
    fail("The editor's process stopped taking messages (over " + std::to_string(queue_limit_ >> 20) +
         " MiB waiting); the editor was closed");
    return;
  }
  if (!gone_) notify_interest(before);
}

void ProcessWebView::flush() {
  if (outgoing_.send(process_.channel(), kSendBudget) == editor_wire::SendQueue::Send::Failed) {
    // The process is gone; reading tells how, at the next wake-up.
    outgoing_.clear();
  }
}

bool ProcessWebView::set_bounds(const WebViewBounds& bounds) {
  // Returns true because the frame is queued; there is no confirmation from the process.
  send(bounds_frame(bounds));
  return true;
}

bool ProcessWebView::set_visible(bool visible) {
  // Visibility travels as a u32, 1 or 0.
  send(editor_wire::FrameBuilder(editor_wire::Kind::Visible).u32(visible ? 1 : 0).finish());
  return true;
}

bool ProcessWebView::evaluate_script(std::string_view script) {
  return evaluate_reply_script(script, ScriptContent::Other);
}

bool ProcessWebView::evaluate_reply_script(std::string_view script, ScriptContent content) {
  // Classes of the send queue: a newer table makes a waiting table pointless,
  // a newer whole state a waiting table or state.
  constexpr unsigned kTable = 1;
  // drop_waiting takes a bitmask of classes. A new whole state (mask 3) removes waiting tables and
  // an older whole state; a new table removes only waiting tables. Class 0 frames are never
  // dropped.
  constexpr unsigned kWholeState = 2;
  unsigned frame_class = 0;
  if (content == ScriptContent::Table) {
    outgoing_.drop_waiting(kTable);
    frame_class = kTable;
  } else if (content == ScriptContent::WholeState) {
    outgoing_.drop_waiting(kTable | kWholeState);
    frame_class = kWholeState;
  }
  send(editor_wire::FrameBuilder(editor_wire::Kind::Script).bytes(script).finish(), frame_class);
  return true;
}

bool ProcessWebView::set_zoom(double factor) {
  // NaN, infinity, zero and negative factors are refused without sending anything.
  if (!std::isfinite(factor) || factor <= 0.0) return false;
  send(editor_wire::FrameBuilder(editor_wire::Kind::Zoom).f64(factor).finish());
  return true;
}

void ProcessWebView::open_files(const OpenFileRequest& request, FileAnswer answer) {
  // With no process left, the answer is called at once with an empty list.
  if (gone_) {
    if (answer) answer({});
    return;
  }
  // Dialog ids start at 1 and increase. The answer stays in dialogs_ until a DialogAnswer with the
  // same id arrives.
  const std::uint32_t id = next_dialog_++;
  dialogs_[id] = std::move(answer);
  // Without a filter, the name is sent empty and the extension list is empty.
  const FileFilter filter = request.filter.value_or(FileFilter{});
  send(editor_wire::FrameBuilder(editor_wire::Kind::ShowDialog)
           .u32(id)
           .bytes(request.title.value_or(""))
           .bytes(request.filter ? filter.name : "")
           .list(filter.extensions)
           .u32(request.multiple ? 1 : 0)
           .finish());
}

void ProcessWebView::service() {
  if (gone_) return;
  const WakeInterest before = wake_interest();
  // A handler may destroy the view; this weak copy tells the loops below to stop touching members.
  const std::weak_ptr<char> alive = life_;
  // At most kReceiveBudget bytes are read per wake-up.
  switch (incoming_.receive(process_.channel(), kReceiveBudget)) {
    case editor_wire::FrameStream::Receive::Open: break;
    case editor_wire::FrameStream::Receive::TooLarge:
      fail("The editor's process sent a message over the size limit; the editor was closed");
      return;
    case editor_wire::FrameStream::Receive::Closed:
    case editor_wire::FrameStream::Receive::Failed: {
      // Frames that arrived before the end still count.
      while (std::optional<editor_wire::Frame> frame = incoming_.next()) {
        if (!handle(*frame) || alive.expired()) return;
      }
      // A Failed frame handled above has already called fail, so a second report is avoided.
      if (gone_) return;
      const std::string how = process_.end(EditorProcess::kDefaultGrace);
      fail("The editor's process " + how + "; close and reopen the editor to start a new one");
      return;
    }
  }
  // Handling stops early when a handler returned false, destroyed the view, or failed it. After
  // the loop, queued replies are flushed and the host is told of any change in interest.
  while (std::optional<editor_wire::Frame> frame = incoming_.next()) {
    if (!handle(*frame) || alive.expired() || gone_) return;
  }
  flush();
  notify_interest(before);
}

void ProcessWebView::fail(const std::string& text) {
  // Repeat calls do nothing, so only the first fault is reported.
  if (gone_) return;
  const WakeInterest before = wake_interest();
  // The view is marked gone and emptied before the handler runs, so a handler that calls back into
  // the view finds it inert.
  gone_ = true;
  outgoing_.clear();
  dialogs_.clear();  // their process is gone: no answer will come
  if (!process_.ended()) process_.end(EditorProcess::kDefaultGrace);
  // The report may destroy the view, so alive is checked before notify_interest touches members.
  const std::weak_ptr<char> alive = life_;
  if (const std::shared_ptr<const FaultHandler> report = settings_.fault_handler; report && *report) {
    (*report)(text);
  }
  if (!alive.expired()) notify_interest(before);
}

void ProcessWebView::refuse_malformed() {
  // Only the first malformed frame is reported; later ones are ignored without a message.
  if (refused_) return;
  refused_ = true;
  if (const std::shared_ptr<const FaultHandler> report = settings_.fault_handler; report && *report) {
    (*report)("The editor's process sent a malformed message; it was ignored");
  }
}

bool ProcessWebView::handle(const editor_wire::Frame& frame) {
  const std::weak_ptr<char> alive = life_;
  // Each case reads fields in the order the process writes them. A frame whose fields are not
  // complete falls to refuse_malformed below.
  editor_wire::FieldReader fields(frame.fields());
  switch (frame.kind) {
    case editor_wire::Kind::PageMessage: {
      // The view points into the frame, so the text is valid only during the handler's call.
      const std::string_view text = fields.bytes();
      if (!fields.complete()) break;
      // Our own copy keeps the handler alive through the call.
      if (const std::shared_ptr<const PageMessageHandler> handler = settings_.page_message_handler) {
        (*handler)(text);
      }
      return !alive.expired();
    }
    case editor_wire::Kind::AssetRequest: {
      const std::uint32_t id = fields.u32();
      HttpRequest request;
      request.method = std::string(fields.bytes());
      request.uri = std::string(fields.bytes());
      if (!fields.complete()) break;
      HttpResponse response;
      // With no protocol handler, the answer is a 404 with an empty body.
      response.status = 404;
      if (const std::shared_ptr<const ProtocolHandler> handler = settings_.protocol_handler) {
        response = (*handler)(request);
        if (alive.expired()) return false;
      }
      std::string content_type;
      std::vector<std::string> headers;
      for (const HttpHeader& header : response.headers) {
        // OR-ing 0x20 into both sides folds ASCII upper case to lower, so "content-type" matches.
        // The Content-Type header goes in its own field, and the last one wins when there are
        // several.
        if (header.name.size() == 12 && std::equal(header.name.begin(), header.name.end(), "Content-Type",
                                                   [](char a, char b) { return (a | 0x20) == (b | 0x20); })) {
          content_type = std::string(header.value);
        } else {
          // Every other header is flattened into a name, value pair in the list.
          headers.emplace_back(header.name);
          headers.emplace_back(header.value);
        }
      }
      send(editor_wire::FrameBuilder(editor_wire::Kind::AssetAnswer)
               .u32(id)
               .u32(static_cast<std::uint32_t>(response.status))
               .bytes(content_type)
               .list(headers)
               .bytes(std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()))
               .finish());
      return !alive.expired();
    }
    case editor_wire::Kind::DropEnter:
    case editor_wire::Kind::DropDrop: {
      std::vector<std::filesystem::path> paths = to_paths(fields.list());
      const DropPosition position{fields.f64(), fields.f64()};
      if (!fields.complete()) break;
      // Enter and drop frames share one layout: the path list, then x and y.
      DropEvent event = frame.kind == editor_wire::Kind::DropEnter ? DropEvent(DropEnter{std::move(paths), position})
                                                                   : DropEvent(DropDrop{std::move(paths), position});
      if (const std::shared_ptr<const DropHandler> handler = settings_.drop_handler) (*handler)(std::move(event));
      return !alive.expired();
    }
    case editor_wire::Kind::DropOver: {
      const DropPosition position{fields.f64(), fields.f64()};
      if (!fields.complete()) break;
      if (const std::shared_ptr<const DropHandler> handler = settings_.drop_handler) (*handler)(DropOver{position});
      return !alive.expired();
    }
    case editor_wire::Kind::DropLeave: {
      if (!fields.complete()) break;
      if (const std::shared_ptr<const DropHandler> handler = settings_.drop_handler) (*handler)(DropLeave{});
      return !alive.expired();
    }
    case editor_wire::Kind::Failed: {
      // The view was placed, but the page can't be shown after all.
      const std::string why(fields.bytes());
      if (!fields.complete()) break;
      // The view fails with the process's reason or "no reason given".
      fail("The editor's process couldn't show the page (" + (why.empty() ? std::string("no reason given") : why) +
           "); close and reopen the editor to try again");
      return !alive.expired();
    }
    case editor_wire::Kind::DialogAnswer: {
      const std::uint32_t id = fields.u32();
      std::vector<std::filesystem::path> paths = to_paths(fields.list());
      if (!fields.complete()) break;
      const auto asked = dialogs_.find(id);
      // An unknown id is treated as malformed: the break leads to refuse_malformed.
      if (asked == dialogs_.end()) break;  // never asked for, or answered already
      const FileAnswer answer = std::move(asked->second);
      // The entry is erased before the answer runs, so an answer that opens another dialog or
      // destroys the view does not touch it.
      dialogs_.erase(asked);
      if (answer) answer(std::move(paths));
      return !alive.expired();
    }
    // Unknown frame kinds are reported as malformed.
    default: break;
  }
  refuse_malformed();
  return !alive.expired();
}

WebViewCreation ProcessWebViews::create(const WebContext& context, WebViewSettings settings) {
  // Uses the default start timeout, kStartTimeout.
  return ProcessWebView::create(program_, context, std::move(settings));
}

}  // namespace lumentide::plugin::linux_platform
