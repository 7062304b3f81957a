// A small CLAP host for the tests: it loads the built lumentide.clap and drives
// it the way hosts do, recording what the plug-in tells it.
#pragma once

#include "lumentide_plugin/clap_abi.h"

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testhost {

// The library the tests load: the built one, unless set before the first use.
const std::string& library_path();
void set_library_path(std::string path);

// The plug-in's exported entry (the library is loaded once and stays loaded).
const clap_plugin_entry_t& entry();

// The plug-in factory inside one init/deinit pair.
class EntryScope {
 public:
  EntryScope();
  ~EntryScope();
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;
  const clap_plugin_factory_t* factory() const { return factory_; }

 private:
  const clap_plugin_factory_t* factory_;
};

struct LogLine {
  clap_log_severity severity;
  std::string text;
};

// The host record with its log, params and request answers.
class Host {
 public:
  Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  const clap_host_t* clap() const { return &host_; }

  // Switches: offer the log / params / state / timer-support / posix-fd-support extensions.
  bool offer_log = true;
  bool offer_params = true;
  bool offer_state = true;
  bool offer_timers = false;
  bool offer_fds = false;

  // Timers the plug-in registered and has not unregistered, with their periods.
  struct Timer {
    clap_id id;
    uint32_t period_ms;
    std::chrono::steady_clock::time_point due;
  };
  std::vector<Timer> timers() const;
  // Calls the plug-in's on_timer for every registered timer, as a host's loop does.
  void fire_timers(const clap_plugin_t* plugin);

  // Descriptors the plug-in asked the host to watch, with their flags.
  struct Fd {
    int fd;
    clap_posix_fd_flags_t flags;
  };
  std::vector<Fd> fds() const { return fds_; }

  // One turn of a host's main loop for this plug-in: waits at most `wait`
  // for a watched descriptor to be ready or a timer to be due, then calls the
  // plug-in's on_fd and on_timer for what is. Only the plug-in's own timers
  // and descriptors are serviced, as in a host. Answers how many calls it made.
  int turn(const clap_plugin_t* plugin, std::chrono::milliseconds wait);
  // The longest single on_fd or on_timer call so far, and its reset.
  std::chrono::nanoseconds longest_call{0};

  std::vector<LogLine> log() const;
  std::vector<std::string> log_texts() const;
  void clear_log();

  std::atomic<int> rescans{0};
  std::atomic<uint32_t> last_rescan_flags{0};
  std::atomic<int> flush_requests{0};
  std::atomic<int> process_requests{0};
  std::atomic<int> callback_requests{0};
  std::atomic<int> dirty_marks{0};                 // the state extension's mark_dirty calls
  std::atomic<bool> dirty_off_main_thread{false};  // a mark_dirty came on a thread other than the host's

 private:
  static const void* CLAP_ABI get_extension(const clap_host_t* host, const char* id);
  static void CLAP_ABI request_restart(const clap_host_t*) {}
  static void CLAP_ABI request_process(const clap_host_t* host);
  static void CLAP_ABI request_callback(const clap_host_t* host);
  static void CLAP_ABI log_message(const clap_host_t* host, clap_log_severity s, const char* m);
  static void CLAP_ABI rescan(const clap_host_t* host, clap_param_rescan_flags flags);
  static void CLAP_ABI clear(const clap_host_t*, clap_id, clap_param_clear_flags) {}
  static void CLAP_ABI request_flush(const clap_host_t* host);
  static void CLAP_ABI mark_dirty(const clap_host_t* host);
  static bool CLAP_ABI register_timer(const clap_host_t* host, uint32_t period_ms, clap_id* id);
  static bool CLAP_ABI unregister_timer(const clap_host_t* host, clap_id id);
  static bool CLAP_ABI register_fd(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
  static bool CLAP_ABI modify_fd(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
  static bool CLAP_ABI unregister_fd(const clap_host_t* host, int fd);
  static Host& self(const clap_host_t* host) { return *static_cast<Host*>(host->host_data); }

  clap_host_t host_;
  clap_host_log_t log_ext_;
  clap_host_params_t params_ext_;
  clap_host_state_t state_ext_;
  std::thread::id main_thread_ = std::this_thread::get_id();
  clap_host_timer_support_t timer_ext_;
  clap_host_posix_fd_support_t fd_ext_;
  std::vector<Timer> timers_;  // main thread only
  std::vector<Fd> fds_;        // main thread only
  clap_id next_timer_ = 1;
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

// Input events laid out back to back, as a host builds them.
class EventList {
 public:
  EventList();
  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;

  void note_on(uint32_t time, int16_t key, double velocity = 0.8);
  void note_off(uint32_t time, int16_t key);
  void param(uint32_t time, clap_id id, double value);
  void midi(uint32_t time, uint8_t status, uint8_t d1, uint8_t d2);
  // Any bytes under a header: for bad headers and foreign event types.
  void raw(const clap_event_header_t& header, std::size_t total_size);
  // Makes get(index) answer null from this index on (0 = never).
  void hole_at(uint32_t index) { hole_ = index; }
  void clear();
  uint32_t size() const { return static_cast<uint32_t>(offsets_.size()); }
  const clap_input_events_t* clap() const { return &list_; }

 private:
  template <class T>
  void push(const T& event);
  static uint32_t CLAP_ABI size_of(const clap_input_events_t* list);
  static const clap_event_header_t* CLAP_ABI get(const clap_input_events_t* list, uint32_t i);

  clap_input_events_t list_;
  std::vector<std::max_align_t> storage_;
  std::size_t used_ = 0;
  std::vector<std::size_t> offsets_;
  uint32_t hole_ = 0;
};

// Output events the plug-in pushes; can be told to refuse them.
class OutputEvents {
 public:
  OutputEvents();
  OutputEvents(const OutputEvents&) = delete;
  OutputEvents& operator=(const OutputEvents&) = delete;
  bool refuse = false;
  std::vector<clap_event_param_value_t> params;
  int pushes = 0;
  const clap_output_events_t* clap() const { return &list_; }

 private:
  static bool CLAP_ABI try_push(const clap_output_events_t* list, const clap_event_header_t* e);
  clap_output_events_t list_;
};

// A stereo 32-bit output and the process record around it.
class Block {
 public:
  explicit Block(uint32_t frames, uint32_t channels = 2);
  clap_process_t& process() { return process_; }
  std::vector<float>& channel(std::size_t c) { return samples_[c]; }
  clap_audio_buffer_t& output() { return output_; }
  EventList events;
  OutputEvents out;
  // Fills every channel with a marker value so untouched samples show.
  void fill(float value);

 private:
  std::vector<std::vector<float>> samples_;
  std::vector<float*> pointers_;
  clap_audio_buffer_t output_{};
  clap_process_t process_{};
};

// Output stream taking at most `chunk` bytes per write; `fail_with` answers a
// negative code; `stall` takes 0 bytes.
class OStream {
 public:
  explicit OStream(std::size_t chunk = SIZE_MAX);
  const clap_ostream_t* clap() const { return &stream_; }
  std::string bytes;
  int64_t fail_with = 0;
  bool stall = false;
  int writes = 0;

 private:
  static int64_t CLAP_ABI write(const clap_ostream_t* s, const void* buffer, uint64_t size);
  clap_ostream_t stream_;
  std::size_t chunk_;
};

// Input stream giving at most `chunk` bytes per read; `fail_with` answers a
// negative code once the first `fail_after` bytes are given.
class IStream {
 public:
  explicit IStream(std::string data, std::size_t chunk = SIZE_MAX);
  const clap_istream_t* clap() const { return &stream_; }
  int64_t fail_with = 0;
  std::size_t fail_after = 0;
  int reads = 0;

 private:
  static int64_t CLAP_ABI read(const clap_istream_t* s, void* buffer, uint64_t size);
  clap_istream_t stream_;
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t chunk_;
};

// One created plug-in with typed access to its extensions. Destroys the
// plug-in (if still there) when it goes.
class Plugin {
 public:
  Plugin(const EntryScope& scope, Host& host, bool init = true);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  const clap_plugin_t* p() const { return plugin_; }
  const clap_plugin_params_t* params() const;
  const clap_plugin_state_t* state() const;
  const clap_plugin_audio_ports_t* audio_ports() const;
  const clap_plugin_note_ports_t* note_ports() const;

  bool activate(double rate = 48000.0, uint32_t max_frames = 512);
  // One process call, then the main-thread callbacks it asked for, as a
  // host's main loop would run them.
  clap_process_status process(Block& block);
  // Runs on_main_thread once for every request_callback not yet answered.
  void serve_callbacks();
  double value(clap_id id) const;
  std::string save() const;
  bool load(const std::string& bytes) const;
  void destroy();

 private:
  const clap_plugin_t* plugin_;
  Host* host_;
  int callbacks_served_ = 0;
};

// The plug-in's gui extension.
const clap_plugin_gui_t* gui_of(const clap_plugin_t* plugin);

// Processes whose parent is this one, with their state letter from /proc ('Z': zombie).
std::map<int, char> child_processes();

// A process stopped (SIGSTOP) for the length of a scope; it goes on (SIGCONT) afterwards.
class StoppedProcess {
 public:
  explicit StoppedProcess(int pid);
  ~StoppedProcess();
  StoppedProcess(const StoppedProcess&) = delete;
  StoppedProcess& operator=(const StoppedProcess&) = delete;

 private:
  int pid_;
};

// Largest magnitude of a span.
float peak(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX);

}  // namespace testhost
