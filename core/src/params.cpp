// The parameter table and its id lookup, both fixed at compile time. The rows
// are generated from the settings table (param_table.hpp).
#include "lumentide/params.hpp"

#include "param_table.hpp"

namespace lumentide {
namespace {

constexpr const std::array<ParamRow, PARAM_COUNT>& ROWS = param_table::ROWS;

// A dense table maps each id to the first row that has it.
constexpr std::uint32_t MAX_ID = PARAM_MAX_ID;
constexpr std::int16_t NO_ROW = -1;

constexpr std::array<std::int16_t, MAX_ID + 1> make_lookup() {
  std::array<std::int16_t, MAX_ID + 1> table{};
  for (auto& slot : table) slot = NO_ROW;
  for (std::size_t i = PARAM_COUNT; i-- > 0;) {  // backwards, so the first row wins
    table[ROWS[i].id] = static_cast<std::int16_t>(i);
  }
  return table;
}

constexpr auto LOOKUP = make_lookup();

constexpr bool table_is_sound() {
  for (const auto& row : ROWS) {
    if (!(row.min < row.max) || row.default_value < row.min || row.default_value > row.max) return false;
    if (row.id > MAX_ID) return false;
  }
  return true;
}
static_assert(table_is_sound(), "every row needs min < max, a default inside its range and an id up to PARAM_MAX_ID");

// The named ids lead to the rows they name.
constexpr bool names_row(std::uint32_t id, std::string_view name) {
  return id <= MAX_ID && LOOKUP[id] != NO_ROW && ROWS[static_cast<std::size_t>(LOOKUP[id])].name == name;
}
static_assert(names_row(param_id::POSITION_X, "Position X") && names_row(param_id::POSITION_Y, "Position Y") &&
              names_row(param_id::POSITION_Z, "Position Z"));
static_assert(names_row(param_id::SCAN_X_SPEED, "Scan X Speed") && names_row(param_id::SCAN_Z_SPEED, "Scan Z Speed"));
static_assert(names_row(param_id::CC_NUMBERS, "CC A Number") && names_row(param_id::CC_NUMBERS + 2, "CC C Number"));
static_assert(POSITION_X_INDEX == LOOKUP[param_id::POSITION_X] && POSITION_Y_INDEX == LOOKUP[param_id::POSITION_Y] &&
              POSITION_Z_INDEX == LOOKUP[param_id::POSITION_Z]);

}  // namespace

constinit const std::array<ParamRow, PARAM_COUNT> PARAM_ROWS = ROWS;
constinit const std::array<std::int16_t, PARAM_MAX_ID + 1> PARAM_ROW_BY_ID = LOOKUP;

}  // namespace lumentide
