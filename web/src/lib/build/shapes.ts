// The basic waveforms that fill a frame: built from their harmonic series with
// the library's `frameFromSpectrum` and normalised to peak 1, or noise.
import { frameFromSpectrum } from '$lib/lumencore';
import type { Frame } from '$lib/table/frames';

export type ShapeName = 'sine' | 'triangle' | 'saw' | 'square' | 'pulse' | 'noise';

export const basicShapes: readonly Exclude<ShapeName, 'noise'>[] = ['sine', 'triangle', 'saw', 'square', 'pulse'];

/** Divides by the largest absolute sample; a frame whose peak is at most 1e-9 stays as it is. */
function normalisePeak(frame: Frame): Frame {
  let peak = 0;
  for (const v of frame) peak = Math.max(peak, Math.abs(v));
  if (peak > 1e-9) for (let i = 0; i < frame.length; i++) frame[i] /= peak;
  return frame;
}

function noise(n: number): Frame {
  const frame = new Float32Array(n);
  let sum = 0;
  for (let i = 0; i < n; i++) sum += frame[i] = Math.random() * 2 - 1;
  const mean = n > 0 ? sum / n : 0;
  for (let i = 0; i < n; i++) frame[i] -= mean;
  return normalisePeak(frame);
}

const halfPi = Math.PI / 2;

/** Amplitude and phase of harmonic k of a shape. */
function harmonic(shape: Exclude<ShapeName, 'noise'>, k: number): [number, number] {
  const odd = k % 2 === 1;
  switch (shape) {
    case 'sine':
      return [k === 1 ? 1 : 0, -halfPi];
    case 'saw':
      return [1 / k, odd ? -halfPi : halfPi];
    case 'square':
      return [odd ? 1 / k : 0, -halfPi];
    case 'triangle':
      return [odd ? 1 / (k * k) : 0, (k - 1) % 4 === 0 ? -halfPi : halfPi];
    case 'pulse': {
      const a = Math.sin((Math.PI * k) / 4) / k;
      return [Math.abs(a), a >= 0 ? 0 : Math.PI];
    }
  }
}

/** A frame of n samples holding the shape. */
export function makeShape(shape: ShapeName, n: number): Frame {
  if (shape === 'noise') return noise(n);
  const half = Math.floor(n / 2);
  const amplitudes = new Float32Array(half);
  const phases = new Float32Array(half).fill(-halfPi);
  for (let k = 1; k < half; k++) [amplitudes[k], phases[k]] = harmonic(shape, k);
  return normalisePeak(frameFromSpectrum(amplitudes, phases, n));
}
