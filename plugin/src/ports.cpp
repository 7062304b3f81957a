// "clap.audio-ports" and "clap.note-ports": one stereo main output, one note
// input taking CLAP notes and MIDI 1.0.
#include "lumentide_plugin/callback_guard.h"

#include <cstring>

namespace lumentide::plugin {
namespace {

// Zeroes the whole field and then copies at most CLAP_NAME_SIZE - 1 bytes, so the name is always
// NUL-terminated.
void copy_name(char (&field)[CLAP_NAME_SIZE], const char* text) noexcept {
  std::memset(field, 0, sizeof field);
  std::strncpy(field, text, sizeof field - 1);
}

// No audio inputs and exactly one audio output.
uint32_t CLAP_ABI audio_count(const clap_plugin_t* plugin, bool is_input) noexcept {
  return guarded<uint32_t>(plugin, 0, GuardMode::Normal,
                           [&](PluginInstance&) -> Outcome<uint32_t> { return is_input ? 0u : 1u; });
}

bool CLAP_ABI audio_get(const clap_plugin_t* plugin, uint32_t index, bool is_input,
                        clap_audio_port_info_t* info) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance&) -> Outcome<bool> {
    if (info == nullptr) return null_pointer("clap_audio_port_info");
    // Only output index 0 exists; every other index, and every input query, returns false.
    if (index != 0 || is_input) return false;
    // Port id 1 is the one output's id.
    info->id = 1;
    copy_name(info->name, "main");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    // Two channels, matching the CLAP_PORT_STEREO type set next.
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    // The output is not paired with any input for in-place processing.
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
  });
}

// Mirrors audio_count: exactly one note input and no note outputs.
uint32_t CLAP_ABI note_count(const clap_plugin_t* plugin, bool is_input) noexcept {
  return guarded<uint32_t>(plugin, 0, GuardMode::Normal,
                           [&](PluginInstance&) -> Outcome<uint32_t> { return is_input ? 1u : 0u; });
}

bool CLAP_ABI note_get(const clap_plugin_t* plugin, uint32_t index, bool is_input,
                       clap_note_port_info_t* info) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance&) -> Outcome<bool> {
    if (info == nullptr) return null_pointer("clap_note_port_info");
    // Only input index 0 exists.
    if (index != 0 || !is_input) return false;
    info->id = 1;
    // Both CLAP note events and MIDI 1.0 are accepted, and the CLAP dialect is preferred.
    info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
    info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
    copy_name(info->name, "notes");
    return true;
  });
}

// Static tables in the field order of their CLAP structs, shared by every instance.
const clap_plugin_audio_ports_t kAudioPorts = {audio_count, audio_get};
const clap_plugin_note_ports_t kNotePorts = {note_count, note_get};

}  // namespace

const clap_plugin_audio_ports_t* audio_ports_extension() noexcept { return &kAudioPorts; }
const clap_plugin_note_ports_t* note_ports_extension() noexcept { return &kNotePorts; }

}  // namespace lumentide::plugin
