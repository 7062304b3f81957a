// Voice rendering: 3-D table reads, crossfades, the voice filter and the mix.

#include <algorithm>
#include <cmath>

#include "lumensynth/engine_parts.hpp"
#include "lumensynth/numeric.hpp"

namespace lumensynth {

LevelView level_view(const MipTable& table, float f, float sampleRate) {
  const std::size_t level = mip_level_for(table, f, sampleRate);
  return LevelView{&table, table.offsets[level], table.lengths[level]};
}

Corners corners(const MipTable& table, const std::array<float, 3>& pos) {
  const std::size_t C = table.cols;
  const std::size_t Rw = table.rows;
  const std::size_t Ly = table.layers;
  const float gx = pos[0] * static_cast<float>(C - 1);
  const float gy = pos[1] * static_cast<float>(Rw - 1);
  const float gz = pos[2] * static_cast<float>(Ly - 1);
  const std::size_t x0 = saturate_index(gx, C - 1);
  const std::size_t y0 = saturate_index(gy, Rw - 1);
  const std::size_t z0 = saturate_index(gz, Ly - 1);
  const std::size_t x1 = std::min(x0 + 1, C - 1);
  const std::size_t y1 = std::min(y0 + 1, Rw - 1);
  const std::size_t z1 = std::min(z0 + 1, Ly - 1);
  const float fx = gx - static_cast<float>(x0);
  const float fy = gy - static_cast<float>(y0);
  const float fz = gz - static_cast<float>(z0);
  const float gx0 = 1.0f - fx;
  const float gy0 = 1.0f - fy;
  const float gz0 = 1.0f - fz;
  auto frame = [&](std::size_t z, std::size_t y, std::size_t x) { return (z * Rw + y) * C + x; };
  Corners c;
  c.frame = {frame(z0, y0, x0), frame(z0, y0, x1), frame(z0, y1, x0), frame(z0, y1, x1),
             frame(z1, y0, x0), frame(z1, y0, x1), frame(z1, y1, x0), frame(z1, y1, x1)};
  c.weight = {gx0 * gy0 * gz0, fx * gy0 * gz0, gx0 * fy * gz0, fx * fy * gz0,
              gx0 * gy0 * fz,  fx * gy0 * fz,  gx0 * fy * fz,  fx * fy * fz};
  return c;
}

ReadPoint resolve(const LevelView& view, const Corners& c) {
  ReadPoint rp;
  rp.len = view.len;
  rp.lenF = detail::to_float(view.len);
  for (std::size_t k = 0; k < 8; ++k) {
    if (c.weight[k] == 0.0f) continue;
    rp.base[rp.count] = view.table->frames[c.frame[k]]->data() + view.offset;
    rp.weight[rp.count] = c.weight[k];
    ++rp.count;
  }
  return rp;
}

GridView grid_view(const LevelView& view) {
  GridView g;
  const MipTable& t = *view.table;
  g.frames = t.frames.data();
  g.cols = t.cols;
  g.rows = t.rows;
  g.layers = t.layers;
  g.colMax = static_cast<float>(t.cols - 1);
  g.rowMax = static_cast<float>(t.rows - 1);
  g.layerMax = static_cast<float>(t.layers - 1);
  g.offset = view.offset;
  g.len = view.len;
  g.lenF = detail::to_float(view.len);
  return g;
}

float table_sample(const LevelView& view, float phase, const Corners& c) {
  return read_sample(resolve(view, c), phase);
}

FilterCoefs filter_coefs(const Filter& filter, float dcut, float dres, float sampleRate) {
  // Below about 44.4 Hz of sample rate the range 20..0.45*rate would be empty;
  // the limit never goes below 20 Hz.
  const float limit = std::fmax(0.45f * sampleRate, 20.0f);
  const float fc = std::fmin(limit, std::fmax(20.0f, filter.cutoff * std::exp2(6.0f * dcut)));
  const float g = std::tan(3.1415927f * fc / sampleRate);
  FilterCoefs c;
  c.k = 2.0f - 1.96f * clamp_or_low(filter.resonance + dres, 0.0f, 1.0f);
  c.a1 = 1.0f / (1.0f + g * (g + c.k));
  c.a2 = g * c.a1;
  c.a3 = g * c.a2;
  return c;
}

namespace {

inline float flushed(float x) { return std::isfinite(x) && std::fabs(x) >= 1e-20f ? x : 0.0f; }

inline void add_finite(float& out, float x) {
  if (std::isfinite(x)) out += x;
}

}  // namespace

void filter_and_mix(FilterType type, const FilterCoefs& c, const float* x, std::size_t m, float& ic1,
                    float& ic2, float* out) {
  float s1 = ic1;
  float s2 = ic2;
  for (std::size_t t = 0; t < m; ++t) {
    const float in = x[t];
    const float w = in - s2;
    const float band = c.a1 * s1 + c.a2 * w;
    const float low = s2 + c.a2 * s1 + c.a3 * w;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    float y = 0.0f;
    switch (type) {
      case FilterType::lowpass: y = low; break;
      case FilterType::highpass: y = in - c.k * band - low; break;
      case FilterType::bandpass: y = c.k * band; break;
      case FilterType::off: y = in; break;
    }
    add_finite(out[t], y);
  }
  ic1 = flushed(s1);
  ic2 = flushed(s2);
}

namespace {

// Reads at a position that moves from sample to sample, for a table with D
// axes of more than one cell (1: columns only, 2: no layers, 3: any grid).
// Gives the same values as read_sample(read_point(...)): corners on a single-cell
// axis have weight exactly 0 and are never read, and a zero-weight corner of an
// interior cell adds exactly 0 to the sum (table samples are always finite). It
// keeps the frame pointers of the grid cell it last read, since the cell rarely
// changes within a chunk.
template <int D>
struct MovingReader {
  GridView g;
  std::size_t cx = static_cast<std::size_t>(-1), cy = 0, cz = 0;
  std::array<const float*, 8> ptr{};

  float sample(const std::array<float, 3>& pos, float phase) {
    const float gx = pos[0] * g.colMax;
    const std::size_t x0 = detail::floor_index(gx, g.cols - 1, g.colMax);
    std::size_t y0 = 0, z0 = 0;
    float gy = 0.0f, gz = 0.0f;
    if constexpr (D >= 2) {
      gy = pos[1] * g.rowMax;
      y0 = detail::floor_index(gy, g.rows - 1, g.rowMax);
    }
    if constexpr (D >= 3) {
      gz = pos[2] * g.layerMax;
      z0 = detail::floor_index(gz, g.layers - 1, g.layerMax);
    }
    if (x0 != cx || y0 != cy || z0 != cz) refill(x0, y0, z0);
    const float t = phase * g.lenF;
    const std::size_t last = g.len - 1;
    const std::size_t i = detail::floor_index(t, last, detail::to_float(last));
    const float frac = t - detail::to_float(i);
    const std::size_t j = i == last ? 0 : i + 1;
    auto lerp = [&](std::size_t k) {
      const float a = ptr[k][i];
      const float b = ptr[k][j];
      return a + (b - a) * frac;
    };
    const float fx = gx - detail::to_float(x0);
    const float gx0 = 1.0f - fx;
    if constexpr (D == 1) {
      // Weights (1 - fx) * 1 * 1 and fx * 1 * 1.
      float sum = gx0 * lerp(0);
      sum += fx * lerp(1);
      return sum;
    } else {
      const float fy = gy - detail::to_float(y0);
      const float gy0 = 1.0f - fy;
      // (a * b) * c, as in `corners`, with the four x-y products shared.
      const float w00 = gx0 * gy0, w10 = fx * gy0, w01 = gx0 * fy, w11 = fx * fy;
      if constexpr (D == 2) {
        float sum = w00 * lerp(0);
        sum += w10 * lerp(1);
        sum += w01 * lerp(2);
        sum += w11 * lerp(3);
        return sum;
      } else {
        const float fz = gz - detail::to_float(z0);
        const float gz0 = 1.0f - fz;
        const float w[8] = {w00 * gz0, w10 * gz0, w01 * gz0, w11 * gz0, w00 * fz, w10 * fz, w01 * fz, w11 * fz};
        return detail::sum_of_eight(ptr.data(), w, i, j, frac);
      }
    }
  }

  void refill(std::size_t x0, std::size_t y0, std::size_t z0) {
    cx = x0;
    cy = y0;
    cz = z0;
    const std::size_t x1 = x0 + 1 < g.cols ? x0 + 1 : g.cols - 1;
    const std::size_t y1 = y0 + 1 < g.rows ? y0 + 1 : g.rows - 1;
    const std::size_t z1 = z0 + 1 < g.layers ? z0 + 1 : g.layers - 1;
    auto at = [&](std::size_t z, std::size_t y, std::size_t x) {
      return g.frames[(z * g.rows + y) * g.cols + x]->data() + g.offset;
    };
    ptr = {at(z0, y0, x0), at(z0, y0, x1), at(z0, y1, x0), at(z0, y1, x1),
           at(z1, y0, x0), at(z1, y0, x1), at(z1, y1, x0), at(z1, y1, x1)};
  }
};

int axes_of(const GridView& g) { return g.layers > 1 ? 3 : g.rows > 1 ? 2 : 1; }

// The per-sample loop of one voice at a still position.
template <bool Fading>
float still_samples(float* buf, std::size_t m, const float* u, const VoiceTargets& tg, float R, float z,
                    const ReadPoint& rp, const ReadPoint& oldRp, float x0, float step, float phase) {
  for (std::size_t t = 0; t < m; ++t) {
    float sample = read_sample(rp, phase);
    if constexpr (Fading) {
      const float x = std::min(1.0f, x0 + static_cast<float>(t + 1) * step);
      if (x < 1.0f) {
        const float old = read_sample(oldRp, phase);
        sample = old + (sample - old) * x;
      }
    }
    sample *= R + (tg.I - R) * u[t];
    // One bad voice must not silence the others.
    buf[t] = std::isfinite(sample) ? sample : 0.0f;
    phase += z + (tg.M - z) * u[t];
    // Wraps however large the increment: the frequency may pass the sample rate.
    if (!(phase < 1.0f)) phase -= std::floor(phase);
  }
  return phase;
}

// The per-sample loop of one voice whose position moves across the chunk.
template <bool Fading, class Now, class Old>
float moving_samples(float* buf, std::size_t m, const float* u, const std::array<float, 3>& L,
                     const VoiceTargets& tg, float R, float z, Now& now, Old& old, float x0, float step,
                     float phase) {
  for (std::size_t t = 0; t < m; ++t) {
    const std::array<float, 3> Q{L[0] + (tg.F[0] - L[0]) * u[t], L[1] + (tg.F[1] - L[1]) * u[t],
                                 L[2] + (tg.F[2] - L[2]) * u[t]};
    float sample = now.sample(Q, phase);
    if constexpr (Fading) {
      const float x = std::min(1.0f, x0 + static_cast<float>(t + 1) * step);
      if (x < 1.0f) {
        const float before = old.sample(Q, phase);
        sample = before + (sample - before) * x;
      }
    }
    sample *= R + (tg.I - R) * u[t];
    buf[t] = std::isfinite(sample) ? sample : 0.0f;
    phase += z + (tg.M - z) * u[t];
    if (!(phase < 1.0f)) phase -= std::floor(phase);
  }
  return phase;
}

// Picks the readers for the axes of the played table and of the crossfade source.
template <int D>
float moving_voice_from(float* buf, std::size_t m, const float* u, const std::array<float, 3>& L,
                        const VoiceTargets& tg, float R, float z, MovingReader<D>& now, const GridView* oldView,
                        float x0, float step, float phase) {
  if (!oldView) return moving_samples<false>(buf, m, u, L, tg, R, z, now, now, x0, step, phase);
  switch (axes_of(*oldView)) {
    case 1: {
      MovingReader<1> old{*oldView};
      return moving_samples<true>(buf, m, u, L, tg, R, z, now, old, x0, step, phase);
    }
    case 2: {
      MovingReader<2> old{*oldView};
      return moving_samples<true>(buf, m, u, L, tg, R, z, now, old, x0, step, phase);
    }
    default: {
      MovingReader<3> old{*oldView};
      return moving_samples<true>(buf, m, u, L, tg, R, z, now, old, x0, step, phase);
    }
  }
}

float moving_voice(float* buf, std::size_t m, const float* u, const std::array<float, 3>& L, const VoiceTargets& tg,
                   float R, float z, const GridView& view, const GridView* oldView, float x0, float step,
                   float phase) {
  switch (axes_of(view)) {
    case 1: {
      MovingReader<1> now{view};
      return moving_voice_from(buf, m, u, L, tg, R, z, now, oldView, x0, step, phase);
    }
    case 2: {
      MovingReader<2> now{view};
      return moving_voice_from(buf, m, u, L, tg, R, z, now, oldView, x0, step, phase);
    }
    default: {
      MovingReader<3> now{view};
      return moving_voice_from(buf, m, u, L, tg, R, z, now, oldView, x0, step, phase);
    }
  }
}

// Renders one voice's chunk of m samples into s.voiceBuf and advances its phase.
// `from` is the crossfade source (or null), `x0` the crossfade progress at the
// chunk start and `step` its increase per sample; u[t] = (t + 1) / m.
void render_voice_chunk(Synth& s, Voice& v, const VoiceTargets& tg, const MipTable& table,
                        const MipTable* from, float x0, float step, std::size_t m, const float* u) {
  const GridView view = grid_view(level_view(table, tg.f, s.sampleRate));
  GridView oldView;
  if (from) oldView = grid_view(level_view(*from, tg.f, s.sampleRate));

  const std::array<float, 3> L = v.fresh ? tg.F : v.pos;
  const float R = v.fresh ? tg.I : v.g;
  const float z = v.fresh ? tg.M : v.inc;
  const bool still = L[0] == tg.F[0] && L[1] == tg.F[1] && L[2] == tg.F[2];

  float* buf = s.voiceBuf.data();
  float phase = v.phase;
  if (still) {
    const ReadPoint rp = read_point(view, tg.F);
    if (from) {
      const ReadPoint oldRp = read_point(oldView, tg.F);
      phase = still_samples<true>(buf, m, u, tg, R, z, rp, oldRp, x0, step, phase);
    } else {
      phase = still_samples<false>(buf, m, u, tg, R, z, rp, rp, x0, step, phase);
    }
  } else {
    phase = moving_voice(buf, m, u, L, tg, R, z, view, from ? &oldView : nullptr, x0, step, phase);
  }
  v.phase = std::isfinite(phase) ? phase : 0.0f;
}

}  // namespace

void Synth::render_voices(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  // `table` and `fadeFrom` keep their tables alive for the whole call: nothing
  // below replaces `table`, and a finished `fadeFrom` moves to `retired`.
  const MipTable* current = table.get();
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t m = std::min<std::size_t>(out.size() - done, kChunk);
    const float dt = static_cast<float>(m) / sampleRate;
    const ChunkStart cs = begin_chunk(*this, dt);

    if (!current) {
      for (auto& v : voices) {
        if (v.stage == EnvStage::Off) continue;
        step_envelope(v.env2, v.stage2, synth.adsr2, dt);
        step_envelope(v.env, v.stage, synth.adsr, dt);
      }
      done += m;
      continue;
    }

    const MipTable* from = fadeFrom.get();
    const float step = 1.0f / (sampleRate * 0.01f);
    float* chunkOut = out.data() + done;
    std::array<float, kChunk> u{};
    for (std::size_t t = 0; t < m; ++t) u[t] = static_cast<float>(t + 1) / static_cast<float>(m);
    const std::uint32_t routes = active_routes(synth.mod);
    for (auto& v : voices) {
      if (v.stage == EnvStage::Off) continue;
      step_envelope(v.env2, v.stage2, synth.adsr2, dt);
      step_envelope(v.env, v.stage, synth.adsr, dt);
      const VoiceTargets tg = modulate_voice(*this, v, cs.P, routes);
      render_voice_chunk(*this, v, tg, *current, from, fadePos, step, m, u.data());
      if (synth.filter.type == FilterType::off) {
        for (std::size_t t = 0; t < m; ++t) chunkOut[t] += voiceBuf[t];
      } else {
        const FilterCoefs c = filter_coefs(synth.filter, tg.dcut, tg.dres, sampleRate);
        filter_and_mix(synth.filter.type, c, voiceBuf.data(), m, v.ic1, v.ic2, chunkOut);
      }
      v.pos = tg.F;
      v.g = tg.I;
      v.inc = tg.M;
      v.fresh = false;
      if (v.age == age) reported = tg.F;
    }

    if (from) {
      fadePos += static_cast<float>(m) * step;
      if (fadePos >= 1.0f) {
        // Releases a table still waiting in `retired`: the one place where
        // rendering may free memory.
        retired = std::move(fadeFrom);
      }
    }
    done += m;
  }
  for (float& x : out) {
    if (!std::isfinite(x) || std::fabs(x) < 1e-20f) x = 0.0f;
  }
}

}  // namespace lumensynth
