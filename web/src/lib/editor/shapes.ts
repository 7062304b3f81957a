// The basic waveforms that fill a frame.
import { frameFromSpectrum } from '$lib/lumencore';
import type { Frame } from '$lib/table';

export type ShapeName = 'sine' | 'triangle' | 'saw' | 'square' | 'pulse' | 'noise';

export const shapeNames: readonly ShapeName[] = ['sine', 'triangle', 'saw', 'square', 'pulse', 'noise'];

const silentPeak = 1e-9;
const halfPi = Math.PI / 2;

/** Scales the frame in place to peak 1; a frame whose peak is at most 1e-9 is left as it is. */
export function normalizePeak(frame: Float32Array): Float32Array {
  let peak = 0;
  for (const v of frame) peak = Math.max(peak, Math.abs(v));
  if (peak > silentPeak) for (let i = 0; i < frame.length; i++) frame[i] /= peak;
  return frame;
}

// Amplitude and phase of harmonic k for each spectral shape.
const harmonics: Record<Exclude<ShapeName, 'noise'>, (k: number) => [number, number]> = {
  sine: (k) => [k === 1 ? 1 : 0, -halfPi],
  saw: (k) => [1 / k, k % 2 === 1 ? -halfPi : halfPi],
  square: (k) => [k % 2 === 1 ? 1 / k : 0, -halfPi],
  triangle: (k) => [k % 2 === 1 ? 1 / (k * k) : 0, (k - 1) % 4 === 0 ? -halfPi : halfPi],
  pulse: (k) => {
    const a = Math.sin((Math.PI * k) / 4) / k;
    return [Math.abs(a), a >= 0 ? 0 : Math.PI];
  },
};

/**
 * A frame of n samples of the shape at peak 1. Noise is uniform in −1 … 1 with its
 * mean removed; the others are built from harmonics 1 … n/2 − 1. The pulse is a
 * quarter of the cycle wide, centred on sample 0.
 */
export function makeShape(shape: ShapeName, n: number, random: () => number = Math.random): Frame {
  if (shape === 'noise') {
    const frame = Float32Array.from({ length: n }, () => random() * 2 - 1);
    let mean = 0;
    for (const v of frame) mean += v;
    mean /= Math.max(1, n);
    for (let i = 0; i < n; i++) frame[i] -= mean;
    return normalizePeak(frame);
  }
  const count = Math.floor(n / 2);
  const amplitudes = new Float32Array(count);
  const phases = new Float32Array(count).fill(-halfPi);
  for (let k = 1; k < count; k++) [amplitudes[k], phases[k]] = harmonics[shape](k);
  return normalizePeak(frameFromSpectrum(amplitudes, phases, n));
}
