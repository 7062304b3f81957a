#pragma once
// Table reads at a position that moves from sample to sample (internal to the
// renderer). They give the same values as read_sample(read_point(...)): corners
// on an axis of a single cell have weight exactly 0 and are never read, and a
// zero-weight corner inside the grid adds exactly 0 to the sum, since table
// samples are always finite.

#include <array>
#include <cstddef>

#include "lumensynth/engine_parts.hpp"

namespace lumensynth::moving {

// Where one sample is read: the grid cell, the corner weights (the first 2^D
// of them) and the two neighbouring samples of the cycle.
struct Spot {
  std::size_t x0 = 0, y0 = 0, z0 = 0;  // y0 and z0 stay 0 below 2 and 3 axes
  std::array<float, 8> w;              // only the first 2^D are set; left unset to keep the per-sample path lean
  std::size_t i = 0, j = 0;
  float frac = 0.0f;
};

// D is the number of axes with more than one cell: 1 columns only, 2 no
// layers, 3 any grid.
// The per-sample helpers are forced inline: the spot must stay in registers.
#define LUMENSYNTH_HOT [[gnu::always_inline]] inline

template <int D>
LUMENSYNTH_HOT Spot locate(const GridView& g, const std::array<float, 3>& pos, float phase) {
  Spot s;
  const float gx = pos[0] * g.col_max;
  s.x0 = detail::floor_index(gx, g.cols - 1, g.col_max);
  const float fx = gx - detail::to_float(s.x0);
  const float gx0 = 1.0f - fx;
  if constexpr (D == 1) {
    s.w[0] = gx0;  // (1 - fx) * 1 * 1
    s.w[1] = fx;
  } else {
    const float gy = pos[1] * g.row_max;
    s.y0 = detail::floor_index(gy, g.rows - 1, g.row_max);
    const float fy = gy - detail::to_float(s.y0);
    const float gy0 = 1.0f - fy;
    // (a * b) * c, as in `corners`, with the four x-y products shared.
    const float w00 = gx0 * gy0, w10 = fx * gy0, w01 = gx0 * fy, w11 = fx * fy;
    if constexpr (D == 2) {
      s.w[0] = w00;
      s.w[1] = w10;
      s.w[2] = w01;
      s.w[3] = w11;
    } else {
      const float gz = pos[2] * g.layer_max;
      s.z0 = detail::floor_index(gz, g.layers - 1, g.layer_max);
      const float fz = gz - detail::to_float(s.z0);
      const float gz0 = 1.0f - fz;
      s.w = {w00 * gz0, w10 * gz0, w01 * gz0, w11 * gz0, w00 * fz, w10 * fz, w01 * fz, w11 * fz};
    }
  }
  const float t = phase * g.len_f;
  const std::size_t last = g.len - 1;
  s.i = detail::floor_index(t, last, detail::to_float(last));
  s.frac = t - detail::to_float(s.i);
  s.j = s.i == last ? 0 : s.i + 1;
  return s;
}

// The frame pointers of the grid cell last read; the cell rarely changes
// within a chunk.
struct Cell {
  std::size_t cx = static_cast<std::size_t>(-1), cy = 0, cz = 0;
  std::array<const float*, 8> ptr{};

  // True when the cell changed.
  LUMENSYNTH_HOT bool ensure(const GridView& g, const Spot& s) {
    if (s.x0 == cx && s.y0 == cy && s.z0 == cz) return false;
    refill(g, s);
    return true;
  }

  [[gnu::noinline]] void refill(const GridView& g, const Spot& s) {
    cx = s.x0;
    cy = s.y0;
    cz = s.z0;
    const std::size_t x1 = cx + 1 < g.cols ? cx + 1 : g.cols - 1;
    const std::size_t y1 = cy + 1 < g.rows ? cy + 1 : g.rows - 1;
    const std::size_t z1 = cz + 1 < g.layers ? cz + 1 : g.layers - 1;
    auto at = [&](std::size_t z, std::size_t y, std::size_t x) {
      return g.table->frame((z * g.rows + y) * g.cols + x) + g.offset;
    };
    ptr = {at(cz, cy, cx), at(cz, cy, x1), at(cz, y1, cx), at(cz, y1, x1),
           at(z1, cy, cx), at(z1, cy, x1), at(z1, y1, cx), at(z1, y1, x1)};
  }
};

template <int D>
LUMENSYNTH_HOT float sum_at(const std::array<const float*, 8>& ptr, const Spot& s) {
  if constexpr (D == 3) {
    return detail::sum_of_eight(ptr.data(), s.w.data(), s.i, s.j, s.frac);
  } else {
    auto term = [&](std::size_t k) {
      const float a = ptr[k][s.i];
      const float b = ptr[k][s.j];
      return s.w[k] * (a + (b - a) * s.frac);
    };
    float sum = term(0);
    sum += term(1);
    if constexpr (D == 2) {
      sum += term(2);
      sum += term(3);
    }
    return sum;
  }
}

// One table.
template <int D>
struct Reader {
  GridView g;
  Cell cell{};

  LUMENSYNTH_HOT float sample(const std::array<float, 3>& pos, float phase) {
    return sample_at(locate<D>(g, pos, phase));
  }

  LUMENSYNTH_HOT float sample_at(const Spot& s) {
    cell.ensure(g, s);
    return sum_at<D>(cell.ptr, s);
  }
};

// Two tables of the same grid and level length (a crossfade between tables of
// one shape): the spot is located once for both.
template <int D>
struct PairReader {
  GridView now;
  GridView before;
  Cell now_cell{};
  Cell before_cell{};

  bool shared = false;  // both cells hold the very same frames (a one-frame edit elsewhere)
  bool stale = true;    // `shared` needs a fresh look

  LUMENSYNTH_HOT float sample(const std::array<float, 3>& pos, float phase, bool needBefore, float& old) {
    return sample_at(locate<D>(now, pos, phase), needBefore, old);
  }

  LUMENSYNTH_HOT float sample_at(const Spot& s, bool needBefore, float& old) {
    if (now_cell.ensure(now, s)) stale = true;
    if (!needBefore) return sum_at<D>(now_cell.ptr, s);
    if (before_cell.ensure(before, s) || stale) {
      shared = now_cell.ptr == before_cell.ptr && now.offset == before.offset;
      stale = false;
    }
    if (shared) {
      // Reading the same frames again would give the same value.
      old = sum_at<D>(now_cell.ptr, s);
      return old;
    }
#if defined(__SSE2__)
    if constexpr (D == 3) return sums_of_pair(s, old);
#endif
    old = sum_at<D>(before_cell.ptr, s);
    return sum_at<D>(now_cell.ptr, s);
  }

#if defined(__SSE2__)
  // Both tables' eight-term sums at once: the played table's in lane 0, the
  // source's in lane 1, each added in the same order as sum_of_eight.
  LUMENSYNTH_HOT float sums_of_pair(const Spot& s, float& old) {
    __m128 n0, n1, b0, b1;
    detail::terms_of_eight(now_cell.ptr.data(), s.w.data(), s.i, s.j, s.frac, n0, n1);
    detail::terms_of_eight(before_cell.ptr.data(), s.w.data(), s.i, s.j, s.frac, b0, b1);
    const __m128 l0 = _mm_unpacklo_ps(n0, b0);  // n0 b0 n1 b1
    const __m128 h0 = _mm_unpackhi_ps(n0, b0);  // n2 b2 n3 b3
    const __m128 l1 = _mm_unpacklo_ps(n1, b1);
    const __m128 h1 = _mm_unpackhi_ps(n1, b1);
    __m128 sum = _mm_add_ps(l0, _mm_movehl_ps(l0, l0));
    sum = _mm_add_ps(sum, h0);
    sum = _mm_add_ps(sum, _mm_movehl_ps(h0, h0));
    sum = _mm_add_ps(sum, l1);
    sum = _mm_add_ps(sum, _mm_movehl_ps(l1, l1));
    sum = _mm_add_ps(sum, h1);
    sum = _mm_add_ps(sum, _mm_movehl_ps(h1, h1));
    old = _mm_cvtss_f32(_mm_shuffle_ps(sum, sum, _MM_SHUFFLE(1, 1, 1, 1)));
    return _mm_cvtss_f32(sum);
  }
#endif
};

#if defined(__SSE2__)
namespace four {

// floor_index on four values at once, for max below 2^24.
LUMENSYNTH_HOT __m128i floor_index(__m128 g, std::int32_t max, float maxF) {
  const __m128i maxI = _mm_set1_epi32(max);
  __m128i i = _mm_cvttps_epi32(g);
  const __m128i over = _mm_cmpgt_epi32(i, maxI);
  i = _mm_or_si128(_mm_andnot_si128(over, i), _mm_and_si128(over, maxI));
  const __m128i below = _mm_castps_si128(_mm_cmplt_ps(g, _mm_set1_ps(maxF)));
  i = _mm_or_si128(_mm_and_si128(below, i), _mm_andnot_si128(below, maxI));
  return _mm_and_si128(_mm_castps_si128(_mm_cmpgt_ps(g, _mm_setzero_ps())), i);
}

// One axis: the cell index and the fraction past it of pos * maxF.
LUMENSYNTH_HOT void axis(__m128 pos, std::size_t cells, float maxF, __m128i& i0, __m128& f) {
  const __m128 gv = _mm_mul_ps(pos, _mm_set1_ps(maxF));
  i0 = floor_index(gv, static_cast<std::int32_t>(cells - 1), maxF);
  f = _mm_sub_ps(gv, _mm_cvtepi32_ps(i0));
}

}  // namespace four

// True when locate_chunk3 may be used: every index fits 24 bits, so the
// four-wide conversions are exact.
inline bool fits_four(const GridView& g) {
  constexpr std::size_t kMax = std::size_t{1} << 24;
  return g.cols <= kMax && g.rows <= kMax && g.layers <= kMax && g.len <= kMax && g.len > 0;
}

// locate<3> for samples 0..m-1, four at a time: position t is
// L + (F - L) * u[t] and phase[t] its phase. u and phase hold at least m
// rounded up to four values. Gives exactly the spots that locate<3> gives.
LUMENSYNTH_HOT void locate_chunk3(const GridView& g, const std::array<float, 3>& L, const std::array<float, 3>& F,
                                  const float* u, const float* phase, std::size_t m, Spot* out) {
  const __m128 one = _mm_set1_ps(1.0f);
  const std::int32_t last = static_cast<std::int32_t>(g.len - 1);
  const float lastF = detail::to_float(g.len - 1);
  for (std::size_t t0 = 0; t0 < m; t0 += 4) {
    const __m128 uv = _mm_loadu_ps(u + t0);
    __m128i x0, y0, z0;
    __m128 fx, fy, fz;
    four::axis(_mm_add_ps(_mm_set1_ps(L[0]), _mm_mul_ps(_mm_set1_ps(F[0] - L[0]), uv)), g.cols, g.col_max, x0, fx);
    four::axis(_mm_add_ps(_mm_set1_ps(L[1]), _mm_mul_ps(_mm_set1_ps(F[1] - L[1]), uv)), g.rows, g.row_max, y0, fy);
    four::axis(_mm_add_ps(_mm_set1_ps(L[2]), _mm_mul_ps(_mm_set1_ps(F[2] - L[2]), uv)), g.layers, g.layer_max, z0, fz);
    const __m128 gx0 = _mm_sub_ps(one, fx);
    const __m128 gy0 = _mm_sub_ps(one, fy);
    const __m128 gz0 = _mm_sub_ps(one, fz);
    const __m128 w00 = _mm_mul_ps(gx0, gy0), w10 = _mm_mul_ps(fx, gy0), w01 = _mm_mul_ps(gx0, fy),
                 w11 = _mm_mul_ps(fx, fy);
    __m128 a0 = _mm_mul_ps(w00, gz0), a1 = _mm_mul_ps(w10, gz0), a2 = _mm_mul_ps(w01, gz0), a3 = _mm_mul_ps(w11, gz0);
    __m128 b0 = _mm_mul_ps(w00, fz), b1 = _mm_mul_ps(w10, fz), b2 = _mm_mul_ps(w01, fz), b3 = _mm_mul_ps(w11, fz);
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);

    const __m128 tv = _mm_mul_ps(_mm_loadu_ps(phase + t0), _mm_set1_ps(g.len_f));
    const __m128i iv = four::floor_index(tv, last, lastF);
    const __m128 frac = _mm_sub_ps(tv, _mm_cvtepi32_ps(iv));
    const __m128i atLast = _mm_cmpeq_epi32(iv, _mm_set1_epi32(last));
    const __m128i jv = _mm_andnot_si128(atLast, _mm_add_epi32(iv, _mm_set1_epi32(1)));

    alignas(16) std::int32_t xs[4], ys[4], zs[4], is[4], js[4];
    alignas(16) float fs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(xs), x0);
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), y0);
    _mm_store_si128(reinterpret_cast<__m128i*>(zs), z0);
    _mm_store_si128(reinterpret_cast<__m128i*>(is), iv);
    _mm_store_si128(reinterpret_cast<__m128i*>(js), jv);
    _mm_store_ps(fs, frac);
    const __m128 rows[8] = {a0, b0, a1, b1, a2, b2, a3, b3};
    for (std::size_t k = 0; k < 4; ++k) {
      Spot& s = out[t0 + k];
      s.x0 = static_cast<std::size_t>(xs[k]);
      s.y0 = static_cast<std::size_t>(ys[k]);
      s.z0 = static_cast<std::size_t>(zs[k]);
      _mm_storeu_ps(s.w.data(), rows[2 * k]);
      _mm_storeu_ps(s.w.data() + 4, rows[2 * k + 1]);
      s.i = static_cast<std::size_t>(is[k]);
      s.j = static_cast<std::size_t>(js[k]);
      s.frac = fs[k];
    }
  }
}
#endif

inline int axes_of(const GridView& g) { return g.layers > 1 ? 3 : g.rows > 1 ? 2 : 1; }

inline bool same_shape(const GridView& a, const GridView& b) {
  return a.cols == b.cols && a.rows == b.rows && a.layers == b.layers && a.len == b.len;
}

#undef LUMENSYNTH_HOT

}  // namespace lumensynth::moving
