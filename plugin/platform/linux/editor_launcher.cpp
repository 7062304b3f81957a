// The editor's own process: started with posix_spawn (no fork of the host's
// address space), its image from an anonymous memory file, reaped always.
#include "editor_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "editor_wire.h"

extern "C" {
// The program compiled into lumentide.clap (absent from other builds).
extern const unsigned char lumentide_editor_program_start[] __attribute__((weak, visibility("hidden")));
extern const unsigned char lumentide_editor_program_end[] __attribute__((weak, visibility("hidden")));
}

extern char** environ;

namespace lumentide::plugin::linux_platform {
namespace {

constexpr std::size_t kMaxStartupErrorBytes = 2048;
constexpr int kFirstSpareFd = 10;  // every descriptor handed over is moved above the ones it becomes

// A descriptor closed when its scope ends.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// A copy of `fd` at kFirstSpareFd or above, closed on exec.
Fd spare_copy(int fd) { return Fd(::fcntl(fd, F_DUPFD_CLOEXEC, kFirstSpareFd)); }

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The program as an executable descriptor: the file itself, or a sealed
// anonymous memory file holding the bytes.
Fd program_fd(const ProgramImage& image, std::string& why) {
  if (!image.path.empty()) {
    Fd fd(::open(image.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) why = errno_text(image.path.c_str());
    return fd;
  }
  Fd fd(static_cast<int>(::syscall(SYS_memfd_create, "lumentide-editor", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
  if (fd.get() < 0) {
    why = errno_text("memfd_create");
    return fd;
  }
  const auto* data = reinterpret_cast<const char*>(image.bytes.data());
  std::size_t left = image.bytes.size();
  while (left > 0) {
    const ssize_t wrote = ::write(fd.get(), data, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      why = errno_text("writing the editor's program");
      return Fd();
    }
    data += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return fd;
}

int open_pidfd(pid_t pid) {
#if defined(SYS_pidfd_open)
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  (void)pid;
  return -1;
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

ProgramImage embedded_editor_program() {
  ProgramImage image;
  const unsigned char* start = lumentide_editor_program_start;
  const unsigned char* end = lumentide_editor_program_end;
  if (start != nullptr && end != nullptr && end > start) {
    image.bytes =
        std::span<const std::byte>(reinterpret_cast<const std::byte*>(start), static_cast<std::size_t>(end - start));
  }
  return image;
}

std::optional<EditorProcess> EditorProcess::start(const ProgramImage& image, std::string& why) {
  if (image.empty()) {
    why = "the editor's program is not part of this build";
    return std::nullopt;
  }
  Fd program_low = program_fd(image, why);
  if (program_low.get() < 0) return std::nullopt;

  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    why = errno_text("socketpair");
    return std::nullopt;
  }
  Fd ours(pair[0]);
  Fd theirs_low(pair[1]);
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    why = errno_text("pipe");
    return std::nullopt;
  }
  Fd errors(pipe_ends[0]);
  Fd errors_write_low(pipe_ends[1]);
  Fd null_low(::open("/dev/null", O_RDWR | O_CLOEXEC));

  // Moved above the descriptors they become, so no dup2 below overwrites
  // another's source (nor the program, which must still be open at exec).
  Fd program = spare_copy(program_low.get());
  Fd theirs = spare_copy(theirs_low.get());
  Fd errors_write = spare_copy(errors_write_low.get());
  Fd null_fd = spare_copy(null_low.get());
  // The host's standard output and error, or nothing where the host closed
  // them (a descriptor left unset would be taken by the next one opened).
  Fd host_stdout = spare_copy(STDOUT_FILENO);
  Fd host_stderr = spare_copy(STDERR_FILENO);
  if (program.get() < 0 || theirs.get() < 0 || errors_write.get() < 0 || null_fd.get() < 0) {
    why = errno_text("preparing the editor's descriptors");
    return std::nullopt;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, null_fd.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, host_stdout.get() >= 0 ? host_stdout.get() : null_fd.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors_write.get(), STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, theirs.get(), editor_wire::kChannelFd);
  posix_spawn_file_actions_adddup2(&actions, host_stderr.get() >= 0 ? host_stderr.get() : null_fd.get(),
                                   editor_wire::kHostStderrFd);

  // The host's signal mask and ignored signals are not the editor's.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // The path names the descriptor in the new process, which has it until the
  // program replaces it (it is closed on exec only after the program is open).
  const std::string path = "/proc/self/fd/" + std::to_string(program.get());
  const std::string parent = "--parent=" + std::to_string(::getpid());
  std::array<char*, 3> argv{const_cast<char*>("lumentide-editor"), const_cast<char*>(parent.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    why = std::string("couldn't start the editor's process: ") + std::strerror(spawned);
    return std::nullopt;
  }

  EditorProcess process;
  process.pid_ = pid;
  process.pidfd_ = open_pidfd(pid);
  process.channel_ = ours.release();
  process.errors_ = errors.release();
  set_nonblocking(process.channel_);
  set_nonblocking(process.errors_);
  // Room for large replies, so fewer turns are needed to send them.
  const int buffer = 4 << 20;
  ::setsockopt(process.channel_, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  return process;
}

EditorProcess::EditorProcess(EditorProcess&& other) noexcept
    : pid_(other.pid_),
      channel_(other.channel_),
      errors_(other.errors_),
      pidfd_(other.pidfd_),
      ended_(std::move(other.ended_)) {
  other.pid_ = -1;
  other.channel_ = other.errors_ = other.pidfd_ = -1;
}

EditorProcess& EditorProcess::operator=(EditorProcess&& other) noexcept {
  if (this != &other) {
    if (pid_ > 0 && !ended_) end(kDefaultGrace);
    close_fds();
    pid_ = other.pid_;
    channel_ = other.channel_;
    errors_ = other.errors_;
    pidfd_ = other.pidfd_;
    ended_ = std::move(other.ended_);
    other.pid_ = -1;
    other.channel_ = other.errors_ = other.pidfd_ = -1;
  }
  return *this;
}

EditorProcess::~EditorProcess() {
  if (pid_ > 0 && !ended_) end(kDefaultGrace);
  close_fds();
}

void EditorProcess::close_fds() noexcept {
  for (int* fd : {&channel_, &errors_, &pidfd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool EditorProcess::read_startup_errors(std::string& text) {
  if (errors_ < 0) return false;
  char chunk[512];
  for (;;) {
    const ssize_t got = ::read(errors_, chunk, sizeof chunk);
    if (got > 0) {
      const std::size_t room = kMaxStartupErrorBytes - std::min(kMaxStartupErrorBytes, text.size());
      text.append(chunk, std::min(room, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    ::close(errors_);
    errors_ = -1;
    return false;
  }
}

std::optional<std::string> EditorProcess::poll_exit() {
  if (ended_ || pid_ <= 0) return ended_;  // reaped once only: its pid may be reused afterwards
  int status = 0;
  const pid_t got = ::waitpid(pid_, &status, WNOHANG);
  if (got == pid_) {
    ended_ = describe_exit(status);
  } else if (got < 0 && errno == ECHILD) {
    ended_ = "ended";  // someone else reaped it (a host that reaps every child)
  } else {
    return std::nullopt;
  }
  return ended_;
}

bool EditorProcess::wait_exit(std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (poll_exit()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (pidfd_ >= 0) {
      pollfd watch{pidfd_, POLLIN, 0};
      ::poll(&watch, 1, static_cast<int>(left.count()) + 1);
    } else {
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(2)));
    }
  }
}

std::string EditorProcess::end(std::chrono::milliseconds grace) {
  // The descriptor itself stays open until this record goes, so that whoever
  // watches it can stop watching before its number is reused.
  if (channel_ >= 0) ::shutdown(channel_, SHUT_RDWR);
  if (pid_ > 0 && !wait_exit(grace)) {
    ::kill(pid_, SIGKILL);
    wait_exit(std::chrono::seconds(2));  // a killed process goes at once
  }
  if (pidfd_ >= 0) {
    ::close(pidfd_);
    pidfd_ = -1;
  }
  return ended_.value_or("ended");
}

std::string describe_exit(int wait_status) {
  if (WIFEXITED(wait_status)) return "exited with status " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    const int signal = WTERMSIG(wait_status);
    const char* name = ::strsignal(signal);
    return "was killed by signal " + std::to_string(signal) + (name != nullptr ? std::string(" (") + name + ")" : "");
  }
  return "ended";
}

}  // namespace lumentide::plugin::linux_platform
