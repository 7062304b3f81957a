// Per-chunk modulation: position and controller smoothing, tempo and song
// position, LFOs, envelopes and the modulation matrix.

#include <algorithm>
#include <cmath>

#include "lumensynth/engine_parts.hpp"
#include "lumensynth/numeric.hpp"

namespace lumensynth {

float smoothing_coefficient(float dt, float tau) { return 1.0f - std::exp(dt / -tau); }

float next_random(std::uint32_t& rng) {
  std::uint32_t x = rng;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  rng = x;
  return static_cast<float>(x) * 0x1p-32f * 2.0f - 1.0f;
}

void step_envelope(float& level, EnvStage& stage, const Adsr& adsr, float dt) {
  // Comparisons are written so that a NaN level still moves on to the next
  // stage instead of holding the voice forever.
  switch (stage) {
    case EnvStage::Attack:
      level += dt / std::fmax(adsr.a, 0.001f);
      if (!(level < 1.0f)) {
        level = 1.0f;
        stage = EnvStage::Decay;
      }
      break;
    case EnvStage::Decay:
      level -= dt / std::fmax(adsr.d, 0.001f) * (1.0f - adsr.s);
      if (!(level > adsr.s)) {
        level = adsr.s;
        stage = EnvStage::Sustain;
      }
      break;
    case EnvStage::Sustain: level = adsr.s; break;
    case EnvStage::Release:
      level -= dt / std::fmax(adsr.r, 0.001f);
      if (!(level > 0.0f)) {
        level = 0.0f;
        stage = EnvStage::Off;
      }
      break;
    case EnvStage::Off: break;
  }
}

namespace {

float lfo_shape_value(LfoShape shape, float p, float held) {
  switch (shape) {
    case LfoShape::sine: return std::sin(6.2831855f * p);
    case LfoShape::triangle: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
    case LfoShape::saw: return 2.0f * p - 1.0f;
    case LfoShape::square: return p < 0.5f ? 1.0f : -1.0f;
    case LfoShape::random: return held;
  }
  return 0.0f;
}

}  // namespace

ChunkStart begin_chunk(Synth& s, float dt) {
  ChunkStart out;

  // 1. Positions glide toward their targets (5 ms), or follow a scan.
  if (!s.smoothed) {
    s.baseSmooth = s.target;
    s.smoothed = true;
  }
  const float a = smoothing_coefficient(dt, 0.005f);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    float& b = s.baseSmooth[axis];
    b += (s.target[axis] - b) * a;
    // A non-finite target must not poison the glide for good.
    if (!std::isfinite(b)) b = std::isfinite(s.target[axis]) ? s.target[axis] : 0.0f;
    out.P[axis] = b;
    if (s.scanRates[axis] > 0.0f) {
      float& ph = s.scanPhase[axis];
      ph = std::fmod(ph + s.scanRates[axis] * dt, 1.0f);
      if (!std::isfinite(ph)) ph = 0.0f;
      out.P[axis] = ph < 0.5f ? 2.0f * ph : 2.0f - 2.0f * ph;
    }
  }

  // 2. Controllers glide toward their received values (8 ms).
  const float a2 = smoothing_coefficient(dt, 0.008f);
  for (std::size_t i = 0; i < s.controls.size(); ++i) {
    const float diff = s.controls[i] - s.heard[i];
    if (std::fabs(diff) < 0.000001f) {
      s.heard[i] = s.controls[i];
    } else {
      s.heard[i] += diff * a2;
    }
  }

  // 3. Tempo and the song position at the end of this chunk.
  const float tempo = clamp_or_low(s.hostTempoValid ? s.hostTempo : s.synth.tempo, 20.0f, 999.0f);
  const float bps = tempo / 60.0f;
  const double beatsEnd = s.beats + static_cast<double>(bps * dt);

  // 4. LFOs; the random draws share one generator, in LFO order.
  for (std::size_t i = 0; i < 3; ++i) {
    const Lfo& lfo = s.synth.lfos[i];
    const float old = s.lfoPhase[i];
    float next = 0.0f;
    if (lfo.sync > 0.0f && s.playing) {
      double q = std::fmod(beatsEnd / static_cast<double>(lfo.sync), 1.0);
      if (q < 0.0) q += 1.0;
      next = static_cast<float>(q);
    } else if (lfo.sync > 0.0f) {
      next = old + (bps / lfo.sync) * dt;
    } else {
      next = old + lfo.rate * dt;
    }
    if (next >= 1.0f || next < old) s.lfoHeld[i] = next_random(s.rng);
    float phase = std::fmod(next, 1.0f);
    // A period so small that the phase overflows restarts the cycle.
    if (!std::isfinite(phase)) phase = 0.0f;
    s.lfoPhase[i] = phase;
    float value = lfo_shape_value(lfo.shape, phase, s.lfoHeld[i]);
    if (lfo.unipolar) value = (value + 1.0f) * 0.5f;
    s.lfoVal[i] = value;
  }

  // 5. and 6.
  if (s.playing) s.beats = beatsEnd;
  s.reported = out.P;
  return out;
}

std::uint32_t active_routes(const ModMatrix& m) {
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < kModSources; ++i) {
    const Route& r = route_of(m, i);
    const bool zero = r.x == 0.0f && r.y == 0.0f && r.z == 0.0f && r.cutoff == 0.0f && r.res == 0.0f &&
                      r.pitch == 0.0f && r.amp == 0.0f;
    if (!zero) mask |= 1u << i;
  }
  return mask;
}

VoiceTargets modulate_voice(const Synth& s, const Voice& v, const std::array<float, 3>& P, std::uint32_t active_mask) {
  const float key = std::clamp((static_cast<float>(v.note) - 60.0f) / 72.0f, -1.0f, 1.0f);
  const std::array<float, kModSources> value{s.lfoVal[0], s.lfoVal[1],   s.lfoVal[2],     v.env,
                                             v.env2,      v.vel,         s.heard[kWheel], s.heard[kPressure],
                                             key,         s.heard[kCcA], s.heard[kCcB],   s.heard[kCcC]};
  const ModMatrix& mm = s.synth.mod;
  const std::array<const Route*, kModSources> routes{&mm.lfo[0], &mm.lfo[1], &mm.lfo[2], &mm.env,
                                                     &mm.env2,   &mm.vel,    &mm.wheel,  &mm.pressure,
                                                     &mm.key,    &mm.cc[0],  &mm.cc[1],  &mm.cc[2]};

  // Each sum starts at 0 and adds the active sources in engine order.
  float dx = 0.0f, dy = 0.0f, dz = 0.0f, dcut = 0.0f, dres = 0.0f, pitchSum = 0.0f, ampSum = 0.0f;
  for (std::size_t i = 0; i < kModSources; ++i) {
    if ((active_mask & (1u << i)) == 0) continue;
    const Route& r = *routes[i];
    const float x = value[i];
    dx += x * r.x;
    dy += x * r.y;
    dz += x * r.z;
    dcut += x * r.cutoff;
    dres += x * r.res;
    pitchSum += x * 24.0f * r.pitch * std::fabs(r.pitch);
    if (i != 3) ampSum += x * r.amp;
  }
  const float pitch = s.bend + pitchSum;
  const float amp = 1.0f + ampSum;

  VoiceTargets t;
  // 2^0 is exactly 1: unbent notes skip the exponential.
  t.f = pitch == 0.0f ? v.freq : v.freq * std::exp2(pitch / 12.0f);
  t.F = {clamp_or_low(P[0] + dx, 0.0f, 1.0f), clamp_or_low(P[1] + dy, 0.0f, 1.0f), clamp_or_low(P[2] + dz, 0.0f, 1.0f)};
  const float ea = mm.env.amp;
  const float E = (1.0f - ea) * (v.gate ? 1.0f : v.env) + ea * v.env;
  t.I = 0.25f * (0.35f + 0.65f * v.vel) * E * std::fmax(0.0f, amp);
  t.M = t.f / s.sampleRate;
  t.dcut = dcut;
  t.dres = dres;
  return t;
}

}  // namespace lumensynth
