// The fixed table of the plug-in's 116 parameters and the id -> row lookup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "lumentide/param_count.hpp"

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
struct ParamRow {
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

// The rows in the order the host enumerates them (index = row number); made
// from the settings table (tools/synth_settings), which also sets PARAM_COUNT.
extern const std::array<ParamRow, PARAM_COUNT> PARAM_ROWS;

// Ids run from 1 to PARAM_MAX_ID; PARAM_ROW_BY_ID[id] is the first row with
// that id, or -1 when no row has it.
extern const std::array<std::int16_t, PARAM_MAX_ID + 1> PARAM_ROW_BY_ID;

// Row index of the parameter with this id, or none. Constant time.
inline std::optional<std::size_t> param_index(std::uint32_t id) noexcept {
  if (id > PARAM_MAX_ID) return std::nullopt;
  const std::int16_t row = PARAM_ROW_BY_ID[id];
  if (row < 0) return std::nullopt;
  return static_cast<std::size_t>(row);
}

// Parameter ids by name, for the code that reads a parameter itself. Ids are
// stable: hosts and saved states name a parameter by its id. Where the other
// rows land in the Settings is the settings table's business.
namespace param_id {
inline constexpr std::uint32_t POSITION_X = 1;
inline constexpr std::uint32_t POSITION_Y = 2;
inline constexpr std::uint32_t POSITION_Z = 3;
// The scan speeds: stored and saved, hidden from the host, not played.
inline constexpr std::uint32_t SCAN_X_SPEED = 10;
inline constexpr std::uint32_t SCAN_Z_SPEED = 12;
// The controller numbers of CC A, B, C.
inline constexpr std::uint32_t CC_NUMBERS = 520;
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
