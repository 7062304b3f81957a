/*
 * Checks the spectral helpers against sums of cosines: a forward transform and its inverse,
 * resampling one frame to a new length, band-limiting to a harmonic count, and resampling a whole
 * table frame by frame along with its argument checks. `cosines` builds both the inputs and the
 * expected outputs. A correct result is therefore the same cosine sum at the new length, or with
 * some harmonics removed. expect_near then compares the two sample by sample within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "lumencore/spectral.hpp"

namespace lumencore {
namespace {

// Kept in double so that each phase is formed in double precision and narrowed to float only after
// the cosine.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// sum over (harmonic, amplitude) of amplitude x cos(2 pi h t / n), plus a mean.
Frame cosines(std::size_t n, float mean, std::initializer_list<std::pair<int, float>> parts) {
  // Every sample starts at the mean. Harmonic h then completes h whole cycles across the n
  // samples: for n = 12 and h = 3, each cycle spans 4 samples.
  Frame out(n, mean);
  for (std::size_t t = 0; t < n; ++t) {
    for (const auto& [h, a] : parts) {
      out[t] += a * static_cast<float>(std::cos(kTwoPi * h * static_cast<double>(t) / static_cast<double>(n)));
    }
  }
  return out;
}

// A failed ASSERT_EQ inside this void helper returns from the helper, not from the test, so a
// length mismatch skips the loop instead of indexing past the shorter frame.
void expect_near(const Frame& got, const Frame& want, float tolerance, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " at " << i;
}

TEST(Spectrum, ForwardAndInverseRoundTrip) {
  EXPECT_TRUE(frame_spectrum({}).empty());
  const Frame x = cosines(12, 0.25f, {{1, 0.5f}, {3, -0.25f}, {6, 0.125f}});
  const Spectrum s = frame_spectrum(x);
  // With n = 12, the expected bin 0 is 0.25 x 12 = 3. Harmonic 6 is the Nyquist bin, and it holds
  // the full 0.125 x 12 = 1.5 unhalved. Bins 1 and 11 mirror each other because the input is real.
  EXPECT_NEAR(s[0].real(), 0.25f * 12, 1e-5f);    // bin 0 is the mean times n
  EXPECT_NEAR(s[6].real(), 0.125f * 12, 1e-5f);   // Nyquist bin
  EXPECT_NEAR(s[1].real(), s[11].real(), 1e-5f);  // conjugate mirror
  expect_near(spectrum_to_frame(s, 12), x, 1e-6f, "round trip");
  // The output length follows the spectrum (three samples) even when the second argument is 0, and
  // that call is expected to yield all zeros.
  EXPECT_EQ(spectrum_to_frame(Spectrum(3, Complex(1.0f, 0.0f)), 0), Frame(3, 0.0f));
}

// The input holds a NaN and a -0.0. memcmp compares bit patterns, because a float equality check
// would fail on NaN and would treat -0.0 as 0.0.
TEST(ResampleFrame, SameLengthIsABitExactCopy) {
  const Frame x{0.1f, std::numeric_limits<float>::quiet_NaN(), -0.0f, 3.0f};
  const Frame y = resample_frame(x, 4);
  ASSERT_EQ(y.size(), 4u);
  EXPECT_EQ(std::memcmp(x.data(), y.data(), 4 * sizeof(float)), 0);
}

TEST(ResampleFrame, EmptyCases) {
  EXPECT_TRUE(resample_frame({}, 16).empty());
  EXPECT_TRUE(resample_frame({}, 0).empty());
  EXPECT_TRUE(resample_frame(Frame{1.0f, 2.0f}, 0).empty());
}

// An odd length n carries harmonics up to (n - 1) / 2, so 7 carries 3 and 257 carries 128, which
// keeps harmonic 100. An even length's top harmonic n / 2 is dropped, whether it sits in the
// source or in the target. The 600-to-257 case uses the looser 1e-4 tolerance.
TEST(ResampleFrame, CarriedAndDroppedHarmonics) {
  // Odd 7: harmonics 1, 2 and 3 all carried.
  expect_near(resample_frame(cosines(7, 0.5f, {{1, 1.0f}, {2, 0.5f}, {3, 0.25f}}), 16),
              cosines(16, 0.5f, {{1, 1.0f}, {2, 0.5f}, {3, 0.25f}}), 1e-5f, "7 to 16");
  // Even 8: the Nyquist harmonic 4 is dropped.
  expect_near(resample_frame(cosines(8, 0.0f, {{1, 1.0f}, {4, 0.5f}}), 16), cosines(16, 0.0f, {{1, 1.0f}}), 1e-5f,
              "8 to 16");
  // Down to an even length: the target's Nyquist component goes too.
  expect_near(resample_frame(cosines(16, 0.0f, {{1, 1.0f}, {4, 0.5f}, {6, 0.25f}}), 8), cosines(8, 0.0f, {{1, 1.0f}}),
              1e-5f, "16 to 8");
  // Down to an odd length keeps every harmonic below its half.
  expect_near(resample_frame(cosines(600, 0.0f, {{1, 1.0f}, {100, 0.5f}}), 257),
              cosines(257, 0.0f, {{1, 1.0f}, {100, 0.5f}}), 1e-4f, "600 to 257");
}

// x has harmonics 1, 3 and 8 on 16 samples, and 8 is the Nyquist harmonic. A count H keeps
// harmonics 1 through H, so H = 7 drops only harmonic 8 and H = 2 keeps only harmonic 1.
TEST(BandlimitFrame, KeepsTheBandAsked) {
  const Frame x = cosines(16, -0.25f, {{1, 1.0f}, {3, 0.5f}, {8, 0.25f}});
  expect_near(bandlimitFrame(x, 8), x, 1e-6f, "everything kept");
  expect_near(bandlimitFrame(x, 1000), x, 1e-6f, "H beyond the top");
  expect_near(bandlimitFrame(x, 7), cosines(16, -0.25f, {{1, 1.0f}, {3, 0.5f}}), 1e-6f, "Nyquist removed");
  expect_near(bandlimitFrame(x, 2), cosines(16, -0.25f, {{1, 1.0f}}), 1e-6f, "two kept");
  expect_near(bandlimitFrame(x, 0), Frame(16, -0.25f), 1e-6f, "mean alone");
  // The largest uint32 count must keep everything, so the band check must not wrap around when
  // given a huge H.
  expect_near(bandlimitFrame(x, std::numeric_limits<std::uint32_t>::max()), x, 1e-6f, "largest H");
  EXPECT_TRUE(bandlimitFrame({}, 3).empty());
}

// Frame f has mean f and one harmonic f + 1 of amplitude 0.5. Each frame is resampled on its own,
// so no mean or phase leaks from one frame into the next.
TEST(ResampleTable, ResamplesEveryFrame) {
  std::vector<float> samples;
  for (int f = 0; f < 3; ++f) {
    const Frame frame = cosines(600, static_cast<float>(f), {{f + 1, 0.5f}});
    samples.insert(samples.end(), frame.begin(), frame.end());
  }
  auto out = resampleTable(samples, 600, 512);
  ASSERT_TRUE(out.ok());
  ASSERT_EQ(out->size(), 1536u);
  for (int f = 0; f < 3; ++f) {
    // Output frame f occupies [f x 512, (f + 1) x 512) of the 1536 samples.
    const Frame got(out->begin() + f * 512, out->begin() + (f + 1) * 512);
    expect_near(got, cosines(512, static_cast<float>(f), {{f + 1, 0.5f}}), 1e-4f, "frame");
  }
}

// The cases fix the order of the checks. A zero frame size is reported before divisibility, and a
// zero new size is refused even for an empty input. Two 1-sample frames raised to 2^40 samples
// each would make 2^41 samples and are refused as too large.
TEST(ResampleTable, Refusals) {
  struct Case {
    std::size_t count, frameSize, newSize;
    const char* text;
  };
  const Case cases[] = {
      {600, 0, 512, "invalid argument: frame size must be > 0"},
      {1000, 300, 512, "invalid argument: 1000 samples is not a whole number of 300-sample frames"},
      {600, 600, 0, "invalid argument: new frame size must be > 0"},
      {0, 600, 0, "invalid argument: new frame size must be > 0"},
      {2, 1, std::size_t{1} << 40, "invalid argument: resampled table is too large"},
  };
  for (const auto& c : cases) {
    auto result = resampleTable(std::vector<float>(c.count), c.frameSize, c.newSize);
    ASSERT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.error().text(), c.text);
  }
  // An empty table with valid sizes succeeds and stays empty.
  auto empty = resampleTable({}, 600, 512);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace lumencore
