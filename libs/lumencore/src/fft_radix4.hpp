#pragma once
// The power-of-two transform behind the library's FFT (private to fft.cpp, and
// compiled with its options).

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

#include "simd_vectors.hpp"
#include "vector_loop.hpp"

// The eight-wide vectors below never cross a call boundary (every function
// using them is inlined), so their argument-passing ABI does not matter.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace lumencore::fft {

// Radix-4 Stockham transform for power-of-two lengths on split real and
// imaginary parts: every pass reads and writes contiguous runs, which the
// compiler turns into vector code, and needs no bit-reversal. Owned by one
// thread's plan, so its scratch needs no lock.
class Pow2Fft {
 public:
  explicit Pow2Fft(std::size_t n) : n_(n), scratch_(4 * n) {
    for (std::size_t len = n; len >= 4; len /= 4) {
      const std::size_t quarter = len / 4;
      for (std::size_t r = 1; r <= 3; ++r) {
        for (std::size_t p = 0; p < quarter; ++p) {
          const double angle = -2.0 * std::numbers::pi * static_cast<double>(r * p) / static_cast<double>(len);
          twiddleRe_.push_back(static_cast<float>(std::cos(angle)));
          twiddleIm_.push_back(static_cast<float>(std::sin(angle)));
        }
      }
    }
  }

  std::size_t bytes() const { return (scratch_.size() + 2 * twiddleRe_.size()) * sizeof(float); }

  // Split input of the next run(): n real parts, then n imaginary parts.
  float* input_re() const { return scratch_.data(); }
  float* input_im() const { return scratch_.data() + n_; }

  // Unnormalised forward transform of the split input; the result's real and
  // imaginary parts, which stay valid until the next call.
  LUMENCORE_WIDE_VECTORS std::pair<const float*, const float*> run() const {
    const std::size_t n = n_;
    float* xr = scratch_.data();
    float* xi = xr + n;
    float* yr = xi + n;
    float* yi = yr + n;
    std::size_t len = n;
    std::size_t stride = 1;
    const float* wr = twiddleRe_.data();
    const float* wi = twiddleIm_.data();
    while (len >= 4) {
      const std::size_t quarter = len / 4;
      if (stride == 1) {
        first_pass(xr, xi, yr, yi, wr, wi, quarter);
      } else if (stride == 4) {
        stride4_pass(xr, xi, yr, yi, wr, wi, quarter);
      } else {
        wide_pass(xr, xi, yr, yi, wr, wi, quarter, stride);
      }
      wr += 3 * quarter;
      wi += 3 * quarter;
      len = quarter;
      stride *= 4;
      std::swap(xr, yr);
      std::swap(xi, yi);
    }
    if (len == 2) {
      LUMENCORE_VECTOR_LOOP
      for (std::size_t q = 0; q < stride; ++q) {
        const float ar = xr[q], ai = xi[q], br = xr[q + stride], bi = xi[q + stride];
        yr[q] = ar + br;
        yi[q] = ai + bi;
        yr[q + stride] = ar - br;
        yi[q + stride] = ai - bi;
      }
      std::swap(xr, yr);
      std::swap(xi, yi);
    }
    return {xr, xi};
  }

  // Unnormalised forward transform; `in` may alias `out`.
  void transform(const std::complex<float>* in, std::complex<float>* out) const {
    float* xr = input_re();
    float* xi = input_im();
    for (std::size_t t = 0; t < n_; ++t) {
      xr[t] = in[t].real();
      xi[t] = in[t].imag();
    }
    const auto [re, im] = run();
    for (std::size_t k = 0; k < n_; ++k) out[k] = std::complex<float>(re[k], im[k]);
  }

 private:
  using V4 = simd::V4;
  using V8 = simd::V8;

  // One radix-4 butterfly on inputs a, b, c, d (real and imaginary parts, as
  // floats or as vectors of independent butterflies): outputs 0 to 3 in
  // r0..r3, i0..i3, outputs 1 to 3 turned by w1, w2, w3 in turn().
  template <class T>
  struct Butterfly {
    T r0, i0, r1, i1, r2, i2, r3, i3;  // a, b, c, d on entry

    // Inputs at offsets 0, span, 2 span and 3 span of x, read with `load`.
    template <class Load>
    static LUMENCORE_INLINE Butterfly gather(const float* xr, const float* xi, std::size_t span, Load load) {
      return {load(xr),
              load(xi),
              load(xr + span),
              load(xi + span),
              load(xr + 2 * span),
              load(xi + 2 * span),
              load(xr + 3 * span),
              load(xi + 3 * span)};
    }

    // Outputs at offsets 0, stride, 2 stride and 3 stride of y, written with `store`.
    template <class Store>
    LUMENCORE_INLINE void scatter(float* yr, float* yi, std::size_t stride, Store store) const {
      store(yr, r0);
      store(yi, i0);
      store(yr + stride, r1);
      store(yi + stride, i1);
      store(yr + 2 * stride, r2);
      store(yi + 2 * stride, i2);
      store(yr + 3 * stride, r3);
      store(yi + 3 * stride, i3);
    }

    template <class W>
    LUMENCORE_INLINE void turn(W w1r, W w1i, W w2r, W w2i, W w3r, W w3i) {
      const T sumACr = r0 + r2, sumACi = i0 + i2, difACr = r0 - r2, difACi = i0 - i2;
      const T sumBDr = r1 + r3, sumBDi = i1 + i3, difBDr = r1 - r3, difBDi = i1 - i3;
      const T t1r = difACr + difBDi, t1i = difACi - difBDr;
      const T t2r = sumACr - sumBDr, t2i = sumACi - sumBDi;
      const T t3r = difACr - difBDi, t3i = difACi + difBDr;
      r0 = sumACr + sumBDr;
      i0 = sumACi + sumBDi;
      r1 = w1r * t1r - w1i * t1i;
      i1 = w1r * t1i + w1i * t1r;
      r2 = w2r * t2r - w2i * t2i;
      i2 = w2r * t2i + w2i * t2r;
      r3 = w3r * t3r - w3i * t3i;
      i3 = w3r * t3i + w3i * t3r;
    }
  };

  static LUMENCORE_INLINE float load1(const float* at) { return *at; }
  static LUMENCORE_INLINE void store1(float* at, float v) { *at = v; }

  // A pass of stride 8 or more: butterfly column p has its inputs at offsets
  // stride p + (0, span, 2 span, 3 span), its outputs at 4 stride p + (0,
  // stride, 2 stride, 3 stride); eight columns' butterflies at a time.
  static LUMENCORE_INLINE void wide_pass(const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                                         float* __restrict yi, const float* __restrict wr, const float* __restrict wi,
                                         std::size_t quarter, std::size_t stride) {
    const std::size_t span = quarter * stride;
    for (std::size_t p = 0; p < quarter; ++p) {
      const float* inR = xr + stride * p;
      const float* inI = xi + stride * p;
      float* outR = yr + 4 * stride * p;
      float* outI = yi + 4 * stride * p;
      for (std::size_t q = 0; q < stride; q += 8) {
        auto b = Butterfly<V8>::gather(inR + q, inI + q, span, simd::load8);
        b.turn(wr[p], wi[p], wr[quarter + p], wi[quarter + p], wr[2 * quarter + p], wi[2 * quarter + p]);
        b.scatter(outR + q, outI + q, stride, simd::store8);
      }
    }
  }

  // The pass of stride 4: one butterfly column is one four-wide vector.
  static LUMENCORE_INLINE void stride4_pass(const float* __restrict xr, const float* __restrict xi,
                                            float* __restrict yr, float* __restrict yi, const float* __restrict wr,
                                            const float* __restrict wi, std::size_t quarter) {
    for (std::size_t p = 0; p < quarter; ++p) {
      auto b = Butterfly<V4>::gather(xr + 4 * p, xi + 4 * p, 4 * quarter, simd::load4);
      b.turn(wr[p], wi[p], wr[quarter + p], wi[quarter + p], wr[2 * quarter + p], wi[2 * quarter + p]);
      b.scatter(yr + 16 * p, yi + 16 * p, 4, simd::store4);
    }
  }

  // The first pass (stride 1): the butterflies run along p, four at a time,
  // and their outputs are interleaved on the way out.
  static LUMENCORE_INLINE void first_pass(const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                                          float* __restrict yi, const float* __restrict wr, const float* __restrict wi,
                                          std::size_t quarter) {
    std::size_t p = 0;
    for (; p + 4 <= quarter; p += 4) {
      auto b = Butterfly<V4>::gather(xr + p, xi + p, quarter, simd::load4);
      b.turn(simd::load4(wr + p), simd::load4(wi + p), simd::load4(wr + quarter + p), simd::load4(wi + quarter + p),
             simd::load4(wr + 2 * quarter + p), simd::load4(wi + 2 * quarter + p));
      simd::store_transposed(yr + 4 * p, b.r0, b.r1, b.r2, b.r3);
      simd::store_transposed(yi + 4 * p, b.i0, b.i1, b.i2, b.i3);
    }
    for (; p < quarter; ++p) {
      auto b = Butterfly<float>::gather(xr + p, xi + p, quarter, load1);
      b.turn(wr[p], wi[p], wr[quarter + p], wi[quarter + p], wr[2 * quarter + p], wi[2 * quarter + p]);
      b.scatter(yr + 4 * p, yi + 4 * p, 1, store1);
    }
  }

  std::size_t n_;
  std::vector<float> twiddleRe_;  // per radix-4 pass of length len: w^p, w^2p, w^3p for p < len/4
  std::vector<float> twiddleIm_;
  mutable std::vector<float> scratch_;  // two split buffers of n values each
};

}  // namespace lumencore::fft

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
