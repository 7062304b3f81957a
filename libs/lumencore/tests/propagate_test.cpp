/*
 * Checks propagate, which fills a grid of columns, rows and layers with copies of a seed frame.
 * Each cell is transformed along up to three axes, each given an attribute number and an amount
 * range, and can optionally be normalised. Cells are laid out column fastest, then row, then
 * layer. Each is compared bit for bit with the layer, row and column transforms applied in that
 * order through transform_frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lumencore/attributes.hpp"
#include "lumencore/propagate.hpp"
#include "ops_fixtures.hpp"

namespace lumencore {
namespace {

using testing::partials;
using testing::same_bits;

// Returns the index-th n-sample cell of a flat table.
Frame cell(const std::vector<float>& table, std::size_t index, std::size_t n) {
  return Frame(table.begin() + static_cast<std::ptrdiff_t>(index * n),
               table.begin() + static_cast<std::ptrdiff_t>((index + 1) * n));
}

TEST(Propagate, CenteredSweepAlongColumns) {
  const Frame seed = partials(64, 0.0f, {{1, 0.5f, 0.0f}, {3, 0.25f, 0.0f}});
  // Eight columns on attribute 0 with range 0.8, centred, with no normalising.
  auto r = propagate(seed, 8, 1, 1, {0, 0.8f}, {-1, 0.0f}, {-1, 0.0f}, true, false, 0);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 8u * 64u);
  for (std::uint32_t c = 0; c < 8; ++c) {
    const float t = static_cast<float>(c) / 7.0f;
    // Centred amounts run from -range to +range: column 0 gets -0.8, column 7 gets +0.8, and the
    // columns between step evenly.
    const float amount = 0.8f * (2.0f * t - 1.0f);
    EXPECT_TRUE(same_bits(cell(*r, c, 64), transform_frame(seed, Attribute::Brightness, amount, 0))) << c;
  }
}

TEST(Propagate, GridOrderAndAxisNesting) {
  const Frame seed = partials(32, 0.2f, {{1, 0.5f, 0.0f}, {2, 0.3f, 1.0f}});
  // Attribute numbers 3, 6 and 8 match Skew, Sync and Crush in the expected transforms below.
  const PropagateAxis x{3, 1.0f}, y{6, 0.5f}, z{8, 1.0f};
  auto r = propagate(seed, 3, 2, 2, x, y, z, false, false, 9);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 12u * 32u);
  for (std::uint32_t l = 0; l < 2; ++l) {
    const Frame layer = transform_frame(seed, Attribute::Crush, static_cast<float>(l), 9);
    for (std::uint32_t row = 0; row < 2; ++row) {
      // Without centring, an axis runs from 0 to its range over its cells, so row 1 of 2 gets the
      // full 0.5.
      const Frame rowFrame = transform_frame(layer, Attribute::Sync, 0.5f * static_cast<float>(row), 9);
      for (std::uint32_t c = 0; c < 3; ++c) {
        const Frame want = transform_frame(rowFrame, Attribute::Skew, static_cast<float>(c) / 2.0f, 9);
        // The column index varies fastest: cell (layer, row, column) is at (l x rows + row) x
        // columns + c.
        EXPECT_TRUE(same_bits(cell(*r, (l * 2 + row) * 3 + c, 32), want)) << l << row << c;
      }
    }
  }
}

TEST(Propagate, EmptyAxesAndNormalising) {
  const Frame seed = partials(16, 0.3f, {{1, 0.2f, 0.0f}});
  // Attribute numbers outside 0..15 apply nothing; a single cell's amount is 0.
  auto copies = propagate(seed, 2, 3, 1, {16, 1.0f}, {-1, 1.0f}, {0, 1.0f}, false, false, 0);
  ASSERT_TRUE(copies.ok());
  for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(same_bits(cell(*copies, i, 16), seed)) << i;

  // Normalising removes the mean and scales the peak to 1, as the checks on cell 1 show.
  auto normalised = propagate(seed, 2, 1, 1, {-1, 0.0f}, {-1, 0.0f}, {-1, 0.0f}, false, true, 0);
  ASSERT_TRUE(normalised.ok());
  float peak = 0, sum = 0;
  for (float v : cell(*normalised, 1, 16)) {
    peak = std::max(peak, std::fabs(v));
    sum += v;
  }
  EXPECT_FLOAT_EQ(peak, 1.0f);
  EXPECT_NEAR(sum, 0.0f, 1e-5f);
  // A cell that comes out (nearly) silent stays silent.
  auto silent = propagate(Frame(16, 0.5f), 1, 1, 1, {-1, 0.0f}, {-1, 0.0f}, {-1, 0.0f}, false, true, 0);
  ASSERT_TRUE(silent.ok());
  // A constant frame loses all of its signal with its mean and comes back as exact zeros.
  EXPECT_TRUE(same_bits(*silent, Frame(16, 0.0f)));
}

TEST(Propagate, Refusals) {
  const char* empty = "seed, columns, rows and layers must be non-empty";
  const Frame seed(16, 0.1f);
  const PropagateAxis none{-1, 0.0f};
  for (auto r : {propagate({}, 1, 1, 1, none, none, none, false, false, 0),
                 propagate(seed, 0, 1, 1, none, none, none, false, false, 0),
                 propagate(seed, 1, 0, 1, none, none, none, false, false, 0),
                 propagate(seed, 1, 1, 0, none, none, none, false, false, 0)}) {
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().is_library_error());
    EXPECT_EQ(r.error().text(), empty);
  }
  // The cell count (2^32 - 1) cubed does not fit in 64 bits, and the message reports it as the
  // largest 64-bit value.
  auto huge = propagate(seed, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, none, none, none, false, false, 0);
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error().text(), "invalid argument: result of 18446744073709551615 x 16 samples is too large");
  // 65537 x 64 = 4194368 cells of 16 samples each are refused.
  auto big = propagate(seed, 65537, 64, 1, none, none, none, false, false, 0);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().text(), "invalid argument: result of 4194368 x 16 samples is too large");
}

}  // namespace
}  // namespace lumencore
