// Everything of one plug-in instance that more than one thread touches.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "lumentide/param_store.hpp"
#include "lumentide/table_state.hpp"

namespace lumentide {

enum class NoteKind : std::uint8_t { NoteOn = 0, NoteOff = 1, AllNotesOff = 2 };

// A note played from the editor, packed in one 64-bit word:
// bits 0-7 kind (0 note on, 1 note off, 2 all notes off; any other value acts
// as all notes off), bits 8-15 note number, bits 16-31 zero, bits 32-63 the
// velocity's float bits for a note on (else 0).
struct NoteEvent {
  std::uint64_t bits = 0;

  static NoteEvent note_on(std::uint8_t note, float velocity) noexcept {
    return {static_cast<std::uint64_t>(note) << 8 | static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(velocity))
                                                        << 32};
  }
  static NoteEvent note_off(std::uint8_t note) noexcept { return {1u | static_cast<std::uint64_t>(note) << 8}; }
  static NoteEvent all_notes_off() noexcept { return {2u}; }

  std::uint8_t raw_kind() const noexcept { return static_cast<std::uint8_t>(bits & 0xFF); }
  NoteKind kind() const noexcept {
    const std::uint8_t k = raw_kind();
    return k <= 1 ? static_cast<NoteKind>(k) : NoteKind::AllNotesOff;
  }
  std::uint8_t note() const noexcept { return static_cast<std::uint8_t>((bits >> 8) & 0xFF); }
  float velocity() const noexcept { return std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32)); }
  friend bool operator==(NoteEvent, NoteEvent) = default;
};

inline constexpr std::size_t MOD_SOURCE_COUNT = 12;

// Display values of the last finished block. Written only by Engine::end_block,
// read by the editor; every cell is a relaxed atomic, so one read may mix two blocks.
struct LiveSnapshot {
  std::array<std::atomic<float>, 3> position{};  // the synth's reported X, Y, Z
  // lfo 1-3, env, env2, vel, wheel, pressure, key, cc A-C
  std::array<std::atomic<float>, MOD_SOURCE_COUNT> mod{};
  std::atomic<bool> active{false};  // some voice sounds
};

// What the editor's "tick" shows.
struct LiveValues {
  std::optional<std::array<float, 3>> position;  // present only while a voice sounds
  std::array<float, MOD_SOURCE_COUNT> mod{};
};

// One per plug-in instance, shared by reference count between the instance,
// its main-thread part, the audio engine and the editor's handlers.
struct SharedState {
  SharedState();
  SharedState(const SharedState&) = delete;
  SharedState& operator=(const SharedState&) = delete;

  ParamStore params;
  TableSlots table;
  // Notes queued by the editor (main thread pushes, waiting for the lock; the
  // audio thread drains in end_block, trying the lock once).
  std::mutex notes_lock;
  std::vector<NoteEvent> notes;  // guarded by notes_lock; room for 64, kept when drained
  LiveSnapshot live;
};

// Parameters at their defaults, the built-in table, no notes, live values zero.
std::shared_ptr<SharedState> new_shared_state();

// Main thread: appends a note to the editor queue (waits for the lock).
void push_editor_note(SharedState& shared, NoteEvent event);

// Main thread: the live values; no lock.
LiveValues live_snapshot(const SharedState& shared) noexcept;

}  // namespace lumentide
