#pragma once
// A way in for the editor tests, compiled only into the tests' build of the
// editor's program (LUMENTIDE_EDITOR_PROBE_HOOK); the program shipped in the
// library has none. When the variable below names a Unix socket,
// the editor process connects to it once its view is open, says who it is
// (process id and the host's window), and then runs scripts in the page and
// answers the file chooser on the test's behalf. Without the variable nothing
// of this runs.
#include <memory>
#include <string>

#include "editor_channel.h"

namespace lumentide::plugin::editor_process {

inline constexpr const char* kProbeVariable = "LUMENTIDE_EDITOR_PROBE";

class EditorSession;

class EditorProbe {
 public:
  EditorProbe(const std::string& socket_path, EditorSession& session);
  ~EditorProbe();

 private:
  void on_frame(const editor_wire::Frame& frame);
  void answer(std::uint32_t id, bool ok, const std::string& text);
  void answer_chooser(std::uint32_t id, std::string path, int attempts_left);
  void retry_chooser(std::uint32_t id, std::string path, int attempts_left);

  EditorSession& session_;
  std::unique_ptr<ProcessChannel> channel_;
  std::shared_ptr<char> life_ = std::make_shared<char>('\0');
};

}  // namespace lumentide::plugin::editor_process
