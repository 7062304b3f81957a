#pragma once
// Vectors of four and eight floats for the FFT's loops (private to fft.cpp and
// compiled with its options). GCC and Clang map them to the machine's vectors
// (SSE, AVX2 in the wider clones, WebAssembly's 128-bit SIMD), in two halves
// where eight floats are wider than the machine's vectors. Every function here
// is inlined, so no vector crosses a call boundary.

#include <cstring>

#include "vector_loop.hpp"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"  // no call passes a vector: the ABI note does not apply
#endif

namespace lumencore::simd {

using V4 = float __attribute__((vector_size(16)));
using V8 = float __attribute__((vector_size(32)));

LUMENCORE_INLINE V4 load4(const float* at) {
  V4 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
LUMENCORE_INLINE void store4(float* at, V4 v) { std::memcpy(at, &v, sizeof v); }
LUMENCORE_INLINE V8 load8(const float* at) {
  V8 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
LUMENCORE_INLINE void store8(float* at, V8 v) { std::memcpy(at, &v, sizeof v); }

// The four floats from `at` in reverse order.
LUMENCORE_INLINE V4 load4_reversed(const float* at) {
  const V4 v = load4(at);
  return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}

// Real and imaginary parts of the four complex values stored (re, im) pairwise from `at`.
LUMENCORE_INLINE void deinterleave4(const float* at, V4& re, V4& im) {
  const V4 a = load4(at);
  const V4 b = load4(at + 4);
  re = __builtin_shufflevector(a, b, 0, 2, 4, 6);
  im = __builtin_shufflevector(a, b, 1, 3, 5, 7);
}

// As deinterleave4, with the four values in reverse order (the one at `at + 6` first).
LUMENCORE_INLINE void deinterleave4_reversed(const float* at, V4& re, V4& im) {
  const V4 a = load4(at);
  const V4 b = load4(at + 4);
  re = __builtin_shufflevector(a, b, 6, 4, 2, 0);
  im = __builtin_shufflevector(a, b, 7, 5, 3, 1);
}

// Stores re[0], im[0], re[1], im[1], ... from `at`.
LUMENCORE_INLINE void interleave4(float* at, V4 re, V4 im) {
  store4(at, __builtin_shufflevector(re, im, 0, 4, 1, 5));
  store4(at + 4, __builtin_shufflevector(re, im, 2, 6, 3, 7));
}

// Rows a, b, c, d stored as columns: a0 b0 c0 d0 a1 b1 c1 d1 ...
LUMENCORE_INLINE void store_transposed(float* at, V4 a, V4 b, V4 c, V4 d) {
  const V4 ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  const V4 ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const V4 cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const V4 cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  store4(at, __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5));
  store4(at + 4, __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7));
  store4(at + 8, __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5));
  store4(at + 12, __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7));
}

}  // namespace lumencore::simd

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
