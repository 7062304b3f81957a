#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "lumencore/fft.hpp"
#include "lumencore/spectral.hpp"

namespace lumencore {
namespace {

std::vector<Complex> test_signal(std::size_t n) {
  std::vector<Complex> x(n);
  for (std::size_t t = 0; t < n; ++t) {
    const double u = static_cast<double>(t);
    x[t] = Complex(static_cast<float>(std::sin(0.37 * u) + 0.25 * std::cos(1.9 * u * u / static_cast<double>(n))),
                   static_cast<float>(0.5 * std::cos(0.11 * u)));
  }
  return x;
}

// Direct O(n^2) transform in double precision.
std::vector<std::complex<double>> naive_dft(const std::vector<Complex>& x, int sign) {
  const std::size_t n = x.size();
  std::vector<std::complex<double>> roots(n);
  for (std::size_t j = 0; j < n; ++j) {
    roots[j] = std::polar(1.0, sign * 2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n));
  }
  std::vector<std::complex<double>> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    std::complex<double> sum = 0.0;
    std::size_t index = 0;  // k * t mod n
    for (std::size_t t = 0; t < n; ++t) {
      sum += std::complex<double>(x[t]) * roots[index];
      index += k;
      if (index >= n) index -= n;
    }
    out[k] = sum;
  }
  return out;
}

// Largest error relative to the largest reference magnitude.
double relative_error(const std::vector<Complex>& got, const std::vector<std::complex<double>>& want) {
  double err = 0.0;
  double scale = 1e-30;
  for (std::size_t k = 0; k < want.size(); ++k) {
    err = std::max(err, std::abs(std::complex<double>(got[k]) - want[k]));
    scale = std::max(scale, std::abs(want[k]));
  }
  return err / scale;
}

TEST(Fft, MatchesDirectTransformForEveryKindOfLength) {
  // Powers of two, mixed radix, small primes, a prime past the Bluestein
  // threshold, a composite with a large prime factor, the page's sizes.
  for (const std::size_t n :
       {1u, 2u, 3u, 4u, 7u, 8u, 12u, 16u, 32u, 97u, 512u, 600u, 1000u, 1021u, 1024u, 2048u, 4093u, 2 * 1021u, 4096u}) {
    const auto x = test_signal(n);
    std::vector<Complex> out(n);
    fft::forward(x, out);
    EXPECT_LT(relative_error(out, naive_dft(x, -1)), 2e-6) << "forward n=" << n;
    fft::inverse(x, out);
    EXPECT_LT(relative_error(out, naive_dft(x, +1)), 2e-6) << "inverse n=" << n;
  }
}

TEST(Fft, InPlaceEqualsOutOfPlace) {
  for (const std::size_t n : {16u, 4093u}) {
    auto x = test_signal(n);
    std::vector<Complex> out(n);
    fft::forward(x, out);
    fft::forward(x, x);
    EXPECT_EQ(x, out) << n;
  }
}

TEST(Fft, LargePrimeLengthFindsItsBin) {
  // 65521 is prime: a complex tone at bin 7 must land in bin 7 alone.
  const std::size_t n = 65521;
  std::vector<Complex> x(n);
  for (std::size_t t = 0; t < n; ++t) {
    const double angle = 2.0 * std::numbers::pi * static_cast<double>((7 * t) % n) / static_cast<double>(n);
    x[t] = Complex(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
  }
  std::vector<Complex> out(n);
  fft::forward(x, out);
  EXPECT_NEAR(out[7].real(), static_cast<float>(n), 1e-4 * n);
  float leak = 0.0f;
  for (std::size_t k = 0; k < n; ++k) {
    if (k != 7) leak = std::max(leak, std::abs(out[k]));
  }
  EXPECT_LT(leak, 1e-4f * static_cast<float>(n));
}

TEST(Fft, RealTransformsMatchComplexOnes) {
  // Odd lengths, even ones through a mixed-radix half, powers of two (whose
  // passes run four and eight butterflies at a time, with scalar tails).
  for (const std::size_t n : {0u, 1u, 5u, 600u, 4093u, 8u, 16u, 32u, 128u, 2048u, 8192u}) {
    std::vector<float> real(n);
    std::vector<Complex> complex(n);
    for (std::size_t t = 0; t < n; ++t) {
      real[t] = static_cast<float>(std::sin(0.3 * static_cast<double>(t * t % 17)));
      complex[t] = Complex(real[t], 0.0f);
    }
    std::vector<Complex> a(n);
    std::vector<Complex> b(n);
    fft::forward_real(real, a);
    fft::forward(complex, b);
    for (std::size_t k = 0; k < n; ++k) EXPECT_LT(std::abs(a[k] - b[k]), 1e-3f) << n << " bin " << k;
    std::vector<float> back(n);
    fft::inverse_real(a, back);
    for (std::size_t t = 0; t < n; ++t) {
      EXPECT_NEAR(back[t] / static_cast<float>(n), real[t], 1e-5f) << n << " sample " << t;
    }
  }
}

TEST(Fft, HalfSpectraMatchWholeOnes) {
  // Packed half-length transforms (even n), their fallbacks (odd n, an even n
  // whose half goes through Bluestein), and the short lengths.
  for (const std::size_t n : {1u, 2u, 3u, 4u, 6u, 8u, 9u, 10u, 16u, 32u, 64u, 600u, 2042u, 2048u, 4093u, 4096u}) {
    std::vector<float> real(n);
    for (std::size_t t = 0; t < n; ++t) {
      real[t] = static_cast<float>(std::sin(0.3 * static_cast<double>(t * t % 17)) + 0.01 * static_cast<double>(t % 5));
    }
    std::vector<Complex> whole(n);
    fft::forward_real(real, whole);
    std::vector<Complex> half(n / 2 + 1);
    fft::forward_real_half(real, half);
    for (std::size_t k = 0; k <= n / 2; ++k) {
      EXPECT_LT(std::abs(half[k] - whole[k]), 1e-3f) << n << " bin " << k;
    }
    // The inverse of a half spectrum is that of its conjugate-symmetric whole;
    // the imaginary parts of bin 0 and of an even n's bin n/2 do not count.
    std::vector<Complex> symmetric(half);
    symmetric[0] += Complex(0.0f, 5.0f);
    if (n % 2 == 0) symmetric[n / 2] += Complex(0.0f, -3.0f);
    std::vector<float> back(n);
    fft::inverse_real_half(symmetric, back);
    std::vector<float> wholeBack(n);
    fft::inverse_real(whole, wholeBack);
    for (std::size_t t = 0; t < n; ++t) {
      EXPECT_NEAR(back[t] / static_cast<float>(n), real[t], 1e-5f) << n << " sample " << t;
      EXPECT_NEAR(back[t], wholeBack[t], 1e-5f * static_cast<float>(n)) << n << " sample " << t;
    }
  }
}

TEST(Fft, PlanCacheSurvivesManyLengths) {
  // More lengths than the cache keeps, then the first again.
  for (std::size_t n = 100; n < 140; ++n) {
    std::vector<Complex> x(n, Complex(1.0f, 0.0f));
    fft::forward(x, x);
    EXPECT_NEAR(x[0].real(), static_cast<float>(n), 1e-3f);
  }
  fft::release_thread_cache();
  std::vector<Complex> x(100, Complex(1.0f, 0.0f));
  fft::forward(x, x);
  EXPECT_NEAR(x[0].real(), 100.0f, 1e-3f);
}

// On every path (complex, real, half spectra; power-of-two, mixed-radix and
// Bluestein plans; plans larger than the whole budget) the cache holds no more
// than its budget between calls, and the results are those of an unbounded cache.
TEST(Fft, CacheKeepsWithinItsBudget) {
  const std::size_t lengths[] = {4093, 2048, 600, 1021, 8191, 4096, 1000, 4093};
  struct Results {
    std::vector<std::vector<Complex>> spectra;
    std::vector<std::vector<float>> frames;
  };
  auto run = [&](std::size_t budget, std::vector<std::size_t>* held) {
    fft::release_thread_cache();
    fft::set_thread_cache_budget(budget);
    Results r;
    for (const std::size_t n : lengths) {
      const std::vector<Complex> x = test_signal(n);
      std::vector<Complex> spectrum(n);
      fft::forward(x, spectrum);
      if (held) held->push_back(fft::thread_cache_bytes());
      std::vector<float> real(n);
      for (std::size_t t = 0; t < n; ++t) real[t] = x[t].real();
      std::vector<Complex> half(n / 2 + 1);
      fft::forward_real_half(real, half);
      if (held) held->push_back(fft::thread_cache_bytes());
      std::vector<float> back(n);
      fft::inverse_real_half(half, back);
      if (held) held->push_back(fft::thread_cache_bytes());
      fft::inverse(spectrum, spectrum);
      if (held) held->push_back(fft::thread_cache_bytes());
      r.spectra.push_back(std::move(spectrum));
      r.spectra.push_back(std::move(half));
      r.frames.push_back(std::move(back));
    }
    return r;
  };
  const Results unbounded = run(std::size_t{64} << 20, nullptr);
  EXPECT_GT(fft::thread_cache_bytes(), std::size_t{256} << 10);  // this work needs more than the small budget
  for (const std::size_t budget : {std::size_t{256} << 10, std::size_t{40} << 10}) {
    std::vector<std::size_t> held;
    const Results bounded = run(budget, &held);
    for (const std::size_t bytes : held) EXPECT_LE(bytes, budget) << budget;
    EXPECT_EQ(bounded.spectra, unbounded.spectra) << budget;
    EXPECT_EQ(bounded.frames, unbounded.frames) << budget;
  }
  fft::set_thread_cache_budget(std::size_t{64} << 20);
  fft::release_thread_cache();
}

TEST(Fft, ThreadsKeepTheirOwnPlans) {
  // Every thread plans and caches on its own; results match a single thread's.
  const std::size_t lengths[] = {2048, 600, 4093, 1021};
  std::vector<std::vector<float>> frames;
  std::vector<std::vector<float>> expected;
  for (const std::size_t n : lengths) {
    std::vector<float> frame(n);
    for (std::size_t t = 0; t < n; ++t) frame[t] = static_cast<float>(std::sin(0.05 * static_cast<double>(t * t % n)));
    expected.push_back(mipmaps(frame, 11));
    frames.push_back(std::move(frame));
  }
  std::vector<std::vector<std::vector<float>>> got(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) {
        for (std::size_t j = 0; j < frames.size(); ++j) got[i].push_back(mipmaps(frames[(i + j) % frames.size()], 11));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t r = 0; r < got[i].size(); ++r) {
      EXPECT_EQ(got[i][r], expected[(i + r % frames.size()) % frames.size()]) << "thread " << i << " run " << r;
    }
  }
}

}  // namespace
}  // namespace lumencore
