/*
 * Tests the nlohmann::json form of Settings: the default values, the exact text the writer emits,
 * round trips, and which altered inputs settings_from_value accepts or rejects. Records may be
 * read from objects or from positional arrays, and missing optional members take defaults. Unknown
 * members are ignored, and errors carry messages that the case table checks by substring. Most
 * cases start from the kMinimal text and replace one member through a JSON pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lumensynth/settings.hpp"

using lumensynth::FilterType;
using lumensynth::LfoShape;
using lumensynth::Settings;
using lumensynth::settings_from_value;
using lumensynth::settings_to_value;
using nlohmann::json;

namespace {

// Holds only the members the reader requires: adsr, lfos, and mod with its lfo and env routes. The
// test below shows that adsr2, filter, tempo and cc may be left out.
const char* kMinimal = R"({"adsr":{"a":0.01,"d":0.1,"s":0.5,"r":0.3},
  "lfos":[{"rate":1,"shape":"sine"},{"rate":2,"shape":"saw"},{"rate":3,"shape":"square"}],
  "mod":{"lfo":[{},{},{}],"env":{"amp":1}}})";

}  // namespace

TEST(Settings, DefaultsAreTheDocumentedValues) {
  const Settings s;
  EXPECT_EQ(s.adsr.a, 0.005f);
  EXPECT_EQ(s.adsr2.d, 0.8f);
  EXPECT_EQ(s.lfos[1].shape, LfoShape::triangle);
  EXPECT_EQ(s.lfos[2].rate, 0.1f);
  EXPECT_EQ(s.mod.env.amp, 1.0f);
  EXPECT_EQ(s.mod.env2.amp, 0.0f);
  EXPECT_EQ(s.filter.type, FilterType::off);
  EXPECT_EQ(s.tempo, 120.0f);
  EXPECT_EQ(s.cc[2], 18);
}

// rfind(prefix, 0) == 0 is a starts-with check. Keys appear in byte order, and each float is
// written as the exact double it widens to, so 0.005f prints as 0.004999999888241291. The last 16
// characters close mod and end with tempo.
TEST(Settings, WriterTextHasSortedKeysAndExactFloats) {
  const std::string text = settings_to_value(Settings{}).dump();
  // Top-level members in byte order, the first envelope written exactly.
  EXPECT_EQ(text.rfind(R"({"adsr":{"a":0.004999999888241291,"d":0.20000000298023224,"r":0.25,"s":0.800000011920929},)"
                       R"("adsr2":{"a":0.30000001192092896,"d":0.800000011920929,"r":0.6000000238418579,)"
                       R"("s":0.30000001192092896},"cc":[16,17,18],)"
                       R"("filter":{"cutoff":2000.0,"resonance":0.20000000298023224,"type":"off"},)"
                       R"("lfos":[{"rate":0.5,"shape":"sine","sync":0.0,"unipolar":false},)",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find(R"("mod":{"cc":[{"amp":0.0,"cutoff":0.0,"pitch":0.0,"res":0.0,"x":0.0,"y":0.0,"z":0.0},)"),
            std::string::npos);
  EXPECT_NE(text.find(R"("env":{"amp":1.0,)"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 16), R"(},"tempo":120.0})");
  EXPECT_NE(text.find(R"("rate":0.10000000149011612)"), std::string::npos);
}

// Exact float text makes the round trip bit-exact, so whole-record equality holds.
TEST(Settings, DefaultRoundTripsThroughText) {
  const auto back = settings_from_value(json::parse(settings_to_value(Settings{}).dump()));
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(*back, Settings{});
}

TEST(Settings, EditedRecordRoundTrips) {
  Settings s;
  s.lfos[0] = {3.25f, LfoShape::random, true, 4.0f};
  s.mod.cc[2].pitch = -0.75f;
  s.mod.key.cutoff = 0.1f;
  s.filter = {FilterType::bandpass, 444.4f, 0.9f};
  s.cc = {1, 0, 255};
  const auto back = settings_from_value(json::parse(settings_to_value(s).dump()));
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(*back, s);
}

// Left-out members take their defaults, and each LFO's unipolar and sync take false and 0.
TEST(Settings, MinimalObjectTakesOptionalDefaults) {
  const auto r = settings_from_value(json::parse(kMinimal));
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->filter, (lumensynth::Filter{FilterType::off, 2000.0f, 0.2f}));
  EXPECT_EQ(r->tempo, 120.0f);
  EXPECT_EQ(r->cc, (std::array<std::uint8_t, 3>{16, 17, 18}));
  EXPECT_EQ(r->adsr2, (lumensynth::Adsr{0.3f, 0.8f, 0.3f, 0.6f}));
  EXPECT_EQ(r->lfos[1].shape, LfoShape::saw);
  EXPECT_FALSE(r->lfos[1].unipolar);
  EXPECT_EQ(r->lfos[1].sync, 0.0f);
  EXPECT_EQ(r->adsr.a, 0.01f);
}

// A route object that omits amp reads it as 0, not as the Settings default of 1 for env.amp.
TEST(Settings, EnvRouteWithoutAmpReadsZero) {
  json v = json::parse(kMinimal);
  v["mod"]["env"] = json::object({{"x", 0.5}});
  const auto r = settings_from_value(v);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->mod.env.amp, 0.0f);
  EXPECT_EQ(r->mod.env.x, 0.5f);
}

// One table row: the member to replace, its JSON text, whether the read must succeed, and a
// substring the error must contain. An empty errorPart matches any message.
struct ReadCase {
  const char* name;
  const char* pointer;  // member to replace (JSON pointer)
  const char* value;    // its new JSON text
  bool ok;
  const char* errorPart;  // expected part of the error text
};

class SettingsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsRead, Case) {
  const ReadCase& c = GetParam();
  json v = json::parse(kMinimal);
  v[json::json_pointer(c.pointer)] = json::parse(c.value);
  const auto r = settings_from_value(v);
  EXPECT_EQ(r.ok(), c.ok) << c.name;
  if (!r.ok()) {
    EXPECT_NE(r.error().message.find(c.errorPart), std::string::npos) << c.name << ": " << r.error().message;
  }
}

// Highlights of the table. Arrays of LFOs and cc routes must hold exactly three entries. cc values
// must be integers in 0..255. Shapes are lowercase strings or an object with one member set to
// null. Rates must be numbers within float range: 3.4028234663852886e38 passes, while 1e39 fails.
// A route takes at most seven array elements, matching its seven members in the writer text. A mod
// array of two entries passes, but one fails.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsRead,
    ::testing::Values(
        ReadCase{"two lfos", "/lfos", R"([{"rate":1,"shape":"sine"},{"rate":1,"shape":"sine"}])", false, "length"},
        ReadCase{
            "four lfos", "/lfos",
            R"([{"rate":1,"shape":"sine"},{"rate":1,"shape":"sine"},{"rate":1,"shape":"sine"},{"rate":1,"shape":"sine"}])",
            false, "length"},
        ReadCase{"cc fraction", "/cc", "[16, 17, 18.5]", false, ""},
        ReadCase{"cc above 255", "/cc", "[1, 2, 256]", false, ""},
        ReadCase{"cc negative", "/cc", "[1, -2, 3]", false, ""}, ReadCase{"cc ok", "/cc", "[0, 1, 255]", true, ""},
        ReadCase{"lfo shape first", "/lfos/0", R"(["saw"])", false, ""},
        ReadCase{"lfo array", "/lfos/0", R"([1.5, "saw"])", true, ""},
        ReadCase{"lfo array too long", "/lfos/0", R"([1.5, "saw", false, 0, 1])", false, "fewer elements in array"},
        ReadCase{"shape as unit object", "/lfos/0/shape", R"({"sine":null})", true, ""},
        ReadCase{"shape capital", "/lfos/0/shape", R"("Sine")", false, "unknown variant"},
        ReadCase{"shape object with value", "/lfos/0/shape", R"({"sine":1})", false, ""},
        ReadCase{"shape object two members", "/lfos/0/shape", R"({"sine":null,"saw":null})", false, ""},
        ReadCase{"unipolar number", "/lfos/0/unipolar", "1", false, ""},
        ReadCase{"unknown member", "/mod/env/wobble", "[1,2,3]", true, ""},
        ReadCase{"unknown top member", "/extra", "null", true, ""},
        ReadCase{"null rate", "/lfos/0/rate", "null", false, ""},
        ReadCase{"string rate", "/lfos/0/rate", R"("1")", false, ""},
        ReadCase{"integer rate", "/lfos/0/rate", "7", true, ""},
        ReadCase{"rate beyond float range", "/lfos/0/rate", "1e39", false, "out of range"},
        ReadCase{"rate negative beyond float range", "/lfos/0/rate", "-1e300", false, "out of range"},
        ReadCase{"rate at float max", "/lfos/0/rate", "3.4028234663852886e38", true, ""},
        ReadCase{"adsr array", "/adsr", "[0.1, 0.2, 0.3, 0.4]", true, ""},
        ReadCase{"adsr array short", "/adsr", "[0.1, 0.2, 0.3]", false, "struct Adsr with 4 elements"},
        ReadCase{"adsr missing r", "/adsr", R"({"a":1,"d":1,"s":1})", false, "missing field `r`"},
        ReadCase{"adsr wrong kind", "/adsr", "true", false, "struct Adsr"},
        ReadCase{"route wrong kind", "/mod/env", "5", false, "struct Route"},
        ReadCase{"route empty array", "/mod/env", "[]", true, ""},
        ReadCase{"route array eight", "/mod/env", "[0,0,0,0,0,0,0,0]", false, "fewer elements"},
        ReadCase{"mod array", "/mod", R"([[{},{},{}], {"amp":1}])", true, ""},
        ReadCase{"mod array one", "/mod", R"([[{},{},{}]])", false, "struct ModMatrix with 8 elements"},
        ReadCase{"mod missing env", "/mod", R"({"lfo":[{},{},{}]})", false, "missing field `env`"},
        ReadCase{"mod cc two", "/mod/cc", "[{},{}]", false, "length"},
        ReadCase{"filter array", "/filter", R"(["lowpass", 500, 0.5])", true, ""},
        ReadCase{"filter array short", "/filter", R"(["lowpass", 500])", false, "struct Filter with 3 elements"},
        ReadCase{"filter bad type", "/filter", R"({"type":"notch","cutoff":1,"resonance":0})", false,
                 "unknown variant"},
        ReadCase{"cutoff null", "/filter", R"({"type":"off","cutoff":null,"resonance":0})", false, ""}),
    [](const ::testing::TestParamInfo<ReadCase>& p) {
      // Test parameter names may hold only letters, digits and underscores, so every other
      // character becomes '_'.
      std::string n = p.param.name;
      for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

// The array form lists members in the order adsr, adsr2, lfos, mod, filter, tempo, cc. Four
// entries pass and the rest default. Three fail with a message naming the seven members. Eight
// fail, and removing the extra entry leaves a valid seven-element record with tempo 90.
TEST(Settings, ArrayFormOfWholeRecord) {
  const json base = json::parse(kMinimal);
  const json arr4 = json::array({base["adsr"], json::array({0.1, 0.2, 0.3, 0.4}), base["lfos"], base["mod"]});
  const auto r = settings_from_value(arr4);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->adsr2.r, 0.4f);
  EXPECT_EQ(r->tempo, 120.0f);

  const json arr3 = json::array({base["adsr"], base["adsr"], base["lfos"]});
  const auto short3 = settings_from_value(arr3);
  ASSERT_FALSE(short3.ok());
  EXPECT_NE(short3.error().message.find("struct Settings with 7 elements"), std::string::npos);

  json arr8 = json::array({base["adsr"], base["adsr"], base["lfos"], base["mod"], json::array({"off", 1, 0}), 90,
                           json::array({1, 2, 3}), 0});
  EXPECT_FALSE(settings_from_value(arr8).ok());
  arr8.erase(7);
  const auto full = settings_from_value(arr8);
  ASSERT_TRUE(full.ok()) << full.error().text();
  EXPECT_EQ(full->tempo, 90.0f);
  EXPECT_EQ(full->cc[0], 1);

  EXPECT_NE(settings_from_value(json("x")).error().message.find("struct Settings"), std::string::npos);
}

// The writer emits null for infinity and NaN, and the reader rejects null for a number, so such a
// record cannot round-trip.
TEST(Settings, NonFiniteIsWrittenAsNullAndDoesNotReadBack) {
  Settings s;
  s.filter.cutoff = std::numeric_limits<float>::infinity();
  s.tempo = std::numeric_limits<float>::quiet_NaN();
  const json v = settings_to_value(s);
  EXPECT_TRUE(v["filter"]["cutoff"].is_null());
  EXPECT_TRUE(v["tempo"].is_null());
  EXPECT_FALSE(settings_from_value(json::parse(v.dump())).ok());
}

// A short LFO array fills positions rate, shape, unipolar, sync in order. Missing trailing entries
// take false and 0, and the shape may be the object form.
TEST(Settings, ShortLfoArrayTakesTrailingDefaults) {
  json v = json::parse(kMinimal);
  v["lfos"][1] = json::parse(R"([1.5, "saw"])");
  v["lfos"][2] = json::parse(R"([2.5, {"square": null}, true, 0.5])");
  const auto r = settings_from_value(v);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->lfos[1], (lumensynth::Lfo{1.5f, LfoShape::saw, false, 0.0f}));
  EXPECT_EQ(r->lfos[2], (lumensynth::Lfo{2.5f, LfoShape::square, true, 0.5f}));
}
