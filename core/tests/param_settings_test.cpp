// Parameters to engine settings and back.
#include <gtest/gtest.h>

#include <random>

#include "lumentide/param_settings.hpp"

namespace lumentide {
namespace {

using lumensynth::LfoShape;
using lumensynth::Settings;

// Looks up a row index by parameter id and assumes the id exists.
std::size_t row(std::uint32_t id) { return *param_index(id); }

// With every row at its default, the conversion must match a default-built Settings. LFO 2's shape
// default of 1 is option "Triangle", Env 1 → Amp defaults to 1, and tempo comes from no row yet
// still equals 120.
TEST(SettingsFromParams, DefaultsGiveTheDefaultSettings) {
  ParamStore store;
  const Settings s = settings_from_params(store);
  EXPECT_EQ(s, Settings{});
  EXPECT_EQ(s.lfos[1].shape, LfoShape::triangle);
  EXPECT_EQ(s.mod.env.amp, 1.0f);
  EXPECT_EQ(s.tempo, 120.0f);
}

TEST(SettingsFromParams, ConvertsChoicesSyncAndControllers) {
  ParamStore store;
  // LFO 1 sync option 4 ("1 bar") must become 4 beats, and LFO 2 option 15 ("1/32") 0.125 beats.
  // LFO 3, left at "Off", gives 0. Setting only CC A's number to 127 leaves B and C at their
  // defaults, 17 and 18.
  store.set_param(row(303), 4.0f);
  store.set_param(row(313), 15.0f);
  store.set_param(row(520), 127.0f);
  store.set_param(row(200), 2.0f);
  store.set_param(row(321), 4.0f);
  store.set_param(row(322), 1.0f);
  store.set_param(row(445), 0.5f);    // Env 2 -> Resonance
  store.set_param(row(440), -0.25f);  // Env 2 -> Amp
  store.set_param(row(405), 0.75f);   // LFO 1 -> Pitch
  const Settings s = settings_from_params(store);
  EXPECT_EQ(s.lfos[0].sync, 4.0f);
  EXPECT_EQ(s.lfos[1].sync, 0.125f);
  EXPECT_EQ(s.lfos[2].sync, 0.0f);
  EXPECT_EQ(s.cc, (std::array<std::uint8_t, 3>{127, 17, 18}));
  EXPECT_EQ(s.filter.type, lumensynth::FilterType::highpass);
  EXPECT_EQ(s.lfos[2].shape, LfoShape::random);
  EXPECT_TRUE(s.lfos[2].unipolar);
  EXPECT_EQ(s.mod.env2.res, 0.5f);
  EXPECT_EQ(s.mod.env2.amp, -0.25f);
  EXPECT_EQ(s.mod.lfo[0].pitch, 0.75f);
}

TEST(SyncIndex, PicksTheNearestRowOnALogScale) {
  struct Case {
    float beats;
    std::uint32_t index;
  };
  // Non-positive beats give 0 ("Off"). Values beyond either end go to the nearest end: 100 and 32
  // give row 1, and 0.01 gives row 15. 1.25 and 1.2 fall on neighbouring rows 6 and 7, which puts
  // the log-scale boundary between those two values.
  const Case cases[] = {{3.0f, 4}, {1.25f, 6}, {1.2f, 7},        {0.7f, 8},    {100.0f, 1}, {0.01f, 15},
                        {0.0f, 0}, {-2.0f, 0}, {2.0f / 3.0f, 8}, {0.375f, 12}, {32.0f, 1},  {0.125f, 15}};
  for (const auto& c : cases) EXPECT_EQ(sync_index_for_beats(c.beats), c.index) << c.beats;
  // Each division's own beat count must map back to its row; row 0 is left out because "Off" has
  // no beats.
  for (std::uint32_t k = 1; k <= 15; ++k) EXPECT_EQ(sync_index_for_beats(SYNC_DIVISIONS[k].beats), k);
}

TEST(ApplySettings, WritesClampedValuesAsEditorChanges) {
  ParamStore store;
  Settings s;
  s.lfos[1].sync = 3.0f;
  s.filter.cutoff = 10.0f;
  s.cc = {200, 17, 18};
  s.mod.env2.amp = 0.5f;
  s.mod.env2.x = -0.5f;
  apply_settings_to_params(store, s);
  // 3 beats is stored as row 4 (4 beats, the nearest), cutoff 10 is raised to its minimum of 20,
  // and CC 200 is lowered to 127.
  EXPECT_EQ(store.value(row(313)), 4.0f);
  EXPECT_EQ(store.value(row(201)), 20.0f);
  EXPECT_EQ(store.value(row(520)), 127.0f);
  // Raw indices are used because id 440 sits after ids 441–446 in the table.
  EXPECT_EQ(store.value(63), 0.5f);   // id 440, the last Env 2 row
  EXPECT_EQ(store.value(57), -0.5f);  // id 441, the first Env 2 row
  // Only rows whose value changed are marked dirty; Env 1 Attack keeps its value and stays clean.
  EXPECT_TRUE(store.is_dirty(row(313)));
  EXPECT_FALSE(store.is_dirty(row(100)));
  EXPECT_EQ(store.editor_generation(), store.generation());
}

TEST(ApplySettings, RoundTripChangesNothing) {
  // A fixed seed makes the fifty random stores repeatable, each row drawn within its own min and
  // max.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 50; ++trial) {
    ParamStore store;
    for (std::size_t i = 0; i < PARAM_COUNT; ++i) {
      const auto& param = PARAM_ROWS[i];
      std::uniform_real_distribution<float> dist(param.min, param.max);
      store.set_param(i, dist(rng));
    }
    const std::uint32_t g = store.generation();
    const auto before = store.param_values();
    apply_settings_to_params(store, settings_from_params(store));
    // Converting to settings and back must not bump the generation, change any stored value or
    // mark any row dirty.
    EXPECT_EQ(store.generation(), g);
    EXPECT_EQ(store.param_values(), before);
    for (std::size_t i = 0; i < PARAM_COUNT; ++i) EXPECT_FALSE(store.is_dirty(i)) << i;
  }
}

}  // namespace
}  // namespace lumentide
