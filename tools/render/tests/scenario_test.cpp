// The renderer plays a scenario exactly as the engine plays the same calls, and
// refuses bad scenarios with an error value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumensynth/synth.hpp"
#include "scenario.hpp"

using lumentide_render::read_scenario;
using lumentide_render::run_scenario;
using nlohmann::json;

namespace {

// Two 16-sample frames with value ((i·(f+3)) mod 7)/7 − 0.4. For example, sample 1 is 3/7 − 0.4 in
// frame 0 and 4/7 − 0.4 in frame 1. The event times split the render into stretches the
// direct-driving tests copy.
json base_scenario() {
  json frames = json::array();
  for (int f = 0; f < 2; ++f) {
    json frame = json::array();
    for (int i = 0; i < 16; ++i) frame.push_back(static_cast<double>((i * (f + 3)) % 7) / 7.0 - 0.4);
    frames.push_back(frame);
  }
  return json{{"sampleRate", 48000},
              {"frameSize", 16},
              {"frames", frames},
              {"position", {0.25, 0, 0}},
              {"events", json::array({json{{"at", 0}, {"type", "noteOn"}, {"key", 60}, {"velocity", 1}},
                                      json{{"at", 70}, {"type", "midi"}, {"bytes", {176, 1, 127}}},
                                      json{{"at", 100}, {"type", "position"}, {"position", {1, 0, 0}}},
                                      json{{"at", 150}, {"type", "noteOff"}, {"key", 60}}})},
              {"length", 300}};
}

// Concatenates every stretch the sink receives. A scenario that fails to read records a test
// failure and returns an empty vector.
std::vector<float> run(const json& v) {
  auto sc = read_scenario(v);
  EXPECT_TRUE(sc.ok()) << (sc.ok() ? "" : sc.error().message);
  std::vector<float> out;
  if (!sc.ok()) return out;
  const auto n = run_scenario(*sc, [&](std::span<const float> b) { out.insert(out.end(), b.begin(), b.end()); });
  EXPECT_TRUE(n.ok());
  return out;
}

// All frames of a JSON frame list back to back.
std::vector<float> flat_samples(const json& frames) {
  std::vector<float> samples;
  for (const auto& f : frames) {
    // Converts each JSON number to float, as the scenario reader's cast does, so both tables hold
    // the same samples.
    for (const auto& x : f) samples.push_back(x.get<float>());
  }
  return samples;
}

}  // namespace

TEST(RenderScenario, MatchesTheEngineDrivenDirectly) {
  const json v = base_scenario();
  const std::vector<float> got = run(v);
  ASSERT_EQ(got.size(), 300u);

  // The reference engine gets the same calls in the same order. It renders the same stretches the
  // renderer's events produce, so outputs can be compared exactly.
  lumensynth::Synth s(48000.0f);
  s.swap_table(lumensynth::mip_table_from_samples(flat_samples(v["frames"]), 16, 1, 1));
  s.target = {0.25f, 0.0f, 0.0f};
  lumensynth::CcMemory cc{};
  std::vector<float> want(300);
  std::span<float> all(want);
  s.note_on(60, 1.0f);
  s.render_voices(all.subspan(0, 70));
  s.handle_midi(176, 1, 127, cc);
  s.render_voices(all.subspan(70, 30));
  s.target = {1.0f, 0.0f, 0.0f};
  s.render_voices(all.subspan(100, 50));
  s.note_off(60);
  s.render_voices(all.subspan(150, 150));
  EXPECT_EQ(got, want);

  // By hand: the first chunk plays at its targets. The gain is the voice scale
  // 0.25 times envelope 1 after one 32-sample attack step of 5 ms at 48 kHz;
  // X = 0.25 mixes the two frames 3:1; key 60 moves the phase by
  // 261.6256 / 48000 of a cycle a sample, read linearly between samples 0 and 1
  // of the 16-sample frames (-0.4 in both; 3/7 - 0.4 and 4/7 - 0.4).
  const double gain = 0.25 * (32.0 / (0.005 * 48000.0));
  const double first = 0.75 * (3.0 / 7.0 - 0.4) + 0.25 * (4.0 / 7.0 - 0.4);
  // t is the fraction of a frame sample the phase moves each output sample, about 16 × 261.6256 /
  // 48000 ≈ 0.0872.
  const double t = 16.0 * 261.6256 / 48000.0;
  // At phase 0 both frames read sample 0, which is −0.4, so the mix is −0.4 whatever the X
  // position.
  EXPECT_NEAR(got[0], -0.4 * gain, 1e-5);
  EXPECT_NEAR(got[1], (-0.4 + t * (first + 0.4)) * gain, 1e-5);
}

TEST(RenderScenario, PositionsAreClampedLikeThePluginsParameters) {
  json clamped = base_scenario();
  // Each out-of-range value clamps to its plain counterpart: 3 → 1, −1 → 0, −2 → 0, 9 → 1.
  clamped["position"] = {3.0, -1.0, 0.5};
  clamped["events"][2]["position"] = {-2.0, 9.0, 0.5};
  json plain = base_scenario();
  plain["position"] = {1.0, 0.0, 0.5};
  plain["events"][2]["position"] = {0.0, 1.0, 0.5};
  EXPECT_EQ(run(clamped), run(plain));
}

TEST(RenderScenario, SongPositionKeepsDoublePrecision) {
  json v = base_scenario();
  v["beats"] = 6.1;
  const auto sc = read_scenario(v);
  ASSERT_TRUE(sc.ok());
  EXPECT_TRUE(sc->playing);
  // 6.1 has no exact float value, so exact equality with the double shows beats was not narrowed
  // to float.
  EXPECT_EQ(sc->beats, 6.1);
}

TEST(RenderScenario, TableFrameAndScanEventsActAsTheEngineCallsDo) {
  json v = base_scenario();
  json other = json::array();
  for (int f = 0; f < 4; ++f) {
    json frame = json::array();
    for (int i = 0; i < 8; ++i) frame.push_back(static_cast<double>((i * (f + 2)) % 5) / 5.0 - 0.3);
    other.push_back(frame);
  }
  json edited = json::array();
  for (int i = 0; i < 8; ++i) edited.push_back(i % 2 == 0 ? 0.5 : -0.5);
  // Four 8-sample frames in 2 rows with the default single layer, so the grid is filled.
  v["events"].push_back(json{{"at", 40}, {"type", "table"}, {"frameSize", 8}, {"rows", 2}, {"frames", other}});
  v["events"].push_back(json{{"at", 60}, {"type", "frame"}, {"index", 3}, {"samples", edited}});
  // Index 4 lies outside the four-frame table, so this edit leaves the table unchanged.
  v["events"].push_back(json{{"at", 60}, {"type", "frame"}, {"index", 4}, {"samples", edited}});
  v["events"].push_back(json{{"at", 120}, {"type", "scan"}, {"rates", {2.5, 0, 30}}});
  // The scan rates 2.5, 0 and 30 become 2.5, 0 and 20. scanFrom gives x 0.4 → 0.2 and z 3 → 1 →
  // 0.5. y is not named, so it keeps phase 0.
  v["events"].push_back(json{{"at", 120}, {"type", "scanFrom"}, {"x", 0.4}, {"z", 3}});
  const std::vector<float> got = run(v);
  ASSERT_EQ(got.size(), 300u);

  const std::vector<float> replacement = edited.get<std::vector<float>>();
  lumensynth::Synth s(48000.0f);
  s.swap_table(lumensynth::mip_table_from_samples(flat_samples(base_scenario()["frames"]), 16, 1, 1));
  s.target = {0.25f, 0.0f, 0.0f};
  lumensynth::CcMemory cc{};
  std::vector<float> want(300);
  std::span<float> all(want);
  s.note_on(60, 1.0f);
  s.render_voices(all.subspan(0, 40));
  s.swap_table(lumensynth::mip_table_from_samples(flat_samples(other), 8, 2, 1));
  s.render_voices(all.subspan(40, 20));
  s.swap_table(lumensynth::with_frame_replaced(*s.table, 3, replacement));  // index 4 is outside the table
  s.render_voices(all.subspan(60, 10));
  s.handle_midi(176, 1, 127, cc);
  s.render_voices(all.subspan(70, 30));
  s.target = {1.0f, 0.0f, 0.0f};
  s.render_voices(all.subspan(100, 20));
  s.scanRates = {2.5f, 0.0f, 20.0f};
  s.scanPhase = {0.2f, 0.0f, 0.5f};
  s.render_voices(all.subspan(120, 30));
  s.note_off(60);
  s.render_voices(all.subspan(150, 150));
  EXPECT_EQ(got, want);
}

TEST(RenderScenario, BadScenariosAreRefused) {
  struct Case {
    const char* pointer;
    const char* value;  // JSON text
  };
  // Each case replaces one field of the base scenario through a JSON pointer. For example, event
  // 0's key becomes 300, or event 1's midi bytes shrink to two.
  const Case cases[] = {
      {"/sampleRate", "0"},
      {"/sampleRate", "1e39"},
      {"/frameSize", "-16"},
      {"/frameSize", "16.5"},
      {"/frames", "[]"},
      {"/frames/0", "[1, 2]"},
      {"/frames/0/3", "null"},
      {"/frames/0/3", "1e300"},
      {"/settings", R"({"adsr": 1})"},
      {"/position", "[0, 0]"},
      {"/beats", "\"6\""},
      {"/length", "-1"},
      {"/length", "1e30"},
      {"/events/0/at", "-5"},
      {"/events/0/type", "\"chord\""},
      {"/events/0/key", "300"},
      {"/events/1/bytes", "[176, 1]"},
      {"/events/1/bytes/2", "256"},
      {"/events", "{}"},
      {"/events/0", R"({"at": 0, "type": "table", "frameSize": 4, "frames": [[1, 2]]})"},
      {"/events/0", R"({"at": 0, "type": "frame", "index": 0, "samples": []})"},
      {"/events/0", R"({"at": 0, "type": "frame", "index": 5000, "samples": [1, 2]})"},
      {"/events/0", R"({"at": 0, "type": "scan", "rates": [1, 2]})"},
      {"/events/0", R"({"at": 0, "type": "scanFrom", "x": "0.5"})"},
  };
  for (const auto& c : cases) {
    json v = base_scenario();
    // Replacing /events/0 swaps the noteOn for the malformed event. Replacing /events/1 fields
    // edits the midi event.
    v[json::json_pointer(c.pointer)] = json::parse(c.value);
    EXPECT_FALSE(read_scenario(v).ok()) << c.pointer << " = " << c.value;
  }
  EXPECT_FALSE(read_scenario(json::array()).ok());
  json noLength = base_scenario();
  noLength.erase("length");
  EXPECT_FALSE(read_scenario(noLength).ok());

  // Frames that do not fill the grid are refused when the table is prepared.
  json grid = base_scenario();
  // With rows = 3 and one layer, three frames are needed, but the base scenario has two. Reading
  // passes and running fails.
  grid["rows"] = 3;
  const auto sc = read_scenario(grid);
  ASSERT_TRUE(sc.ok());
  const auto r = run_scenario(*sc, [](std::span<const float>) {});
  EXPECT_FALSE(r.ok());

  // So are the frames of a table event.
  json swap = base_scenario();
  // This event's single 2-sample frame cannot fill two rows.
  swap["events"].push_back(json{{"at", 10}, {"type", "table"}, {"frameSize", 2}, {"rows", 2}, {"frames", {{0, 1}}}});
  const auto withSwap = read_scenario(swap);
  ASSERT_TRUE(withSwap.ok());
  EXPECT_FALSE(run_scenario(*withSwap, [](std::span<const float>) {}).ok());
}
