/*
 * Checks the JSON text writer against exact expected text. f32_shortest and f64_shortest print the
 * shortest digits that give back the number, switching to an exponent form outside a range, and
 * f64_shortest writes null for infinities and NaN. Strings escape only quotes, backslashes and
 * control bytes, and invalid UTF-8 is replaced. The builder methods chain, and the writer tracks
 * commas at every nesting level. The last test requires that append_settings_json, writing
 * straight into the writer, gives byte for byte what the generic path gives for settings_to_value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumensynth/settings.hpp"
#include "lumentide/json_writer.hpp"
#include "lumentide/settings_writer.hpp"

namespace lumentide {
namespace {

// Writes a whole nlohmann::json value through the generic path; the settings test uses it as the
// reference that direct writes must equal.
std::string written(const nlohmann::json& value) {
  std::string out;
  JsonWriter(out).value(value);
  return out;
}

TEST(JsonWriter, SavedStateFloatLayout) {
  // Plain decimal with at least one fractional digit ("16.0") holds from 1e-6 up to just under
  // 1e13. At 1e-7 and at 1e13 the exponent form starts, with no '+' and no zero padding. The
  // largest finite float and the smallest subnormal (1e-45) pin both ends.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {0.005f, "0.005"},
      {16.0f, "16.0"},
      {2000.0f, "2000.0"},
      {20000.0f, "20000.0"},
      {0.2f, "0.2"},
      {-1.0f, "-1.0"},
      {1e-6f, "0.000001"},
      {1e-7f, "1e-7"},
      {1.5e-7f, "1.5e-7"},
      {1e13f, "1e13"},
      {9.99e12f, "9990000000000.0"},
      {123.456f, "123.456"},
      {3.4028235e38f, "3.4028235e38"},
      {1e-45f, "1e-45"},
  };
  for (const auto& [value, text] : cases) {
    std::string out;
    JsonWriter(out).f32_shortest(value);
    EXPECT_EQ(out, text) << text;
  }
}

TEST(JsonWriter, MessageFloatsAreWidenedShortestAndNullWhenNotFinite) {
  // A float widened to double keeps its exact binary value, so 0.1f prints all the double's digits
  // (0.10000000149011612), while 0.25 is exact and stays short. For doubles, 1e15 is still plain
  // decimal and 1e16 takes the exponent form.
  const std::pair<double, const char*> cases[] = {
      {double{0.1f}, "0.10000000149011612"},
      {double{0.005f}, "0.004999999888241291"},
      {double{0.8f}, "0.800000011920929"},
      {double{0.25f}, "0.25"},
      {2000.0, "2000.0"},
      {1e16, "1e16"},
      {1e15, "1000000000000000.0"},
      {1e-7, "1e-7"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& [value, text] : cases) {
    std::string out;
    JsonWriter(out).f64_shortest(value);
    EXPECT_EQ(out, text) << text;
  }
}

TEST(JsonWriter, StringsEscapeOnlyQuoteBackslashAndControls) {
  std::string out;
  JsonWriter(out).string(std::string_view("a\"b\\c\n\x01\x1f/\xc3\xa9\x7f", 12));
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\u0001\\u001f/\xc3\xa9\x7f\"");
}

TEST(JsonWriter, InvalidUtf8IsReplacedSoTheTextStaysJson) {
  std::string out;
  // Traced: \xff can't start a sequence and gives one replacement. \xc3 is cut short by '(' and
  // gives one replacement, with '(' kept. \xe2\x82 is cut short by the end and gives the third.
  JsonWriter(out).string("a\xff\xc3(\xe2\x82");
  EXPECT_EQ(out, "\"a\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\"");
  EXPECT_TRUE(nlohmann::json::accept(out));
}

TEST(JsonWriter, ValuesAreCompactWithKeysInByteOrder) {
  // Keys come out sorted by bytes, so "Z" (0x5A) precedes "z" (0x7A), which precedes the key whose
  // bytes are above 0x7F, and "type" moves last. The NaN member becomes null, and nothing is
  // padded.
  nlohmann::json v = {{"type", "x"}, {"b", {{"z", 1}, {"Z", -2}, {"\xc3\xa9", nullptr}}}, {"a", {1.5, true, "s"}}};
  v["n"] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(written(v),
            "{\"a\":[1.5,true,\"s\"],\"b\":{\"Z\":-2,\"z\":1,\"\xc3\xa9\":null},\"n\":null,\"type\":\"x\"}");
}

TEST(JsonWriter, CommasSeparateMembersAndItemsAtEveryDepth) {
  std::string out = "x";
  JsonWriter w(out);
  // The writer appends after the "x" already in the string rather than clearing it. Commas must
  // follow the nesting across three separate statements. The two bytes {1,2} encode to "AQI=".
  w.begin_object().key("a").begin_array().end_array().key("b").begin_array().u64(1).begin_object().end_object();
  w.begin_array().null().end_array().boolean(false).end_array().key("c").i64(-3).key("d").begin_object();
  w.key("e").string("f").end_object().key("g").base64(std::vector<std::uint8_t>{1, 2}).end_object();
  EXPECT_EQ(out, R"(x{"a":[],"b":[1,{},[null],false],"c":-3,"d":{"e":"f"},"g":"AQI="})");
  // Names made at run time are escaped like strings (and repaired).
  out.clear();
  JsonWriter w2(out);
  w2.begin_object().runtime_key("q\"").u64(0).runtime_key("\x01\xff").u64(1).runtime_key("\xc3\xa9\x7f").u64(2);
  w2.end_object();
  EXPECT_EQ(out, "{\"q\\\"\":0,\"\\u0001\xef\xbf\xbd\":1,\"\xc3\xa9\x7f\":2}");
  out.clear();
  // 1.0f is written as its little-endian bytes 00 00 80 3F, which base64 gives as "AACAPw==", and
  // f32_widened(0.5f) prints the exact 0.5.
  JsonWriter(out).begin_array().samples_base64(std::vector<float>{1.0f}).f32_widened(0.5f).end_array();
  EXPECT_EQ(out, R"(["AACAPw==",0.5])");
}

TEST(JsonWriter, SettingsTextEqualsTheWrittenSettingsValue) {
  using namespace lumensynth;
  // Four cases: the defaults, one with nearly every field changed (including exponent-form values
  // 1e-7 and 1e20), one with an infinite cutoff and one with a NaN depth. Each must give identical
  // text from both paths.
  std::vector<Settings> cases(4);
  cases[1].adsr = {0.1f, 1e-7f, 0.3f, 8.0f};
  cases[1].lfos[1] = {20.0f, LfoShape::random, true, 0.375f};
  cases[1].lfos[2].shape = LfoShape::saw;
  cases[1].lfos[0].shape = LfoShape::square;
  cases[1].filter = {FilterType::bandpass, 19999.5f, 1.0f};
  cases[1].cc = {0, 127, 255};
  cases[1].tempo = 1e20f;
  cases[2].filter.type = FilterType::lowpass;
  cases[3].filter.type = FilterType::highpass;
  cases[2].filter.cutoff = std::numeric_limits<float>::infinity();
  cases[3].mod.env2.amp = std::numeric_limits<float>::quiet_NaN();
  for (std::size_t i = 0; i < 3; ++i) {
    cases[1].mod.lfo[i] = {0.1f * static_cast<float>(i), -1, 1, 0.5f, -0.5f, 0.25f, -0.25f};
    cases[1].mod.cc[i] = {1, 2, 3, 4, 5, 6, static_cast<float>(i)};
  }
  cases[1].mod.env = {-1, -0.5f, 0, 0.5f, 1, 0.125f, 0.0625f};
  cases[1].mod.key.pitch = 0.7f;
  cases[1].mod.vel.x = 0.3f;
  cases[1].mod.wheel.y = 0.4f;
  cases[1].mod.pressure.z = 0.6f;
  for (const Settings& s : cases) {
    std::string direct;
    JsonWriter writer(direct);
    append_settings_json(writer, s);
    EXPECT_EQ(direct, written(settings_to_value(s)));
  }
}

}  // namespace
}  // namespace lumentide
