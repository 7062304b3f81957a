// Parameter values with their change counters.
#include "lumentide/param_store.hpp"

#include <cmath>

namespace lumentide {

float clamp_to_row(const ParamRow& row, float value) noexcept {
  // Written with comparisons so that NaN falls through unchanged.
  if (value < row.min) return row.min;
  if (value > row.max) return row.max;
  return value;
}

ParamStore::ParamStore() noexcept {
  for (std::size_t i = 0; i < PARAM_COUNT; ++i) {
    values_[i].store(PARAM_ROWS[i].default_value, std::memory_order_relaxed);
    dirty_[i].store(0, std::memory_order_relaxed);
  }
}

bool ParamStore::store(std::size_t index, float clamped, bool outside, std::uint32_t& produced) noexcept {
  const ParamRow& row = PARAM_ROWS[index];
  float v = clamped;
  if (row.kind == ParamKind::Choice || row.kind == ParamKind::Integer) v = std::round(v);
  if (std::isnan(v)) return false;
  values_[index].store(v, std::memory_order_relaxed);
  // Counted before the generation moves: see outside_changes().
  if (outside) outside_changes_.fetch_add(1, std::memory_order_release);
  // Release: whoever acquires this generation (or a later one) sees the value.
  produced = generation_.fetch_add(1, std::memory_order_release) + 1u;
  return true;
}

void ParamStore::set_param(std::size_t index, float value) noexcept {
  if (index >= PARAM_COUNT) return;  // a caller's error; never write outside the table
  std::uint32_t produced = 0;
  if (store(index, clamp_to_row(PARAM_ROWS[index], value), true, produced)) {
    outside_generation_.store(produced, std::memory_order_relaxed);
  }
}

void ParamStore::set_param_notify(std::size_t index, float value) noexcept {
  if (index >= PARAM_COUNT) return;
  const float v = clamp_to_row(PARAM_ROWS[index], value);
  if (std::isnan(v)) return;
  const float stored = values_[index].load(std::memory_order_relaxed);
  constexpr float EPSILON = 1.0f / 8388608.0f;  // 2^-23
  if (std::fabs(stored - v) <= std::fmax(std::fabs(v), 1.0f) * EPSILON) return;
  std::uint32_t produced = 0;
  if (!store(index, v, false, produced)) return;
  dirty_[index].store(1, std::memory_order_relaxed);
  editor_generation_.store(produced, std::memory_order_relaxed);
}

std::array<std::pair<std::uint32_t, float>, PARAM_COUNT> ParamStore::param_values() const noexcept {
  std::array<std::pair<std::uint32_t, float>, PARAM_COUNT> out{};
  for (std::size_t i = 0; i < PARAM_COUNT; ++i) out[i] = {PARAM_ROWS[i].id, value(i)};
  return out;
}

}  // namespace lumentide
