// Table slots: frame and table replacement, publication and retirement.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "lumentide/builtin_table.hpp"
#include "lumentide/size_budget.hpp"
#include "lumentide/table_state.hpp"

namespace lumentide {
namespace {

using lumensynth::MipTablePtr;

// Two identical frames of 8 samples each (16 in all) on a 1 by 1 grid. Each frame is the ramp i/8
// - 0.5, running from -0.5 to 0.375, so sample 4 is exactly 0.0, which the equality test below
// relies on.
TableData small_table() {
  TableData t{"small", 8, 1, 1, {}};
  for (int i = 0; i < 16; ++i) t.data.push_back(static_cast<float>(i % 8) / 8.0f - 0.5f);
  return t;
}

// Hands over whatever table waits for the audio side; the publication tests show it gives nullptr
// once that table has been taken.
MipTablePtr take_pending(TableSlots& slots) { return slots.audio_take_pending(); }

TEST(TableSlots, TablesOverTheSizeBudgetAreRefusedFirst) {
  TableSlots slots(small_table());
  // Past the budget by one frame of 8: refused before anything is prepared,
  // whatever its shape.
  const std::size_t over = kMaxTableSamples + 8;
  EXPECT_EQ(slots.set_table(TableData{"big", 8, 1, 1, std::vector<float>(over, 0.25f)}).error(), kTableTooLarge);
  EXPECT_EQ(slots.replace_table_data(8, 1, 1, std::vector<float>(over, 0.25f)).error(), kTableTooLarge);
  // A frame size of 3 does not divide the sample count, yet the answer is still the size error and
  // not TABLE_DOESNT_FIT.
  EXPECT_EQ(slots.replace_table_data(3, 1, 1, std::vector<float>(over, 0.25f)).error(), kTableTooLarge);
  EXPECT_EQ(slots.preview_table(8, 1, 1, std::vector<float>(over, 0.25f)).error(), kTableTooLarge);
  // A refused table leaves the stored data unchanged, queues nothing for the audio side and does
  // not start a preview.
  EXPECT_EQ(slots.copy_data(), small_table());
  EXPECT_FALSE(slots.has_pending());
  EXPECT_FALSE(slots.previewing());
}

TEST(TableSlots, NamesAreCutToTheLimitOnACharacterBoundary) {
  const std::string e_acute = "\xC3\xA9";       // two bytes
  const std::string euro = "\xE2\x82\xAC";      // three bytes
  const std::string note = "\xF0\x9F\x8E\xB5";  // four bytes
  struct Case {
    std::string name;
    std::string kept;
  };
  // Each case meets the 256-byte limit differently. For example, 254 'a' plus the two-byte é ends
  // exactly at byte 256, so it is kept and the 'b' after it is cut. 255 'a' plus é would need 257
  // bytes, so the whole character is dropped and 255 bytes remain. With 252 'a' and two notes, the
  // first note ends at 256 and the second is dropped.
  const Case cases[] = {
      {std::string(256, 'a'), std::string(256, 'a')},
      {std::string(257, 'a'), std::string(256, 'a')},
      {std::string(255, 'a') + e_acute, std::string(255, 'a')},
      {std::string(254, 'a') + e_acute + "b", std::string(254, 'a') + e_acute},
      {std::string(254, 'a') + euro, std::string(254, 'a')},
      {std::string(253, 'a') + note, std::string(253, 'a')},
      {std::string(252, 'a') + note + note, std::string(252, 'a') + note},
      {"short " + euro, "short " + euro},
  };
  for (const Case& c : cases) {
    TableSlots slots(small_table());
    // rename_table and set_table must apply the same cut, so both paths are checked on a fresh
    // slot set.
    slots.rename_table(c.name);
    EXPECT_EQ(slots.copy_data().name, c.kept);
    TableData named = small_table();
    named.name = c.name;
    ASSERT_TRUE(slots.set_table(named).ok());
    EXPECT_EQ(slots.copy_data().name, c.kept);
  }
}

TEST(TableSlots, StartsFromTheBuiltInTable) {
  // The two-argument form takes the stored data and its prepared table as given, with nothing
  // queued for the audio side.
  TableSlots slots(builtin_table_data(), builtin_mip_table());
  EXPECT_EQ(slots.copy_data(), builtin_table_data());
  EXPECT_EQ(slots.current_table()->cols, 5u);
  EXPECT_FALSE(slots.has_pending());
}

TEST(TableSlots, ReplacingWithAnEqualTablePublishesNothing) {
  TableSlots slots(small_table());
  const MipTablePtr before = slots.current_table();
  std::vector<float> same = small_table().data;
  EXPECT_TRUE(slots.replace_table_data(8, 1, 1, same).ok());
  EXPECT_FALSE(slots.has_pending());
  same[4] = -0.0f;  // stored +0
  ASSERT_EQ(small_table().data[4], 0.0f);
  // -0.0f == 0.0f under float comparison, so this still counts as equal data and the prepared
  // table pointer stays the same.
  EXPECT_TRUE(slots.replace_table_data(8, 1, 1, same).ok());
  EXPECT_FALSE(slots.has_pending());
  EXPECT_EQ(slots.current_table(), before);
  // An equal replacement also keeps the stored name.
  EXPECT_EQ(slots.copy_data().name, "small");
}

TEST(TableSlots, NaNNeverComparesEqual) {
  TableData t = small_table();
  t.data[3] = std::numeric_limits<float>::quiet_NaN();
  TableSlots slots(t);
  // The data is identical, but NaN != NaN makes the comparison fail, so a new table is published
  // and the NaN is stored as given.
  EXPECT_TRUE(slots.replace_table_data(8, 1, 1, t.data).ok());
  EXPECT_TRUE(slots.has_pending());
  EXPECT_TRUE(std::isnan(slots.copy_data().data[3]));
}

TEST(TableSlots, ReplacingWithANewGridKeepsTheName) {
  TableSlots slots(small_table());
  std::vector<float> four(32, 0.25f);
  // 32 samples of frame size 8 make 4 frames on 2 layers.
  EXPECT_TRUE(slots.replace_table_data(8, 0, 2, four).ok());
  const TableData d = slots.copy_data();
  EXPECT_EQ(d.name, "small");
  EXPECT_EQ(d.rows, 0u);  // kept as given
  EXPECT_EQ(d.layers, 2u);
  const MipTablePtr current = slots.current_table();
  // The prepared table reports 1 row and 2 columns even though the stored data keeps rows at 0.
  EXPECT_EQ(current->rows, 1u);
  EXPECT_EQ(current->cols, 2u);
  // The newly prepared table is the one waiting for the audio side.
  EXPECT_EQ(take_pending(slots), current);
}

TEST(TableSlots, TablesThatDontFitChangeNothing) {
  struct Case {
    std::size_t frame_size, rows, layers, samples;
  };
  const std::size_t huge = std::numeric_limits<std::size_t>::max();
  // Each case is refused for a different reason. Frame size 0 is refused. 15 samples is not a
  // multiple of 8. Two frames cannot fill 3 rows, nor the 4 cells of 2 rows by 2 layers. No
  // samples at all is refused. huge times huge overflows, and (huge/2 + 1) * 2 wraps to exactly 0
  // in size_t arithmetic, so a grid size computed without a check could look empty.
  const Case cases[] = {{0, 1, 1, 16},
                        {1, 1, 1, 16},
                        {8, 1, 1, 15},
                        {8, 3, 1, 16},
                        {8, 1, 1, 0},
                        {8, huge, huge, 16},
                        {8, huge / 2 + 1, 2, 16},
                        {8, 2, 2, 16}};
  for (const auto& c : cases) {
    TableSlots slots(small_table());
    const MipTablePtr before = slots.current_table();
    const Status s =
        slots.set_table(TableData{"x", c.frame_size, c.rows, c.layers, std::vector<float>(c.samples, 0.1f)});
    EXPECT_EQ(s.error(), TABLE_DOESNT_FIT) << c.frame_size << " " << c.rows << " " << c.layers << " " << c.samples;
    EXPECT_EQ(slots.copy_data(), small_table());
    EXPECT_EQ(slots.current_table(), before);
    EXPECT_FALSE(slots.has_pending());
  }
}

TEST(TableSlots, SetFrameRefusesFramesOutsideTheTable) {
  struct Case {
    std::uint64_t index;
    std::size_t samples;
  };
  // The small table holds frames 0 and 1 of 8 samples, so index 2 and lengths 7 and 9 fail. The
  // last three indexes overflow when scaled to a sample offset: (1 << 61) * 8 is 2^64, which wraps
  // to 0 in 64 bits and would otherwise land on frame 0.
  const Case cases[] = {{2, 8},
                        {0, 7},
                        {0, 9},
                        {std::numeric_limits<std::uint64_t>::max(), 8},
                        {std::numeric_limits<std::uint64_t>::max() / 8, 8},
                        {1ull << 61, 8}};
  for (const auto& c : cases) {
    TableSlots slots(small_table());
    const MipTablePtr before = slots.current_table();
    const std::vector<float> frame(c.samples, 0.75f);
    EXPECT_EQ(slots.set_frame(c.index, frame).error(), FRAME_DOESNT_FIT) << c.index;
    EXPECT_EQ(slots.copy_data(), small_table());
    EXPECT_EQ(slots.current_table(), before);
    EXPECT_FALSE(slots.has_pending());
  }
}

TEST(TableSlots, AFrameThePreparedTableRefusesLeavesTheStoredSamplesAlone) {
  // Stored and prepared tables that disagree (never the case in use) make the
  // prepared side refuse an otherwise valid frame.
  TableSlots slots(small_table(), builtin_mip_table());
  const std::vector<float> frame(8, 0.75f);
  EXPECT_EQ(slots.set_frame(0, frame).error(), FRAME_DOESNT_FIT);
  EXPECT_EQ(slots.copy_data(), small_table());
  // The refusal leaves the stored samples as small_table() had them and the prepared pointer
  // unchanged.
  EXPECT_EQ(slots.current_table(), builtin_mip_table());
  EXPECT_FALSE(slots.has_pending());
}

TEST(TableSlots, SetFrameStoresAndPublishesEvenAnUnchangedFrame) {
  TableSlots slots(small_table());
  const MipTablePtr before = slots.current_table();
  const TableData original = small_table();
  // Samples 8 to 15 are frame 1 exactly as stored, so this write changes no value.
  const std::vector<float> frame(original.data.begin() + 8, original.data.end());
  EXPECT_TRUE(slots.set_frame(1, frame).ok());
  const MipTablePtr after = slots.current_table();
  // Even an unchanged frame produces a new prepared table, while frame 0's levels are carried over
  // equal.
  EXPECT_NE(after, before);
  EXPECT_TRUE(std::ranges::equal(after->frame_levels(0), before->frame_levels(0)));  // the other frame is kept
  EXPECT_EQ(take_pending(slots), after);

  const std::vector<float> ramp{1, 2, 3, 4, 5, 6, 7, 8};
  // Writing frame 0 puts the ramp at the very start of the stored samples.
  EXPECT_TRUE(slots.set_frame(0, ramp).ok());
  const TableData d = slots.copy_data();
  EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), d.data.begin()));
}

TEST(TableSlots, OnlyTheLastOfTwoPublicationsReachesTheAudioThread) {
  TableSlots slots(small_table());
  std::vector<float> a(16, 0.1f), b(16, 0.2f);
  ASSERT_TRUE(slots.replace_table_data(8, 1, 1, a).ok());
  std::weak_ptr<const lumensynth::MipTable> first = slots.current_table();
  ASSERT_TRUE(slots.replace_table_data(8, 1, 1, b).ok());
  // The first table expiring shows the slots held its only reference and dropped it when the
  // second replaced it as pending.
  EXPECT_TRUE(first.expired());  // released by the second publication
  const MipTablePtr taken = take_pending(slots);
  EXPECT_EQ(taken, slots.current_table());
  // A second take finds nothing, because taking empties the pending slot.
  EXPECT_EQ(take_pending(slots), nullptr);
}

TEST(TableSlots, RetiredTablesAreFreedAtTheNextPublication) {
  TableSlots slots(small_table());
  MipTablePtr old = slots.current_table();
  std::weak_ptr<const lumensynth::MipTable> watch = old;
  ASSERT_TRUE(slots.set_table(TableData{"n", 8, 1, 1, std::vector<float>(8, 0.5f)}).ok());
  // Retiring moves the caller's reference into the retired list: old becomes null, while the list
  // keeps the table alive until the list is freed.
  ASSERT_TRUE(slots.audio_try_retire(old));
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(slots.retired_count(), 1u);
  EXPECT_FALSE(watch.expired());
  // This publication empties the retired list, which drops the last reference to the first table.
  ASSERT_TRUE(slots.set_table(TableData{"m", 8, 1, 1, std::vector<float>(8, 0.25f)}).ok());
  EXPECT_EQ(slots.retired_count(), 0u);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(slots.copy_data().name, "m");
}

TEST(TableSlots, AudioSideNeverWaitsForABusyLock) {
  TableSlots slots(small_table());
  ASSERT_TRUE(slots.set_table(TableData{"n", 8, 1, 1, std::vector<float>(8, 0.5f)}).ok());
  {
    std::lock_guard hold(slots.pending_mutex());
    // The audio side does not block on the held mutex; it answers nullptr and leaves the table
    // pending for a later block.
    EXPECT_EQ(slots.audio_take_pending(), nullptr);
  }
  EXPECT_TRUE(slots.has_pending());
  MipTablePtr t = slots.current_table();
  {
    std::lock_guard hold(slots.retired_mutex());
    // With the retired list's mutex held, the attempt fails at once and the caller keeps its
    // reference.
    EXPECT_FALSE(slots.audio_try_retire(t));
  }
  EXPECT_NE(t, nullptr);  // left with the caller
}

TEST(TableSlots, AFullRetiredListCountsAsBusy) {
  TableSlots slots(small_table());
  MipTablePtr t = slots.current_table();
  for (std::size_t i = 0; i < TableSlots::RETIRED_ROOM; ++i) {
    // Each round retires a copy, so t itself survives to test the full list.
    MipTablePtr copy = t;
    ASSERT_TRUE(slots.audio_try_retire(copy));
  }
  // Once RETIRED_ROOM entries are held, another retirement is refused, just as if the lock were
  // busy.
  EXPECT_FALSE(slots.audio_try_retire(t));
  slots.free_retired();
  // free_retired empties the list, which makes room again.
  EXPECT_TRUE(slots.audio_try_retire(t));
}

TEST(TableSlots, RenameChangesOnlyTheName) {
  TableSlots slots(small_table());
  slots.rename_table("Renamed");
  TableData expected = small_table();
  expected.name = "Renamed";
  // Only the name differs from the original, and no table is published for the audio side.
  EXPECT_EQ(slots.copy_data(), expected);
  EXPECT_FALSE(slots.has_pending());
}

}  // namespace
}  // namespace lumentide
