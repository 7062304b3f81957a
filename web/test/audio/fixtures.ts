// Tables and settings for the oscillator tests.

import { defaultSettings } from '$lib/synth/settings';
import type { SynthSettings } from '$lib/synth/types';

/** A small deterministic random source (mulberry32). */
export function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * A frame rich in harmonics (amplitude 1/k up to a quarter of the frame size)
 * with random phases, so that every mip level differs and no note starts on
 * an exact zero.
 */
export function richFrame(size: number, seed: number): Float32Array {
  const next = random(seed);
  const top = Math.max(1, Math.floor(size / 4));
  const phases = Array.from({ length: top }, () => next() * 2 * Math.PI);
  const tilt = 0.6 + next();
  const frame = new Float32Array(size);
  for (let i = 0; i < size; i++) {
    let v = 0.1;
    for (let k = 1; k <= top; k++) v += Math.sin((2 * Math.PI * k * i) / size + phases[k - 1]) / k ** tilt;
    frame[i] = v * 0.4;
  }
  return frame;
}

export function richTable(count: number, size: number, seed: number): Float32Array[] {
  return Array.from({ length: count }, (_, i) => richFrame(size, seed * 1000 + i));
}

export { defaultSettings };

/** The defaults changed by `edit`. */
export function settingsWith(edit: (s: SynthSettings) => void): SynthSettings {
  const s = defaultSettings();
  edit(s);
  return s;
}
