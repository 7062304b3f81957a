// The library's one FFT: a radix-4 transform for powers of two, kissfft's
// mixed-radix transform for other lengths with small prime factors, Bluestein's
// chirp convolution (over a power-of-two transform) for lengths with a large
// prime factor, and a small per-thread plan cache. Real sequences of even
// length run as complex ones of half the length.

#include "lumencore/fft.hpp"

#include <kissfft.hh>
#include <pthread.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numbers>
#include <tuple>
#include <vector>

#include "fft_radix4.hpp"
#include "simd_vectors.hpp"
#include "vector_loop.hpp"

namespace lumencore::fft {
namespace {

constexpr std::size_t kMaxCachedPlans = 32;
constexpr std::size_t kCacheBudgetBytes = std::size_t{64} << 20;

// Rough operation count of kissfft for length n: its radix 2-5 butterflies cost
// about their radix per sample; its generic butterfly is O(p) per sample with a
// heavier inner loop (and a scratch allocation per call).
double direct_cost(std::size_t n) {
  double perSample = 0.0;
  std::size_t rest = n;
  auto add = [&](std::size_t p) { perSample += p <= 5 ? static_cast<double>(p) : 4.0 * static_cast<double>(p); };
  while (rest % 4 == 0) {
    add(4);
    rest /= 4;
  }
  while (rest % 2 == 0) {
    add(2);
    rest /= 2;
  }
  for (std::size_t p = 3; p * p <= rest; p += 2) {
    while (rest % p == 0) {
      add(p);
      rest /= p;
    }
  }
  if (rest > 1) add(rest);
  return perSample * static_cast<double>(n);
}

// Two power-of-two transforms of length m per call plus the pointwise products.
double bluestein_cost(std::size_t m) {
  const double dm = static_cast<double>(m);
  return 2.0 * dm * 2.0 * std::log2(dm) + 4.0 * dm;
}

// A forward transform of one length. Owned by one thread's cache.
struct Plan {
  std::size_t n = 0;
  std::size_t bytes = 0;
  std::uint64_t last_use = 0;
  std::unique_ptr<kissfft<float>> direct;  // mixed radix, length n
  std::unique_ptr<Pow2Fft> pow2;           // length n when n is a power of two (runs instead of `direct`)
  // Bluestein: X[k] = w[k] * sum_t (x[t] w[t]) conj(w[k - t]), w[t] = e^(-i pi t^2 / n).
  std::size_t m = 0;              // convolution length, a power of two >= 2n - 1
  std::unique_ptr<Pow2Fft> conv;  // forward, length m
  std::vector<Complex> chirp;     // w[t], t < n
  std::vector<Complex> kernel;    // DFT of the wrapped conj(w), times 1/m
  // For a direct plan of length h: e^(2 pi i k / 2h), k < h, made on first use
  // by the inverse real transform of length 2h.
  std::vector<float> real_twiddle_re;
  std::vector<float> real_twiddle_im;
};

// One per thread, never shared: plans and scratch need no lock.
// Between calls it holds at most kCacheBudgetBytes (its plans and scratch) and
// kMaxCachedPlans plans.
struct ThreadCache {
  std::vector<std::unique_ptr<Plan>> plans;
  std::uint64_t tick = 0;
  std::size_t bytes = 0;  // of `plans`
  std::size_t budget = kCacheBudgetBytes;
  std::vector<Complex> copy;  // input copy for aliased or conjugated calls
  std::vector<Complex> work;  // Bluestein convolution buffer
  std::vector<Complex> full;  // whole spectrum for half-spectrum calls without a packed plan
  // Plans of the running call that the cache does not keep (larger than the
  // budget, or evicted while in use): freed when the outermost call returns.
  std::vector<std::unique_ptr<Plan>> transient;
  int depth = 0;  // public calls running on this thread (they nest)
};

// Each thread's cache, made at its first transform and freed when the thread
// ends or, for threads still running then, when the library is unloaded. (A
// thread_local object with a destructor would pin a shared library in memory
// for good once any thread used it: the C library keeps a library loaded
// while thread destructors of it may still run.)
class ThreadCaches {
 public:
  ThreadCaches() { key_ok_ = pthread_key_create(&key_, &ThreadCaches::thread_ended) == 0; }
  ~ThreadCaches() {
    if (key_ok_) pthread_key_delete(key_);  // no thread calls thread_ended from now on
    for (ThreadCache* cache : caches_) delete cache;
  }
  ThreadCaches(const ThreadCaches&) = delete;
  ThreadCaches& operator=(const ThreadCaches&) = delete;

  ThreadCache& mine() {
    if (!key_ok_) return fallback_;  // no key to be had: one cache without a lock, as a last resort
    if (auto* cache = static_cast<ThreadCache*>(pthread_getspecific(key_))) return *cache;
    auto cache = std::make_unique<ThreadCache>();
    {
      const std::lock_guard<std::mutex> guard(lock_);
      caches_.push_back(cache.get());
    }
    pthread_setspecific(key_, cache.get());
    return *cache.release();
  }

 private:
  static void thread_ended(void* data);

  pthread_key_t key_{};
  bool key_ok_ = false;
  std::mutex lock_;
  std::vector<ThreadCache*> caches_;  // guarded by lock_
  ThreadCache fallback_;
};

ThreadCaches& thread_caches() {
  static ThreadCaches caches;
  return caches;
}

void ThreadCaches::thread_ended(void* data) {
  auto* cache = static_cast<ThreadCache*>(data);
  ThreadCaches& all = thread_caches();
  {
    const std::lock_guard<std::mutex> guard(all.lock_);
    std::erase(all.caches_, cache);
  }
  delete cache;
}

ThreadCache& cache() { return thread_caches().mine(); }

std::size_t scratch_bytes(const ThreadCache& c) {
  return (c.copy.capacity() + c.work.capacity() + c.full.capacity()) * sizeof(Complex);
}

// Gives the scratch memory back (assigning {} would keep the capacity).
void free_scratch(ThreadCache& c) {
  std::vector<Complex>().swap(c.copy);
  std::vector<Complex>().swap(c.work);
  std::vector<Complex>().swap(c.full);
}

// Moves the least recently used plan out of the cache. It stays alive until
// the outermost call returns, so a plan in use is never freed under it.
void evict_oldest(ThreadCache& c) {
  auto oldest = std::min_element(c.plans.begin(), c.plans.end(),
                                 [](const auto& a, const auto& b) { return a->last_use < b->last_use; });
  c.bytes -= (*oldest)->bytes;
  c.transient.push_back(std::move(*oldest));
  c.plans.erase(oldest);
}

// Opened by every public transform: when the outermost one returns, the plans
// the cache does not keep are freed, and scratch that would carry the cache
// past its budget is released.
class CallScope {
 public:
  CallScope() : c_(cache()) { ++c_.depth; }
  ~CallScope() {
    if (--c_.depth > 0) return;
    c_.transient.clear();
    if (c_.bytes + scratch_bytes(c_) > c_.budget) free_scratch(c_);
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  ThreadCache& c_;
};

std::unique_ptr<Plan> make_plan(std::size_t n) {
  auto plan = std::make_unique<Plan>();
  plan->n = n;
  const std::size_t m = std::bit_ceil(2 * n - 1);
  if (n <= 8 || direct_cost(n) <= bluestein_cost(m)) {
    plan->direct = std::make_unique<kissfft<float>>(n, false);
    plan->bytes = n * sizeof(Complex);
    if (std::has_single_bit(n) && n >= 4) {
      plan->pow2 = std::make_unique<Pow2Fft>(n);
      plan->bytes += plan->pow2->bytes();
    }
    return plan;
  }
  plan->m = m;
  plan->conv = std::make_unique<Pow2Fft>(m);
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
  plan->bytes = (m + n) * sizeof(Complex) + plan->conv->bytes();
  return plan;
}

Plan& plan_for(std::size_t n) {
  ThreadCache& c = cache();
  ++c.tick;
  for (auto& plan : c.plans) {
    if (plan->n == n) {
      plan->last_use = c.tick;
      return *plan;
    }
  }
  auto fresh = make_plan(n);
  fresh->last_use = c.tick;
  if (fresh->bytes > c.budget) {
    // Too large to keep: it serves this call only.
    c.transient.push_back(std::move(fresh));
    return *c.transient.back();
  }
  while (!c.plans.empty() && (c.plans.size() >= kMaxCachedPlans || c.bytes + fresh->bytes > c.budget)) {
    evict_oldest(c);
  }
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

// The forward transform of a direct plan.
void run_direct(const Plan& plan, const Complex* in, Complex* out) {
  if (plan.pow2) {
    plan.pow2->transform(in, out);
  } else {
    plan.direct->transform(in, out);
  }
}

// Forward transform of n >= 2 values; `in` must not alias `out` for direct plans.
void forward_distinct(const Complex* in, Complex* out, std::size_t n) {
  const Plan& plan = plan_for(n);
  if (plan.direct) {
    run_direct(plan, in, out);
  } else {
    bluestein(plan, in, out);
  }
}

void set_single(Complex& out, Complex in) { out = in; }
void set_single(Complex& out, float in) { out = Complex(in, 0.0f); }
void set_single(float& out, Complex in) { out = in.real(); }

// Every transform of fewer than two values is the input itself: nothing, or
// the one value (a real input as a complex one, a complex output's real part
// as a real one). Aborts when the lengths differ. True when the call is done.
template <class In, class Out>
bool short_transform(std::span<const In> in, std::span<Out> out) {
  if (in.size() != out.size()) std::abort();
  if (in.size() > 1) return false;
  if (in.size() == 1) set_single(out[0], in[0]);
  return true;
}

}  // namespace

void forward(std::span<const Complex> in, std::span<Complex> out) {
  const CallScope scope;
  if (short_transform(in, out)) return;
  const std::size_t n = in.size();
  if (in.data() == out.data()) {
    std::vector<Complex>& copy = cache().copy;
    copy.assign(in.begin(), in.end());
    forward_distinct(copy.data(), out.data(), n);
  } else {
    forward_distinct(in.data(), out.data(), n);
  }
}

void inverse(std::span<const Complex> in, std::span<Complex> out) {
  const CallScope scope;
  if (short_transform(in, out)) return;
  const std::size_t n = in.size();
  std::vector<Complex>& copy = cache().copy;
  copy.resize(n);
  for (std::size_t k = 0; k < n; ++k) copy[k] = std::conj(in[k]);
  forward_distinct(copy.data(), out.data(), n);
  for (auto& value : out) value = std::conj(value);
}

namespace {

// The direct plan of length n/2 when n is even and at least 4, else null: the
// lengths whose real transforms run as one half-length complex transform.
Plan* packed_plan(std::size_t n) {
  const std::size_t half = n / 2;
  if (n % 2 != 0 || half < 2) return nullptr;
  Plan& plan = plan_for(half);
  return plan.direct ? &plan : nullptr;
}

// e^(2 pi i k / 2h), k < h, for a direct plan of length h (real parts, then
// imaginary parts); made on first use.
struct RealTwiddles {
  const float* re;
  const float* im;
};

RealTwiddles real_twiddles(Plan& plan) {
  const std::size_t half = plan.n;
  if (plan.real_twiddle_re.empty()) {
    plan.real_twiddle_re.resize(half);
    plan.real_twiddle_im.resize(half);
    const double step = std::numbers::pi / static_cast<double>(half);
    for (std::size_t k = 0; k < half; ++k) {
      const double angle = step * static_cast<double>(k);
      plan.real_twiddle_re[k] = static_cast<float>(std::cos(angle));
      plan.real_twiddle_im[k] = static_cast<float>(std::sin(angle));
    }
    plan.bytes += half * sizeof(Complex);
    ThreadCache& c = cache();
    const bool kept = std::any_of(c.plans.begin(), c.plans.end(), [&](const auto& p) { return p.get() == &plan; });
    if (kept) {
      c.bytes += half * sizeof(Complex);
      while (c.bytes > c.budget) evict_oldest(c);  // the grown plan itself, if need be
    }
  }
  return {plan.real_twiddle_re.data(), plan.real_twiddle_im.data()};
}

// Bins 0 .. h of n = 2h reals through one complex transform of length h (the
// reals taken as h complex values), then the split of that spectrum into the
// even and odd samples' spectra. `out` holds h + 1 values.
void forward_packed(Plan& plan, const float* in, Complex* out) {
  const std::size_t half = plan.n;
  const RealTwiddles twiddles = real_twiddles(plan);
  const float* zRe = nullptr;
  const float* zIm = nullptr;
  if (plan.pow2) {
    float* __restrict re = plan.pow2->input_re();
    float* __restrict im = plan.pow2->input_im();
    std::size_t t = 0;
    for (; t + 4 <= half; t += 4) {
      simd::V4 r, i;
      simd::deinterleave4(in + 2 * t, r, i);
      simd::store4(re + t, r);
      simd::store4(im + t, i);
    }
    for (; t < half; ++t) {
      re[t] = in[2 * t];
      im[t] = in[2 * t + 1];
    }
    std::tie(zRe, zIm) = plan.pow2->run();
  } else {
    // kissfft's interleaved result, split for the loop below.
    std::vector<Complex>& scratch = cache().copy;
    scratch.resize(2 * half);
    plan.direct->transform(reinterpret_cast<const Complex*>(in), scratch.data());
    float* split = reinterpret_cast<float*>(scratch.data() + half);
    for (std::size_t k = 0; k < half; ++k) {
      split[k] = scratch[k].real();
      split[half + k] = scratch[k].imag();
    }
    zRe = split;
    zIm = split + half;
  }
  float* __restrict bins = reinterpret_cast<float*>(out);
  bins[0] = zRe[0] + zIm[0];
  bins[1] = 0.0f;
  bins[2 * half] = zRe[0] - zIm[0];
  bins[2 * half + 1] = 0.0f;
  // With low = Z[k] and high = Z[h-k], the even samples' spectrum is
  // e = (low + conj(high)) / 2 and the odd samples' o = (low - conj(high)) / 2i;
  // bin k = e + o e^(-i pi k / h).
  const float* __restrict lowRe = zRe;
  const float* __restrict lowIm = zIm;
  const float* __restrict twRe = twiddles.re;
  const float* __restrict twIm = twiddles.im;
  // Four bins at a time (their mirrors j = h-k-3 .. h-k read backwards), then the rest.
  std::size_t k = 1;
  for (; k + 4 <= half; k += 4) {
    const std::size_t j = half - k - 3;
    const simd::V4 kRe = simd::load4(lowRe + k), kIm = simd::load4(lowIm + k);
    const simd::V4 jRe = simd::load4_reversed(lowRe + j), jIm = simd::load4_reversed(lowIm + j);
    const simd::V4 wRe = simd::load4(twRe + k), wIm = simd::load4(twIm + k);
    const simd::V4 evenRe = 0.5f * (kRe + jRe), evenIm = 0.5f * (kIm - jIm);
    const simd::V4 oddRe = 0.5f * (kIm + jIm), oddIm = 0.5f * (jRe - kRe);
    simd::interleave4(bins + 2 * k, evenRe + (oddRe * wRe + oddIm * wIm), evenIm + (oddIm * wRe - oddRe * wIm));
  }
  for (; k < half; ++k) {
    const std::size_t j = half - k;
    const float evenRe = 0.5f * (lowRe[k] + lowRe[j]), evenIm = 0.5f * (lowIm[k] - lowIm[j]);
    const float oddRe = 0.5f * (lowIm[k] + lowIm[j]), oddIm = 0.5f * (lowRe[j] - lowRe[k]);
    bins[2 * k] = evenRe + (oddRe * twRe[k] + oddIm * twIm[k]);
    bins[2 * k + 1] = evenIm + (oddIm * twRe[k] - oddRe * twIm[k]);
  }
}

// inverse_real_half through one half-length transform, as inverse_packed below
// with Z[k] = in[k] and Z[k+h] = conj(in[h-k]) (bins 0 and h real).
void inverse_half_packed(Plan& plan, const Complex* in, float* out) {
  const std::size_t half = plan.n;
  const RealTwiddles twiddles = real_twiddles(plan);
  std::vector<Complex>& scratch = cache().copy;
  float* packedRe = nullptr;
  float* packedIm = nullptr;
  if (plan.pow2) {
    packedRe = plan.pow2->input_re();
    packedIm = plan.pow2->input_im();
  } else {
    scratch.resize(3 * half);
    packedRe = reinterpret_cast<float*>(scratch.data() + 2 * half);
    packedIm = packedRe + half;
  }
  {
    const float* __restrict bins = reinterpret_cast<const float*>(in);
    const float* __restrict twRe = twiddles.re;
    const float* __restrict twIm = twiddles.im;
    float* __restrict re = packedRe;
    float* __restrict im = packedIm;
    re[0] = bins[0] + bins[2 * half];
    im[0] = -(bins[0] - bins[2 * half]);
    // Four bins at a time (their mirrors j = h-k-3 .. h-k read backwards), then the rest.
    std::size_t k = 1;
    for (; k + 4 <= half; k += 4) {
      simd::V4 lowRe, lowIm, highRe, highIm;
      simd::deinterleave4(bins + 2 * k, lowRe, lowIm);
      simd::deinterleave4_reversed(bins + 2 * (half - k - 3), highRe, highIm);
      highIm = -highIm;
      const simd::V4 wRe = simd::load4(twRe + k), wIm = simd::load4(twIm + k);
      const simd::V4 evenRe = lowRe + highRe, evenIm = lowIm + highIm;
      const simd::V4 difRe = lowRe - highRe, difIm = lowIm - highIm;
      const simd::V4 oddRe = difRe * wRe - difIm * wIm, oddIm = difRe * wIm + difIm * wRe;
      simd::store4(re + k, evenRe - oddIm);
      simd::store4(im + k, -(evenIm + oddRe));
    }
    for (; k < half; ++k) {
      const std::size_t j = half - k;
      const float lowRe = bins[2 * k], lowIm = bins[2 * k + 1];
      const float highRe = bins[2 * j], highIm = -bins[2 * j + 1];
      const float evenRe = lowRe + highRe, evenIm = lowIm + highIm;
      const float difRe = lowRe - highRe, difIm = lowIm - highIm;
      const float oddRe = difRe * twRe[k] - difIm * twIm[k], oddIm = difRe * twIm[k] + difIm * twRe[k];
      re[k] = evenRe - oddIm;
      im[k] = -(evenIm + oddRe);
    }
  }
  const float* resultRe = nullptr;
  const float* resultIm = nullptr;
  if (plan.pow2) {
    std::tie(resultRe, resultIm) = plan.pow2->run();
  } else {
    for (std::size_t k = 0; k < half; ++k) scratch[k] = Complex(packedRe[k], packedIm[k]);
    plan.direct->transform(scratch.data(), scratch.data() + half);
    float* split = packedRe;  // the packed input is no longer needed
    for (std::size_t k = 0; k < half; ++k) {
      split[k] = scratch[half + k].real();
      split[half + k] = scratch[half + k].imag();
    }
    resultRe = split;
    resultIm = split + half;
  }
  const float* __restrict re = resultRe;
  const float* __restrict im = resultIm;
  std::size_t m = 0;
  for (; m + 4 <= half; m += 4) simd::interleave4(out + 2 * m, simd::load4(re + m), -simd::load4(im + m));
  for (; m < half; ++m) {
    out[2 * m] = re[m];
    out[2 * m + 1] = -im[m];
  }
}

// Real inverse of a real-symmetric (Hermitian) spectrum of n = 2h bins through
// one half-length transform; hermitian(k) gives bin k for k < n. Its even and
// odd samples come out of one half-length complex inverse of E[k] + i O[k],
// E[k] = Z[k] + Z[k+h], O[k] = (Z[k] - Z[k+h]) e^(2 pi i k / n); that inverse
// runs as a forward transform of the conjugate.
template <class Hermitian>
void inverse_packed(Plan& plan, Hermitian hermitian, std::span<float> out) {
  ThreadCache& c = cache();
  const std::size_t half = plan.n;
  const RealTwiddles twiddles = real_twiddles(plan);
  c.copy.resize(2 * half);
  Complex* packed = c.copy.data();
  Complex* result = c.copy.data() + half;
  for (std::size_t k = 0; k < half; ++k) {
    const Complex low = hermitian(k);
    const Complex high = hermitian(k + half);
    const Complex even = low + high;
    const Complex odd = (low - high) * Complex(twiddles.re[k], twiddles.im[k]);
    packed[k] = std::conj(even + Complex(0.0f, 1.0f) * odd);
  }
  run_direct(plan, packed, result);
  for (std::size_t m = 0; m < half; ++m) {
    out[2 * m] = result[m].real();
    out[2 * m + 1] = -result[m].imag();
  }
}

}  // namespace

void forward_real(std::span<const float> in, std::span<Complex> out) {
  const CallScope scope;
  if (short_transform(in, out)) return;
  const std::size_t n = in.size();
  if (Plan* plan = packed_plan(n)) {
    const std::size_t half = n / 2;
    forward_packed(*plan, in.data(), out.data());
    for (std::size_t k = 1; k < half; ++k) out[n - k] = std::conj(out[k]);
    return;
  }
  std::vector<Complex>& copy = cache().copy;
  copy.resize(n);
  for (std::size_t t = 0; t < n; ++t) copy[t] = Complex(in[t], 0.0f);
  forward_distinct(copy.data(), out.data(), n);
}

void inverse_real(std::span<const Complex> in, std::span<float> out) {
  const CallScope scope;
  if (short_transform(in, out)) return;
  const std::size_t n = in.size();
  if (Plan* plan = packed_plan(n)) {
    // The real part of the inverse of any spectrum is the inverse of its
    // Hermitian part Z[k] = (in[k] + conj(in[n-k])) / 2, a real sequence.
    inverse_packed(
        *plan, [&](std::size_t k) { return 0.5f * (in[k] + std::conj(in[(n - k) % n])); }, out);
    return;
  }
  ThreadCache& c = cache();
  c.copy.resize(2 * n);
  Complex* conjugated = c.copy.data();
  Complex* result = c.copy.data() + n;
  for (std::size_t k = 0; k < n; ++k) conjugated[k] = std::conj(in[k]);
  forward_distinct(conjugated, result, n);
  // Re(conj(z)) = Re(z): the real parts need no second conjugation.
  for (std::size_t t = 0; t < n; ++t) out[t] = result[t].real();
}

void forward_real_half(std::span<const float> in, std::span<Complex> out) {
  const CallScope scope;
  const std::size_t n = in.size();
  if (n == 0) return;
  const std::size_t half = n / 2;
  if (out.size() != half + 1) std::abort();
  if (n == 1) {
    out[0] = Complex(in[0], 0.0f);
    return;
  }
  if (Plan* plan = packed_plan(n)) {
    forward_packed(*plan, in.data(), out.data());
    return;
  }
  std::vector<Complex>& full = cache().full;
  full.resize(n);
  forward_real(in, full);
  std::copy(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(half + 1), out.begin());
}

void inverse_real_half(std::span<const Complex> in, std::span<float> out) {
  const CallScope scope;
  const std::size_t n = out.size();
  if (n == 0) return;
  const std::size_t half = n / 2;
  if (in.size() != half + 1) std::abort();
  if (n == 1) {
    out[0] = in[0].real();
    return;
  }
  // Bins 0 and (for even n) n/2 are their own mirrors: only their real parts count.
  if (Plan* plan = packed_plan(n)) {
    inverse_half_packed(*plan, in.data(), out.data());
    return;
  }
  std::vector<Complex>& full = cache().full;
  full.resize(n);
  full[0] = Complex(in[0].real(), 0.0f);
  for (std::size_t k = 1; k <= half; ++k) {
    full[k] = in[k];
    full[n - k] = std::conj(in[k]);
  }
  if (n % 2 == 0) full[half] = Complex(in[half].real(), 0.0f);
  inverse_real(full, out);
}

std::size_t thread_cache_bytes() noexcept {
  const ThreadCache& c = cache();
  return c.bytes + scratch_bytes(c);
}

void set_thread_cache_budget(std::size_t bytes) noexcept {
  ThreadCache& c = cache();
  c.budget = bytes;
  while (!c.plans.empty() && c.bytes > c.budget) {
    evict_oldest(c);
  }
  if (c.depth == 0) c.transient.clear();
}

void release_thread_cache() noexcept {
  ThreadCache& c = cache();
  c.plans.clear();
  c.plans.shrink_to_fit();
  c.bytes = 0;
  free_scratch(c);
  if (c.depth == 0) c.transient.clear();
}

}  // namespace lumencore::fft
