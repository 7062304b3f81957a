#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumentide/json_writer.hpp"

namespace lumentide {
namespace {

TEST(JsonWriter, SavedStateFloatLayout) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0.0"},          {-0.0f, "-0.0"},     {0.005f, "0.005"},       {16.0f, "16.0"},
      {2000.0f, "2000.0"},    {20000.0f, "20000.0"}, {0.2f, "0.2"},          {-1.0f, "-1.0"},
      {1e-6f, "0.000001"},    {1e-7f, "1e-7"},     {1.5e-7f, "1.5e-7"},     {1e13f, "1e13"},
      {9.99e12f, "9990000000000.0"}, {123.456f, "123.456"}, {3.4028235e38f, "3.4028235e38"},
      {1e-45f, "1e-45"},
  };
  for (const auto& [value, text] : cases) {
    std::string out;
    append_f32_shortest(out, value);
    EXPECT_EQ(out, text) << text;
  }
}

TEST(JsonWriter, MessageFloatsAreWidenedShortestAndNullWhenNotFinite) {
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
    append_f64_shortest(out, value);
    EXPECT_EQ(out, text) << text;
  }
}

TEST(JsonWriter, StringsEscapeOnlyQuoteBackslashAndControls) {
  std::string out;
  append_json_string(out, std::string_view("a\"b\\c\n\x01\x1f/\xc3\xa9\x7f", 12));
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\u0001\\u001f/\xc3\xa9\x7f\"");
}

TEST(JsonWriter, InvalidUtf8IsReplacedSoTheTextStaysJson) {
  std::string out;
  append_json_string(out, "a\xff\xc3(\xe2\x82");
  EXPECT_EQ(out, "\"a\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\"");
  EXPECT_TRUE(nlohmann::json::accept(out));
}

TEST(JsonWriter, ValuesAreCompactWithKeysInByteOrder) {
  nlohmann::json v = {{"type", "x"}, {"b", {{"z", 1}, {"Z", -2}, {"\xc3\xa9", nullptr}}}, {"a", {1.5, true, "s"}}};
  v["n"] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(write_json_value(v), "{\"a\":[1.5,true,\"s\"],\"b\":{\"Z\":-2,\"z\":1,\"\xc3\xa9\":null},\"n\":null,\"type\":\"x\"}");
}

}  // namespace
}  // namespace lumentide
