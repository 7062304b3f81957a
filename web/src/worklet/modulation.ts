// Per-chunk modulation pieces of the oscillator: envelope steps, the random
// generator of the random LFO shape, LFO shapes and the voice filter's
// coefficients. Single precision throughout, as in the native engine.

import type { SynthPatch } from './synthPatch';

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

/** The length of the chunk being rendered, in seconds. */
export interface ChunkClock {
  dt: number;
}

/**
 * One envelope step of a chunk with times a, d, r (at least 1 ms) and sustain
 * s. The comparisons let a NaN level move on instead of holding.
 */
export function stepEnvelope(e: EnvelopeState, adsr: Float32Array, clock: ChunkClock): void {
  const dt = clock.dt;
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

/** Seed of the random LFO shape's generator (a 32-bit xorshift), as the native engine seeds it. */
export const RANDOM_SEED = 0x9e3779b9;

/** 2π in single precision, for the sine LFO. */
export const TWO_PI = f(6.2831855);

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
  private readonly sampleRate: number;
  /** Cutoff limit: 0.45 × the sample rate, never below 20 Hz. */
  private readonly limit: number;

  constructor(sampleRate: number) {
    this.sampleRate = sampleRate;
    this.limit = Math.max(f(f(0.45) * sampleRate), 20);
  }

  /**
   * The settings' cutoff × 2^(6 × dcut) within 20 Hz .. the limit, their
   * resonance + dres within 0..1.
   */
  set(synth: SynthPatch, mod: { dcut: number; dres: number }): void {
    const { cutoff, resonance } = synth.settings.filter;
    const fc = Math.min(this.limit, Math.max(20, f(cutoff * f(2 ** f(6 * mod.dcut)))));
    const g = f(Math.tan(f(f(PI * fc) / this.sampleRate)));
    const q = f(resonance + mod.dres);
    this.k = f(2 - f(f(1.96) * (q > 0 ? (q > 1 ? 1 : q) : 0)));
    this.a1 = f(1 / f(1 + f(g * f(g + this.k))));
    this.a2 = f(g * this.a1);
    this.a3 = f(g * this.a2);
  }
}

/** Magnitudes below this (1e-20 in single precision) are flushed to 0. */
export const TINY = f(1e-20);
