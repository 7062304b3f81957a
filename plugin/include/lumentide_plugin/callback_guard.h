// The checks every instance callback passes before its body, in CLAP's order
// of blame: null record, destroyed instance, life-cycle state; then the body
// runs with any exception caught at the boundary and reported as a panic.
#pragma once

#include "lumentide_plugin/clap_layer.h"
#include "lumentide_plugin/instance.h"

#include <type_traits>

namespace lumentide::plugin {

enum class GuardMode : std::uint8_t {
  Normal,      // refused unless Initialised
  DuringInit,  // also answers while init runs (get_extension)
  Quiet,       // like Normal, but a refusal or failure is not logged
  Realtime,    // like Normal, but a refusal or failure is counted for the
               // main thread to log once per kind (audio-thread callbacks)
};

// The instance behind a clap_plugin record whatever its state, or the refusal
// of a null record or of one whose instance was already destroyed.
Outcome<PluginInstance*> record_instance(const clap_plugin_t* plugin) noexcept;

// The instance behind a clap_plugin record, or the refusal.
Outcome<PluginInstance*> checked_instance(const clap_plugin_t* plugin, GuardMode mode) noexcept;

// Refusal of an audio-thread call (and of deactivate) on an inactive instance.
inline constexpr const char* kNotActiveText = "Plugin was not activated before calling a audio-thread method";

// Logs a failure for this record: through the instance's host when the record
// leads to one, else to standard error.
void report_failure(const clap_plugin_t* plugin, const Failure& failure) noexcept;

// Counts a host fault met on the audio thread in the instance's fault record;
// its first occurrence asks the host for a main-thread callback, which logs it.
// Without an instance the text goes to the log at once.
void note_host_fault(const clap_plugin_t* plugin, const Failure& failure) noexcept;

// A failure as the mode wants it: logged, counted for the main thread, or dropped.
inline void handle_failure(const clap_plugin_t* plugin, GuardMode mode, const Failure& failure) noexcept {
  if (mode == GuardMode::Quiet) return;
  if (mode == GuardMode::Realtime) {
    note_host_fault(plugin, failure);
  } else {
    report_failure(plugin, failure);
  }
}

// Runs body(PluginInstance&) -> Outcome<R> behind the checks. A refusal or a
// failure is handled as the mode says and answers `refused`.
template <class R, class Body>
R guarded(const clap_plugin_t* plugin, R refused, GuardMode mode, Body&& body) noexcept {
  auto checked = checked_instance(plugin, mode);
  if (!checked.ok()) {
    handle_failure(plugin, mode, checked.error());
    return refused;
  }
  try {
    Outcome<R> result = body(*checked.value());
    if (result.ok()) return result.value();
    handle_failure(plugin, mode, result.error());
    return refused;
  } catch (...) {
    handle_failure(plugin, mode, Failure(CLAP_LOG_PLUGIN_MISBEHAVING, kPanicText));
    return refused;
  }
}

// The same for callbacks that answer nothing.
template <class Body>
void guarded_void(const clap_plugin_t* plugin, GuardMode mode, Body&& body) noexcept {
  guarded<Done>(plugin, Done{}, mode, [&](PluginInstance& instance) -> Outcome<Done> { return body(instance); });
}

}  // namespace lumentide::plugin
