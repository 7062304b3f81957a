// The parameter store: clamping, whole numbers, counters and change flags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumentide/param_store.hpp"

namespace lumentide {
namespace {

// Maps a parameter id to its table index by dereferencing param_index unchecked, so every id
// passed here must be one the table holds.
std::size_t row(std::uint32_t id) { return *param_index(id); }
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(ParamStore, StartsAtTheDefaults) {
  ParamStore store;
  for (std::size_t i = 0; i < PARAM_COUNT; ++i) {
    EXPECT_EQ(store.value(i), PARAM_ROWS[i].default_value);
    EXPECT_FALSE(store.is_dirty(i));
  }
  // A fresh store reads generation 1 while both per-source generations read 0, so a first change
  // of either kind moves the generation and the matching per-source value to 2.
  EXPECT_EQ(store.generation(), 1u);
  EXPECT_EQ(store.editor_generation(), 0u);
  EXPECT_EQ(store.outside_generation(), 0u);
}

TEST(ParamStore, SetParamClampsRoundsAndCounts) {
  struct Case {
    std::uint32_t id;
    float in;
    float stored;
  };
  // Worked cases: id 200 keeps whole numbers from 0 to 3 with halves going up (2.5 gives 3, 2.49
  // gives 2); id 201 clamps the infinities to 20 and 20000 but keeps 440.5; id 520 gives 17 for
  // 16.5 and floors -3 at 0.
  const Case cases[] = {
      {200, 2.5f, 3.0f},    {200, 2.49f, 2.0f}, {200, 7.0f, 3.0f},     {200, -Inf, 0.0f},
      {201, Inf, 20000.0f}, {201, -Inf, 20.0f}, {201, 440.5f, 440.5f}, {1, 1.5f, 1.0f},
      {520, 16.5f, 17.0f},  {520, -3.0f, 0.0f}, {430, -1.0f, 0.0f},    {405, -0.25f, -0.25f},
  };
  for (const auto& c : cases) {
    ParamStore store;
    const std::uint32_t before = store.generation();
    store.set_param(row(c.id), c.in);
    EXPECT_EQ(store.value(row(c.id)), c.stored) << c.id << " " << c.in;
    EXPECT_EQ(store.generation(), before + 1);
    // outside_generation is not a count of its own: after a host set it holds the store's new
    // generation.
    EXPECT_EQ(store.outside_generation(), before + 1);
    EXPECT_FALSE(store.is_dirty(row(c.id)));
    EXPECT_EQ(store.editor_generation(), 0u);
  }
}

TEST(ParamStore, NaNIsIgnoredAndRepeatsStillCount) {
  ParamStore store;
  // NaN leaves both the value and the generation as they were, on either setter.
  store.set_param(row(200), NaN);
  EXPECT_EQ(store.value(row(200)), 0.0f);
  EXPECT_EQ(store.generation(), 1u);
  // Setting the value already stored still steps the generation.
  store.set_param(row(200), 0.0f);
  EXPECT_EQ(store.generation(), 2u);
  store.set_param_notify(row(200), NaN);
  EXPECT_EQ(store.generation(), 2u);
  EXPECT_FALSE(store.is_dirty(row(200)));
}

TEST(ParamStore, NotifySkipsTinyChangesAndRecordsItsOwnGeneration) {
  ParamStore store;
  store.set_param(0, 0.5f);
  const std::uint32_t g = store.generation();
  // 0.50000005f is the float just above 0.5; notify treats so small a step as no change, while
  // 0.5001 is far enough to count.
  store.set_param_notify(0, 0.50000005f);
  EXPECT_EQ(store.generation(), g);
  EXPECT_FALSE(store.is_dirty(0));
  store.set_param_notify(0, 0.5001f);
  EXPECT_EQ(store.value(0), 0.5001f);
  EXPECT_EQ(store.generation(), g + 1);
  // The editor path records the new generation as editor_generation.
  EXPECT_EQ(store.editor_generation(), g + 1);
  EXPECT_EQ(store.outside_generation(), g);  // the editor's change is not an outside one
  // take_dirty returns the flag and clears it, so it answers true once per change.
  EXPECT_TRUE(store.take_dirty(0));
  EXPECT_FALSE(store.take_dirty(0));
}

TEST(ParamStore, NotifyComparesBeforeFormingWholeNumbers) {
  ParamStore store;
  store.set_param(row(301), 2.0f);
  const std::uint32_t g = store.generation();
  // 2.3 differs from the stored 2 before rounding, so the change counts and sets the dirty flag
  // although the stored value rounds back to 2.
  store.set_param_notify(row(301), 2.3f);
  EXPECT_EQ(store.value(row(301)), 2.0f);
  EXPECT_EQ(store.generation(), g + 1);
  EXPECT_TRUE(store.is_dirty(row(301)));
}

TEST(ParamStore, OnlyHostSetsCountAsOutsideChanges) {
  ParamStore store;
  EXPECT_EQ(store.outside_changes(), 0u);
  store.set_param(0, 0.25f);
  store.set_param(0, 0.25f);  // a repeat still counts, like its generation step
  EXPECT_EQ(store.outside_changes(), 2u);
  store.set_param(0, NaN);           // nothing stored
  store.set_param_notify(1, 0.75f);  // the editor's change
  EXPECT_EQ(store.outside_changes(), 2u);
  // 1 at the start, plus two host sets and one editor set; the NaN set adds nothing.
  EXPECT_EQ(store.generation(), 4u);
}

TEST(ParamStore, SettersIgnoreAnIndexPastTheTable) {
  ParamStore store;
  store.set_param(PARAM_COUNT, 1.0f);
  store.set_param_notify(PARAM_COUNT + 1000, 1.0f);
  EXPECT_EQ(store.generation(), 1u);
}

TEST(ParamStore, ParamValuesListsEveryRowInOrder) {
  ParamStore store;
  // 115 is an index here; the last pair holding 100 shows it is the last row, and the pairs carry
  // ids, not indices.
  store.set_param(115, 100.0f);
  const auto values = store.param_values();
  EXPECT_EQ(values.front(), (std::pair<std::uint32_t, float>{1, 0.0f}));
  EXPECT_EQ(values.back(), (std::pair<std::uint32_t, float>{522, 100.0f}));
}

}  // namespace
}  // namespace lumentide
