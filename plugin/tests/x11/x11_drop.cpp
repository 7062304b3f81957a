// Files dragged onto the editor from another program (XDND 5).
#include <gtest/gtest.h>
// After GoogleTest (X11's macros).
#include "x11_drop.h"

#include <cctype>
#include <cstdio>

namespace x11test {

XdndSource::XdndSource(Display* display, std::string uri_list) : display_(display), uris_(std::move(uri_list)) {
  // A 1x1 window on the root acts as the drag source; it owns XdndSelection, so the target's
  // request for the data is delivered to handle.
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  atom_ = [this](const char* name) { return XInternAtom(display_, name, False); };
  XSetSelectionOwner(display_, atom_("XdndSelection"), window_, CurrentTime);
}

XdndSource::~XdndSource() { XDestroyWindow(display_, window_); }

void XdndSource::enter(Window target) {
  target_ = target;
  // The top byte of l[1] carries protocol version 5. Bit 0 is left clear, so the types are listed
  // in l[2..4] and only text/uri-list is offered.
  send("XdndEnter", {static_cast<long>(window_), 5L << 24, static_cast<long>(atom_("text/uri-list")), 0, 0});
}

void XdndSource::position(int x_root, int y_root) {
  // The root coordinates are packed x high and y low: (300, 200) gives 300 << 16 | 200 = 19661000.
  // l[4] asks for the copy action.
  send("XdndPosition", {static_cast<long>(window_), 0, (static_cast<long>(x_root) << 16) | y_root, CurrentTime,
                        static_cast<long>(atom_("XdndActionCopy"))});
}

void XdndSource::drop() { send("XdndDrop", {static_cast<long>(window_), 0, CurrentTime, 0, 0}); }

void XdndSource::handle(XEvent& event) {
  if (event.type == ClientMessage && event.xclient.window == window_) {
    if (event.xclient.message_type == atom_("XdndStatus")) {
      ++statuses;
      // Bit 0 of XdndStatus l[1] tells whether the target will accept the drop.
      accepted = (event.xclient.data.l[1] & 1) != 0;
    } else if (event.xclient.message_type == atom_("XdndFinished")) {
      finished = true;
    }
  } else if (event.type == SelectionRequest && event.xselectionrequest.owner == window_) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // The property stays None, which refuses any target other than text/uri-list.
    reply.xselection.property = None;
    if (request.target == atom_("text/uri-list")) {
      XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uris_.data()), static_cast<int>(uris_.size()));
      reply.xselection.property = request.property;
      data_sent = true;
    }
    XSendEvent(display_, request.requestor, False, 0, &reply);
    XFlush(display_);
  }
}

void XdndSource::send(const char* type, std::array<long, 5> data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target_;
  event.xclient.message_type = atom_(type);
  event.xclient.format = 32;
  for (std::size_t i = 0; i < data.size(); ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display_, target_, False, NoEventMask, &event);
  XFlush(display_);
}

std::string file_uri(const fs::path& path) {
  std::string uri = "file://";
  // Each byte other than letters, digits and / - _ . ~ becomes %XX, so a space turns into %20. The
  // unsigned char keeps bytes above 127 non-negative for isalnum and %02X.
  for (const unsigned char c : path.string()) {
    if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

bool drop_files(EditorSession& session, const std::vector<fs::path>& files) {
  HostWindow& window = session.window();
  const std::vector<Window> children = window.children();
  // Exactly one child, the editor's view, is required; otherwise nothing is sent.
  if (children.size() != 1) return false;
  std::string uris;
  for (const fs::path& file : files) uris += file_uri(file) + "\r\n";
  XdndSource source(window.display(), uris);
  // The handler captures source by reference, so it is reset before source is destroyed.
  window.on_event = [&](XEvent& event) { source.handle(event); };
  source.enter(children[0]);
  source.position(300, 200);
  bool done = false;
  // The drop is sent only after the first XdndStatus has come back. Success also needs the file
  // list to have been handed over.
  if (session.run_until([&] { return source.statuses >= 1; }, std::chrono::seconds(10))) {
    source.drop();
    done = session.run_until([&] { return source.finished; }, std::chrono::seconds(10));
  }
  window.on_event = nullptr;
  return done && source.data_sent;
}

}  // namespace x11test
