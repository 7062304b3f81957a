#pragma once
// The power-of-two transform behind the library's FFT (private to fft.cpp, and
// compiled with its options).

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

#include "vector_loop.hpp"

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
  std::pair<const float*, const float*> run() const {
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
      } else {
        for (std::size_t p = 0; p < quarter; ++p) {
          butterflies(xr + stride * p, xi + stride * p, yr + stride * 4 * p, yi + stride * 4 * p, stride,
                      quarter * stride, wr[p], wi[p], wr[quarter + p], wi[quarter + p], wr[2 * quarter + p],
                      wi[2 * quarter + p]);
        }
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
  // One radix-4 butterfly column: inputs a, b, c, d at offsets 0, span, 2 span,
  // 3 span of x; outputs at offsets 0, stride, 2 stride, 3 stride of y, the
  // last three turned by w1, w2, w3.
  static void butterflies(const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                          float* __restrict yi, std::size_t stride, std::size_t span, float w1r, float w1i,
                          float w2r, float w2i, float w3r, float w3i) {
    LUMENCORE_VECTOR_LOOP
    for (std::size_t q = 0; q < stride; ++q) {
      const float ar = xr[q], ai = xi[q];
      const float br = xr[q + span], bi = xi[q + span];
      const float cr = xr[q + 2 * span], ci = xi[q + 2 * span];
      const float dr = xr[q + 3 * span], di = xi[q + 3 * span];
      const float sumACr = ar + cr, sumACi = ai + ci, difACr = ar - cr, difACi = ai - ci;
      const float sumBDr = br + dr, sumBDi = bi + di, difBDr = br - dr, difBDi = bi - di;
      const float t1r = difACr + difBDi, t1i = difACi - difBDr;
      const float t2r = sumACr - sumBDr, t2i = sumACi - sumBDi;
      const float t3r = difACr - difBDi, t3i = difACi + difBDr;
      yr[q] = sumACr + sumBDr;
      yi[q] = sumACi + sumBDi;
      yr[q + stride] = w1r * t1r - w1i * t1i;
      yi[q + stride] = w1r * t1i + w1i * t1r;
      yr[q + 2 * stride] = w2r * t2r - w2i * t2i;
      yi[q + 2 * stride] = w2r * t2i + w2i * t2r;
      yr[q + 3 * stride] = w3r * t3r - w3i * t3i;
      yi[q + 3 * stride] = w3r * t3i + w3i * t3r;
    }
  }

  // The first pass (stride 1): the butterflies run along p instead.
  static void first_pass(const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                        float* __restrict yi, const float* __restrict wr, const float* __restrict wi,
                        std::size_t quarter) {
    for (std::size_t p = 0; p < quarter; ++p) {
      const float ar = xr[p], ai = xi[p];
      const float br = xr[p + quarter], bi = xi[p + quarter];
      const float cr = xr[p + 2 * quarter], ci = xi[p + 2 * quarter];
      const float dr = xr[p + 3 * quarter], di = xi[p + 3 * quarter];
      const float sumACr = ar + cr, sumACi = ai + ci, difACr = ar - cr, difACi = ai - ci;
      const float sumBDr = br + dr, sumBDi = bi + di, difBDr = br - dr, difBDi = bi - di;
      const float t1r = difACr + difBDi, t1i = difACi - difBDr;
      const float t2r = sumACr - sumBDr, t2i = sumACi - sumBDi;
      const float t3r = difACr - difBDi, t3i = difACi + difBDr;
      const float w1r = wr[p], w1i = wi[p];
      const float w2r = wr[quarter + p], w2i = wi[quarter + p];
      const float w3r = wr[2 * quarter + p], w3i = wi[2 * quarter + p];
      yr[4 * p] = sumACr + sumBDr;
      yi[4 * p] = sumACi + sumBDi;
      yr[4 * p + 1] = w1r * t1r - w1i * t1i;
      yi[4 * p + 1] = w1r * t1i + w1i * t1r;
      yr[4 * p + 2] = w2r * t2r - w2i * t2i;
      yi[4 * p + 2] = w2r * t2i + w2i * t2r;
      yr[4 * p + 3] = w3r * t3r - w3i * t3i;
      yi[4 * p + 3] = w3r * t3i + w3i * t3r;
    }
  }

  std::size_t n_;
  std::vector<float> twiddleRe_;  // per radix-4 pass of length len: w^p, w^2p, w^3p for p < len/4
  std::vector<float> twiddleIm_;
  mutable std::vector<float> scratch_;  // two split buffers of n values each
};

}  // namespace lumencore::fft
