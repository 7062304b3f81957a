// "clap.params": the 116 rows of the parameter table, their values, value text,
// and the host's flush of parameter events outside process.
#include "lumentide_plugin/callback_guard.h"

#include "event_apply.h"
#include "lumentide/param_store.hpp"
#include "lumentide/param_text.hpp"
#include "lumentide/params.hpp"
#include "lumentide/shared_state.hpp"
#include "lumencore/utf8.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace lumentide::plugin {
namespace {

// The single text sent through host_misbehaving by get_value, value_to_text and text_to_value when
// the host asks about CLAP_INVALID_ID; an id that is merely unknown gets other answers.
const char* const kInvalidIdText = "Received invalid parameter 'Invalid param_id'";

// Copies at most N - 1 bytes and zero-fills the rest of the field, so the host's fixed array
// always ends in a NUL. For example, N = 256 and a 300-byte text keeps 255 bytes and one zero.
template <std::size_t N>
void copy_cut(char (&field)[N], std::string_view text) noexcept {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  // Clears every byte after the copied text, not just one terminator, so no earlier contents of
  // the host's struct remain.
  std::memset(field + n, 0, N - n);
}

uint32_t CLAP_ABI count(const clap_plugin_t* plugin) noexcept {
  // The count is the fixed table size, PARAM_COUNT, and does not read anything from the instance.
  return guarded<uint32_t>(plugin, 0, GuardMode::Normal,
                           [](PluginInstance&) -> Outcome<uint32_t> { return static_cast<uint32_t>(PARAM_COUNT); });
}

bool CLAP_ABI get_info(const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance&) -> Outcome<bool> {
    if (info == nullptr) return null_pointer("clap_param_info");
    // An index past the table is a plain false and is not reported as a host fault.
    if (index >= PARAM_COUNT) return false;
    const ParamRow& row = PARAM_ROWS[index];
    const bool hidden = is_hidden_param(row.id);
    // Hidden rows are given CLAP_PARAM_IS_HIDDEN in place of CLAP_PARAM_IS_AUTOMATABLE, never
    // both. Choice and Integer rows are also marked stepped.
    uint32_t flags = hidden ? CLAP_PARAM_IS_HIDDEN : CLAP_PARAM_IS_AUTOMATABLE;
    if (row.kind == ParamKind::Choice || row.kind == ParamKind::Integer) {
      flags |= CLAP_PARAM_IS_STEPPED;
    }
    info->id = row.id;
    info->flags = flags;
    // No cookie is handed out, so the host has none to pass back in events.
    info->cookie = nullptr;
    copy_cut(info->name, row.name);
    // The row's group becomes the module path the host shows.
    copy_cut(info->module, row.group);
    // The min, max and default are widened from the row's own type to the double that CLAP
    // expects.
    info->min_value = static_cast<double>(row.min);
    info->max_value = static_cast<double>(row.max);
    info->default_value = static_cast<double>(row.default_value);
    return true;
  });
}

bool CLAP_ABI get_value(const clap_plugin_t* plugin, clap_id param_id, double* value) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    if (value == nullptr) return null_pointer("value");
    // An id equal to CLAP_INVALID_ID is a host fault, while a real but unknown id (next check) is
    // only false.
    if (param_id == CLAP_INVALID_ID) return host_misbehaving(kInvalidIdText);
    const auto index = param_index(param_id);
    // The value itself is read from the shared store through the main-thread handle, by table
    // index.
    if (!index) return false;
    *value = static_cast<double>(instance.main_thread->shared()->params.value(*index));
    return true;
  });
}

bool CLAP_ABI value_to_text(const clap_plugin_t* plugin, clap_id param_id, double value, char* display,
                            uint32_t size) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance&) -> Outcome<bool> {
    if (param_id == CLAP_INVALID_ID) return host_misbehaving(kInvalidIdText);
    const auto index = param_index(param_id);
    // Here an unknown id is an error with a formatting text, unlike the plain false from get_value
    // and text_to_value.
    if (!index) return error("an error occurred when formatting an argument");
    // A zero size is checked before the null display, so size 0 returns false even when display is
    // null.
    if (size == 0) return false;
    if (display == nullptr) return null_pointer("display");
    // The host's double is narrowed with to_f32 before the row formats it.
    const std::string text = param_value_to_text(PARAM_ROWS[*index], to_f32(value));
    // Cuts the text to fit, then terminates it. For example, size 4 and "2.00 kHz" give "2.0" plus
    // NUL, and the call returns true.
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(display, text.data(), n);
    display[n] = '\0';
    // An empty text returns false, so the host falls back to its own display.
    return n > 0;
  });
}

bool CLAP_ABI text_to_value(const clap_plugin_t* plugin, clap_id param_id, const char* display,
                            double* value) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance&) -> Outcome<bool> {
    // Both pointers are checked before the id here, an order that differs from value_to_text.
    if (display == nullptr) return null_pointer("display");
    if (value == nullptr) return null_pointer("value");
    if (param_id == CLAP_INVALID_ID) return host_misbehaving(kInvalidIdText);
    const auto index = param_index(param_id);
    if (!index) return false;
    const std::string_view text(display);
    // Bytes that are not valid UTF-8 are refused before the row's parser sees them.
    if (!lumencore::is_valid_utf8(text)) return false;
    const auto parsed = param_text_to_value(PARAM_ROWS[*index], text);
    // Text the row cannot parse returns false, and *value is left untouched.
    if (!parsed) return false;
    *value = static_cast<double>(*parsed);
    return true;
  });
}

void CLAP_ABI flush(const clap_plugin_t* plugin, const clap_input_events_t* in,
                    const clap_output_events_t* out) noexcept {
  // While active this runs on the audio thread: faults are counted, not logged.
  guarded_void(plugin, GuardMode::Realtime, [&](PluginInstance& instance) -> Outcome<Done> {
    // A missing input list is only noted; the flush still goes on to report editor changes to out.
    if (in == nullptr) note_host_fault(plugin, host_misbehaving(kNoInputEventsText));
    ParamStore& store = instance.shared->params;
    const uint32_t n = event_count(in);
    // Active: the audio thread, in place of a process call. Inactive: the main
    // thread, where only parameter values count.
    const bool with_engine = instance.engine_present.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < n; ++i) {
      const clap_event_header_t* event = in->get(in, i);
      // A null event ends the loop, so any later events in the list are not applied.
      if (event == nullptr) break;
      if (with_engine) {
        apply_event(*instance.engine, store, *event);
      } else {
        apply_param_event(store, *event);
      }
    }
    // Sends the parameter changes pending in the store and the backlog to out. A false result is
    // noted as a host fault, not returned.
    if (!report_param_changes(store, instance.backlog, out)) {
      note_host_fault(plugin, host_misbehaving(kNoOutputEventsText));
    }
    return Done{};
  });
}

// Initialiser order follows the fields of clap_plugin_params_t.
const clap_plugin_params_t kParams = {count, get_info, get_value, value_to_text, text_to_value, flush};

}  // namespace

// Each call returns the same static table, which lives as long as the program.
const clap_plugin_params_t* params_extension() noexcept { return &kParams; }

}  // namespace lumentide::plugin
