// The process callback: transport to the engine, output checks, the block's
// events in runs of equal time with each event-free stretch rendered into
// output channel 0, then the copy to the other channels and the report of
// editor-made parameter changes. Harmless host quirks (a transport without its
// header, events out of time order, missing event lists) are played through
// and counted for the main thread to log once; only a block without a usable
// output fails.
#include "lumentide_plugin/callback_guard.h"

#include "denormal_flush.h"
#include "event_apply.h"
#include "lumentide/engine.hpp"
#include "lumentide/param_store.hpp"
#include "lumentide/shared_state.hpp"

#include <cstring>
#include <span>

namespace lumentide::plugin {

// What the host's log hears, once per instance, of the quirks played through.
const char* const kInvalidTransportText = "The host's transport has an invalid header; playing without it";
const char* const kEventTimeText =
    "The host's events are out of time order or past the end of the block; each takes effect at "
    "the earliest time still open";
const char* const kNoInputEventsText = "The host gave no input event list; going on without events";
const char* const kNoOutputEventsText =
    "The host gave no output event list; parameter changes made in the editor wait for the next one";

namespace {

// Copies channel 0 into the later channels, stopping at the first null one.
void copy_to_other_channels(const clap_audio_buffer_t& port, uint32_t frames) noexcept {
  if (port.data32 == nullptr || port.channel_count < 2 || frames == 0) return;
  const float* source = port.data32[0];
  if (source == nullptr) return;
  for (uint32_t c = 1; c < port.channel_count; ++c) {
    float* target = port.data32[c];
    if (target == nullptr) break;
    std::memcpy(target, source, sizeof(float) * frames);
  }
}

// A failed block leaves no stale samples: what was not rendered is silent, and
// every channel carries what channel 0 carries.
void silence_unrendered(const clap_process_t& process, uint32_t rendered) noexcept {
  if (process.audio_outputs == nullptr || process.audio_outputs_count == 0) return;
  const uint32_t frames = process.frames_count;
  const clap_audio_buffer_t& port = process.audio_outputs[0];
  if (port.data32 != nullptr) {
    if (port.channel_count == 0) return;
    if (port.data32[0] == nullptr) {
      // Nothing to render into: the later channels carry silence instead.
      for (uint32_t c = 1; c < port.channel_count && port.data32[c] != nullptr; ++c) {
        std::memset(port.data32[c], 0, sizeof(float) * frames);
      }
      return;
    }
    if (rendered < frames) {
      std::memset(port.data32[0] + rendered, 0, sizeof(float) * (frames - rendered));
    }
    copy_to_other_channels(port, frames);
  } else if (port.data64 != nullptr) {
    for (uint32_t c = 0; c < port.channel_count; ++c) {
      if (port.data64[c] == nullptr) break;
      std::memset(port.data64[c], 0, sizeof(double) * frames);
    }
  }
}

struct Transport {
  bool tempo_present = false;
  float tempo = 0.0f;
  bool position_present = false;
  double position = 0.0;
};

constexpr uint32_t kHasTempo = CLAP_TRANSPORT_HAS_TEMPO;
constexpr uint32_t kPlayingOnTimeline = CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING;

// True when the record is a whole core-space transport event.
bool valid_transport(const clap_event_transport_t& t) noexcept {
  return t.header.space_id == CLAP_CORE_EVENT_SPACE_ID && t.header.type == CLAP_EVENT_TRANSPORT &&
         t.header.size >= sizeof(clap_event_transport_t);
}

Transport read_transport(const clap_event_transport_t& t) noexcept {
  Transport out;
  out.tempo_present = (t.flags & kHasTempo) != 0;
  out.tempo = to_f32(t.tempo);
  out.position_present = (t.flags & kPlayingOnTimeline) == kPlayingOnTimeline;
  out.position = static_cast<double>(t.song_pos_beats) * (1.0 / static_cast<double>(CLAP_BEATTIME_FACTOR));
  return out;
}

Outcome<clap_process_status> process_block(const clap_plugin_t* plugin, PluginInstance& instance,
                                           const clap_process_t& process) noexcept {
  // A transport that is not a transport event (some hosts never fill in its
  // header) counts as none: the engine plays at its own tempo.
  Transport transport;
  if (process.transport != nullptr) {
    if (valid_transport(*process.transport)) {
      transport = read_transport(*process.transport);
    } else {
      note_host_fault(plugin, host_misbehaving(kInvalidTransportText));
    }
  }
  Engine& engine = *instance.engine;
  ParamStore& store = instance.shared->params;
  engine.begin_block(transport.tempo_present, transport.tempo, transport.position_present, transport.position);

  if (process.audio_outputs_count == 0 || process.audio_outputs == nullptr) {
    return error("No output port");
  }
  const clap_audio_buffer_t& port = process.audio_outputs[0];
  if (port.data32 == nullptr) {
    if (port.data64 != nullptr) {
      silence_unrendered(process, 0);
      return error("Expected f32 output");
    }
    if (port.channel_count > 0) return error("InvalidChannelBuffer");
  }
  if (port.channel_count == 0) return error("No output channel");
  float* const target = port.data32[0];
  const uint32_t n = process.frames_count;
  if (target == nullptr && n > 0) {
    silence_unrendered(process, 0);
    return error("InvalidChannelBuffer");
  }

  // The events in list order, each stretch between two event times rendered
  // before the later event applies. An event earlier than what is already
  // rendered, or past the block's end, takes effect at the nearest time still
  // open (the end of the block at the latest).
  const clap_input_events_t* in = process.in_events;
  if (in == nullptr) note_host_fault(plugin, host_misbehaving(kNoInputEventsText));
  const uint32_t count = event_count(in);
  uint32_t rendered = 0;
  for (uint32_t index = 0; index < count; ++index) {
    const clap_event_header_t* event = in->get(in, index);
    if (event == nullptr) break;
    uint32_t at = event->time;
    if (at < rendered || at > n) {
      note_host_fault(plugin, host_misbehaving(kEventTimeText));
      at = at < rendered ? rendered : n;
    }
    if (at > rendered) {
      engine.render_block(std::span<float>(target + rendered, at - rendered));
      rendered = at;
    }
    apply_event(engine, store, *event);
  }
  if (rendered < n) engine.render_block(std::span<float>(target + rendered, n - rendered));

  engine.end_block();
  copy_to_other_channels(port, n);
  if (!report_param_changes(store, instance.backlog, process.out_events)) {
    note_host_fault(plugin, host_misbehaving(kNoOutputEventsText));
  }
  return engine.any_voice_active() ? CLAP_PROCESS_CONTINUE : CLAP_PROCESS_SLEEP;
}

}  // namespace

clap_process_status CLAP_ABI plugin_process(const clap_plugin_t* plugin, const clap_process_t* process) noexcept {
  // The whole block runs with denormals flushed; the host's mode comes back after.
  const DenormalFlush flush;
  return guarded<clap_process_status>(plugin, CLAP_PROCESS_ERROR, GuardMode::Realtime,
                                      [&](PluginInstance& instance) -> Outcome<clap_process_status> {
                                        if (process == nullptr) return null_pointer("clap_process");
                                        if (!instance.engine_present.load(std::memory_order_acquire)) {
                                          silence_unrendered(*process, 0);
                                          return host_misbehaving(kNotActiveText);
                                        }
                                        return process_block(plugin, instance, *process);
                                      });
}

}  // namespace lumentide::plugin
