// The mapping between the parameter values and the engine's Settings.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lumensynth/settings.hpp"
#include "lumentide/param_store.hpp"

namespace lumentide {

// Rows 1-15 of the LFO sync choice: label and length in beats. Value 0 is "Off".
struct SyncDivision {
  std::string_view label;
  float beats;
};
extern const std::array<SyncDivision, 16> SYNC_DIVISIONS;  // entry 0 is "Off", 0 beats

// The sync choice value (0 = "Off", 1-15) nearest to a length in beats on a
// logarithmic scale; lengths that are not positive (and NaN) give 0.
std::uint32_t sync_index_for_beats(float beats) noexcept;

// A complete Settings from the parameter values; `tempo` stays at its default.
// Relaxed reads only, no allocation, no lock: callable on the audio thread.
lumensynth::Settings settings_from_params(const ParamStore& store) noexcept;

// Writes every mapped field into its parameter with set_param_notify (so the
// host sees editor-made changes). Tempo, positions and scan speeds are not written.
void apply_settings_to_params(ParamStore& store, const lumensynth::Settings& settings) noexcept;

// Group readers: each id is looked up with param_index; an id that no row has reads 0.
lumensynth::Adsr read_envelope_params(const ParamStore& store, std::uint32_t first_id) noexcept;
lumensynth::Lfo read_lfo_params(const ParamStore& store, std::uint32_t first_id) noexcept;
// Seven ids in the order x, y, z, cutoff, res, pitch, amp.
lumensynth::Route read_route_params(const ParamStore& store, std::uint32_t first_id) noexcept;
// Seven ids in the order amp, x, y, z, cutoff, res, pitch.
lumensynth::Route read_route_params_amp_first(const ParamStore& store, std::uint32_t first_id) noexcept;
// The three controller numbers (ids 520-522), whole and clamped to 0..127.
std::array<std::uint8_t, 3> pack_cc_numbers(const ParamStore& store) noexcept;
// Writes a route in the amp-first order through set_param_notify.
void write_param_group(ParamStore& store, std::uint32_t first_id, const lumensynth::Route& route) noexcept;

}  // namespace lumentide
