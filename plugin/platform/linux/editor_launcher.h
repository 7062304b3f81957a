#pragma once
// Starting, ending and reaping the editor's own process.
//
// The program comes from the library itself (an executable compiled into it,
// run from an anonymous memory file) or, for tests, from a file. It gets the
// channel socket and the host's standard error on the descriptors the wire
// format names (editor_wire.h), and, until its own code runs, a pipe as
// standard error, so that a failure of the dynamic loader (missing editor
// libraries) can be told to the user.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace lumentide::plugin::linux_platform {

// What to run: the bytes of an executable, or a file's path.
struct ProgramImage {
  std::span<const std::byte> bytes;
  std::string path;
  bool empty() const { return bytes.empty() && path.empty(); }
};

// The program compiled into the library; empty where it is not (test programs
// that link the plug-in's code directly).
ProgramImage embedded_editor_program();

class EditorProcess {
 public:
  // Starts the program; empty with `why` filled in when it can't be started.
  static std::optional<EditorProcess> start(const ProgramImage& image, std::string& why);

  EditorProcess(EditorProcess&& other) noexcept;
  EditorProcess& operator=(EditorProcess&& other) noexcept;
  EditorProcess(const EditorProcess&) = delete;
  EditorProcess& operator=(const EditorProcess&) = delete;
  // Ends the process as `end` does, with the default grace time.
  ~EditorProcess();

  pid_t pid() const { return pid_; }
  // The plug-in's end of the channel (non-blocking), -1 once closed.
  int channel() const { return channel_; }
  // The read end of the start-up error pipe (non-blocking), -1 once closed.
  int startup_errors() const { return errors_; }

  // Appends what the start-up error pipe holds now to `text` (kept short);
  // false once the pipe is at its end (the program's own code took over its
  // standard error, or the process is gone).
  bool read_startup_errors(std::string& text);

  // How the process ended, once it has: reaps it without waiting.
  std::optional<std::string> poll_exit();

  // Shuts the channel down (the process's sign to quit), waits up to `grace`
  // for it to exit, kills it if it has not, and reaps it. Answers how it
  // ended. The channel's descriptor stays open (at its end) until this goes.
  std::string end(std::chrono::milliseconds grace);
  bool ended() const { return ended_.has_value(); }

  static constexpr std::chrono::milliseconds kDefaultGrace{500};

 private:
  EditorProcess() = default;
  void close_fds() noexcept;
  bool wait_exit(std::chrono::milliseconds limit);

  pid_t pid_ = -1;
  int channel_ = -1;
  int errors_ = -1;
  int pidfd_ = -1;  // readable once the process exited (-1 where the kernel has none)
  std::optional<std::string> ended_;
};

// "exited with status 1", "was killed by signal 9 (Killed)".
std::string describe_exit(int wait_status);

}  // namespace lumentide::plugin::linux_platform
