// Parameters to engine settings and back.
#include "lumentide/param_settings.hpp"

#include <cmath>
#include <cstddef>

#include "whole_numbers.hpp"

namespace lumentide {

using lumensynth::Adsr;
using lumensynth::FilterType;
using lumensynth::Lfo;
using lumensynth::LfoShape;
using lumensynth::Route;
using lumensynth::Settings;

const std::array<SyncDivision, 16> SYNC_DIVISIONS{{
    {"Off", 0.0f},   {"8 bars", 32.0f}, {"4 bars", 16.0f}, {"2 bars", 8.0f},        {"1 bar", 4.0f},
    {"1/2", 2.0f},   {"1/4.", 1.5f},    {"1/4", 1.0f},     {"1/4T", 2.0f / 3.0f},   {"1/8.", 0.75f},
    {"1/8", 0.5f},   {"1/8T", 1.0f / 3.0f}, {"1/16.", 0.375f}, {"1/16", 0.25f}, {"1/16T", 1.0f / 6.0f},
    {"1/32", 0.125f},
}};

namespace {

// Natural logarithms of the sync lengths of rows 1-15, rounded to floats.
constexpr std::array<float, 16> SYNC_LOGS{0.0f,         3.4657359f,  2.7725887f,  2.0794415f,
                                          1.3862944f,   0.6931472f,  0.4054651f,  0.0f,
                                          -0.40546507f, -0.28768209f, -0.6931472f, -1.0986123f,
                                          -0.98082924f, -1.3862944f, -1.7917595f, -2.0794415f};

float read(const ParamStore& store, std::uint32_t id) noexcept {
  const auto index = param_index(id);
  return index ? store.value(*index) : 0.0f;
}

void write(ParamStore& store, std::uint32_t id, float value) noexcept {
  if (const auto index = param_index(id)) store.set_param_notify(*index, value);
}

FilterType filter_type(float v) noexcept {
  switch (truncate_to_u32(v)) {
    case 1: return FilterType::lowpass;
    case 2: return FilterType::highpass;
    case 3: return FilterType::bandpass;
    default: return FilterType::off;
  }
}

LfoShape lfo_shape(float v) noexcept {
  const std::uint32_t k = truncate_to_u32(v);
  return k <= 4 ? static_cast<LfoShape>(k) : LfoShape::sine;
}

float sync_beats(float v) noexcept {
  const std::uint32_t k = round_to_u32(v);
  return (k >= 1 && k <= 15) ? SYNC_DIVISIONS[k].beats : 0.0f;
}

}  // namespace

std::uint32_t sync_index_for_beats(float beats) noexcept {
  if (!(beats > 0.0f)) return 0;
  const float h = std::log(beats);
  std::uint32_t best = 1;
  float best_distance = std::fabs(SYNC_LOGS[1] - h);
  for (std::uint32_t k = 2; k <= 15; ++k) {
    const float d = std::fabs(SYNC_LOGS[k] - h);
    if (d < best_distance) best = k, best_distance = d;
  }
  return best;
}

Adsr read_envelope_params(const ParamStore& store, std::uint32_t id) noexcept {
  return Adsr{read(store, id), read(store, id + 1), read(store, id + 2), read(store, id + 3)};
}

Lfo read_lfo_params(const ParamStore& store, std::uint32_t id) noexcept {
  Lfo lfo;
  lfo.rate = read(store, id);
  lfo.shape = lfo_shape(read(store, id + 1));
  lfo.unipolar = read(store, id + 2) >= 0.5f;
  lfo.sync = sync_beats(read(store, id + 3));
  return lfo;
}

namespace {

// The Route fields in the order of a source's seven depth rows.
using RouteRows = std::array<float Route::*, 7>;
constexpr RouteRows LFO_ROUTE_ROWS{&Route::x, &Route::y, &Route::z, &Route::cutoff, &Route::res, &Route::pitch,
                                   &Route::amp};
constexpr RouteRows AMP_FIRST_ROUTE_ROWS{&Route::amp, &Route::x, &Route::y, &Route::z, &Route::cutoff, &Route::res,
                                         &Route::pitch};

Route read_route(const ParamStore& store, std::uint32_t id, const RouteRows& rows) noexcept {
  Route r;
  for (std::uint32_t i = 0; i < rows.size(); ++i) r.*rows[i] = read(store, id + i);
  return r;
}

void write_route(ParamStore& store, std::uint32_t id, const Route& r, const RouteRows& rows) noexcept {
  for (std::uint32_t i = 0; i < rows.size(); ++i) write(store, id + i, r.*rows[i]);
}

}  // namespace

Route read_route_params(const ParamStore& store, std::uint32_t id) noexcept {
  return read_route(store, id, LFO_ROUTE_ROWS);
}

Route read_route_params_amp_first(const ParamStore& store, std::uint32_t id) noexcept {
  return read_route(store, id, AMP_FIRST_ROUTE_ROWS);
}

std::array<std::uint8_t, 3> pack_cc_numbers(const ParamStore& store) noexcept {
  std::array<std::uint8_t, 3> cc{};
  for (std::uint32_t i = 0; i < 3; ++i) {
    const std::uint32_t n = round_to_u32(read(store, param_id::CC_NUMBERS + i));
    cc[i] = static_cast<std::uint8_t>(n > 127 ? 127 : n);
  }
  return cc;
}

void write_param_group(ParamStore& store, std::uint32_t id, const Route& r) noexcept {
  write_route(store, id, r, AMP_FIRST_ROUTE_ROWS);
}

Settings settings_from_params(const ParamStore& store) noexcept {
  Settings s;
  s.adsr = read_envelope_params(store, param_id::ENV1);
  s.adsr2 = read_envelope_params(store, param_id::ENV2);
  s.filter.type = filter_type(read(store, param_id::FILTER_TYPE));
  s.filter.cutoff = read(store, param_id::FILTER_CUTOFF);
  s.filter.resonance = read(store, param_id::FILTER_RESONANCE);
  for (std::uint32_t i = 0; i < 3; ++i) {
    s.lfos[i] = read_lfo_params(store, param_id::LFO1 + param_id::GROUP_STRIDE * i);
    s.mod.lfo[i] = read_route_params(store, param_id::LFO1_DEPTHS + param_id::GROUP_STRIDE * i);
  }
  const std::array<Route*, 9> others{&s.mod.env, &s.mod.env2, &s.mod.vel,   &s.mod.wheel, &s.mod.pressure,
                                     &s.mod.key, &s.mod.cc[0], &s.mod.cc[1], &s.mod.cc[2]};
  for (std::uint32_t i = 0; i < 9; ++i) {
    *others[i] = read_route_params_amp_first(store, param_id::ENV1_DEPTHS + param_id::GROUP_STRIDE * i);
  }
  s.cc = pack_cc_numbers(store);
  return s;
}

void apply_settings_to_params(ParamStore& store, const Settings& s) noexcept {
  const std::array<const Adsr*, 2> envelopes{&s.adsr, &s.adsr2};
  for (std::uint32_t e = 0; e < 2; ++e) {
    const std::uint32_t base = param_id::ENV1 + param_id::GROUP_STRIDE * e;
    write(store, base, envelopes[e]->a);
    write(store, base + 1, envelopes[e]->d);
    write(store, base + 2, envelopes[e]->s);
    write(store, base + 3, envelopes[e]->r);
  }
  write(store, param_id::FILTER_TYPE, static_cast<float>(static_cast<std::uint8_t>(s.filter.type)));
  write(store, param_id::FILTER_CUTOFF, s.filter.cutoff);
  write(store, param_id::FILTER_RESONANCE, s.filter.resonance);
  for (std::uint32_t i = 0; i < 3; ++i) {
    const Lfo& lfo = s.lfos[i];
    const std::uint32_t base = param_id::LFO1 + param_id::GROUP_STRIDE * i;
    write(store, base, lfo.rate);
    write(store, base + 1, static_cast<float>(static_cast<std::uint8_t>(lfo.shape)));
    write(store, base + 2, lfo.unipolar ? 1.0f : 0.0f);
    write(store, base + 3, static_cast<float>(sync_index_for_beats(lfo.sync)));
  }
  for (std::uint32_t i = 0; i < 3; ++i) {
    write_route(store, param_id::LFO1_DEPTHS + param_id::GROUP_STRIDE * i, s.mod.lfo[i], LFO_ROUTE_ROWS);
  }
  const std::array<const Route*, 9> others{&s.mod.env,  &s.mod.env2,  &s.mod.vel,   &s.mod.wheel, &s.mod.pressure,
                                           &s.mod.key,  &s.mod.cc[0], &s.mod.cc[1], &s.mod.cc[2]};
  for (std::uint32_t i = 0; i < 9; ++i) write_param_group(store, param_id::ENV1_DEPTHS + param_id::GROUP_STRIDE * i, *others[i]);
  for (std::uint32_t i = 0; i < 3; ++i) write(store, param_id::CC_NUMBERS + i, static_cast<float>(s.cc[i]));
}

}  // namespace lumentide
