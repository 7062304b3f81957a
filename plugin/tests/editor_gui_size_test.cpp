// The editor's size arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumentide_plugin/gui_size.h"

namespace lumentide::plugin {
namespace {

// Each rescale divides by the old scale and multiplies by the new one: 1180 at 1.0 to 2.0 gives
// 2360, then 2360 / 2.0 * 1.5 gives 1770, and 1520 gives 1140.
TEST(EditorGuiSize, ScaleRescalesFromTheStoredScale) {
  EditorSize size{kEditorDefaultWidth, kEditorDefaultHeight};
  EXPECT_EQ(size, (EditorSize{1180, 760}));
  size = rescale_size(size, 1.0, 2.0);
  EXPECT_EQ(size, (EditorSize{2360, 1520}));
  size = rescale_size(size, 2.0, 1.5);
  EXPECT_EQ(size, (EditorSize{1770, 1140}));
}

// The minimum is 760 by 520 times the scale, applied to each axis on its own: at 1.25 it is 950 by
// 650, and a wide 2000 by 300 keeps its width while only the height rises to 520.
TEST(EditorGuiSize, AdjustBoundsFromBelowByMinimumTimesScale) {
  struct Case {
    EditorSize proposed;
    double scale;
    EditorSize expected;
  };
  // At scale 0.001 the minimum is 0.76 by 0.52, which rounds to 1 rather than 0; at 1e12 the
  // result saturates at the uint32 maximum.
  const Case cases[] = {
      {{100, 100}, 1.0, {760, 520}},     {{100, 100}, 1.25, {950, 650}}, {{2000, 300}, 1.0, {2000, 520}},
      {{5000, 4000}, 1.0, {5000, 4000}}, {{0, 0}, 0.001, {1, 1}},        {{7, 7}, 1e12, {4294967295u, 4294967295u}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(adjust_size(c.proposed, c.scale), c.expected) << c.scale;
  }
}

// Halves round away from zero; negatives and NaN clamp to 0, infinity to the uint32 maximum.
TEST(EditorGuiSize, PixelsRoundHalfAwayAndClamp) {
  EXPECT_EQ(to_pixels(2.5), 3u);
  EXPECT_EQ(to_pixels(2.4999), 2u);
  EXPECT_EQ(to_pixels(-3.0), 0u);
  EXPECT_EQ(to_pixels(std::numeric_limits<double>::infinity()), 4294967295u);
  EXPECT_EQ(to_pixels(std::nan("")), 0u);
}

TEST(EditorGuiSize, ScalesAndApis) {
  EXPECT_TRUE(valid_scale(1.5));
  // Only finite, positive scales are valid.
  for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(valid_scale(bad)) << bad;
  }
  // The platform's own windowing API, embedded, and nothing else.
  const std::string api(kGuiApi);
  EXPECT_TRUE(is_gui_api_supported(api.c_str(), false));
  // A true second argument asks for a floating window, which is refused even with the platform's
  // API.
  EXPECT_FALSE(is_gui_api_supported(api.c_str(), true));
  EXPECT_FALSE(is_gui_api_supported("cocoa", false));
  // Picks a name that differs from the compiled-in API, so the check can't pass by accident on
  // either platform.
  EXPECT_FALSE(is_gui_api_supported(api == "x11" ? "win32" : "x11", false));
  // Matching is exact, so a trailing space makes the name unknown.
  EXPECT_FALSE(is_gui_api_supported((api + " ").c_str(), false));
  EXPECT_FALSE(is_gui_api_supported(nullptr, false));
}

}  // namespace
}  // namespace lumentide::plugin
