// The shared record of one plug-in instance.
#include "lumentide/shared_state.hpp"

#include "lumentide/builtin_table.hpp"

namespace lumentide {

namespace {
// The room reserved for the editor's note queue; the engine tests expect it to still be there
// after the queue is drained.
constexpr std::size_t NOTE_ROOM = 64;
}

// The table starts from the built-in samples and their prebuilt mip table, so it does not have to
// be prepared at construction.
SharedState::SharedState() : table(builtin_table_data(), builtin_mip_table()) { notes.reserve(NOTE_ROOM); }

std::shared_ptr<SharedState> new_shared_state() { return std::make_shared<SharedState>(); }

void push_editor_note(SharedState& shared, NoteEvent event) {
  std::lock_guard guard(shared.notes_lock);
  shared.notes.push_back(event);
}

LiveValues live_snapshot(const SharedState& shared) noexcept {
  LiveValues out;
  // Position is filled only while the active flag is set. Each value is loaded on its own with
  // relaxed ordering, so one snapshot can mix values from different blocks.
  if (shared.live.active.load(std::memory_order_relaxed)) {
    out.position = std::array<float, 3>{shared.live.position[0].load(std::memory_order_relaxed),
                                        shared.live.position[1].load(std::memory_order_relaxed),
                                        shared.live.position[2].load(std::memory_order_relaxed)};
  }
  for (std::size_t i = 0; i < MOD_SOURCE_COUNT; ++i) out.mod[i] = shared.live.mod[i].load(std::memory_order_relaxed);
  return out;
}

}  // namespace lumentide
