#include "event_apply.h"

#include "lumentide_plugin/clap_layer.h"

#include "lumentide/engine.hpp"
#include "lumentide/param_store.hpp"
#include "lumentide/params.hpp"

#include <cstring>

namespace lumentide::plugin {
namespace {

// Copies the event's record out of the host's list once its header says it is
// whole; false for a short header.
template <class T>
bool read_event(const clap_event_header_t& header, T& out) noexcept {
  if (header.size < sizeof(T)) return false;
  std::memcpy(&out, &header, sizeof(T));
  return true;
}

void apply_param(ParamStore& store, const clap_event_header_t& header) noexcept {
  clap_event_param_value_t e;
  if (!read_event(header, e) || e.param_id == CLAP_INVALID_ID) return;
  const auto index = param_index(e.param_id);
  if (!index) return;
  store.set_param(*index, to_f32(e.value));
}

}  // namespace

uint32_t event_count(const clap_input_events_t* list) noexcept {
  if (list == nullptr || list->size == nullptr || list->get == nullptr) return 0;
  return list->size(list);
}

void apply_event(Engine& engine, ParamStore& store, const clap_event_header_t& header) noexcept {
  if (header.space_id != CLAP_CORE_EVENT_SPACE_ID) return;
  switch (header.type) {
    case CLAP_EVENT_NOTE_ON: {
      clap_event_note_t e;
      // Keys outside 0..127 (the CLAP wildcard -1 included) are no notes.
      if (!read_event(header, e) || e.key < 0 || e.key > 127) return;
      engine.note_on(static_cast<uint8_t>(e.key), to_f32(e.velocity));
      return;
    }
    case CLAP_EVENT_NOTE_OFF: {
      clap_event_note_t e;
      if (!read_event(header, e) || e.key < 0 || e.key > 127) return;
      engine.note_off(static_cast<uint8_t>(e.key));
      return;
    }
    case CLAP_EVENT_PARAM_VALUE: apply_param(store, header); return;
    case CLAP_EVENT_MIDI: {
      clap_event_midi_t e;
      if (!read_event(header, e)) return;
      engine.handle_midi(e.data[0], e.data[1], e.data[2]);
      return;
    }
    default: return;
  }
}

void apply_param_event(ParamStore& store, const clap_event_header_t& header) noexcept {
  if (header.space_id != CLAP_CORE_EVENT_SPACE_ID || header.type != CLAP_EVENT_PARAM_VALUE) return;
  apply_param(store, header);
}

bool report_param_changes(ParamStore& store, ReportBacklog& backlog, const clap_output_events_t* out) noexcept {
  bool delivered = true;
  for (std::size_t i = 0; i < PARAM_COUNT; ++i) {
    // Plain loads first: the exchanges run only for raised flags, which keeps
    // a quiet block's report to 232 loads.
    const bool changed = store.is_dirty(i) && store.take_dirty(i);
    const bool pending = backlog.is_marked(i) && backlog.take(i);
    if (!changed && !pending) continue;
    clap_event_param_value_t e{};
    e.header.size = sizeof e;
    e.header.time = 0;
    e.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    e.header.type = CLAP_EVENT_PARAM_VALUE;
    e.header.flags = 0;
    e.param_id = PARAM_ROWS[i].id;
    e.cookie = nullptr;
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = static_cast<double>(store.value(i));
    const bool taken = out != nullptr && out->try_push != nullptr && out->try_push(out, &e.header);
    // A refused change is offered again at the next report.
    if (!taken) backlog.mark(i);
    if (out == nullptr) delivered = false;
  }
  return delivered;
}

}  // namespace lumentide::plugin
