// The audio engine's block steps and the host-side parameter set never touch
// the heap. This executable replaces the global allocator to count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "lumentide/engine.hpp"

namespace {

thread_local bool counting = false;
std::atomic<long> allocations{0};
std::atomic<long> releases{0};

void* allocate(std::size_t size) {
  if (counting) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  if (counting) releases.fetch_add(1, std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace lumentide {
namespace {

struct Counted {
  Counted() {
    allocations = 0;
    releases = 0;
    counting = true;
  }
  ~Counted() { counting = false; }
};

TEST(BlockPath, TheCounterSeesHeapUse) {
  long seen = 0;
  {
    Counted scope;
    auto p = std::make_unique<int>(1);
    seen = allocations.load() + releases.load();
  }
  EXPECT_EQ(seen, 1);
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
    for (int n = 0; n < 8; ++n) push_editor_note(*shared, NoteEvent::note_on(static_cast<std::uint8_t>(40 + n + round % 12), 0.9f));
    if (round % 3 == 2) push_editor_note(*shared, NoteEvent::all_notes_off());
    shared->params.set_param_notify(0, static_cast<float>(round % 10) / 10.0f);
    {
      Counted scope;
      engine.begin_block(true, 120.0f, true, round * 1.0);
      for (int e = 0; e < 32; ++e) {
        const std::size_t index = static_cast<std::size_t>((round * 7 + e) % static_cast<int>(PARAM_COUNT));
        shared->params.set_param(index, PARAM_SPECS[index].default_value + 0.01f * static_cast<float>(e));
        engine.handle_midi(0xB0, 1, static_cast<std::uint8_t>(e * 3));
        if (e % 8 == 0) engine.note_on(static_cast<std::uint8_t>(60 + e / 8), 0.7f);
        engine.render_block(std::span<float>(out).subspan(static_cast<std::size_t>(e) * 16, 16));
      }
      engine.end_block();
      seen_allocations += allocations.load();
      seen_releases += releases.load();
    }
    if (round % 5 == 4) shared->table.free_retired();
  }
  EXPECT_EQ(seen_allocations, 0);
  EXPECT_EQ(seen_releases, 0);
}

}  // namespace
}  // namespace lumentide
