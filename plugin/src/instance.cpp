// The instance's own callbacks: life cycle, get_extension, and the checks
// every callback of the instance and its extensions passes first.
#include "lumentide_plugin/instance.h"

#include "lumentide_plugin/callback_guard.h"
#include "lumentide_plugin/clap_layer.h"
#include "lumentide_plugin/editor_wakeups.h"
#include "lumentide_plugin/gui_extension.h"
#include "lumentide/engine.hpp"
#include "lumentide/shared_state.hpp"

#include <cmath>
#include <new>
#include <string_view>

namespace lumentide::plugin {

// ---- main-thread part -----------------------------------------------------

PluginMainThread::PluginMainThread(const clap_host_t* host, std::shared_ptr<SharedState> shared,
                                   const std::atomic<bool>* engine_present) noexcept
    : host_(host), shared_(std::move(shared)), engine_present_(engine_present) {}

// Stops the host's watching of editor wakeups before the main-thread part and any editor in it go
// away.
PluginMainThread::~PluginMainThread() { stop_editor_wakeups(*this); }

// Asks for processing only while active, and only when the host supplies the callback.
void PluginMainThread::request_process_if_active() const noexcept {
  if (!active() || host_ == nullptr || host_->request_process == nullptr) return;
  host_->request_process(host_);
}

// Does nothing when the host lacks the params extension or its request_flush.
void PluginMainThread::request_param_flush() const noexcept {
  const auto* params = host_extension<clap_host_params_t>(host_, CLAP_EXT_PARAMS);
  if (params != nullptr && params->request_flush != nullptr) params->request_flush(host_);
}

void PluginMainThread::mark_state_dirty() const noexcept {
  const auto* state = host_extension<clap_host_state_t>(host_, CLAP_EXT_STATE);
  if (state != nullptr && state->mark_dirty != nullptr) state->mark_dirty(host_);
}

// The hook is set while an editor exists and cleared by gui_destroy, so a load without an editor
// calls nothing.
void PluginMainThread::state_loaded() const {
  if (on_state_loaded) on_state_loaded();
}

PluginInstance::PluginInstance(const clap_host_t* host_ptr) noexcept : host(host_ptr) {}
PluginInstance::~PluginInstance() = default;

// ---- checks -----------------------------------------------------------------

namespace {

// Turns a refused state into its log text. Destroying and any unlisted value share the last text.
Failure state_refusal(InstanceState state) noexcept {
  switch (state) {
    case InstanceState::Uninitialised: return host_misbehaving("Plugin was not properly initialized before use");
    case InstanceState::Initialising:
      return host_misbehaving("Host tried to call plugin function during initialization");
    case InstanceState::InitFailed: return host_misbehaving("Plugin initialization has already failed");
    case InstanceState::Destroying:
    default: return host_misbehaving("Plugin is being destroyed");
  }
}

PluginInstance* instance_of(const clap_plugin_t* plugin) noexcept {
  return plugin == nullptr ? nullptr : static_cast<PluginInstance*>(plugin->plugin_data);
}

}  // namespace

// Checks only the record and its plugin_data, not the state, so init, destroy and on_main_thread
// can use it outside the Initialised state.
Outcome<PluginInstance*> record_instance(const clap_plugin_t* plugin) noexcept {
  if (plugin == nullptr) return null_pointer("clap_plugin");
  auto* instance = static_cast<PluginInstance*>(plugin->plugin_data);
  if (instance == nullptr) {
    return host_misbehaving("Plugin instance was already destroyed (clap_plugin.plugin_data pointer is null)");
  }
  return instance;
}

// Initialised always passes. Initialising passes only in DuringInit mode, which get_extension uses
// because hosts may query extensions during init.
Outcome<PluginInstance*> checked_instance(const clap_plugin_t* plugin, GuardMode mode) noexcept {
  Outcome<PluginInstance*> record = record_instance(plugin);
  if (!record.ok()) return record;
  PluginInstance* instance = record.value();
  const InstanceState state = instance->state.load(std::memory_order_acquire);
  if (state == InstanceState::Initialised) return instance;
  if (state == InstanceState::Initialising && mode == GuardMode::DuringInit) return instance;
  return state_refusal(state);
}

// With no instance, the failure is logged with a null host.
void report_failure(const clap_plugin_t* plugin, const Failure& failure) noexcept {
  const PluginInstance* instance = instance_of(plugin);
  log_to_host(instance != nullptr ? instance->host : nullptr, failure);
}

// Only the first occurrence of a kind asks the host for a main-thread callback, where
// plugin_on_main_thread logs it; repeats are just counted.
void note_host_fault(const clap_plugin_t* plugin, const Failure& failure) noexcept {
  PluginInstance* instance = instance_of(plugin);
  if (instance == nullptr) {
    log_to_host(nullptr, failure);
    return;
  }
  const clap_host_t* host = instance->host;
  if (instance->faults.record(failure) && host != nullptr && host->request_callback != nullptr) {
    host->request_callback(host);
  }
}

namespace {

// ---- life cycle -----------------------------------------------------------------

bool CLAP_ABI plugin_init(const clap_plugin_t* plugin) noexcept {
  Outcome<PluginInstance*> record = record_instance(plugin);
  if (!record.ok()) {
    report_failure(plugin, record.error());
    return false;
  }
  PluginInstance* instance = record.value();
  InstanceState expected = InstanceState::Uninitialised;
  // The compare-exchange lets one init run. A second init racing this one sees Initialising and
  // gets the "already failed" text through the default case.
  if (!instance->state.compare_exchange_strong(expected, InstanceState::Initialising, std::memory_order_acq_rel)) {
    switch (expected) {
      case InstanceState::Initialised: report_failure(plugin, host_misbehaving("Plugin is already initialized")); break;
      case InstanceState::Destroying: report_failure(plugin, host_misbehaving("Plugin is being destroyed")); break;
      default: report_failure(plugin, host_misbehaving("Plugin initialization has already failed")); break;
    }
    return false;
  }
  // On an exception the state becomes InitFailed, which no later init or guarded call accepts.
  try {
    std::shared_ptr<SharedState> shared = new_shared_state();
    instance->main_thread = std::make_unique<PluginMainThread>(instance->host, shared, &instance->engine_present);
    instance->shared = std::move(shared);
    // The release store publishes main_thread and shared before any guarded call can see
    // Initialised through its acquire load.
    instance->state.store(InstanceState::Initialised, std::memory_order_release);
    return true;
  } catch (...) {
    instance->state.store(InstanceState::InitFailed, std::memory_order_release);
    report_failure(plugin, Failure(CLAP_LOG_PLUGIN_MISBEHAVING, kPanicText));
    return false;
  }
}

// Drops the engine on the calling (main) thread.
void drop_engine(PluginInstance& instance) noexcept {
  bool expected = true;
  // The compare-exchange makes sure only one caller resets the engine. The flag is cleared before
  // the reset, so readers of engine_present see no engine first.
  if (instance.engine_present.compare_exchange_strong(expected, false, std::memory_order_acq_rel)) {
    instance.engine.reset();
  }
}

void CLAP_ABI plugin_destroy(const clap_plugin_t* plugin) noexcept {
  Outcome<PluginInstance*> checked = record_instance(plugin);
  if (!checked.ok()) {
    report_failure(plugin, checked.error());
    return;
  }
  PluginInstance* instance = checked.value();
  drop_engine(*instance);
  // Repeat counts are logged while the host pointer is still held.
  instance->faults.report_repeats(instance->host);
  // From here every guarded call is refused with the destroying text.
  instance->state.exchange(InstanceState::Destroying, std::memory_order_acq_rel);
  // plugin points at the clap member of the record that create_plugin_instance allocated, so the
  // whole record is recovered from it and deleted.
  auto* record = reinterpret_cast<PluginRecord*>(const_cast<clap_plugin_t*>(plugin));
  // Contents go in this order: engine (above), the main-thread part (with any
  // editor it holds), then the instance's own shared-state reference.
  instance->main_thread.reset();
  instance->shared.reset();
  record->clap.plugin_data = nullptr;
  delete record;
}

bool CLAP_ABI plugin_activate(const clap_plugin_t* plugin, double sample_rate, uint32_t /*min_frames*/,
                              uint32_t /*max_frames*/) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    // A second activate without a deactivate in between is refused, and the existing engine is
    // kept.
    if (instance.engine_present.load(std::memory_order_acquire)) {
      return host_misbehaving("Plugin was already activated");
    }
    // A sample rate that is not a number counts as 1 Hz, the engine's floor.
    const float rate = std::isnan(sample_rate) ? 1.0f : to_f32(sample_rate);
    instance.engine = std::make_unique<Engine>(instance.shared, rate);
    // The flag is set only after the engine is fully built, so any reader that sees true with
    // acquire also sees the engine.
    instance.engine_present.store(true, std::memory_order_release);
    return true;
  });
}

void CLAP_ABI plugin_deactivate(const clap_plugin_t* plugin) noexcept {
  guarded_void(plugin, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<Done> {
    // Deactivating without an engine is a host fault. A successful deactivate also logs the fault
    // repeats gathered so far.
    if (!instance.engine_present.load(std::memory_order_acquire)) return host_misbehaving(kNotActiveText);
    drop_engine(instance);
    instance.faults.report_repeats(instance.host);
    return Done{};
  });
}

bool CLAP_ABI plugin_start_processing(const clap_plugin_t* plugin) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Realtime, [&](PluginInstance& instance) -> Outcome<bool> {
    if (!instance.engine_present.load(std::memory_order_acquire)) return host_misbehaving(kNotActiveText);
    return true;
  });
}

// stop_processing and reset: every voice back to idle at once. CLAP asks reset
// to kill all voices, so it does the same as stop_processing.
void CLAP_ABI plugin_stop_processing(const clap_plugin_t* plugin) noexcept {
  guarded_void(plugin, GuardMode::Realtime, [&](PluginInstance& instance) -> Outcome<Done> {
    if (!instance.engine_present.load(std::memory_order_acquire)) return host_misbehaving(kNotActiveText);
    // Guarded in Realtime mode; the engine_present check above comes before the engine is
    // dereferenced.
    instance.engine->synth().reset_voices();
    return Done{};
  });
}

const void* CLAP_ABI plugin_get_extension(const clap_plugin_t* plugin, const char* id) noexcept {
  // DuringInit mode lets hosts query extensions while init is still running. A null or unknown id
  // gives nullptr.
  return guarded<const void*>(plugin, nullptr, GuardMode::DuringInit, [&](PluginInstance&) -> Outcome<const void*> {
    if (id == nullptr) return static_cast<const void*>(nullptr);
    if (same_id(id, CLAP_EXT_AUDIO_PORTS)) return static_cast<const void*>(audio_ports_extension());
    if (same_id(id, CLAP_EXT_NOTE_PORTS)) return static_cast<const void*>(note_ports_extension());
    if (same_id(id, CLAP_EXT_PARAMS)) return static_cast<const void*>(params_extension());
    if (same_id(id, CLAP_EXT_STATE)) return static_cast<const void*>(state_extension());
    if (same_id(id, CLAP_EXT_GUI)) return static_cast<const void*>(gui_extension());
    if (same_id(id, CLAP_EXT_TIMER_SUPPORT)) return static_cast<const void*>(timer_support_extension());
    if (same_id(id, CLAP_EXT_POSIX_FD_SUPPORT)) return static_cast<const void*>(posix_fd_support_extension());
    return static_cast<const void*>(nullptr);
  });
}

// The host's answer to request_callback: host faults met on the audio thread
// are logged here, the first of each kind.
void CLAP_ABI plugin_on_main_thread(const clap_plugin_t* plugin) noexcept {
  Outcome<PluginInstance*> record = record_instance(plugin);
  // First occurrences are logged before the state check, so faults still reach the host when the
  // instance is not Initialised; the guarded call then only applies that check.
  if (record.ok()) record.value()->faults.report_new(record.value()->host);
  guarded_void(plugin, GuardMode::Normal, [](PluginInstance&) -> Outcome<Done> { return Done{}; });
}

}  // namespace

// Declared here so the record below can take its address.
clap_process_status CLAP_ABI plugin_process(const clap_plugin_t* plugin, const clap_process_t* process) noexcept;

const clap_plugin_t* create_plugin_instance(const clap_host_t* host, const clap_plugin_descriptor_t* desc) {
  // The clap_plugin_t and the instance share one heap record, which plugin_destroy deletes. reset
  // uses the same function as stop_processing.
  auto* record =
      new PluginRecord{clap_plugin_t{desc, nullptr, plugin_init, plugin_destroy, plugin_activate, plugin_deactivate,
                                     plugin_start_processing, plugin_stop_processing, plugin_stop_processing,
                                     plugin_process, plugin_get_extension, plugin_on_main_thread},
                       PluginInstance(host)};
  // plugin_data points into the same record, so record_instance finds the instance from the
  // pointer the host holds.
  record->clap.plugin_data = &record->instance;
  return &record->clap;
}

}  // namespace lumentide::plugin
