// The current parameter values of one plug-in instance, with the counters that
// tell the audio thread, the editor and the host that something changed.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "lumentide/params.hpp"

namespace lumentide {

// Shared by the host's main thread, the audio thread and the editor; no lock.
// Values, flags and the editor/outside generations are relaxed atomics. The
// generation counter is raised with release order after the value it announces
// is stored, and `generation()` loads it with acquire order, so a reader that
// loads the generation first and the values afterwards sees every value that
// the generation it loaded announces.
//
// Every index passed in must be below PARAM_COUNT (a caller's programming error
// otherwise; obtain indices from param_index or the host's row number). The two
// setters ignore an index past the table rather than write outside it.
class ParamStore {
 public:
  // Every value at its row's default, no flag raised, generation 1, editor and
  // outside generations 0.
  ParamStore() noexcept;
  ParamStore(const ParamStore&) = delete;
  ParamStore& operator=(const ParamStore&) = delete;

  // Host-side set (process events, flush, state load): clamps to the row's
  // range (infinities become the bounds), rounds Choice and Integer rows to the
  // nearest whole number (halves away from zero), ignores NaN, stores and
  // raises the generation, also when the value did not change. Records the new
  // generation as the last outside change. Never touches the change flags.
  // Wait-free and allocation-free: callable on the audio thread.
  void set_param(std::size_t index, float value) noexcept;

  // Editor-side set: ignores NaN and values within max(|v|, 1) * 2^-23 of the
  // stored one; otherwise stores like set_param, raises the row's change flag
  // and records the generation its own store produced as the last editor change.
  void set_param_notify(std::size_t index, float value) noexcept;

  float value(std::size_t index) const noexcept { return values_[index].load(std::memory_order_relaxed); }

  // Acquire load: load this before the values it should cover.
  std::uint32_t generation() const noexcept { return generation_.load(std::memory_order_acquire); }
  // The generation right after the last change made through set_param_notify (0: none yet).
  std::uint32_t editor_generation() const noexcept { return editor_generation_.load(std::memory_order_relaxed); }
  // The generation right after the last change made through set_param, that is
  // by the host or a state load (0: none yet).
  std::uint32_t outside_generation() const noexcept { return outside_generation_.load(std::memory_order_relaxed); }
  // How many values set_param has stored (wraps at 2^32). Counted with release
  // order before the generation moves, so a reader that acquires a generation
  // and then loads this count (acquire) sees every outside change the
  // generation covers, and the values of every change the count covers.
  std::uint32_t outside_changes() const noexcept { return outside_changes_.load(std::memory_order_acquire); }

  // Takes and clears the row's change flag (atomic exchange); true when it was raised.
  bool take_dirty(std::size_t index) noexcept { return dirty_[index].exchange(0, std::memory_order_relaxed) != 0; }
  bool is_dirty(std::size_t index) const noexcept { return dirty_[index].load(std::memory_order_relaxed) != 0; }

  // Sets the generation counter as if that many changes had happened; lets
  // tests show what a wrapped counter does. Not for production use.
  void force_generation(std::uint32_t generation) noexcept { generation_.store(generation, std::memory_order_release); }

  // (id, value) for every row in row order, for the saved state.
  std::array<std::pair<std::uint32_t, float>, PARAM_COUNT> param_values() const noexcept;

 private:
  // Forms whole numbers for Choice and Integer rows, stores, counts an outside
  // change when `outside`, and raises the generation; false (nothing stored)
  // for NaN. `produced` receives the generation this store's own increment made.
  bool store(std::size_t index, float clamped, bool outside, std::uint32_t& produced) noexcept;

  std::array<std::atomic<float>, PARAM_COUNT> values_;
  std::array<std::atomic<std::uint8_t>, PARAM_COUNT> dirty_;
  std::atomic<std::uint32_t> generation_{1};
  std::atomic<std::uint32_t> editor_generation_{0};
  std::atomic<std::uint32_t> outside_generation_{0};
  std::atomic<std::uint32_t> outside_changes_{0};
};

// Clamps to the row's [min, max]; NaN stays NaN, infinities become the bounds.
float clamp_to_row(const ParamRow& row, float value) noexcept;

}  // namespace lumentide
