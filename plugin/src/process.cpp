// The process callback: transport to the engine, output checks, the block's
// events in runs of equal time with each event-free stretch rendered into
// output channel 0, then the copy to the other channels and the report of
// editor-made parameter changes.
#include "lumentide_plugin/callback_guard.h"

#include "event_apply.h"
#include "lumentide/engine.hpp"
#include "lumentide/param_store.hpp"
#include "lumentide/shared_state.hpp"

#include <cstring>
#include <span>

namespace lumentide::plugin {
namespace {

Failure panic() noexcept { return Failure(CLAP_LOG_PLUGIN_MISBEHAVING, kPanicText); }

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

bool read_transport(const clap_event_transport_t* t, Transport& out) noexcept {
  if (t == nullptr) return true;
  if (t->header.space_id != CLAP_CORE_EVENT_SPACE_ID || t->header.type != CLAP_EVENT_TRANSPORT ||
      t->header.size < sizeof(clap_event_transport_t)) {
    return false;
  }
  out.tempo_present = (t->flags & kHasTempo) != 0;
  out.tempo = to_f32(t->tempo);
  out.position_present = (t->flags & kPlayingOnTimeline) == kPlayingOnTimeline;
  out.position = static_cast<double>(t->song_pos_beats) * (1.0 / static_cast<double>(CLAP_BEATTIME_FACTOR));
  return true;
}

Outcome<clap_process_status> process_block(PluginInstance& instance, const clap_process_t& process) noexcept {
  Transport transport;
  if (!read_transport(process.transport, transport)) {
    silence_unrendered(process, 0);
    return panic();
  }
  Engine& engine = *instance.engine;
  ParamStore& store = instance.shared->params;
  engine.begin_block(transport.tempo_present, transport.tempo, transport.position_present,
                     transport.position);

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

  const clap_input_events_t* in = process.in_events;
  const uint32_t count = event_count(in);
  uint32_t index = 0;
  const clap_event_header_t* next = count > 0 ? in->get(in, 0) : nullptr;
  uint32_t rendered = 0;

  // A leading stretch before the first event, or the whole block without events.
  const uint32_t first_end = next != nullptr ? next->time : n;
  if (first_end > n) {
    silence_unrendered(process, rendered);
    return panic();
  }
  if (first_end > 0) {
    engine.render_block(std::span<float>(target, first_end));
    rendered = first_end;
  }
  while (next != nullptr) {
    const uint32_t start = next->time;
    while (next != nullptr && next->time == start) {
      apply_event(engine, store, *next);
      ++index;
      next = index < count ? in->get(in, index) : nullptr;
    }
    const uint32_t end = next != nullptr ? next->time : n;
    if (end > n || start > end) {
      silence_unrendered(process, rendered);
      return panic();
    }
    if (end > start) engine.render_block(std::span<float>(target + start, end - start));
    rendered = end;
  }

  engine.end_block();
  copy_to_other_channels(port, n);
  report_param_changes(store, instance.backlog, process.out_events);
  return engine.any_voice_active() ? CLAP_PROCESS_CONTINUE : CLAP_PROCESS_SLEEP;
}

}  // namespace

clap_process_status CLAP_ABI plugin_process(const clap_plugin_t* plugin,
                                            const clap_process_t* process) noexcept {
  return guarded<clap_process_status>(
      plugin, CLAP_PROCESS_ERROR, GuardMode::Normal,
      [&](PluginInstance& instance) -> Outcome<clap_process_status> {
        if (process == nullptr) return null_pointer("clap_process");
        if (!instance.engine_present.load(std::memory_order_acquire)) {
          silence_unrendered(*process, 0);
          return host_misbehaving(kNotActiveText);
        }
        if (process->in_events == nullptr) {
          silence_unrendered(*process, 0);
          return null_pointer("clap_input_events");
        }
        if (process->out_events == nullptr) {
          silence_unrendered(*process, 0);
          return null_pointer("clap_output_events");
        }
        return process_block(instance, *process);
      });
}

}  // namespace lumentide::plugin
