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
  std::array<float, 8> w;  // only the first 2^D are set; left unset to keep the per-sample path lean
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
  const float gx = pos[0] * g.colMax;
  s.x0 = detail::floor_index(gx, g.cols - 1, g.colMax);
  const float fx = gx - detail::to_float(s.x0);
  const float gx0 = 1.0f - fx;
  if constexpr (D == 1) {
    s.w[0] = gx0;  // (1 - fx) * 1 * 1
    s.w[1] = fx;
  } else {
    const float gy = pos[1] * g.rowMax;
    s.y0 = detail::floor_index(gy, g.rows - 1, g.rowMax);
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
      const float gz = pos[2] * g.layerMax;
      s.z0 = detail::floor_index(gz, g.layers - 1, g.layerMax);
      const float fz = gz - detail::to_float(s.z0);
      const float gz0 = 1.0f - fz;
      s.w = {w00 * gz0, w10 * gz0, w01 * gz0, w11 * gz0, w00 * fz, w10 * fz, w01 * fz, w11 * fz};
    }
  }
  const float t = phase * g.lenF;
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
      return g.frames[(z * g.rows + y) * g.cols + x]->data() + g.offset;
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
    const Spot s = locate<D>(g, pos, phase);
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
  Cell nowCell{};
  Cell beforeCell{};

  bool shared = false;  // both cells hold the very same frames (a one-frame edit elsewhere)
  bool stale = true;    // `shared` needs a fresh look

  LUMENSYNTH_HOT float sample(const std::array<float, 3>& pos, float phase, bool needBefore, float& old) {
    return sample_at(locate<D>(now, pos, phase), needBefore, old);
  }

  LUMENSYNTH_HOT float sample_at(const Spot& s, bool needBefore, float& old) {
    if (nowCell.ensure(now, s)) stale = true;
    if (!needBefore) return sum_at<D>(nowCell.ptr, s);
    if (beforeCell.ensure(before, s) || stale) {
      shared = nowCell.ptr == beforeCell.ptr && now.offset == before.offset;
      stale = false;
    }
    if (shared) {
      // Reading the same frames again would give the same value.
      old = sum_at<D>(nowCell.ptr, s);
      return old;
    }
#if defined(__SSE2__)
    if constexpr (D == 3) return sums_of_pair(s, old);
#endif
    old = sum_at<D>(beforeCell.ptr, s);
    return sum_at<D>(nowCell.ptr, s);
  }

#if defined(__SSE2__)
  // Both tables' eight-term sums at once: the played table's in lane 0, the
  // source's in lane 1, each added in the same order as sum_of_eight.
  LUMENSYNTH_HOT float sums_of_pair(const Spot& s, float& old) {
    __m128 n0, n1, b0, b1;
    detail::terms_of_eight(nowCell.ptr.data(), s.w.data(), s.i, s.j, s.frac, n0, n1);
    detail::terms_of_eight(beforeCell.ptr.data(), s.w.data(), s.i, s.j, s.frac, b0, b1);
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

inline int axes_of(const GridView& g) { return g.layers > 1 ? 3 : g.rows > 1 ? 2 : 1; }

inline bool same_shape(const GridView& a, const GridView& b) {
  return a.cols == b.cols && a.rows == b.rows && a.layers == b.layers && a.len == b.len;
}

#undef LUMENSYNTH_HOT

}  // namespace lumensynth::moving
