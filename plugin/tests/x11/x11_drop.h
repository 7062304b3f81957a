#pragma once
// Files dragged onto the editor from another program, for the X11 editor tests.
// After GoogleTest and Xlib (see the harness).
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "x11_harness.h"

namespace x11test {

// A file drag from another program, speaking the X drag-and-drop protocol
// (XDND 5) on the host's connection: enter, position, drop, then the file list
// handed over through the XdndSelection, as a file manager does.
class XdndSource {
 public:
  XdndSource(Display* display, std::string uri_list);
  ~XdndSource();
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  void enter(Window target);
  void position(int x_root, int y_root);
  void drop();

  // What the target answered so far.
  int statuses = 0;
  bool accepted = false;
  bool finished = false;
  bool data_sent = false;

  // Takes the target's answers and its request for the file list.
  void handle(XEvent& event);

 private:
  void send(const char* type, std::array<long, 5> data);

  Display* display_;
  std::string uris_;
  Window window_ = 0;
  Window target_ = 0;
  std::function<Atom(const char*)> atom_;
};

// A file's address in a URI list ("file://" and the path, escaped).
std::string file_uri(const fs::path& path);

// Drags the files onto the session's editor and lets go; true once the
// editor said it finished with the drop.
bool drop_files(EditorSession& session, const std::vector<fs::path>& files);

}  // namespace x11test
