// Parameters to engine settings and back. Which row feeds which field, and how
// its value converts, comes from the settings table (param_table.hpp); this file
// carries the conversions out.
#include "lumentide/param_settings.hpp"

#include <cmath>
#include <cstddef>
#include <type_traits>

#include "param_table.hpp"
#include "whole_numbers.hpp"

namespace lumentide {

using lumensynth::Adsr;
using lumensynth::Lfo;
using lumensynth::Route;
using lumensynth::Settings;

// Index 0 of the sync lengths is never turned into beats: sync_beats gives 0 for it, and
// sync_index_for_beats gives 0 only for lengths that are not positive.
const std::array<SyncDivision, 16> SYNC_DIVISIONS = param_table::SYNC_LENGTHS;

namespace {

namespace pt = param_table;

// An id with no parameter index reads as 0.0f, so the field takes whatever value its conversion
// makes of zero.
float read(const ParamStore& store, std::uint32_t id) noexcept {
  const auto index = param_index(id);
  return index ? store.value(*index) : 0.0f;
}

// Ids with no index are dropped. Going through set_param_notify means a value within 2^-23
// (relative) of the stored one marks nothing dirty and moves no generation.
void write(ParamStore& store, std::uint32_t id, float value) noexcept {
  if (const auto index = param_index(id)) store.set_param_notify(*index, value);
}

// Any index of 0, or at or past the table size, gives 0 beats rather than a length.
float sync_beats(float v) noexcept {
  const std::uint32_t k = round_to_u32(v);
  return (k >= 1 && k < pt::SYNC_LENGTHS.size()) ? pt::SYNC_LENGTHS[k].beats : 0.0f;
}

// A parameter's value into a field, by the field's conversion.
void load(float& field, const ParamStore& store, std::uint32_t id, pt::AsIs) noexcept { field = read(store, id); }
void load(float& field, const ParamStore& store, std::uint32_t id, pt::SyncLength) noexcept {
  field = sync_beats(read(store, id));
}
void load(bool& field, const ParamStore& store, std::uint32_t id, pt::Polarity) noexcept {
  field = read(store, id) >= 0.5f;
}
// Values past the enumeration give its first value.
template <lumensynth::SettingsEnum E>
void load(E& field, const ParamStore& store, std::uint32_t id, pt::Choice) noexcept {
  // k comes from truncate_to_u32, unlike the round_to_u32 used by the sync and whole-number rows.
  const std::uint32_t k = truncate_to_u32(read(store, id));
  field = k < lumensynth::EnumNames<E>::names.size() ? static_cast<E>(k) : E{};
}
void load(std::uint8_t& field, const ParamStore& store, std::uint32_t id, pt::WholeNumber) noexcept {
  const std::uint32_t n = round_to_u32(read(store, id));
  const auto index = param_index(id);
  // The row's own max bounds the byte. An id without a row gives a max of 0, so the field becomes
  // 0.
  const std::uint32_t max = index ? round_to_u32(PARAM_ROWS[*index].max) : 0;
  field = static_cast<std::uint8_t>(n > max ? max : n);
}

// A field's value as its parameter's value.
float stored(float field, pt::AsIs) noexcept { return field; }
// Beats go back to the nearest table index, so a length taken from the table returns to the same
// index.
float stored(float field, pt::SyncLength) noexcept { return static_cast<float>(sync_index_for_beats(field)); }
float stored(bool field, pt::Polarity) noexcept { return field ? 1.0f : 0.0f; }
template <lumensynth::SettingsEnum E>
float stored(E field, pt::Choice) noexcept {
  return static_cast<float>(static_cast<std::underlying_type_t<E>>(field));
}
float stored(std::uint8_t field, pt::WholeNumber) noexcept { return static_cast<float>(field); }

// A record from the rows of a group, field i from first_id + i.
template <class R, class Rows>
R read_group(const ParamStore& store, std::uint32_t first_id) noexcept {
  // id moves by one for each field in the order Rows::each visits them, so that order must match
  // the order of the group's ids in the parameter table.
  R record{};
  std::uint32_t id = first_id;
  Rows::each(record, [&](auto& field, auto conversion) { load(field, store, id++, conversion); });
  return record;
}

template <class R, class Rows>
void write_group(ParamStore& store, std::uint32_t first_id, const R& record) noexcept {
  std::uint32_t id = first_id;
  Rows::each(record, [&](const auto& field, auto conversion) { write(store, id++, stored(field, conversion)); });
}

// SettingsReader and SettingsWriter have the same group/single shape, so one walk of
// each_settings_param serves both directions with the same ids and conversions.
struct SettingsReader {
  const ParamStore& store;
  template <class R, class Rows>
  void group(std::uint32_t first_id, R& record, Rows) const noexcept {
    record = read_group<R, Rows>(store, first_id);
  }
  template <class T, class Conversion>
  void single(std::uint32_t id, T& field, Conversion conversion) const noexcept {
    load(field, store, id, conversion);
  }
};

struct SettingsWriter {
  ParamStore& store;
  template <class R, class Rows>
  void group(std::uint32_t first_id, const R& record, Rows) const noexcept {
    write_group<R, Rows>(store, first_id, record);
  }
  template <class T, class Conversion>
  void single(std::uint32_t id, const T& field, Conversion conversion) const noexcept {
    write(store, id, stored(field, conversion));
  }
};

}  // namespace

std::uint32_t sync_index_for_beats(float beats) noexcept {
  // The negated comparison also sends NaN to 0, along with zero and negative beats.
  if (!(beats > 0.0f)) return 0;
  // Distances are measured between logarithms, so the nearest length is the one closest by ratio.
  // With the strict < below, a tie keeps the lower index.
  const float h = std::log(beats);
  std::uint32_t best = 1;
  float best_distance = std::fabs(pt::SYNC_LOGS[1] - h);
  for (std::uint32_t k = 2; k < pt::SYNC_LOGS.size(); ++k) {
    const float d = std::fabs(pt::SYNC_LOGS[k] - h);
    if (d < best_distance) best = k, best_distance = d;
  }
  return best;
}

Adsr read_envelope_params(const ParamStore& store, std::uint32_t id) noexcept {
  return read_group<Adsr, pt::AdsrRows>(store, id);
}

Lfo read_lfo_params(const ParamStore& store, std::uint32_t id) noexcept {
  return read_group<Lfo, pt::LfoRows>(store, id);
}

Route read_route_params(const ParamStore& store, std::uint32_t id) noexcept {
  return read_group<Route, pt::RouteRows>(store, id);
}

// This is the layout write_param_group writes, so a route written that way is read back correctly
// only through this function.
Route read_route_params_amp_first(const ParamStore& store, std::uint32_t id) noexcept {
  return read_group<Route, pt::RouteRowsAmpFirst>(store, id);
}

std::array<std::uint8_t, 3> pack_cc_numbers(const ParamStore& store) noexcept {
  std::array<std::uint8_t, 3> cc{};
  // The three CC numbers sit at consecutive ids starting at CC_NUMBERS, each clamped to its own
  // row's max.
  for (std::uint32_t i = 0; i < cc.size(); ++i) load(cc[i], store, param_id::CC_NUMBERS + i, pt::WholeNumber{});
  return cc;
}

void write_param_group(ParamStore& store, std::uint32_t id, const Route& r) noexcept {
  write_group<Route, pt::RouteRowsAmpFirst>(store, id, r);
}

Settings settings_from_params(const ParamStore& store) noexcept {
  // Any field that each_settings_param does not visit keeps Settings' default.
  Settings s;
  pt::each_settings_param(s, SettingsReader{store});
  return s;
}

void apply_settings_to_params(ParamStore& store, const Settings& s) noexcept {
  pt::each_settings_param(s, SettingsWriter{store});
}

}  // namespace lumentide
