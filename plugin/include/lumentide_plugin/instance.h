// One plug-in instance behind a clap_plugin record: its life-cycle state, its
// references to the shared state, the audio engine while active, and the part
// that only the host's main thread touches.
#pragma once

#include "lumentide_plugin/clap_abi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "lumentide/params.hpp"
#include "lumentide_plugin/editor.h"
#include "lumentide_plugin/editor_wakeups.h"
#include "lumentide_plugin/host_faults.h"

namespace lumentide {
struct SharedState;
class Engine;
}  // namespace lumentide

namespace lumentide::plugin {

enum class InstanceState : std::uint8_t {
  Uninitialised,  // after create_plugin
  Initialising,   // while init runs
  Initialised,
  InitFailed,
  Destroying,
};

// The main-thread part, built by init. Owned by the host's main thread: every
// member is read and written there only.
class PluginMainThread {
 public:
  PluginMainThread(const clap_host_t* host, std::shared_ptr<SharedState> shared,
                   const std::atomic<bool>* engine_present) noexcept;
  ~PluginMainThread();
  PluginMainThread(const PluginMainThread&) = delete;
  PluginMainThread& operator=(const PluginMainThread&) = delete;

  const clap_host_t* host() const noexcept { return host_; }
  const std::shared_ptr<SharedState>& shared() const noexcept { return shared_; }
  bool active() const noexcept { return engine_present_->load(std::memory_order_acquire); }

  // Hooks for the editor side, so that a host that lets a quiet plug-in sleep
  // still hears what the editor does:
  // - a note queued from the editor, or a newly published table: while active,
  //   asks the host for a process call (the audio thread picks both up there);
  void request_process_if_active() const noexcept;
  // - a parameter changed in the editor: asks the host for a parameter flush,
  //   which reports the change (and, while inactive, is the only way it does).
  void request_param_flush() const noexcept;
  // - the saved state changed by something the host did not do: marks the
  //   host's state dirty (when it offers the state extension), so that it
  //   offers to save before it closes the project.
  void mark_state_dirty() const noexcept;

  // Called after the host loaded a state; an open editor is refreshed here.
  void state_loaded() const;
  // What state_loaded runs (set by the editor side; empty without an editor).
  std::function<void()> on_state_loaded;
  // The editor window, from the gui extension's create to its destroy.
  std::optional<Editor> editor;
  // What the host watches to wake the editor (its descriptor, or a timer).
  EditorWakeups editor_wakeups;

 private:
  const clap_host_t* host_;
  std::shared_ptr<SharedState> shared_;
  const std::atomic<bool>* engine_present_;
};

// Rows whose change the host refused to take (its try_push answered false);
// they are offered again at the next report. Touched by whichever thread runs
// process or flush, never by two at once (CLAP's rule for the two calls).
class ReportBacklog {
 public:
  void mark(std::size_t index) noexcept { rows_[index].store(1, std::memory_order_relaxed); }
  bool is_marked(std::size_t index) const noexcept { return rows_[index].load(std::memory_order_relaxed) != 0; }
  bool take(std::size_t index) noexcept { return rows_[index].exchange(0, std::memory_order_relaxed) != 0; }

 private:
  std::array<std::atomic<std::uint8_t>, PARAM_COUNT> rows_{};
};

struct PluginInstance {
  explicit PluginInstance(const clap_host_t* host_ptr) noexcept;
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;
  ~PluginInstance();

  const clap_host_t* host;
  std::atomic<InstanceState> state{InstanceState::Uninitialised};
  // Present from init on.
  std::shared_ptr<SharedState> shared;
  // Present from activate to deactivate; used by the audio thread in between.
  std::unique_ptr<Engine> engine;
  std::atomic<bool> engine_present{false};
  // Built by init; main thread only.
  std::unique_ptr<PluginMainThread> main_thread;
  ReportBacklog backlog;
  // Host faults met by the audio-thread callbacks, logged by the main thread.
  HostFaults faults;
};

// The clap_plugin record and the instance behind it, allocated together by
// create_plugin and freed together by destroy.
struct PluginRecord {
  clap_plugin_t clap;
  PluginInstance instance;
};

// create_plugin's work after the id check: a new, uninitialised instance.
const clap_plugin_t* create_plugin_instance(const clap_host_t* host, const clap_plugin_descriptor_t* desc);

// The instance's extension tables, for get_extension.
const clap_plugin_params_t* params_extension() noexcept;
const clap_plugin_state_t* state_extension() noexcept;
const clap_plugin_audio_ports_t* audio_ports_extension() noexcept;
const clap_plugin_note_ports_t* note_ports_extension() noexcept;

}  // namespace lumentide::plugin
