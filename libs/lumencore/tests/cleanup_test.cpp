/*
 * Checks alignZeroCrossings, normalize and removeDc, each working on a table cut into frames of a
 * given size. Expected tables are built by rotating or scaling known frames, then compared exactly
 * or with float tolerance. The error checks cover tables that do not split into whole frames and a
 * frame size of zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "lumencore/cleanup.hpp"
#include "ops_fixtures.hpp"

namespace lumencore {
namespace {

using testing::concat;
using testing::same_bits;

// Rotates left, so element by becomes the first. by must not exceed the size.
std::vector<float> rotated(const std::vector<float>& f, std::size_t by) {
  std::vector<float> out(f);
  std::rotate(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(by), out.end());
  return out;
}

TEST(AlignZeroCrossings, RotatesEachFrameToItsNearestRisingCrossing) {
  const auto s = testing::sine(64, 1.0, 64.0);
  // A quarter-cycle rotation starts at the peak; the rising crossing at index 48 is 16 from the end.
  const auto quarter = rotated(s, 16);
  // A frame that never crosses zero is left as it is.
  const std::vector<float> positive(64, 0.5f);
  // Crossings at 2 and 6 of 8: distance 2 each, the lower index wins.
  const std::vector<float> tie{-1, -1, 1, 1, 1, -1, 1, 1};
  // 64 + 64 + 64 + 8 + 8 = 208 samples, which does not split into 64-sample frames.
  auto r = alignZeroCrossings(concat({s, quarter, positive, tie, tie}), 8 * 8);
  ASSERT_FALSE(r.ok());  // 208 samples are not whole 64-sample frames
  auto table = alignZeroCrossings(concat({s, quarter, positive}), 64);
  ASSERT_TRUE(table.ok());
  EXPECT_TRUE(same_bits(*table, concat({s, s, positive})));
  auto ties = alignZeroCrossings(tie, 8);
  ASSERT_TRUE(ties.ok());
  EXPECT_TRUE(same_bits(*ties, rotated(tie, 2)));
  // NaN never takes part in a crossing.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With NaN excluded there is no rising crossing, so the frame stays unrotated.
  auto withNan = alignZeroCrossings(std::vector<float>{1, nan, 1, 1}, 4);
  ASSERT_TRUE(withNan.ok());
  EXPECT_EQ((*withNan)[0], 1.0f);
  EXPECT_TRUE(std::isnan((*withNan)[1]));
}

TEST(Normalize, ScalesThePeak) {
  const std::vector<float> table{0.5f, -0.25f, 0.1f, 0.2f};
  struct Case {
    bool perFrame;
    float peak;
    std::vector<float> want;
  };
  // Global peak 0.5 scales everything by 2. Per frame, {0.1, 0.2} has peak 0.2 and scales by 5. A
  // peak of -0.5 scales by -1 and flips the sign.
  for (const auto& c : {Case{false, 1.0f, {1.0f, -0.5f, 0.2f, 0.4f}}, Case{true, 1.0f, {1.0f, -0.5f, 0.5f, 1.0f}},
                        Case{false, -0.5f, {-0.5f, 0.25f, -0.1f, -0.2f}}}) {
    auto r = normalize(table, 2, c.perFrame, c.peak);
    ASSERT_TRUE(r.ok());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ((*r)[i], c.want[i]);
  }
  // A peak of 1e-10 counts as silence and is returned unchanged.
  const std::vector<float> silent{0.0f, 1e-10f, 0.0f, 0.0f};
  EXPECT_TRUE(same_bits(*normalize(silent, 4, false, 1.0f), silent));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The NaN is skipped when finding the peak, so 0.25 scales to 1.
  auto withNan = normalize(std::vector<float>{nan, 0.25f}, 2, false, 1.0f);
  ASSERT_TRUE(withNan.ok());
  EXPECT_EQ((*withNan)[1], 1.0f);
  EXPECT_EQ(normalize(table, 3, false, 1.0f).error().text(),
            "invalid argument: 4 samples is not a whole number of 3-sample frames");
  EXPECT_TRUE(normalize({}, 4, true, 1.0f)->empty());
}

TEST(RemoveDc, SubtractsEachFramesMean) {
  // The first frame's mean is 0.3, giving exact zeros. The second's is (1 + 0 - 0.5) / 3, so 1
  // becomes 1 - 0.5 / 3.
  auto r = removeDc(std::vector<float>{0.3f, 0.3f, 0.3f, 1.0f, 0.0f, -0.5f}, 3);
  ASSERT_TRUE(r.ok());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*r)[i], 0.0f);
  EXPECT_FLOAT_EQ((*r)[3], 1.0f - 0.5f / 3.0f);
  EXPECT_EQ(removeDc(std::vector<float>{1.0f}, 0).error().text(), "invalid argument: frame size must be > 0");
}

}  // namespace
}  // namespace lumencore
