// The audio engine's block steps and the host-side parameter set never touch
// the heap. This executable replaces the global allocator to count.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "counting_allocator.hpp"

#include "lumentide/engine.hpp"

namespace lumentide {
namespace {

using counting_allocator::CountingScope;

struct alignas(64) Wide {
  float lanes[16];
};

TEST(BlockPath, TheCounterSeesHeapUse) {
  long seen = 0;
  {
    CountingScope scope;
    // Through volatile pointers, so that no pair can be elided; the
    // over-aligned forms count too.
    int* volatile plain = new int(1);
    delete plain;
    Wide* volatile wide = new Wide{};
    delete wide;
    seen = scope.allocations() + scope.releases();
  }
  EXPECT_EQ(seen, 4);
}

TEST(BlockPath, NeverAllocatesOrFrees) {
  auto shared = new_shared_state();
  Engine engine(shared, 48000.0f);
  std::vector<float> out(512);
  const TableData small{"t", 64, 1, 1, std::vector<float>(128, 0.5f)};
  long seen_allocations = 0;
  long seen_releases = 0;
  for (int round = 0; round < 40; ++round) {
    // Main-thread work between blocks: a new table, editor notes, editor values.
    ASSERT_TRUE(shared->table.set_table(small).ok());
    for (int n = 0; n < 8; ++n)
      push_editor_note(*shared, NoteEvent::note_on(static_cast<std::uint8_t>(40 + n + round % 12), 0.9f));
    if (round % 3 == 2) push_editor_note(*shared, NoteEvent::all_notes_off());
    shared->params.set_param_notify(0, static_cast<float>(round % 10) / 10.0f);
    {
      CountingScope scope;
      engine.begin_block(true, 120.0f, true, round * 1.0);
      for (int e = 0; e < 32; ++e) {
        const std::size_t index = static_cast<std::size_t>((round * 7 + e) % static_cast<int>(PARAM_COUNT));
        shared->params.set_param(index, PARAM_ROWS[index].default_value + 0.01f * static_cast<float>(e));
        engine.handle_midi(0xB0, 1, static_cast<std::uint8_t>(e * 3));
        if (e % 8 == 0) engine.note_on(static_cast<std::uint8_t>(60 + e / 8), 0.7f);
        engine.render_block(std::span<float>(out).subspan(static_cast<std::size_t>(e) * 16, 16));
      }
      engine.end_block();
      seen_allocations += scope.allocations();
      seen_releases += scope.releases();
    }
    if (round % 5 == 4) shared->table.free_retired();
  }
  EXPECT_EQ(seen_allocations, 0);
  EXPECT_EQ(seen_releases, 0);
}

}  // namespace
}  // namespace lumentide
