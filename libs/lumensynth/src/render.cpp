// Voice rendering: 3-D table reads, crossfades, the voice filter and the mix.

#include <algorithm>
#include <bit>
#include <cmath>

#include "lumensynth/engine_parts.hpp"
#include "moving_reader.hpp"
#include "voice_mixer.hpp"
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
  rp.len_f = detail::to_float(view.len);
  for (std::size_t k = 0; k < 8; ++k) {
    if (c.weight[k] == 0.0f) continue;
    rp.base[rp.count] = view.table->frame(c.frame[k]) + view.offset;
    rp.weight[rp.count] = c.weight[k];
    ++rp.count;
  }
  return rp;
}

GridView grid_view(const LevelView& view) {
  GridView g;
  const MipTable& t = *view.table;
  g.table = &t;
  g.cols = t.cols;
  g.rows = t.rows;
  g.layers = t.layers;
  g.col_max = static_cast<float>(t.cols - 1);
  g.row_max = static_cast<float>(t.rows - 1);
  g.layer_max = static_cast<float>(t.layers - 1);
  g.offset = view.offset;
  g.len = view.len;
  g.len_f = detail::to_float(view.len);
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

void filter_and_mix(FilterType type, const FilterCoefs& c, const float* x, std::size_t m, float& ic1, float& ic2,
                    float* out) {
  VoiceMixer mix{out, type, c, ic1, ic2};
  if (type == FilterType::off) {
    for (std::size_t t = 0; t < m; ++t) out[t] += x[t];
    return;
  }
  for (std::size_t t = 0; t < m; ++t) mix.add(t, x[t]);
  ic1 = VoiceMixer::flushed(mix.s1);
  ic2 = VoiceMixer::flushed(mix.s2);
}

namespace {

// filter_coefs for one voice, reusing the voice's last coefficients when they
// were made from the very same numbers.
FilterCoefs voice_filter_coefs(Voice& v, const Filter& filter, float dcut, float dres, float sampleRate) {
  const std::array<std::uint32_t, 5> from{
      std::bit_cast<std::uint32_t>(filter.cutoff), std::bit_cast<std::uint32_t>(filter.resonance),
      std::bit_cast<std::uint32_t>(dcut), std::bit_cast<std::uint32_t>(dres), std::bit_cast<std::uint32_t>(sampleRate)};
  if (v.coefs_valid && v.coefs_from == from) return FilterCoefs{v.coef_k, v.coef_a1, v.coef_a2, v.coef_a3};
  const FilterCoefs c = filter_coefs(filter, dcut, dres, sampleRate);
  v.coefs_from = from;
  v.coefs_valid = true;
  v.coef_k = c.k;
  v.coef_a1 = c.a1;
  v.coef_a2 = c.a2;
  v.coef_a3 = c.a3;
  return c;
}

// The end of every read: scales it by the gain ramp and stores it.
[[gnu::always_inline]] inline void finish_read(float* buf, std::size_t t, float sample, float u, const VoiceTargets& tg,
                                               float R) {
  sample *= R + (tg.I - R) * u;
  // One bad voice must not silence the others.
  buf[t] = std::isfinite(sample) ? sample : 0.0f;
}

// Advances the phase by the increment ramp.
[[gnu::always_inline]] inline float advance_phase(float phase, float u, const VoiceTargets& tg, float z) {
  phase += z + (tg.M - z) * u;
  // Wraps however large the increment: the frequency may pass the sample rate.
  if (!(phase < 1.0f)) phase -= std::floor(phase);
  return phase;
}

// The end of every per-sample step: finishes the read and returns the next
// phase.
[[gnu::always_inline]] inline float finish_sample(float* buf, std::size_t t, float sample, float u,
                                                  const VoiceTargets& tg, float R, float z, float phase) {
  finish_read(buf, t, sample, u, tg, R);
  return advance_phase(phase, u, tg, z);
}

// The per-sample loop of one voice at a still position.
template <bool Fading>
float still_samples(float* buf, std::size_t m, const float* u, const VoiceTargets& targets, float R, float z,
                    const ReadPoint& rp, const ReadPoint& oldRp, float x0, float step, float phase) {
  // A local that no store through buf can alias, so it stays in registers
  // across the loop.
  const VoiceTargets tg = targets;
  for (std::size_t t = 0; t < m; ++t) {
    float sample = read_sample(rp, phase);
    if constexpr (Fading) {
      const float x = std::min(1.0f, x0 + static_cast<float>(t + 1) * step);
      if (x < 1.0f) {
        const float old = read_sample(oldRp, phase);
        sample = old + (sample - old) * x;
      }
    }
    phase = finish_sample(buf, t, sample, u[t], tg, R, z, phase);
  }
  return phase;
}

// The per-sample loop of one voice whose position moves across the chunk.
// `read(Q, phase, needOld, old)` returns the played table's sample and, when
// needOld, sets `old` to the crossfade source's.
template <bool Fading, class Read>
float moving_samples(float* buf, std::size_t m, const float* u, const std::array<float, 3>& start,
                     const VoiceTargets& targets, float R, float z, float x0, float step, float phase, Read&& read) {
  // Locals that no store through buf can alias (see above).
  const VoiceTargets tg = targets;
  const std::array<float, 3> L = start;
  for (std::size_t t = 0; t < m; ++t) {
    const std::array<float, 3> Q{L[0] + (tg.F[0] - L[0]) * u[t], L[1] + (tg.F[1] - L[1]) * u[t],
                                 L[2] + (tg.F[2] - L[2]) * u[t]};
    float sample = 0.0f;
    if constexpr (Fading) {
      const float x = std::min(1.0f, x0 + static_cast<float>(t + 1) * step);
      float old = 0.0f;
      sample = read(Q, phase, x < 1.0f, old);
      if (x < 1.0f) sample = old + (sample - old) * x;
    } else {
      float unused = 0.0f;
      sample = read(Q, phase, false, unused);
    }
    phase = finish_sample(buf, t, sample, u[t], tg, R, z, phase);
  }
  return phase;
}

struct MovingArgs {
  float* buf;
  std::size_t m;
  const float* u;
  const std::array<float, 3>& L;
  const VoiceTargets& tg;
  float R, z, x0, step, phase;
};

// Fills spots[0..m) (and a few past m, see locate_chunk3) four at a time for
// a 3-D grid and sets phase to the phase after the chunk; false when it cannot.
template <int D>
[[gnu::always_inline]] inline bool locate_four(const GridView& view, const std::array<float, 3> L,
                                               const VoiceTargets tg, const float* u, std::size_t m, float z,
                                               moving::Spot* spots, float& phase) {
#if defined(__SSE2__)
  if (D != 3 || !moving::fits_four(view)) return false;
  // The phases first (each depends on the one before), then the spots.
  alignas(16) std::array<float, kChunk> phases{};
  for (std::size_t t = 0; t < m; ++t) {
    phases[t] = phase;
    phase = advance_phase(phase, u[t], tg, z);
  }
  moving::locate_chunk3(view, L, tg.F, u, phases.data(), m, spots);
  return true;
#else
  (void)view, (void)L, (void)tg, (void)u, (void)m, (void)z, (void)spots, (void)phase;
  return false;
#endif
}

// Room for a chunk's spots, left unset: each is written before it is read.
union Spots {
  Spots() {}
  moving::Spot at[kChunk];
};

template <int D>
float moving_alone(const MovingArgs& a, const GridView& view) {
  moving::Reader<D> now{view};
  Spots spots;
  float phase = a.phase;
  if (locate_four<D>(view, a.L, a.tg, a.u, a.m, a.z, spots.at, phase)) {
    for (std::size_t t = 0; t < a.m; ++t) finish_read(a.buf, t, now.sample_at(spots.at[t]), a.u[t], a.tg, a.R);
    return phase;
  }
  return moving_samples<false>(a.buf, a.m, a.u, a.L, a.tg, a.R, a.z, a.x0, a.step, a.phase,
                               [&](const std::array<float, 3>& q, float p, bool, float&) { return now.sample(q, p); });
}

template <int D>
float moving_pair(const MovingArgs& a, const GridView& view, const GridView& oldView) {
  moving::PairReader<D> pair{view, oldView};
  const VoiceTargets tg = a.tg;
  const std::array<float, 3> L = a.L;
  const std::size_t m = a.m;
  const float* u = a.u;
  // First every read point and the phase it is read at: no sample depends on
  // another here, so the reads overlap freely.
  Spots spots;
  float phase = a.phase;
  if (!locate_four<D>(view, L, tg, u, m, a.z, spots.at, phase)) {
    for (std::size_t t = 0; t < m; ++t) {
      const std::array<float, 3> Q{L[0] + (tg.F[0] - L[0]) * u[t], L[1] + (tg.F[1] - L[1]) * u[t],
                                   L[2] + (tg.F[2] - L[2]) * u[t]};
      spots.at[t] = moving::locate<D>(view, Q, phase);
      phase = advance_phase(phase, u[t], tg, a.z);
    }
  }
  float* buf = a.buf;
  for (std::size_t t = 0; t < m; ++t) {
    const float x = std::min(1.0f, a.x0 + static_cast<float>(t + 1) * a.step);
    float old = 0.0f;
    float sample = pair.sample_at(spots.at[t], x < 1.0f, old);
    if (x < 1.0f) sample = old + (sample - old) * x;
    finish_read(buf, t, sample, u[t], tg, a.R);
  }
  return phase;
}

template <int D, int E>
float moving_two(const MovingArgs& a, const GridView& view, const GridView& oldView) {
  moving::Reader<D> now{view};
  moving::Reader<E> before{oldView};
  return moving_samples<true>(a.buf, a.m, a.u, a.L, a.tg, a.R, a.z, a.x0, a.step, a.phase,
                              [&](const std::array<float, 3>& q, float p, bool needOld, float& old) {
                                if (needOld) old = before.sample(q, p);
                                return now.sample(q, p);
                              });
}

template <int D>
float moving_from(const MovingArgs& a, const GridView& view, const GridView& oldView) {
  switch (moving::axes_of(oldView)) {
    case 1: return moving_two<D, 1>(a, view, oldView);
    case 2: return moving_two<D, 2>(a, view, oldView);
    default: return moving_two<D, 3>(a, view, oldView);
  }
}

// Picks the readers for the axes of the played table and of the crossfade source.
float moving_voice(const MovingArgs& a, const GridView& view, const GridView* oldView) {
  const int d = moving::axes_of(view);
  if (!oldView) {
    return d == 1 ? moving_alone<1>(a, view) : d == 2 ? moving_alone<2>(a, view) : moving_alone<3>(a, view);
  }
  if (moving::same_shape(view, *oldView)) {
    return d == 1   ? moving_pair<1>(a, view, *oldView)
           : d == 2 ? moving_pair<2>(a, view, *oldView)
                    : moving_pair<3>(a, view, *oldView);
  }
  return d == 1   ? moving_from<1>(a, view, *oldView)
         : d == 2 ? moving_from<2>(a, view, *oldView)
                  : moving_from<3>(a, view, *oldView);
}

// Renders one voice's chunk of m samples into buf and advances the voice's
// phase.
// `from` is the crossfade source (or null), `x0` the crossfade progress at the
// chunk start and `step` its increase per sample; u[t] = (t + 1) / m.
void render_voice_chunk(Synth& s, Voice& v, const VoiceTargets& tg, const MipTable& table, const MipTable* from,
                        float x0, float step, std::size_t m, const float* u, float* buf) {
  const std::size_t level = mip_level_for(table, tg.f, s.sampleRate);
  const GridView view = grid_view(LevelView{&table, table.offsets[level], table.lengths[level]});
  GridView oldView;
  if (from) {
    // The level depends only on the frame size and the level count.
    const std::size_t oldLevel =
        from->n == table.n && from->levels == table.levels ? level : mip_level_for(*from, tg.f, s.sampleRate);
    oldView = grid_view(LevelView{from, from->offsets[oldLevel], from->lengths[oldLevel]});
  }

  const std::array<float, 3> L = v.fresh ? tg.F : v.pos;
  const float R = v.fresh ? tg.I : v.g;
  const float z = v.fresh ? tg.M : v.inc;
  const bool still = L[0] == tg.F[0] && L[1] == tg.F[1] && L[2] == tg.F[2];

  float phase = v.phase;
  if (still) {
    const ReadPoint rp = read_point(view, tg.F);
    const ReadPoint oldRp = from ? read_point(oldView, tg.F) : rp;
    // When both tables give this point from the very same frames (a one-frame
    // edit elsewhere in the grid), the blend of equal values is that value.
    const bool shared =
        from && oldRp.count == rp.count && oldRp.len == rp.len && oldRp.base == rp.base && oldRp.weight == rp.weight;
    if (from && !shared) {
      phase = still_samples<true>(buf, m, u, tg, R, z, rp, oldRp, x0, step, phase);
    } else {
      phase = still_samples<false>(buf, m, u, tg, R, z, rp, rp, x0, step, phase);
    }
  } else {
    const MovingArgs args{buf, m, u, L, tg, R, z, x0, step, phase};
    phase = moving_voice(args, view, from ? &oldView : nullptr);
  }
  v.phase = std::isfinite(phase) ? phase : 0.0f;
}

}  // namespace

void Synth::render_voices(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  // `table` and `fadeFrom` keep their tables alive for the whole call: nothing
  // below replaces `table`, and a finished `fadeFrom` moves to `retired`.
  const MipTable* current = table.get();
  FilterLanes lanes;
  std::array<Voice*, kVoiceCount> lanesVoice{};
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
    const bool filtered = synth.filter.type != FilterType::off;
    lanes.count = 0;
    for (auto& v : voices) {
      if (v.stage == EnvStage::Off) continue;
      step_envelope(v.env2, v.stage2, synth.adsr2, dt);
      step_envelope(v.env, v.stage, synth.adsr, dt);
      const VoiceTargets tg = modulate_voice(*this, v, cs.P, routes);
      if (filtered) {
        // Filtered together with the other voices below (the coefficients
        // are fixed for the chunk).
        float* buf = lanes.add(voice_filter_coefs(v, synth.filter, tg.dcut, tg.dres, sampleRate), v.ic1, v.ic2);
        lanesVoice[lanes.count - 1] = &v;
        render_voice_chunk(*this, v, tg, *current, from, fadePos, step, m, u.data(), buf);
      } else {
        render_voice_chunk(*this, v, tg, *current, from, fadePos, step, m, u.data(), voiceBuf.data());
        for (std::size_t t = 0; t < m; ++t) chunkOut[t] += voiceBuf[t];
      }
      v.pos = tg.F;
      v.g = tg.I;
      v.inc = tg.M;
      v.fresh = false;
      if (v.age == age) reported = tg.F;
    }
    if (lanes.count > 0) {
      lanes.run(synth.filter.type, m, chunkOut);
      for (std::size_t n = 0; n < lanes.count; ++n) {
        lanesVoice[n]->ic1 = VoiceMixer::flushed(lanes.s1[n]);
        lanesVoice[n]->ic2 = VoiceMixer::flushed(lanes.s2[n]);
      }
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
