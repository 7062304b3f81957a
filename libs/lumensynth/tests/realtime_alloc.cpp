// Proves that rendering never allocates or frees: the global allocator is
// replaced by a counting one, armed only around the engine calls.

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "counting_allocator.hpp"

#include "lumensynth/synth.hpp"
#include "test_tables.hpp"

using namespace lumensynth;

namespace {
int* volatile probe = nullptr;
}

// Runs 1875 blocks of 256 samples with counting armed, driving notes, MIDI, transport, tempo,
// preset changes and table swaps on fixed modular schedules. It requires zero allocations and zero
// releases across the whole run.
TEST(Realtime, TenSecondsOfPlayingNeitherAllocateNorFree) {
  // Everything that allocates happens here, before arming.
  std::vector<MipTablePtr> tables{fixtures::sine_table(4, 256, 2, 2), fixtures::sine_table(8, 512, 2, 1),
                                  fixtures::numbered_table(3, 64), fixtures::sine_table(1, 2048)};
  std::vector<MipTablePtr> handedBack;
  // Tables handed back inside the armed loop are stored here. Reserving 4096 slots keeps push_back
  // from reallocating while counting: at most 82 swaps plus one retirement per block can arrive,
  // 1957 in all.
  handedBack.reserve(4096);
  Settings a;
  a.filter = {FilterType::lowpass, 800.0f, 0.6f};
  a.mod.lfo[0].x = 0.5f;
  a.mod.lfo[1].pitch = 0.2f;
  a.mod.wheel.cutoff = 0.5f;
  a.lfos[2] = {3.0f, LfoShape::random, true, 0.25f};
  Settings b;
  b.filter = {FilterType::bandpass, 3000.0f, 0.9f};
  b.mod.env2.z = 1.0f;
  b.mod.key.y = 0.5f;
  std::vector<float> out(256);
  CcMemory cc{};
  Synth s(48000.0f);
  s.swap_table(tables[0]);

  // 10 s at 48 kHz is 480000 samples, exactly 1875 blocks of 256.
  const std::size_t blocks = 10 * 48000 / 256;
  auto counted = std::make_unique<counting_allocator::CountingScope>();
  for (std::size_t i = 0; i < blocks; ++i) {
    s.playing = (i / 100) % 2 == 0;
    s.hostTempoValid = true;
    s.hostTempo = 100.0f + static_cast<float>(i % 50);
    if (i % 7 == 0) s.note_on(static_cast<std::uint8_t>(36 + (i * 5) % 60), 0.8f);
    if (i % 11 == 0) s.note_off(static_cast<std::uint8_t>(36 + (i * 3) % 60));
    if (i % 13 == 0) s.handle_midi(0xB0, 1, static_cast<std::uint8_t>(i % 128), cc);
    if (i % 17 == 0) s.handle_midi(0xE0, 0, static_cast<std::uint8_t>(i % 128), cc);
    if (i % 19 == 0) s.handle_midi(0x90, 60, static_cast<std::uint8_t>(i % 2 ? 100 : 0), cc);
    if (i % 97 == 0) s.all_notes_off();
    if (i % 29 == 0) {
      s.synth = (i / 29) % 2 ? a : b;
      s.target = {static_cast<float>(i % 10) / 10.0f, 0.5f, 0.25f};
    }
    if (i % 23 == 0) {
      // A displaced table is moved into handedBack rather than dropped, so its release is not
      // counted inside the loop. (i / 23) % 4 cycles through the four tables.
      if (auto old = s.swap_table(tables[(i / 23) % tables.size()])) handedBack.push_back(std::move(old));
    }
    s.render_voices(out);
    if (auto r = s.take_retired()) handedBack.push_back(std::move(r));
  }
  const long allocations = counted->allocations();
  const long releases = counted->releases();
  counted.reset();
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(releases, 0);
  // More than ten handed-back tables show that the swap and retire paths really ran under
  // counting.
  EXPECT_GT(handedBack.size(), 10u);
}

namespace {

// Aligned to 64 bytes so that new Wide goes through the aligned forms of operator new and delete
// on platforms whose default new alignment is smaller.
struct alignas(64) Wide {
  float lanes[16];
};

}  // namespace

// The harness itself is seen by the counter, over-aligned forms included.
TEST(Realtime, TheCounterSeesEveryForm) {
  long allocations = 0;
  long releases = 0;
  {
    counting_allocator::CountingScope scope;
    probe = new int(3);  // through a volatile global: the pair cannot be elided
    delete probe;
    Wide* volatile wide = new Wide{};
    delete wide;
    Wide* volatile wides = new Wide[3]{};
    delete[] wides;
    allocations = scope.allocations();
    releases = scope.releases();
  }
  // One count each for the plain scalar, the aligned scalar and the aligned array form.
  EXPECT_EQ(allocations, 3);
  EXPECT_EQ(releases, 3);
}
