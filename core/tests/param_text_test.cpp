// Value text both ways, computed in single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "lumentide/param_text.hpp"

namespace lumentide {
namespace {

// Looks up the table row for an id, dereferencing param_index unchecked.
const ParamRow& row(std::uint32_t id) { return PARAM_ROWS[*param_index(id)]; }
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(ValueToText, FollowsTheRowsKindAndUnit) {
  struct Case {
    std::uint32_t id;
    float value;
    const char* text;
  };
  // Worked cases: choice values round to the nearest label, with values past the last label or
  // huge giving '?' while negatives and NaN give 'Off'; times under one second show whole
  // milliseconds, so 0.9995 shows as '1000 ms' without switching to seconds; frequencies switch to
  // kHz from 1000; id 405 shows sign(v)·24·v² semitones, so 0.5 is +6 and -0.001 keeps its minus
  // sign; CC numbers saturate to the 32-bit integer range and NaN shows as 0.
  const Case cases[] = {
      {200, 1.0f, "Low-pass"},
      {200, 2.4f, "High-pass"},
      {200, 3.6f, "?"},
      {200, -2.0f, "Off"},
      {200, 1e30f, "?"},
      {200, NaN, "Off"},
      {303, 8.0f, "1/4T"},
      {100, 0.005f, "5 ms"},
      {100, 0.9995f, "1000 ms"},
      {100, 1.0f, "1.00 s"},
      {100, 1.5f, "1.50 s"},
      {201, 999.99f, "999.99 Hz"},
      {201, 1000.0f, "1.00 kHz"},
      {201, 20000.0f, "20.00 kHz"},
      {300, 0.5f, "0.50 Hz"},
      {405, 0.5f, "+6.00 st"},
      {405, -1.0f, "-24.00 st"},
      {405, 0.0f, "+0.00 st"},
      {405, -0.001f, "-0.00 st"},
      {520, 16.0f, "CC 16"},
      {520, 16.5f, "CC 17"},
      {450, 0.25f, "+25%"},
      {450, -0.5f, "-50%"},
      {450, 0.0f, "+0%"},
      {102, 0.8f, "80%"},
      {430, 1.0f, "100%"},
      {1, 0.135f, "14%"},
      {1, 0.005f, "0%"},
      {1, 0.025f, "2%"},
      {1, 0.00125f, "0%"},
      // Out-of-range and non-finite values still give defined text.
      {520, 1e30f, "CC 2147483647"},
      {520, -1e30f, "CC -2147483648"},
      {520, NaN, "CC 0"},
      {520, Inf, "CC 2147483647"},
      {100, Inf, "inf s"},
      {100, -Inf, "-inf ms"},
      {201, 3.4e38f, "340000013912282778274116085875736576.00 kHz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(param_value_to_text(row(c.id), c.value), c.text) << c.id << " " << c.value;
  }
  // NaN on a signed percent row still gets the plus sign, followed by 'nan'.
  EXPECT_EQ(param_value_to_text(row(450), NaN), "+nan%");
}

TEST(ValueToText, RoundsExactTiesToEven) {
  // v x 1000 is computed in single precision: 0.0025f gives exactly 2.5, 0.0035f exactly 3.5.
  EXPECT_EQ(param_value_to_text(row(100), 0.0025f), "2 ms");
  EXPECT_EQ(param_value_to_text(row(100), 0.0035f), "4 ms");
  EXPECT_EQ(param_value_to_text(row(1), 0.005f), "0%");  // 0.5 -> 0
  // Hundredths tie to even too: 0.125 is 12.5 hundredths, shown 0.12, and 0.375 is 37.5, shown
  // 0.38.
  EXPECT_EQ(param_value_to_text(row(300), 0.125f), "0.12 Hz");
  EXPECT_EQ(param_value_to_text(row(300), 0.375f), "0.38 Hz");
}

TEST(TextToValue, ReadsEachRowsForms) {
  struct Case {
    std::uint32_t id;
    const char* text;
    std::optional<float> value;
  };
  // Labels match case-insensitively after trimming but must be spelled as shown; choice rows keep
  // any number unrounded, even -inf; CC rows round, clamp to 0..127 and take any run of c's before
  // the number; a bare k is not kHz; bare time numbers read as seconds and bare percents unscaled;
  // pitch text inverts the display, so +12 st gives √0.5; hex, commas, inner spaces and doubled
  // signs are refused, overflow gives an infinity and invalid UTF-8 nothing.
  const Case cases[] = {
      {200, "LOW-PASS", 1.0f},
      {200, " Low-pass ", 1.0f},
      {200, "lowpass", std::nullopt},
      {200, "2", 2.0f},
      {200, "2.7", 2.7f},
      {200, "-1", -1.0f},
      {200, "nan", std::nullopt},
      {200, "-inf", -Inf},
      {303, "1/4t", 8.0f},
      {303, "1/4T", 8.0f},
      {303, "1 BAR", 4.0f},
      {520, "cc16", 16.0f},
      {520, "CC 16", 16.0f},
      {520, "16", 16.0f},
      {520, "CC 300", 127.0f},
      {520, "cccc 5", 5.0f},
      {520, "16.5", 17.0f},
      {520, "-4", 0.0f},
      {520, "cc", std::nullopt},
      {201, "2k", 2.0f},
      {201, "2 khz", 2000.0f},
      {201, "2 KHZ", 2000.0f},
      {201, "440", 440.0f},
      {201, "2.00 kHz", 2000.0f},
      {101, "5", 5.0f},
      {101, "5ms", 0.005f},
      {101, "abc", std::nullopt},
      {101, "", std::nullopt},
      {101, "1.50 s", 1.5f},
      {100, "5\u00A0ms", 0.005f},
      {100, "\u2003 5 ms\u3000", 0.005f},
      {405, "-24 st", -1.0f},
      {405, "48", 1.0f},
      {405, "+6", 0.5f},
      {405, "+12.00 st", 0.70710677f},
      {405, "0", 0.0f},
      {300, "1e3 Hz", 1000.0f},
      {450, "+25%", 0.25f},
      {1, "50", 50.0f},
      {1, "50%", 0.5f},
      {1, "0x10", std::nullopt},
      {1, "1,5", std::nullopt},
      {1, "1 5", std::nullopt},
      {1, ".5", 0.5f},
      {1, "5.", 5.0f},
      {1, ".", std::nullopt},
      {1, "+-1", std::nullopt},
      {1, "1e", 1.0f},
      {1, "1e+", std::nullopt},
      {1, "1e400", Inf},
      {1, "-1e400", -Inf},
      {1, "1e-400", 0.0f},
      {1, "1e99999999999999999999", Inf},
      {1, "nan%", std::nullopt},
      {1, "inf", std::nullopt},
      {1, "5 µs", 5.0f},
      {1, "\xFF", std::nullopt},
      {1, "5\xE2\x82", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = param_text_to_value(row(c.id), c.text);
    // ASSERT stops the loop before a missing optional could be dereferenced.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.id << " '" << c.text << "'";
    if (got) {
      // The comparison is exact, so each expected value is the exact float the parser yields.
      EXPECT_EQ(*got, *c.value) << c.id << " '" << c.text << "'";
    }
  }
}

// Every row's forms of NaN must give either nothing or a number that is not NaN.
TEST(TextToValue, NeverAnswersNaN) {
  for (const auto& s : PARAM_ROWS) {
    for (const char* text : {"nan", "-NaN", "NAN%", "nan ms", "cc nan", "nan st"}) {
      const auto v = param_text_to_value(s, text);
      EXPECT_TRUE(!v || !std::isnan(*v)) << s.name << " " << text;
    }
  }
}

// Each value's own text, labels and units included, must read back within EXPECT_FLOAT_EQ's
// four-ulp tolerance.
TEST(TextToValue, DisplayedTextsReadBack) {
  struct Case {
    std::uint32_t id;
    float value;
  };
  const Case cases[] = {{100, 0.005f}, {100, 1.5f}, {201, 2000.0f}, {450, 0.25f},
                        {520, 16.0f},  {200, 1.0f}, {303, 15.0f},   {405, -1.0f}};
  for (const auto& c : cases) {
    const auto text = param_value_to_text(row(c.id), c.value);
    const auto back = param_text_to_value(row(c.id), text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_FLOAT_EQ(*back, c.value) << text;
  }
}

}  // namespace
}  // namespace lumentide
