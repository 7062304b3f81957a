// Per-chunk modulation pieces of the oscillator: envelope steps, the random
// generator of the random LFO shape, LFO shapes and the voice filter's
// coefficients. Single precision throughout, as in the native engine.

import { SHAPE_RANDOM, SHAPE_SAW, SHAPE_SINE, SHAPE_SQUARE, SHAPE_TRIANGLE } from './synthPatch';

const f = Math.fround;

export const STAGE_ATTACK = 0;
export const STAGE_DECAY = 1;
export const STAGE_SUSTAIN = 2;
export const STAGE_RELEASE = 3;
export const STAGE_OFF = 4;

const MIN_TIME = f(0.001);

/** Level and stage of one envelope. */
export interface EnvelopeState {
  level: number;
  stage: number;
}

/**
 * One envelope step of dt seconds with times a, d, r (at least 1 ms) and
 * sustain s. The comparisons let a NaN level move on instead of holding.
 */
export function stepEnvelope(e: EnvelopeState, adsr: Float32Array, dt: number): void {
  switch (e.stage) {
    case STAGE_ATTACK:
      e.level = f(e.level + f(dt / Math.max(adsr[0], MIN_TIME)));
      if (!(e.level < 1)) {
        e.level = 1;
        e.stage = STAGE_DECAY;
      }
      break;
    case STAGE_DECAY: {
      const s = adsr[2];
      e.level = f(e.level - f(f(dt / Math.max(adsr[1], MIN_TIME)) * f(1 - s)));
      if (!(e.level > s)) {
        e.level = s;
        e.stage = STAGE_SUSTAIN;
      }
      break;
    }
    case STAGE_SUSTAIN:
      e.level = adsr[2];
      break;
    case STAGE_RELEASE:
      e.level = f(e.level - f(dt / Math.max(adsr[3], MIN_TIME)));
      if (!(e.level > 0)) {
        e.level = 0;
        e.stage = STAGE_OFF;
      }
      break;
    default:
      break;
  }
}

/** The random LFO shape's generator: a 32-bit xorshift, seeded as the native engine seeds it. */
export const RANDOM_SEED = 0x9e3779b9;

/** Advances the generator state and maps the new value to -1..1. */
export function nextRandom(state: Uint32Array): number {
  let x = state[0];
  x = (x ^ (x << 13)) >>> 0;
  x = (x ^ (x >>> 17)) >>> 0;
  x = (x ^ (x << 5)) >>> 0;
  state[0] = x;
  return f(f(f(x) * 2 ** -32 * 2) - 1);
}

const TWO_PI = f(6.2831855);

/** An LFO's output at phase p before the unipolar mapping. */
export function lfoShapeValue(shape: number, p: number, held: number): number {
  switch (shape) {
    case SHAPE_TRIANGLE:
      return p < 0.5 ? f(f(4 * p) - 1) : f(3 - f(4 * p));
    case SHAPE_SAW:
      return f(f(2 * p) - 1);
    case SHAPE_SQUARE:
      return p < 0.5 ? 1 : -1;
    case SHAPE_RANDOM:
      return held;
    case SHAPE_SINE:
    default:
      return f(Math.sin(f(TWO_PI * p)));
  }
}

/** One-pole smoothing factor for a step of dt seconds: 1 - e^(-dt / tau). */
export function smoothingFactor(dt: number, tau: number): number {
  return f(1 - f(Math.exp(f(dt / f(-tau)))));
}

/** clamp(x, lo, hi) with NaN taken as lo. */
export function clampLow(x: number, lo: number, hi: number): number {
  if (!(x > lo)) return lo;
  return x > hi ? hi : x;
}

const PI = f(3.1415927);

/** Coefficients of the state-variable filter for one chunk. */
export class FilterCoefs {
  k = 2;
  a1 = 1;
  a2 = 0;
  a3 = 0;

  /**
   * Cutoff × 2^(6 × dcut) within 20 Hz .. 0.45 × the sample rate (never below
   * 20 Hz), resonance + dres within 0..1.
   */
  set(cutoff: number, resonance: number, dcut: number, dres: number, sampleRate: number): void {
    const limit = Math.max(f(f(0.45) * sampleRate), 20);
    const fc = Math.min(limit, Math.max(20, f(cutoff * f(2 ** f(6 * dcut)))));
    const g = f(Math.tan(f(f(PI * fc) / sampleRate)));
    this.k = f(2 - f(f(1.96) * clampLow(f(resonance + dres), 0, 1)));
    this.a1 = f(1 / f(1 + f(g * f(g + this.k))));
    this.a2 = f(g * this.a1);
    this.a3 = f(g * this.a2);
  }
}

/** Magnitudes below this (1e-20 in single precision) are flushed to 0. */
export const TINY = f(1e-20);

/** A filter state after a chunk: 0 when not finite or below TINY in magnitude. */
export function flushed(x: number): number {
  return Number.isFinite(x) && Math.abs(x) >= TINY ? x : 0;
}
