// The library's one FFT: kissfft's mixed-radix transform for lengths with small
// prime factors, Bluestein's chirp convolution (over a power-of-two kissfft) for
// lengths with a large prime factor, and a small per-thread plan cache.

#include "lumencore/fft.hpp"

#include <kissfft.hh>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace lumencore::fft {
namespace {

constexpr std::size_t kMaxCachedPlans = 32;
constexpr std::size_t kCacheBudgetBytes = std::size_t{64} << 20;

// Rough operation count of kissfft for length n: its radix 2-5 butterflies cost
// about their radix per sample; its generic butterfly is O(p) per sample with a
// heavier inner loop (and a scratch allocation per call).
double directCost(std::size_t n) {
  double perSample = 0.0;
  std::size_t rest = n;
  auto add = [&](std::size_t p) { perSample += p <= 5 ? static_cast<double>(p) : 4.0 * static_cast<double>(p); };
  while (rest % 4 == 0) { add(4); rest /= 4; }
  while (rest % 2 == 0) { add(2); rest /= 2; }
  for (std::size_t p = 3; p * p <= rest; p += 2) {
    while (rest % p == 0) { add(p); rest /= p; }
  }
  if (rest > 1) add(rest);
  return perSample * static_cast<double>(n);
}

// Two power-of-two transforms of length m per call plus the pointwise products.
double bluesteinCost(std::size_t m) {
  const double dm = static_cast<double>(m);
  return 2.0 * dm * 2.0 * std::log2(dm) + 4.0 * dm;
}

// A forward transform of one length. Owned by one thread's cache.
struct Plan {
  std::size_t n = 0;
  std::size_t bytes = 0;
  std::uint64_t lastUse = 0;
  std::unique_ptr<kissfft<float>> direct;  // mixed radix, length n
  // Bluestein: X[k] = w[k] * sum_t (x[t] w[t]) conj(w[k - t]), w[t] = e^(-i pi t^2 / n).
  std::size_t m = 0;                       // convolution length, a power of two >= 2n - 1
  std::unique_ptr<kissfft<float>> conv;    // forward, length m
  std::vector<Complex> chirp;              // w[t], t < n
  std::vector<Complex> kernel;             // DFT of the wrapped conj(w), times 1/m
  // For a direct plan of length h: e^(2 pi i k / 2h), k < h, made on first use
  // by the inverse real transform of length 2h.
  std::vector<Complex> realTwiddles;
};

// One per thread (thread_local), never shared: plans and scratch need no lock.
struct ThreadCache {
  std::vector<std::unique_ptr<Plan>> plans;
  std::uint64_t tick = 0;
  std::size_t bytes = 0;
  std::vector<Complex> copy;  // input copy for aliased or conjugated calls
  std::vector<Complex> work;  // Bluestein convolution buffer
};

ThreadCache& cache() {
  thread_local ThreadCache instance;
  return instance;
}

std::unique_ptr<Plan> makePlan(std::size_t n) {
  auto plan = std::make_unique<Plan>();
  plan->n = n;
  const std::size_t m = std::bit_ceil(2 * n - 1);
  if (n <= 8 || directCost(n) <= bluesteinCost(m)) {
    plan->direct = std::make_unique<kissfft<float>>(n, false);
    plan->bytes = n * sizeof(Complex);
    return plan;
  }
  plan->m = m;
  plan->conv = std::make_unique<kissfft<float>>(m, false);
  plan->chirp.resize(n);
  // t^2 mod 2n, kept exact with integers; the angle itself in double precision.
  const std::uint64_t twoN = 2 * static_cast<std::uint64_t>(n);
  std::uint64_t square = 0;
  for (std::size_t t = 0; t < n; ++t) {
    const double angle = -std::numbers::pi * static_cast<double>(square) / static_cast<double>(n);
    plan->chirp[t] = Complex(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    square += 2 * static_cast<std::uint64_t>(t) + 1;
    while (square >= twoN) square -= twoN;
  }
  std::vector<Complex> wrapped(m, Complex(0.0f, 0.0f));
  wrapped[0] = std::conj(plan->chirp[0]);
  for (std::size_t j = 1; j < n; ++j) {
    wrapped[j] = std::conj(plan->chirp[j]);
    wrapped[m - j] = std::conj(plan->chirp[j]);
  }
  plan->kernel.resize(m);
  plan->conv->transform(wrapped.data(), plan->kernel.data());
  const float scale = 1.0f / static_cast<float>(m);
  for (auto& value : plan->kernel) value *= scale;
  plan->bytes = (2 * m + n) * sizeof(Complex);
  return plan;
}

Plan& planFor(std::size_t n) {
  ThreadCache& c = cache();
  ++c.tick;
  for (auto& plan : c.plans) {
    if (plan->n == n) {
      plan->lastUse = c.tick;
      return *plan;
    }
  }
  auto fresh = makePlan(n);
  while (!c.plans.empty() && (c.plans.size() >= kMaxCachedPlans || c.bytes + fresh->bytes > kCacheBudgetBytes)) {
    auto oldest = std::min_element(c.plans.begin(), c.plans.end(),
                                   [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
    c.bytes -= (*oldest)->bytes;
    c.plans.erase(oldest);
  }
  fresh->lastUse = c.tick;
  c.bytes += fresh->bytes;
  c.plans.push_back(std::move(fresh));
  return *c.plans.back();
}

void bluestein(const Plan& plan, const Complex* in, Complex* out) {
  std::vector<Complex>& work = cache().work;
  if (work.size() < 2 * plan.m) work.resize(2 * plan.m);
  Complex* a = work.data();
  Complex* spectrum = work.data() + plan.m;
  for (std::size_t t = 0; t < plan.n; ++t) a[t] = in[t] * plan.chirp[t];
  std::fill(a + plan.n, a + plan.m, Complex(0.0f, 0.0f));
  plan.conv->transform(a, spectrum);
  // Inverse transform through the forward one: IDFT(z) = conj(DFT(conj(z))).
  for (std::size_t k = 0; k < plan.m; ++k) spectrum[k] = std::conj(spectrum[k] * plan.kernel[k]);
  plan.conv->transform(spectrum, a);
  for (std::size_t k = 0; k < plan.n; ++k) out[k] = std::conj(a[k]) * plan.chirp[k];
}

// Forward transform of n >= 2 values; `in` must not alias `out` for direct plans.
void forwardDistinct(const Complex* in, Complex* out, std::size_t n) {
  const Plan& plan = planFor(n);
  if (plan.direct) {
    plan.direct->transform(in, out);
  } else {
    bluestein(plan, in, out);
  }
}

void setSingle(Complex& out, Complex in) { out = in; }
void setSingle(Complex& out, float in) { out = Complex(in, 0.0f); }
void setSingle(float& out, Complex in) { out = in.real(); }

// Every transform of fewer than two values is the input itself: nothing, or
// the one value (a real input as a complex one, a complex output's real part
// as a real one). Aborts when the lengths differ. True when the call is done.
template <class In, class Out>
bool shortTransform(std::span<const In> in, std::span<Out> out) {
  if (in.size() != out.size()) std::abort();
  if (in.size() > 1) return false;
  if (in.size() == 1) setSingle(out[0], in[0]);
  return true;
}

}  // namespace

void forward(std::span<const Complex> in, std::span<Complex> out) {
  if (shortTransform(in, out)) return;
  const std::size_t n = in.size();
  if (in.data() == out.data()) {
    std::vector<Complex>& copy = cache().copy;
    copy.assign(in.begin(), in.end());
    forwardDistinct(copy.data(), out.data(), n);
  } else {
    forwardDistinct(in.data(), out.data(), n);
  }
}

void inverse(std::span<const Complex> in, std::span<Complex> out) {
  if (shortTransform(in, out)) return;
  const std::size_t n = in.size();
  std::vector<Complex>& copy = cache().copy;
  copy.resize(n);
  for (std::size_t k = 0; k < n; ++k) copy[k] = std::conj(in[k]);
  forwardDistinct(copy.data(), out.data(), n);
  for (auto& value : out) value = std::conj(value);
}

void forwardReal(std::span<const float> in, std::span<Complex> out) {
  if (shortTransform(in, out)) return;
  const std::size_t n = in.size();
  const std::size_t half = n / 2;
  if (n % 2 == 0 && half >= 2) {
    const Plan& plan = planFor(half);
    if (plan.direct) {
      // kissfft's packed real transform: n reals as n/2 complex values, bins
      // 0 .. n/2-1 out, with bin n/2 packed into the imaginary part of bin 0.
      plan.direct->transform_real(in.data(), out.data());
      const float nyquist = out[0].imag();
      out[0] = Complex(out[0].real(), 0.0f);
      out[half] = Complex(nyquist, 0.0f);
      for (std::size_t k = 1; k < half; ++k) out[n - k] = std::conj(out[k]);
      return;
    }
  }
  std::vector<Complex>& copy = cache().copy;
  copy.resize(n);
  for (std::size_t t = 0; t < n; ++t) copy[t] = Complex(in[t], 0.0f);
  forwardDistinct(copy.data(), out.data(), n);
}

void inverseReal(std::span<const Complex> in, std::span<float> out) {
  if (shortTransform(in, out)) return;
  const std::size_t n = in.size();
  ThreadCache& c = cache();
  const std::size_t half = n / 2;
  if (n % 2 == 0 && half >= 2) {
    Plan& plan = planFor(half);
    if (plan.direct) {
      if (plan.realTwiddles.empty()) {
        plan.realTwiddles.resize(half);
        const double step = std::numbers::pi / static_cast<double>(half);
        for (std::size_t k = 0; k < half; ++k) {
          const double angle = step * static_cast<double>(k);
          plan.realTwiddles[k] = Complex(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        }
        plan.bytes += half * sizeof(Complex);
        c.bytes += half * sizeof(Complex);
      }
      // The real part of the inverse of any spectrum is the inverse of its
      // Hermitian part Z[k] = (in[k] + conj(in[n-k])) / 2, a real sequence. Its
      // even and odd samples come out of one half-length complex inverse of
      // E[k] + i O[k], E[k] = Z[k] + Z[k+h], O[k] = (Z[k] - Z[k+h]) e^(2 pi i k / n);
      // that inverse runs as a forward transform of the conjugate.
      c.copy.resize(2 * half);
      Complex* packed = c.copy.data();
      Complex* result = c.copy.data() + half;
      auto hermitian = [&](std::size_t k) { return 0.5f * (in[k] + std::conj(in[(n - k) % n])); };
      for (std::size_t k = 0; k < half; ++k) {
        const Complex low = hermitian(k);
        const Complex high = hermitian(k + half);
        const Complex even = low + high;
        const Complex odd = (low - high) * plan.realTwiddles[k];
        packed[k] = std::conj(even + Complex(0.0f, 1.0f) * odd);
      }
      plan.direct->transform(packed, result);
      for (std::size_t m = 0; m < half; ++m) {
        out[2 * m] = result[m].real();
        out[2 * m + 1] = -result[m].imag();
      }
      return;
    }
  }
  c.copy.resize(2 * n);
  Complex* conjugated = c.copy.data();
  Complex* result = c.copy.data() + n;
  for (std::size_t k = 0; k < n; ++k) conjugated[k] = std::conj(in[k]);
  forwardDistinct(conjugated, result, n);
  // Re(conj(z)) = Re(z): the real parts need no second conjugation.
  for (std::size_t t = 0; t < n; ++t) out[t] = result[t].real();
}

void releaseThreadCache() noexcept {
  ThreadCache& c = cache();
  c.plans.clear();
  c.plans.shrink_to_fit();
  c.bytes = 0;
  c.copy = {};
  c.work = {};
}

}  // namespace lumencore::fft
