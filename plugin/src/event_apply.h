// Host events applied to the engine and the parameter store (shared by process
// and the parameter flush), and the report of editor-made changes to the host.
#pragma once

#include "lumentide_plugin/clap_abi.h"
#include "lumentide_plugin/instance.h"

namespace lumentide {
class ParamStore;
}

namespace lumentide::plugin {

// The number of events a host list offers; 0 for a list without functions.
uint32_t event_count(const clap_input_events_t* list) noexcept;

// One event, core space only: note on/off to the voices, parameter values to
// the store, MIDI bytes to the MIDI handler. Events whose header is shorter than
// their type's record, and all other types, are skipped.
void apply_event(Engine& engine, ParamStore& store, const clap_event_header_t& event) noexcept;

// A parameter value event only (the flush without an engine); others skipped.
void apply_param_event(ParamStore& store, const clap_event_header_t& event) noexcept;

// For every row whose change flag (or backlog mark) is raised: one parameter
// value event at time 0. A row whose event the host refuses stays marked, as
// do all of them without an output list. False when a change waits because
// there was no list.
bool report_param_changes(ParamStore& store, ReportBacklog& backlog, const clap_output_events_t* out) noexcept;

// Host quirks that process and flush play through, logged once per instance.
extern const char* const kInvalidTransportText;
extern const char* const kEventTimeText;
extern const char* const kNoInputEventsText;
extern const char* const kNoOutputEventsText;

}  // namespace lumentide::plugin
