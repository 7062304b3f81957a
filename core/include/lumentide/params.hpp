// The fixed table of the plug-in's 116 parameters and the id -> row lookup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lumentide {

// What a row's value means. The numbers are part of the table's identity.
enum class ParamKind : std::uint8_t {
  Continuous = 0,   // a plain number between min and max
  Logarithmic = 1,  // times, cutoff and LFO rates; treated exactly like Continuous
  Choice = 2,       // index of one of the row's option labels, a whole number
  PitchDepth = 3,   // modulation depth to pitch, shown as semitones
  Integer = 4,      // a whole number (the controller numbers)
};

// One row of the parameter table. Static, read-only.
struct ParamSpec {
  ParamKind kind;
  std::span<const std::string_view> options;  // Choice rows only: label i names value i
  std::string_view name;                      // shown to the host (UTF-8)
  std::string_view group;                     // the host's module path
  std::string_view unit;                      // "", "s" or "Hz"
  std::uint32_t id;                           // stable; what hosts and saved states use
  float min;
  float max;
  float default_value;
};

inline constexpr std::size_t PARAM_COUNT = 116;

// The rows in the order the host enumerates them (index = row number).
extern const std::array<ParamSpec, PARAM_COUNT> PARAM_SPECS;

// Ids run from 1 to PARAM_MAX_ID; PARAM_ROW_BY_ID[id] is the first row with
// that id, or -1 when no row has it.
inline constexpr std::uint32_t PARAM_MAX_ID = 522;
extern const std::array<std::int16_t, PARAM_MAX_ID + 1> PARAM_ROW_BY_ID;

// Row index of the parameter with this id, or none. Constant time.
inline std::optional<std::size_t> param_index(std::uint32_t id) noexcept {
  if (id > PARAM_MAX_ID) return std::nullopt;
  const std::int16_t row = PARAM_ROW_BY_ID[id];
  if (row < 0) return std::nullopt;
  return static_cast<std::size_t>(row);
}

// Parameter ids by name. Ids are stable: hosts and saved states name a
// parameter by its id. Groups of rows share a base id and count up from it.
namespace param_id {
inline constexpr std::uint32_t POSITION_X = 1;
inline constexpr std::uint32_t POSITION_Y = 2;
inline constexpr std::uint32_t POSITION_Z = 3;
// The scan speeds: stored and saved, hidden from the host, not played.
inline constexpr std::uint32_t SCAN_X_SPEED = 10;
inline constexpr std::uint32_t SCAN_Z_SPEED = 12;
// Envelopes: attack, decay, sustain, release at base + 0 .. 3.
inline constexpr std::uint32_t ENV1 = 100;
inline constexpr std::uint32_t ENV2 = 110;
inline constexpr std::uint32_t FILTER_TYPE = 200;
inline constexpr std::uint32_t FILTER_CUTOFF = 201;
inline constexpr std::uint32_t FILTER_RESONANCE = 202;
// LFO i (0-2): rate, shape, polarity, sync at LFO1 + GROUP_STRIDE * i + 0 .. 3.
inline constexpr std::uint32_t LFO1 = 300;
// Modulation depths: twelve sources GROUP_STRIDE apart, seven rows each. The
// three LFO sources list X, Y, Z, cutoff, resonance, pitch, amp at base + 0 .. 6;
// the nine others (from ENV1_DEPTHS on) amp, X, Y, Z, cutoff, resonance, pitch.
inline constexpr std::uint32_t LFO1_DEPTHS = 400;
inline constexpr std::uint32_t ENV1_DEPTHS = 430;
inline constexpr std::uint32_t ENV1_TO_AMP = ENV1_DEPTHS;
// The controller numbers of CC A, B, C.
inline constexpr std::uint32_t CC_NUMBERS = 520;
inline constexpr std::uint32_t GROUP_STRIDE = 10;
}  // namespace param_id

// The rows the host does not see: the scan speeds.
inline constexpr bool is_hidden_param(std::uint32_t id) noexcept {
  return id >= param_id::SCAN_X_SPEED && id <= param_id::SCAN_Z_SPEED;
}

// The rows of the three position parameters ("Position X", "Position Y", "Position Z").
inline constexpr std::size_t POSITION_X_INDEX = 0;
inline constexpr std::size_t POSITION_Y_INDEX = 1;
inline constexpr std::size_t POSITION_Z_INDEX = 2;

}  // namespace lumentide
