// Rebuilding frames with new phases and the same levels: aligned, random,
// Schroeder's low-crest phases and an iterative peak reduction.
import { frameFromSpectrum, frameMagnitudes, framePhases } from '$lib/lumencore';
import type { Frame } from '$lib/table';

export function frameMean(frame: ArrayLike<number>): number {
  let sum = 0;
  for (let i = 0; i < frame.length; i++) sum += frame[i];
  return frame.length > 0 ? sum / frame.length : 0;
}

export function framePeak(frame: ArrayLike<number>): number {
  let peak = 0;
  for (let i = 0; i < frame.length; i++) peak = Math.max(peak, Math.abs(frame[i]));
  return peak;
}

/**
 * The spectrum's frame with the signed mean put back: the library reports the
 * mean's magnitude only, so (mean − that magnitude) is added to every sample.
 */
export function withMean(frame: Float32Array, mean: number, magnitude0: number): Float32Array {
  const shift = mean - magnitude0;
  if (shift !== 0) for (let i = 0; i < frame.length; i++) frame[i] += shift;
  return frame;
}

function rebuild(frame: Frame, magnitudes: Float32Array, phases: Float32Array): Float32Array {
  return withMean(frameFromSpectrum(magnitudes, phases, frame.length), frameMean(frame), magnitudes[0] ?? 0);
}

/** The frame with its own levels and the given phases; it keeps its exact mean, even a negative one. */
export function rebuildWithPhases(frame: Frame, phases: Float32Array): Float32Array {
  return rebuild(frame, frameMagnitudes(frame), phases);
}

/** `count` phases in −π … π from a 32-bit xorshift generator seeded from `seed`. */
export function seededPhases(count: number, seed: number): Float32Array {
  let x = Math.imul(seed >>> 0, 2654435761) >>> 0;
  if (x === 0) x = 1;
  const phases = new Float32Array(count);
  for (let k = 0; k < count; k++) {
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    phases[k] = (2 * (x / 2 ** 32) - 1) * Math.PI;
  }
  return phases;
}

/** The frame with random phases (the same seed, the same phases) and its own levels. */
export function randomPhases(frame: Frame, seed: number): Float32Array {
  return rebuildWithPhases(frame, seededPhases(Math.floor(frame.length / 2), seed));
}

/** Schroeder's phases for these magnitudes: a low crest factor for any level shape. */
export function schroederPhases(magnitudes: ArrayLike<number>): Float32Array {
  const count = magnitudes.length;
  const phases = new Float32Array(count);
  let total = 0;
  for (let k = 1; k < count; k++) total += magnitudes[k] * magnitudes[k];
  if (total === 0) total = 1;
  let s = 0;
  let t = 0;
  for (let k = 1; k < count; k++) {
    phases[k] = -2 * Math.PI * (k * s - t);
    const p = (magnitudes[k] * magnitudes[k]) / total;
    s += p;
    t += k * p;
  }
  return phases;
}

export interface PeakResult {
  frame: Frame;
  /** How much louder the frame is at the same peak, in dB (0 when unchanged). */
  gain: number;
}

const clipShare = 0.85;
const worthwhile = 0.999;

/**
 * Lowers the frame's peak without changing its levels, then scales it back to its
 * old peak. Two searches (from the frame and from Schroeder's phases) each clip the
 * candidate at 85 % of its peak and take the clipped shape's phases, `rounds` times.
 * A frame that gains too little, or a silent one, comes back unchanged with gain 0.
 */
export function minimizePeak(frame: Frame, rounds = 40): PeakResult {
  const start = framePeak(frame);
  if (!(start > 0)) return { frame, gain: 0 };
  const magnitudes = frameMagnitudes(frame);
  let best: Float32Array = frame;
  let bestPeak = start;
  for (const first of [frame, rebuild(frame, magnitudes, schroederPhases(magnitudes))]) {
    let candidate = first;
    for (let r = 0; r < rounds; r++) {
      const peak = framePeak(candidate);
      if (peak < bestPeak) {
        best = candidate;
        bestPeak = peak;
      }
      const limit = clipShare * peak;
      const clipped = candidate.map((v) => Math.min(Math.max(v, -limit), limit));
      candidate = rebuild(frame, magnitudes, framePhases(clipped));
    }
  }
  if (bestPeak >= worthwhile * start) return { frame, gain: 0 };
  const scale = start / bestPeak;
  return { frame: best.map((v) => v * scale), gain: 20 * Math.log10(scale) };
}
